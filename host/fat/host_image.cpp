#include "host/fat/host_image.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/fat/journal.h"
#include "host/fat/posix_file.h"

namespace fat {

namespace {

namespace fs = std::filesystem;

bool sync_folder(const fs::path& folder)
{
    const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The journal of a mounted image: it stays while the image is mounted, and goes with it
// when it holds no transaction.
class journal_file : public posix_file {
public:
    journal_file(int fd, fs::path path) : posix_file(fd, 0), path_(std::move(path)) {}
    ~journal_file() override
    {
        if (size() == 0 && ::unlink(path_.c_str()) == 0)
            sync_folder(path_.parent_path());
    }

private:
    fs::path path_;
};

fs::path journal_path(const fs::path& image)
{
    std::error_code error;
    fs::path real = fs::canonical(image, error);
    if (error)
        real = image;
    real += ".journal";
    return real;
}

std::string system_error(int code)
{
    return std::strerror(code);
}

}  // namespace

std::shared_ptr<disk_image> open_host_image(const fs::path& path, bool read_only, std::string* error)
{
    const std::string name = path.string();
    const auto fail = [&](const std::string& why) -> std::shared_ptr<disk_image> {
        *error = name + ": " + why;
        return nullptr;
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return fail(system_error(errno));
    if (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode))
        return fail("not a disk image file or block device");
    bool writable = !read_only && (info.st_mode & S_IWUSR) != 0;
    const bool device = S_ISBLK(info.st_mode);
    // A device that the host has mounted cannot be opened exclusively.
    int fd = ::open(path.c_str(), O_CLOEXEC | (writable ? O_RDWR : O_RDONLY) | (device && writable ? O_EXCL : 0));
    if (fd < 0 && writable && (errno == EACCES || errno == EROFS || errno == EPERM)) {
        writable = false;
        fd = ::open(path.c_str(), O_CLOEXEC | O_RDONLY);
    }
    if (fd < 0)
        return fail(errno == EBUSY ? "in use by the system (mounted?)" : system_error(errno));
    if (::fstat(fd, &info) != 0 || (!S_ISREG(info.st_mode) && !S_ISBLK(info.st_mode))) {
        ::close(fd);
        return fail("not a disk image file or block device");
    }
    uint64_t size = static_cast<uint64_t>(info.st_size);
    if (device && ::ioctl(fd, BLKGETSIZE64, &size) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(system_error(code));
    }
    if (::flock(fd, (writable ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        const int code = errno;
        ::close(fd);
        return fail(code == EWOULDBLOCK ? "in use by another program, which has it locked" : system_error(code));
    }
    auto image = std::make_shared<posix_file>(fd, size);
    if (device)
        return std::make_shared<disk_image>(name, in_place_store(image, writable, true));

    // A journal that an earlier run left: finished when it holds a whole transaction, else
    // dropped. A read-only image reads as if it had been finished.
    const fs::path journal = journal_path(path);
    std::map<uint64_t, sector_data> unfinished;
    const int journal_fd = ::open(journal.c_str(), O_CLOEXEC | O_NOFOLLOW | (writable ? O_RDWR : O_RDONLY));
    if (journal_fd < 0 && errno != ENOENT)
        return fail("its journal " + journal.string() + " cannot be opened: " + system_error(errno));
    if (journal_fd >= 0) {
        struct stat journal_info {};
        ::fstat(journal_fd, &journal_info);
        posix_file left(journal_fd, static_cast<uint64_t>(journal_info.st_size));
        if (writable) {
            if (!replay_journal(left, *image))
                return fail("the change left in " + journal.string() + " cannot be finished");
            if (::unlink(journal.c_str()) == 0)
                sync_folder(journal.parent_path());
        } else if (const auto sectors = read_journal(left, image->size() / sector_bytes)) {
            for (const auto& s : *sectors)
                unfinished[s.sector] = s.bytes;
        }
    }
    if (!writable)
        return std::make_shared<disk_image>(name, in_place_store(image, false, false, std::move(unfinished)));

    const mode_t mode = info.st_mode & 0666;
    auto open_journal = [journal, mode]() -> std::shared_ptr<raw_file> {
        const int jfd = ::open(journal.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, mode);
        if (jfd < 0)
            return nullptr;
        auto file = std::make_shared<journal_file>(jfd, journal);
        // The journal's name must survive a power cut before anything relies on it.
        if (!sync_folder(journal.parent_path()))
            return nullptr;
        return file;
    };
    return std::make_shared<disk_image>(name, journaled_store(image, open_journal));
}

mount_result image_set::mount(const fs::path& path, const mount_options& options)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return {std::nullopt, path.string() + ": " + system_error(errno)};
    const std::pair<uint64_t, uint64_t> key{info.st_dev, info.st_ino};
    auto it = images_.find(key);
    if (it == images_.end()) {
        std::string error;
        auto image = open_host_image(path, options.read_only, &error);
        if (!image)
            return {std::nullopt, error};
        it = images_.emplace(key, open_image{image, !image->store()->writable()}).first;
    } else if (it->second.read_only && !options.read_only && (info.st_mode & S_IWUSR) != 0) {
        return {std::nullopt, path.string() +
                                  ": already mounted write-protected as another drive; give all its drives ro, or none"};
    }
    return fat::mount(*it->second.image, options, clock_);
}

}  // namespace fat
