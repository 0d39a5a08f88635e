#include "host/vpc/folder_drive.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

#include "host/vpc/dos_paths.h"
#include "pc/pc.h"

namespace vpc {

namespace {

// The count of a transfer must fit the signed result.
constexpr uint16_t max_transfer = 0x7FFF;

bool owner_may_write(const struct stat& info) { return (info.st_mode & S_IWUSR) != 0; }

bool folder_writable(int folder)
{
    struct stat info {};
    return ::fstat(folder, &info) == 0 && owner_may_write(info);
}

// A plain file that DOS could have: not a link, no other names.
bool plain_file(const struct stat& info) { return S_ISREG(info.st_mode) && info.st_nlink == 1; }

bool sync(int fd)
{
    while (::fsync(fd) != 0) {
        if (errno != EINTR)
            return false;
    }
    return true;
}

// The host path of an open folder, where the system tells it.
std::optional<std::string> real_path_of(int fd)
{
    std::error_code error;
    auto path = std::filesystem::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
    if (error)
        return std::nullopt;
    return path.string();
}

std::string host_path_of(int fd) { return real_path_of(fd).value_or("a folder"); }

std::string in_folder(int folder, const std::string& name)
{
    return host_path_of(folder) + "/" + name;
}

std::string entry_path(const beneath_entry& entry) { return in_folder(entry.folder.get(), entry.name); }

std::string because(const std::string& path, int error)
{
    return path + ": " + std::strerror(error);
}

// Why a file that DOS cannot change is refused.
std::string refusal(const std::string& path, const struct stat& info)
{
    if (S_ISLNK(info.st_mode) || (S_ISREG(info.st_mode) && info.st_nlink > 1))
        return path + ": a link, which DOS cannot change";
    if (!S_ISREG(info.st_mode))
        return path + ": not a regular file";
    return because(path, EACCES);
}

class folder_file : public drive_file {
public:
    folder_file(unique_fd fd, bool writable, std::optional<uint64_t>* budget)
        : fd_(std::move(fd)), writable_(writable), budget_(budget)
    {
    }

    std::string host_reason() const override { return reason_; }

    int32_t read(uint8_t* buffer, uint16_t count) override
    {
        const std::size_t wanted = std::min(count, max_transfer);
        std::size_t done = 0;
        while (done < wanted) {
            const ssize_t got = ::read(fd_.get(), buffer + done, wanted - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0) {
                note(errno);
                return -static_cast<int32_t>(dos_error_access_denied);
            }
            if (got == 0)
                break;
            done += static_cast<std::size_t>(got);
        }
        return static_cast<int32_t>(done);
    }

    int32_t write(const uint8_t* buffer, uint16_t count) override
    {
        if (!writable_)
            return -static_cast<int32_t>(dos_error_access_denied);
        struct stat info {};
        const off_t position = ::lseek(fd_.get(), 0, SEEK_CUR);
        if (position < 0 || ::fstat(fd_.get(), &info) != 0)
            return -static_cast<int32_t>(dos_error_general_failure);
        const uint64_t size = static_cast<uint64_t>(info.st_size);
        written_ = true;
        if (count == 0)
            return truncate_at(position, size);

        std::size_t wanted = std::min(count, max_transfer);
        if (*budget_) {
            // Bytes over the old end of the file take from the budget; a write that would
            // pass it stops where a full disk would.
            const uint64_t overwritten = size > static_cast<uint64_t>(position)
                                             ? std::min<uint64_t>(wanted, size - position)
                                             : 0;
            wanted = static_cast<std::size_t>(std::min<uint64_t>(wanted, overwritten + **budget_));
        }
        if (wanted < std::min(count, max_transfer))
            reason_ = host_path_of(fd_.get()) + ": the drive's free_bytes are used up";
        std::size_t done = 0;
        while (done < wanted) {
            const ssize_t put = ::write(fd_.get(), buffer + done, wanted - done);
            if (put < 0 && errno == EINTR)
                continue;
            if (put <= 0) {
                note(put < 0 ? errno : ENOSPC);
                break;
            }
            done += static_cast<std::size_t>(put);
        }
        const uint64_t end = static_cast<uint64_t>(position) + done;
        if (*budget_ && end > size)
            **budget_ -= std::min(**budget_, end - size);
        return static_cast<int32_t>(done);
    }

