// The bytes of a disk image, wherever they are kept: a host file or block device, or memory.
// Every layer above reads and writes the image only through this.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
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

// An image in memory whose pages are made as they are written; the rest reads as zeros. A
// large disk in memory costs what was written to it.
class sparse_memory_file : public raw_file {
public:
    static constexpr std::size_t page_bytes = 4096;

    explicit sparse_memory_file(uint64_t size) : size_(size) {}
    uint64_t size() const override { return size_; }
    bool read_at(uint64_t offset, uint8_t* bytes, std::size_t count) override;
    bool write_at(uint64_t offset, const uint8_t* bytes, std::size_t count) override;
    bool sync() override { return true; }
    bool truncate(uint64_t size) override;

    // The offsets of the pages that were written to, in no order.
    std::vector<uint64_t> written_pages() const;

private:
    uint64_t size_;
    std::unordered_map<uint64_t, std::unique_ptr<uint8_t[]>> pages_;
};

}  // namespace fat
