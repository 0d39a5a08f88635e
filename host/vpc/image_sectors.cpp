#include "host/vpc/image_sectors.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vpc {

namespace {

constexpr uint16_t sector_size = 512;
constexpr uint16_t read_sector_not_found = 0x0408;   // past the end of the medium
constexpr uint16_t read_data_error = 0x1004;         // the host could not read the image

}  // namespace

image_sectors::image_sectors(const std::filesystem::path& image)
    : fd_(::open(image.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY))
{
    if (!fd_)
        throw std::runtime_error(image.string() + ": " + std::strerror(errno));
    struct stat info {};
    if (::fstat(fd_.get(), &info) != 0 || !(S_ISREG(info.st_mode) || S_ISBLK(info.st_mode)))
        throw std::runtime_error(image.string() +
                                 ": is neither a regular file nor a block device");
    ::fcntl(fd_.get(), F_SETFL, ::fcntl(fd_.get(), F_GETFL) & ~O_NONBLOCK);
}

uint16_t image_sectors::read(uint32_t first_sector, uint16_t count, uint8_t* buffer)
{
    const std::size_t wanted = std::size_t{count} * sector_size;
    std::vector<uint8_t> scratch(wanted);
    const off_t start = static_cast<off_t>(first_sector) * sector_size;
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::pread(fd_.get(), scratch.data() + done, wanted - done,
                                    start + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return got == 0 ? read_sector_not_found : read_data_error;
        done += static_cast<std::size_t>(got);
    }
    std::memcpy(buffer, scratch.data(), wanted);
    return 0;
}

}  // namespace vpc
