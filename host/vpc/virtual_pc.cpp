// Construction of the virtual PC, its memory and the file descriptors it owns.
#include "host/vpc/virtual_pc.h"

#include <cctype>
#include <system_error>
#include <utility>
#include <unistd.h>

#include "host/vpc/pc_state.h"

namespace vpc {

namespace {

int letter_index(char letter)
{
    const int upper = std::toupper(static_cast<unsigned char>(letter));
    return upper >= 'A' && upper <= 'Z' ? upper - 'A' : -1;
}

}  // namespace

virtual_pc::virtual_pc(machine_config machine, front_end& front)
    : machine_(std::move(machine)), front_(front), memory_left_(machine_.free_memory),
      drives_(machine_.drives.size()), files_(handle_table_size - first_file_handle)
{
    for (std::size_t i = 0; i < machine_.drives.size(); ++i) {
        const auto& config = machine_.drives[i];
        drive_state& drive = drives_[i];
        drive.mapped = config && (config->folder || config->image);
        if (!drive.mapped)
            continue;
        drive.budget = config->free_bytes;
        if (config->folder) {
            std::error_code error;
            auto root = std::filesystem::canonical(*config->folder, error);
            if (!error && std::filesystem::is_directory(root, error))
                drive.root = std::move(root);
        }
    }

    phantom_b_ = (equipment() & 0x00C1) == 0x0001 && drives_[0].mapped && !drives_[1].mapped;

    const int wanted = letter_index(machine_.current_drive);
    current_drive_ = static_cast<uint8_t>(wanted >= 0 ? wanted : 2);
    if (wanted < 0 || !drives_[wanted].mapped) {
        for (std::size_t i = 0; i < drives_.size(); ++i) {
            if (drives_[i].mapped) {
                current_drive_ = static_cast<uint8_t>(i);
                break;
            }
        }
    }
}

virtual_pc::~virtual_pc()
{
    for (auto& file : files_) {
        if (file.fd >= 0)
            ::close(file.fd);
    }
}

uint8_t* virtual_pc::allocate(uint16_t bytes)
{
    if (bytes > memory_left_)
        return nullptr;
    memory_left_ -= bytes;
    memory_blocks_.emplace_back(bytes == 0 ? 1 : bytes, 0);
    return memory_blocks_.back().data();
}

}  // namespace vpc
