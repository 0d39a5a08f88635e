#include "host/script/log_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "host/script/screen_log.h"

namespace script {

log_file::log_file(const std::string& path, std::string name) : name_(std::move(name))
{
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd_ < 0)
        fail("cannot be written", errno);
}

log_file::~log_file()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void log_file::fail(const char* what, int error) const
{
    throw screen_log_error(name_ + ": " + what + ": " + std::strerror(error));
}

void log_file::write(std::string_view text)
{
    while (!text.empty()) {
        const ssize_t written = ::write(fd_, text.data(), text.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail("cannot be written", written < 0 ? errno : ENOSPC);
        text.remove_prefix(static_cast<std::size_t>(written));
    }
}

void log_file::close()
{
    if (fd_ < 0)
        return;
    const int fd = fd_;
    fd_ = -1;
    // The descriptor is gone whatever close says; an error means written data may be lost.
    if (::close(fd) != 0)
        fail("cannot be written completely", errno);
}

}  // namespace script
