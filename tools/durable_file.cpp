#include "tools/durable_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace screen_log {

namespace {

[[noreturn]] void fail(const std::string& path, const char* step, int error)
{
    throw write_error(path + ": cannot be written (" + step + "): " + std::strerror(error));
}

std::string folder_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The temporary file, removed unless it was renamed into place.
class temporary_file {
public:
    explicit temporary_file(const std::string& path)
        : name_(folder_of(path) + "/." + name_of(path) + ".XXXXXX")
    {
        fd_ = mkostemp(name_.data(), O_CLOEXEC);
        if (fd_ < 0)
            fail(path, "creating a temporary file beside it", errno);
    }
    ~temporary_file()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (!renamed_)
            ::unlink(name_.c_str());
    }
    temporary_file(const temporary_file&) = delete;
    temporary_file& operator=(const temporary_file&) = delete;

    int fd() const { return fd_; }
    const std::string& name() const { return name_; }
    int close()
    {
        const int result = ::close(fd_);
        fd_ = -1;
        return result;
    }
    void renamed() { renamed_ = true; }

private:
    std::string name_;
    int fd_ = -1;
    bool renamed_ = false;
};

}  // namespace

void write_file_durably(const std::string& path, std::string_view contents)
{
    temporary_file temp(path);
    // mkstemp makes the file private; a page is as readable as any file the user creates.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    if (::fchmod(temp.fd(), 0666 & ~mask) != 0)
        fail(path, "setting its permissions", errno);
    while (!contents.empty()) {
        const ssize_t written = ::write(temp.fd(), contents.data(), contents.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            fail(path, "writing", errno);
        }
        contents.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(temp.fd()) != 0)
        fail(path, "syncing", errno);
    if (temp.close() != 0)
        fail(path, "closing", errno);
    if (::rename(temp.name().c_str(), path.c_str()) != 0)
        fail(path, "renaming the temporary file to it", errno);
    temp.renamed();
    const int folder = ::open(folder_of(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0)
        fail(path, "opening its folder to sync it", errno);
    const int synced = ::fsync(folder);
    const int error = errno;
    ::close(folder);
    if (synced != 0)
        fail(path, "syncing its folder", error);
}

}  // namespace screen_log
