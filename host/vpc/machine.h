// What a virtual PC is made of: its BIOS answers, its DOS and its drives. Built-in machines
// and machine files both produce one of these.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fat {
class disk_image;
}

namespace vpc {

// One BIOS diskette unit. A service whose answer is absent fails.
struct diskette_unit {
    std::optional<uint8_t> drive_params;   // drive type the drive-parameters service reports
    std::vector<uint8_t> media;            // drive type codes the set-media-type service accepts
    std::optional<uint8_t> disk_type;      // answer of the disk-type service
};

// One DOS drive. A drive with neither folder nor image is not mapped. An image that holds a
// FAT volume gives the drive its files, unless a folder does; any image gives its sectors.
struct drive_config {
    std::optional<std::filesystem::path> folder;   // host folder behind the drive
    std::optional<std::filesystem::path> image;    // disk image or block device
    std::shared_ptr<fat::disk_image> held_image;   // an image held in memory, in place of image
    std::optional<unsigned> partition;             // of the image, as DOS numbers them
    bool read_only = false;                        // also the image's: write-protected
    std::optional<bool> removable;                 // default: true for A: and B:
    bool remote = false;
    std::optional<uint8_t> device_type;            // default derived from the drive
    std::optional<uint64_t> free_bytes;            // absent: unbounded
};

// Whether a drive letter stands for a drive at all: one with a folder or an image.
inline bool mapped(const drive_config& drive)
{
    return drive.folder || drive.image || drive.held_image;
}
inline bool mapped(const std::optional<drive_config>& drive) { return drive && mapped(*drive); }

struct machine_config {
    std::string name;                 // built-in name or machine file path, for messages
    uint8_t model_byte = 0xFC;
    uint8_t dos_major = 6;
    uint8_t dos_minor = 22;
    uint32_t free_memory = 600000;
    char lastdrive = 'E';
    char current_drive = 'C';
    std::optional<uint8_t> equipment_diskettes;   // absent: the number of diskettes
    std::array<std::optional<drive_config>, 26> drives;
    std::vector<diskette_unit> diskettes;         // BIOS units 0 to 3, in order
};

}  // namespace vpc
