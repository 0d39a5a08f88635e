#include "host/fat/posix_file.h"

#include <cerrno>
#include <unistd.h>

namespace fat {

posix_file::~posix_file()
{
    if (fd_ >= 0)
        ::close(fd_);
}

bool posix_file::read_at(uint64_t offset, uint8_t* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t got = ::pread(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

bool posix_file::write_at(uint64_t offset, const uint8_t* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        const ssize_t put = ::pwrite(fd_, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            return false;
        done += static_cast<std::size_t>(put);
    }
    if (offset + count > size_)
        size_ = offset + count;
    return true;
}

bool posix_file::sync()
{
    return ::fdatasync(fd_) == 0;
}

bool posix_file::truncate(uint64_t size)
{
    if (::ftruncate(fd_, static_cast<off_t>(size)) != 0)
        return false;
    size_ = size;
    return true;
}

}  // namespace fat
