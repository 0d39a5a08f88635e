#include <algorithm>
#include <cstring>
#include <limits>

#include "host/fat/raw_file.h"

namespace fat {

namespace {

// Memory images stay below this, so that a hostile offset cannot ask for a huge buffer, and
// so that their sizes fit a size_t also where it has 32 bits (the page).
constexpr uint64_t max_memory_image =
    std::min<uint64_t>(uint64_t{1} << 32, std::numeric_limits<std::size_t>::max() / 2);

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
    // Below max_memory_image, which fits a size_t.
    const auto at = static_cast<std::size_t>(offset);
    if (at + count > bytes_.size())
        bytes_.resize(at + count);
    if (count > 0)
        std::memcpy(bytes_.data() + at, bytes, count);
    return true;
}

bool memory_file::truncate(uint64_t size)
{
    if (size > max_memory_image)
        return false;
    bytes_.resize(static_cast<std::size_t>(size));
    return true;
}

bool sparse_memory_file::read_at(uint64_t offset, uint8_t* bytes, std::size_t count)
{
    if (offset > size_ || count > size_ - offset)
        return false;
    while (count > 0) {
        const uint64_t page = offset / page_bytes;
        const std::size_t in_page = static_cast<std::size_t>(offset % page_bytes);
        const std::size_t part = std::min(count, page_bytes - in_page);
        const auto found = pages_.find(page);
        if (found == pages_.end())
            std::memset(bytes, 0, part);
        else
            std::memcpy(bytes, found->second.get() + in_page, part);
        bytes += part;
        offset += part;
        count -= part;
    }
    return true;
}

bool sparse_memory_file::write_at(uint64_t offset, const uint8_t* bytes, std::size_t count)
{
    if (offset > max_memory_image || count > max_memory_image - offset)
        return false;
    size_ = std::max<uint64_t>(size_, offset + count);
    while (count > 0) {
        const uint64_t page = offset / page_bytes;
        const std::size_t in_page = static_cast<std::size_t>(offset % page_bytes);
        const std::size_t part = std::min(count, page_bytes - in_page);
        auto& data = pages_[page];
        if (!data)
            data = std::make_unique<uint8_t[]>(page_bytes);   // zeroed
        std::memcpy(data.get() + in_page, bytes, part);
        bytes += part;
        offset += part;
        count -= part;
    }
    return true;
}

bool sparse_memory_file::truncate(uint64_t size)
{
    if (size > max_memory_image)
        return false;
    for (auto it = pages_.begin(); it != pages_.end();) {
        if (it->first * page_bytes >= size) {
            it = pages_.erase(it);
            continue;
        }
        if ((it->first + 1) * page_bytes > size)
            std::memset(it->second.get() + (size - it->first * page_bytes), 0,
                        static_cast<std::size_t>((it->first + 1) * page_bytes - size));
        ++it;
    }
    size_ = size;
    return true;
}

std::vector<uint64_t> sparse_memory_file::written_pages() const
{
    std::vector<uint64_t> offsets;
    offsets.reserve(pages_.size());
    for (const auto& [page, data] : pages_)
        offsets.push_back(page * page_bytes);
    return offsets;
}

}  // namespace fat