    uint16_t close() override
    {
        // DOS commits a file when it is closed: what was written is on the disk when the
        // close answers, or the close fails.
        const bool synced = !written_ || sync(fd_.get());
        if (!synced)
            note(errno);
        const bool closed = fd_.close();
        if (synced && !closed)
            reason_ = std::string("closing the file: ") + std::strerror(errno);
        return synced && closed ? 0 : dos_error_general_failure;
    }

private:
    void note(int error) { reason_ = because(host_path_of(fd_.get()), error); }

    int32_t truncate_at(off_t position, uint64_t size)
    {
        if (static_cast<uint64_t>(position) >= size)
            return 0;
        if (::ftruncate(fd_.get(), position) != 0)
            return -static_cast<int32_t>(dos_error_access_denied);
        if (*budget_)
            **budget_ += size - static_cast<uint64_t>(position);
        return 0;
    }

    unique_fd fd_;
    bool writable_;
    bool written_ = false;
    std::optional<uint64_t>* budget_;
    std::string reason_;
};

}  // namespace

std::unique_ptr<folder_files> folder_files::open(const std::filesystem::path& folder,
                                                 options given)
{
    std::error_code error;
    const auto real = std::filesystem::canonical(folder, error);
    if (error)
        return nullptr;
    drive_root root{unique_fd(::open(real.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)),
                    real.string()};
    if (!root.fd)
        return nullptr;
    return std::unique_ptr<folder_files>(new folder_files(std::move(root), std::move(given)));
}

folder_files::folder_files(drive_root root, options given)
    : root_(std::move(root)), options_(std::move(given)), budget_(options_.free_bytes)
{
}

void folder_files::begin_call()
{
    reason_.clear();
    reached_.clear();
}

uint16_t folder_files::failed(uint16_t error, std::string reason)
{
    reason_ = std::move(reason);
    return error;
}

std::string folder_files::missing_folder(const dos_names& path) const
{
    std::string folder = root_.real_path;
    for (std::size_t i = 0; i + 1 < path.size(); ++i)
        folder += "/" + path[i];
    return folder + ": no such folder inside the drive";
}

void folder_files::lock(int folder)
{
    struct stat info {};
    if (::fstat(folder, &info) != 0 || locks_.count({info.st_dev, info.st_ino}))
        return;
    unique_fd held(::fcntl(folder, F_DUPFD_CLOEXEC, 0));
    if (!held)
        return;
    if (::flock(held.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
        if (options_.notice)
            options_.notice("waiting for another run that writes to " + host_path_of(folder));
        while (::flock(held.get(), LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    // A file system without locks still gets its files written, only unguarded.
    locks_.emplace(std::make_pair(info.st_dev, info.st_ino), std::move(held));
}

uint16_t folder_files::find_locked(const dos_names& path, beneath_entry* entry)
{
    // Each round locks the folder the path led to; a folder swapped for another while the
    // run waited sends it round again.
    for (int round = 0;; ++round) {
        const uint16_t error = find_beneath(root_, path, false, entry);
        if (error != 0)
            return error;
        struct stat info {};
        if (::fstat(entry->folder.get(), &info) != 0)
            return dos_error_path_not_found;
        if (locks_.count({info.st_dev, info.st_ino}) || round == 3)
            return 0;
        lock(entry->folder.get());
    }
}

uint16_t folder_files::open_read(const dos_names& path, std::unique_ptr<drive_file>* file)
{
    begin_call();
    beneath_entry entry;
    if (const uint16_t error = find_beneath(root_, path, true, &entry))
        return failed(error, missing_folder(path));
    if (!entry.exists)
        return failed(dos_error_file_not_found, because(entry_path(entry), ENOENT));
    if (entry.name.empty())
        return failed(dos_error_access_denied, host_path_of(entry.folder.get()) + ": a folder");
    unique_fd fd(::openat(entry.folder.get(), entry.name.c_str(),
                          O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (!fd || ::fstat(fd.get(), &info) != 0) {
        const int error = errno;
        return failed(dos_error_file_not_found, because(entry_path(entry), error));
    }
    // Checked on the file that was opened: a folder, a pipe or a device is no DOS file.
    if (!S_ISREG(info.st_mode) || (info.st_mode & S_IRUSR) == 0)
        return failed(dos_error_access_denied, refusal(entry_path(entry), info));
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    *file = std::make_unique<folder_file>(std::move(fd), false, &budget_);
    return 0;
}

uint16_t folder_files::create(const dos_names& path, bool new_only,
                              std::unique_ptr<drive_file>* file)
{
    begin_call();
    if (options_.read_only)
        return failed(dos_error_access_denied, root_.real_path + ": the drive is mapped read-only");
    beneath_entry entry;
    if (const uint16_t error = find_locked(path, &entry))
        return failed(error, missing_folder(path));
    if (entry.name.empty())
        return failed(dos_error_access_denied, host_path_of(entry.folder.get()) + ": a folder");
    if (!folder_writable(entry.folder.get()))
        return failed(dos_error_access_denied, because(host_path_of(entry.folder.get()), EACCES));

    if (entry.exists) {
        if (new_only)
            return dos_error_file_exists;
        if (!plain_file(entry.info) || !owner_may_write(entry.info))
            return failed(dos_error_access_denied,
                          refusal(entry_path(entry), entry.info));
        unique_fd fd(::openat(entry.folder.get(), entry.name.c_str(),
                              O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        struct stat info {};
        // The file opened must be the one checked, still with one name.
        if (!fd || ::fstat(fd.get(), &info) != 0 || info.st_ino != entry.info.st_ino ||
            info.st_dev != entry.info.st_dev || !plain_file(info) ||
            ::ftruncate(fd.get(), 0) != 0) {
            const int error = fd && errno != 0 ? errno : EACCES;
            return failed(dos_error_access_denied, because(entry_path(entry), error));
        }
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
        if (budget_)
            *budget_ += static_cast<uint64_t>(info.st_size);
        *file = std::make_unique<folder_file>(std::move(fd), true, &budget_);
        return 0;
    }

    const std::string name = dos_upper(entry.name);
    unique_fd fd(::openat(entry.folder.get(), name.c_str(),
                          O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!fd) {
        const int error = errno;
        if (error == EEXIST && new_only)
            return dos_error_file_exists;
        return failed(dos_error_access_denied, because(in_folder(entry.folder.get(), name), error));
    }
    if (!sync(entry.folder.get())) {
        const int error = errno;
        ::unlinkat(entry.folder.get(), name.c_str(), 0);
        return failed(dos_error_general_failure, because(host_path_of(entry.folder.get()), error));
    }
    *file = std::make_unique<folder_file>(std::move(fd), true, &budget_);
    return 0;
}

uint16_t folder_files::get_attributes(const dos_names& path, uint8_t* attributes)
{
    begin_call();
    beneath_entry entry;
    if (const uint16_t error = find_beneath(root_, path, false, &entry))
        return error;
    if (!entry.exists)
        return dos_error_file_not_found;
    // A link of either kind takes the name but can never be changed: read-only, whether it
    // leads to a file, a folder or nowhere the program may go.
    const bool symbolic = S_ISLNK(entry.info.st_mode);
    const bool linked = symbolic || (S_ISREG(entry.info.st_mode) && entry.info.st_nlink > 1);
    if (symbolic && find_beneath(root_, path, true, &entry) != 0)
        entry.exists = false;
    const bool folder = entry.exists && S_ISDIR(entry.info.st_mode);
    const bool read_only = linked || !owner_may_write(entry.info);
    *attributes = static_cast<uint8_t>((folder ? dos_attribute_directory : 0) |
                                       (read_only ? dos_attribute_read_only : 0));
    return 0;
}

uint16_t folder_files::remove(const dos_names& path)
{
    begin_call();
    if (options_.read_only)
        return dos_error_access_denied;
    beneath_entry entry;
    if (const uint16_t error = find_locked(path, &entry))
        return error;
    if (!entry.exists)
        return dos_error_file_not_found;
    if (entry.name.empty() || !plain_file(entry.info) || !owner_may_write(entry.info) ||
        !folder_writable(entry.folder.get()))
        return dos_error_access_denied;
    if (::unlinkat(entry.folder.get(), entry.name.c_str(), 0) != 0)
        return dos_error_access_denied;
    if (budget_)
        *budget_ += static_cast<uint64_t>(entry.info.st_size);
    return sync(entry.folder.get()) ? 0 : dos_error_general_failure;
}

uint16_t folder_files::rename(const dos_names& from_path, const dos_names& to_path)
{
    begin_call();
    if (options_.read_only)
        return failed(dos_error_access_denied, root_.real_path + ": the drive is mapped read-only");
    beneath_entry from;
    if (const uint16_t error = find_locked(from_path, &from))
        return failed(error, missing_folder(from_path));
    if (!from.exists)
        return failed(dos_error_file_not_found, because(entry_path(from), ENOENT));
    beneath_entry to;
    if (const uint16_t error = find_locked(to_path, &to))
        return failed(error == dos_error_file_not_found ? dos_error_access_denied : error,
                      missing_folder(to_path));
    // The new name as it is created. Only an entry of exactly that name stops the rename: one
    // that differs in case keeps its own name and is left alone.
    const std::string new_name = dos_upper(to.name);
    const bool is_file = plain_file(from.info);
    if (from.name.empty() || to.name.empty() || (to.exists && to.name == new_name) ||
        !(is_file || S_ISDIR(from.info.st_mode)) || (is_file && !owner_may_write(from.info)) ||
        !folder_writable(from.folder.get()) || !folder_writable(to.folder.get())) {
        std::string reason = because(host_path_of(to.folder.get()), EACCES);
        if (to.exists && to.name == new_name)
            reason = because(in_folder(to.folder.get(), new_name), EEXIST);
        else if (!folder_writable(from.folder.get()))
            reason = because(host_path_of(from.folder.get()), EACCES);
        else if (folder_writable(to.folder.get()))
            reason = refusal(in_folder(from.folder.get(), from.name), from.info);
        return failed(dos_error_access_denied, std::move(reason));
    }

    struct stat to_folder {};
    ::fstat(to.folder.get(), &to_folder);
    const auto kept = renamed_away_.find({to_folder.st_dev, to_folder.st_ino, new_name});
    const bool root = ::geteuid() == 0;
    const bool differs =
        kept != renamed_away_.end() &&
        (((kept->second.mode ^ from.info.st_mode) & 07777) != 0 ||
         (root && (kept->second.owner != from.info.st_uid || kept->second.group != from.info.st_gid)));
    if (is_file && differs) {
        unique_fd fd(::openat(from.folder.get(), from.name.c_str(),
                              O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (fd) {
            ::fchmod(fd.get(), kept->second.mode & 07777);
            if (root)
                (void)::fchown(fd.get(), kept->second.owner, kept->second.group);
            sync(fd.get());
        }
    }

    int result = ::renameat2(from.folder.get(), from.name.c_str(), to.folder.get(),
                             new_name.c_str(), RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
        // A file system that cannot refuse to replace: check, then rename.
        struct stat taken {};
        if (::fstatat(to.folder.get(), new_name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0)
            return failed(dos_error_access_denied, because(in_folder(to.folder.get(), new_name), EEXIST));
        result = ::renameat(from.folder.get(), from.name.c_str(), to.folder.get(),
                            new_name.c_str());
    }
    if (result != 0) {
        const int error = errno;
        return failed(error == EXDEV ? dos_error_not_same_device : dos_error_access_denied,
                      because(in_folder(from.folder.get(), from.name) + " -> " +
                                  in_folder(to.folder.get(), new_name), error));
    }

    struct stat from_folder {};
    ::fstat(from.folder.get(), &from_folder);
    if (is_file) {
        renamed_away_[{from_folder.st_dev, from_folder.st_ino, dos_upper(from.name)}] =
            kept_mode{from.info.st_mode, from.info.st_uid, from.info.st_gid};
    }
    const bool one_folder =
        from_folder.st_dev == to_folder.st_dev && from_folder.st_ino == to_folder.st_ino;
    const bool synced = sync(to.folder.get()) && (one_folder || sync(from.folder.get()));
    if (!synced) {
        const int error = errno;
        return failed(dos_error_general_failure, because(host_path_of(to.folder.get()), error));
    }
    if (const auto folder = real_path_of(to.folder.get()))
        reached_ = *folder + "/" + new_name;
    return 0;
}

}  // namespace vpc
