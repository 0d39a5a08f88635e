#include <cstring>

#include "host/fat/raw_file.h"

namespace fat {

namespace {

// Memory images stay below this, so that a hostile offset cannot ask for a huge buffer.
constexpr uint64_t max_memory_image = uint64_t{1} << 32;

}  // namespace

bool memory_file::read_at(uint64_t offset, uint8_t* bytes, std::size_t count)
{
    if (offset > bytes_.size() || count > bytes_.size() - offset)
        return false;
    if (count > 0)
        std::memcpy(bytes, bytes_.data() + offset, count);
    return true;
}

bool memory_file::write_at(uint64_t offset, const uint8_t* bytes, std::size_t count)
{
    if (offset > max_memory_image || count > max_memory_image - offset)
        return false;
    if (offset + count > bytes_.size())
        bytes_.resize(offset + count);
    if (count > 0)
        std::memcpy(bytes_.data() + offset, bytes, count);
    return true;
}

bool memory_file::truncate(uint64_t size)
{
    if (size > max_memory_image)
        return false;
    bytes_.resize(size);
    return true;
}

}  // namespace fat
