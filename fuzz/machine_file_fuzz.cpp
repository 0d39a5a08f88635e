// Machine files from arbitrary text: the reader either gives a machine, which a virtual PC
// can be built on, or reports the file wrong. Relative paths lead into a scratch folder
// that holds a folder and a disk image for the paths to find.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "host/cli/machine_file.h"
#include "host/cli/usage_error.h"
#include "host/vpc/front_end.h"
#include "host/vpc/virtual_pc.h"

namespace {

namespace fs = std::filesystem;

struct scratch {
    fs::path root;
    scratch()
    {
        std::string pattern = (fs::temp_directory_path() / "diskmill-fuzz-machine-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        root = pattern;
        fs::create_directories(root / "floppy");
        std::ofstream(root / "boot.img", std::ios::binary) << std::string(1024, '\0');
    }
    ~scratch() { fs::remove_all(root); }
};

// Nothing runs on the machine: no key ever comes.
class no_keys : public vpc::front_end {
public:
    bool wait_for_key(vpc::virtual_pc&) override { return false; }
    uint32_t read_ticks(vpc::virtual_pc&) override { return 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static scratch folder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    cli::machine_file machine;
    try {
        machine = cli::parse_machine_file(text, folder.root / "machine.toml");
    } catch (const cli::usage_error&) {
        return 0;
    }
    no_keys front;
    vpc::virtual_pc pc(machine.machine, front);
    // The answers a run would ask for first.
    uint8_t type = 0;
    for (uint8_t unit = 0; unit < 4; ++unit)
        (void)pc.drive_params(unit, &type);
    (void)pc.equipment();
    (void)pc.logical_drives();
    (void)pc.current_drive();
    return 0;
}
