// Construction of the virtual PC, its memory and the file descriptors it owns.
#include "host/vpc/virtual_pc.h"

#include <cctype>
#include <stdexcept>
#include <utility>

#include "host/fat/host_image.h"
#include "host/vpc/folder_drive.h"
#include "host/vpc/image_drive.h"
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
      images_(std::make_unique<fat::image_set>()), drives_(machine_.drives.size()),
      files_(handle_table_size - first_file_handle), file_paths_(files_.size())
{
    for (std::size_t i = 0; i < machine_.drives.size(); ++i) {
        const auto& config = machine_.drives[i];
        drive_state& drive = drives_[i];
        drive.mapped = mapped(config);
        if (!drive.mapped)
            continue;
        if (config->folder) {
            folder_files::options options;
            options.read_only = config->read_only;
            options.free_bytes = config->free_bytes;
            options.notice = [this](const std::string& text) { front_.notice(*this, text); };
            drive.files = folder_files::open(*config->folder, std::move(options));
        }
        if (config->image || config->held_image) {
            image_drive mounted = mount_image_drive(letter_of(i), *config, *images_);
            drive.sectors = std::move(mounted.sectors);
            if (mounted.files)
                drive.files = std::move(mounted.files);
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

// Files the program left open are closed without being committed, as when a DOS program is
// ended from outside.
virtual_pc::~virtual_pc() = default;

uint8_t* virtual_pc::allocate(uint16_t bytes)
{
    if (bytes > memory_left_)
        return nullptr;
    memory_left_ -= bytes;
    memory_blocks_.emplace_back(bytes == 0 ? 1 : bytes, 0);
    return memory_blocks_.back().data();
}

}  // namespace vpc
