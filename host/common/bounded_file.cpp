#include "host/common/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

[[noreturn]] void refuse(const std::string& problem) { throw input_file_error(problem); }

[[noreturn]] void refuse_errno(const char* what, int error)
{
    refuse(std::string(what) + ": " + std::strerror(error));
}

const char* kind_of(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a FIFO";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return "something else";
}

[[noreturn]] void refuse_kind(mode_t mode)
{
    refuse(std::string("is ") + kind_of(mode) + ", not a regular file");
}

[[noreturn]] void refuse_size(std::size_t size, bool exact)
{
    refuse("is larger than 1 MiB" +
           (exact ? " (" + std::to_string(size) + " bytes)" : std::string()));
}

class descriptor {
public:
    explicit descriptor(int fd) : fd_(fd) {}
    ~descriptor() { ::close(fd_); }
    descriptor(const descriptor&) = delete;
    descriptor& operator=(const descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::string read_bounded_file(const std::filesystem::path& path)
{
    // O_NONBLOCK: opening a FIFO without a writer, or a device that waits, returns at once;
    // what it is is told on the descriptor, so a file swapped after a check is no matter.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int error = errno;
        struct stat status {};
        // A socket cannot be opened at all (ENXIO): tell what it is rather than why.
        if (::stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode))
            refuse_kind(status.st_mode);
        refuse_errno("cannot be read", error);
    }
    const descriptor file(fd);
    struct stat status {};
    if (::fstat(fd, &status) != 0)
        refuse_errno("cannot be read", errno);
    if (!S_ISREG(status.st_mode))
        refuse_kind(status.st_mode);
    const auto size = static_cast<std::size_t>(status.st_size);
    if (size > max_input_file_bytes)
        refuse_size(size, true);

    // The file may have grown since (or, under /proc, tell no size at all): read one byte more
    // than the limit allows, and no more.
    std::string text(std::min(size, max_input_file_bytes) + 1, '\0');
    std::size_t have = 0;
    for (;;) {
        if (have == text.size()) {
            if (have > max_input_file_bytes)
                refuse_size(have, false);
            text.resize(std::min(text.size() * 2, max_input_file_bytes + 1));
        }
        const ssize_t got = ::read(fd, text.data() + have, text.size() - have);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            refuse_errno("cannot be read", errno);
        }
        if (got == 0)
            break;
        have += static_cast<std::size_t>(got);
    }
    text.resize(have);
    return text;
}

}  // namespace host
