// Machine files from arbitrary text: the reader either gives a machine, which a virtual PC
// can be built on, or reports the file wrong. Relative paths lead into a scratch folder
// that holds a folder and a disk image for the paths to find. The nesting scan in front of
// the TOML parser never lets a document through that the parser nests deeper, and no path
// the reader gives holds a NUL byte.
#include <unistd.h>

#include <toml++/toml.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string_view>

#include "host/machine/machine_file.h"
#include "host/machine/toml_nesting.h"
#include "host/common/usage_error.h"
#include "host/vpc/front_end.h"
#include "host/vpc/virtual_pc.h"
#include "tests/support/toml_levels.h"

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

[[noreturn]] void violation(const char* what)
{
    std::fprintf(stderr, "violation: %s\n", what);
    std::abort();
}

void check_nesting_scan(std::string_view text)
{
    if (machines::line_nested_deeper_than(text, machines::max_toml_nesting))
        return;
    try {
        const toml::table root = toml::parse(text);
        if (test::toml_levels(root) - 1 > machines::max_toml_nesting)
            violation("the nesting scan let a deeper document through");
    } catch (const toml::parse_error&) {
    }
}

bool holds_nul(const std::optional<fs::path>& path)
{
    return path && path->native().find('\0') != std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    static scratch folder;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    check_nesting_scan(text);
    machines::machine_file machine;
    try {
        machine = machines::parse_machine_file(text, folder.root / "machine.toml");
    } catch (const host::usage_error&) {
        return 0;
    }
    for (const auto& drive : machine.machine.drives) {
        if (drive && (holds_nul(drive->folder) || holds_nul(drive->image)))
            violation("a path with a NUL byte was accepted");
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
