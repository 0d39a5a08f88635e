// Mounting a disk image as a DOS drive: by its content, a FAT volume (its files and its
// sectors), or a drive for sector reads only; or a refusal that names the image and what is
// wrong with it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/fat/sector_store.h"
#include "host/fat/volume.h"
#include "host/vpc/drive_files.h"

namespace fat {

struct mount_options {
    bool read_only = false;             // "ro": writes fail as on a write-protected diskette
    std::optional<unsigned> partition;  // "part=N": a partition as DOS numbers them
};

// Takes one option word of a drive ("ro", "part=N") into options; gives an error text for
// a word it does not know or a bad number.
std::optional<std::string> parse_mount_option(std::string_view word, mount_options* options);

struct mounted_drive;

// One image as the drives on it share it: its storage, whether it may be written, and the
// volumes of it that are mounted. Two drives on one volume share its mounted drive (each
// with a FAT of its own in memory, they would overwrite each other's changes).
class disk_image {
public:
    disk_image(std::string name, std::shared_ptr<sector_store> store)
        : name_(std::move(name)), store_(std::move(store))
    {
    }
    const std::string& name() const { return name_; }
    const std::shared_ptr<sector_store>& store() const { return store_; }
    // The drive mounted on exactly sectors [first, first + count), or null.
    std::shared_ptr<const mounted_drive> mounted(uint64_t first, uint64_t count) const;
    // Takes sectors [first, first + count) for a volume mounted as drive; false when a
    // volume has some of them.
    bool claim(uint64_t first, uint64_t count, std::shared_ptr<const mounted_drive> drive);

private:
    struct claimed_volume {
        uint64_t first;
        uint64_t count;
        std::shared_ptr<const mounted_drive> drive;
    };
    std::string name_;
    std::shared_ptr<sector_store> store_;
    std::vector<claimed_volume> claimed_;
};

// An image in memory, written in place: the fuzzer's and the fast tests' storage.
std::shared_ptr<disk_image> memory_image(std::string name, std::shared_ptr<raw_file> bytes,
                                         bool writable = true);

struct mounted_drive {
    std::shared_ptr<volume> files;                  // null: no FAT volume, sectors only
    std::shared_ptr<vpc::drive_sectors> sectors;
    bool write_protected = false;
    uint64_t first_sector = 0;                      // of the image: where the drive's sector 0 lies
    uint64_t sector_count = 0;                      // that the drive's sector reads reach
    std::string what;                               // "FAT12 volume", "FAT16 volume in partition 2"
};

struct mount_result {
    std::optional<mounted_drive> drive;
    std::string error;                              // when there is no drive: the image and why
};

mount_result mount(disk_image& image, const mount_options& options,
                   const clock_function& clock = local_time_now);

}  // namespace fat
