// A raw_file on a host file descriptor: a regular file or a block device.
#pragma once

#include "host/fat/raw_file.h"

namespace fat {

class posix_file : public raw_file {
public:
    // Takes the descriptor over; size is the file's or the device's length.
    posix_file(int fd, uint64_t size) : fd_(fd), size_(size) {}
    ~posix_file() override;
    posix_file(const posix_file&) = delete;
    posix_file& operator=(const posix_file&) = delete;

    uint64_t size() const override { return size_; }
    bool read_at(uint64_t offset, uint8_t* bytes, std::size_t count) override;
    bool write_at(uint64_t offset, const uint8_t* bytes, std::size_t count) override;
    bool sync() override;
    bool truncate(uint64_t size) override;

    int fd() const { return fd_; }

private:
    int fd_;
    uint64_t size_;
};

}  // namespace fat
