// Absolute sector reads from a disk image or block device: sector k is bytes 512 k to
// 512 k + 511. The image is opened once, when the virtual PC starts, without blocking, and
// only when it is a regular file or a block device.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "host/vpc/drive_files.h"
#include "host/vpc/unique_fd.h"

namespace vpc {

class image_sectors : public drive_sectors {
public:
    // Throws std::runtime_error, naming the image and the reason, when it cannot be used.
    explicit image_sectors(const std::filesystem::path& image);

    uint16_t read(uint32_t first_sector, uint16_t count, uint8_t* buffer) override;

private:
    unique_fd fd_;
};

}  // namespace vpc
