// The bytes of a disk image, wherever they are kept: a host file or block device, or memory.
// Every layer above reads and writes the image only through this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace fat {

class raw_file {
public:
    virtual ~raw_file() = default;
    virtual uint64_t size() const = 0;
    // Each gives false when not all of the bytes could be transferred.
    virtual bool read_at(uint64_t offset, uint8_t* bytes, std::size_t count) = 0;
    virtual bool write_at(uint64_t offset, const uint8_t* bytes, std::size_t count) = 0;
    // Makes what was written durable.
    virtual bool sync() = 0;
    virtual bool truncate(uint64_t size) = 0;
};

// An image held in memory; writes past the end grow it.
class memory_file : public raw_file {
public:
    explicit memory_file(std::vector<uint8_t> bytes = {}) : bytes_(std::move(bytes)) {}
    uint64_t size() const override { return bytes_.size(); }
    bool read_at(uint64_t offset, uint8_t* bytes, std::size_t count) override;
    bool write_at(uint64_t offset, const uint8_t* bytes, std::size_t count) override;
    bool sync() override { return true; }
    bool truncate(uint64_t size) override;

    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
};

}  // namespace fat
