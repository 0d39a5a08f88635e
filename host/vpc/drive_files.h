// What stands behind a DOS drive: its files (a host folder, or a FAT volume inside a disk
// image) and its sectors (a disk image). The virtual PC parses a program's path, picks the
// drive, and hands the rest to these.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vpc {

// A path below a drive's root, split at its separators. Each name has passed DOS's rule of
// forbidden characters; "." and ".." are still in it, for the drive to resolve.
using dos_names = std::vector<std::string>;

// One open file of a drive.
class drive_file {
public:
    virtual ~drive_file() = default;
    // Reads at the file position: the count read (0 at the end), or minus the DOS error code.
    virtual int32_t read(uint8_t* buffer, uint16_t count) = 0;
    // Writes at the file position: the count written, short when the disk is full, or minus
    // the DOS error code. A count of 0 cuts the file at the position.
    virtual int32_t write(const uint8_t* buffer, uint16_t count) = 0;
    // Commits what was written: 0, or the DOS error code when it could not be. Called once;
    // the file is gone afterwards either way.
    virtual uint16_t close() = 0;
    // Why the last call failed or came up short, in host terms ("/home/me/c/DISKMILL.$$$: No
    // space left on device"); empty when the file cannot tell.
    virtual std::string host_reason() const { return {}; }
};

// The files of one drive. Each call gives 0 or the DOS error code; a call that changes the
// drive is durable when it answers.
class drive_files {
public:
    virtual ~drive_files() = default;
    virtual uint16_t open_read(const dos_names& path, std::unique_ptr<drive_file>* file) = 0;
    // new_only: 5Bh, fails with dos_error_file_exists when the name is taken; otherwise 3Ch,
    // which cuts an existing file to zero length.
    virtual uint16_t create(const dos_names& path, bool new_only,
                            std::unique_ptr<drive_file>* file) = 0;
    virtual uint16_t get_attributes(const dos_names& path, uint8_t* attributes) = 0;
    virtual uint16_t remove(const dos_names& path) = 0;
    virtual uint16_t rename(const dos_names& from, const dos_names& to) = 0;
    // Why the last call failed, in host terms ("/home/me/c/DOS: Permission denied"), and the
    // host path of what the last call that succeeded reached (the file renamed); each empty
    // when the drive cannot tell.
    virtual std::string host_reason() const { return {}; }
    virtual std::string host_path() const { return {}; }
};

// Absolute sector reads (INT 25h) of a drive's volume, 512 bytes a sector.
class drive_sectors {
public:
    virtual ~drive_sectors() = default;
    // 0, or the INT 25h error code (0x8002 not ready, 0x0408 sector not found, ...).
    virtual uint16_t read(uint32_t first_sector, uint16_t count, uint8_t* buffer) = 0;
};

}  // namespace vpc
