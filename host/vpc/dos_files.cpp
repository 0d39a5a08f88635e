// DOS file services on the host folders behind the drives: handles, read-only rules and the
// free space budget.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "host/vpc/dos_paths.h"
#include "host/vpc/pc_state.h"
#include "pc/pc.h"

namespace vpc {

namespace {

namespace fs = std::filesystem;

// The count of a transfer must fit the signed result.
constexpr uint16_t max_transfer = 0x7FFF;
constexpr int16_t stdout_handle = 1;
constexpr int16_t stderr_handle = 2;

std::optional<struct stat> stat_of(const fs::path& path, bool follow = true)
{
    struct stat info {};
    const int result = follow ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
    return result == 0 ? std::optional<struct stat>(info) : std::nullopt;
}

// DOS's read-only attribute is the owner's write permission. Checked on the mode bits, so
// that it holds for a program running as root too.
bool writable(const fs::path& path)
{
    const auto info = stat_of(path);
    return info && (info->st_mode & S_IWUSR) != 0;
}

// A file the owner may not read cannot be opened, also by a program running as root.
bool readable(const fs::path& path)
{
    const auto info = stat_of(path);
    return info && (info->st_mode & S_IRUSR) != 0;
}

bool is_regular(const fs::path& path)
{
    const auto info = stat_of(path);
    return info && S_ISREG(info->st_mode);
}

uint64_t size_of(const fs::path& path, bool follow = true)
{
    const auto info = stat_of(path, follow);
    return info && S_ISREG(info->st_mode) ? static_cast<uint64_t>(info->st_size) : 0;
}

}  // namespace

bool virtual_pc::locate(const char* path, int* drive, host_entry* entry, uint16_t* error) const
{
    const auto parsed = parse_dos_path(path, current_drive_);
    const int physical = parsed ? physical_drive(parsed->drive) : 0;
    if (!parsed || drives_[physical].root.empty()) {
        *error = dos_path_not_found;
        return false;
    }
    auto found = resolve_dos_path(drives_[physical].root, parsed->names, error);
    if (!found)
        return false;
    *drive = physical;
    *entry = std::move(*found);
    return true;
}

virtual_pc::open_file* virtual_pc::file_at(int16_t handle)
{
    const int slot = handle - first_file_handle;
    if (slot < 0 || slot >= static_cast<int>(files_.size()) || files_[slot].fd < 0)
        return nullptr;
    return &files_[slot];
}

int16_t virtual_pc::free_handle() const
{
    for (std::size_t slot = 0; slot < files_.size(); ++slot) {
        if (files_[slot].fd < 0)
            return static_cast<int16_t>(slot + first_file_handle);
    }
    return -1;
}

int16_t virtual_pc::open_read(const char* path)
{
    int drive = 0;
    host_entry entry;
    uint16_t error = 0;
    const int16_t handle = free_handle();
    if (handle < 0 || !locate(path, &drive, &entry, &error) || !entry.exists ||
        !is_regular(entry.real) || !readable(entry.real))
        return -1;
    const int fd = ::open(entry.real.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return -1;
    files_[handle - first_file_handle] = open_file{fd, drive, false};
    return handle;
}

int16_t virtual_pc::create(const char* path)
{
    int drive = 0;
    host_entry entry;
    uint16_t error = 0;
    const int16_t handle = free_handle();
    if (handle < 0 || !locate(path, &drive, &entry, &error) || machine_.drives[drive]->read_only)
        return -1;

    int fd = -1;
    if (entry.exists) {
        if (!is_regular(entry.real) || !writable(entry.real))
            return -1;
        const uint64_t old_size = size_of(entry.real);
        fd = ::open(entry.real.c_str(), O_RDWR | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
        if (fd >= 0 && drives_[drive].budget)
            *drives_[drive].budget += old_size;
    } else {
        if (!writable(entry.folder))
            return -1;
        const fs::path created = entry.folder / dos_upper(entry.name);
        fd = ::open(created.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    }
    if (fd < 0)
        return -1;
    files_[handle - first_file_handle] = open_file{fd, drive, true};
    return handle;
}

int16_t virtual_pc::read(int16_t handle, uint8_t* buffer, uint16_t count)
{
    open_file* file = file_at(handle);
    if (!file || (!buffer && count > 0))
        return -1;
    const std::size_t wanted = std::min(count, max_transfer);
    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t got = ::read(file->fd, buffer + done, wanted - done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return -1;
        if (got == 0)
            break;
        done += static_cast<std::size_t>(got);
    }
    return static_cast<int16_t>(done);
}

int16_t virtual_pc::write(int16_t handle, const uint8_t* buffer, uint16_t count)
{
    if (handle == stdout_handle || handle == stderr_handle) {
        write_stdout(reinterpret_cast<const char*>(buffer), count);
        return static_cast<int16_t>(std::min(count, max_transfer));
    }
    open_file* file = file_at(handle);
    if (!file || !file->writable || (!buffer && count > 0))
        return -1;

    std::size_t wanted = std::min(count, max_transfer);
    auto& budget = drives_[file->drive].budget;
    struct stat info {};
    const off_t position = ::lseek(file->fd, 0, SEEK_CUR);
    if (position < 0 || ::fstat(file->fd, &info) != 0)
        return 0;
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    if (budget) {
        // Bytes over the old end of the file take from the budget; a write that would pass
        // it stops where a full disk would.
        const uint64_t overwritten = size > static_cast<uint64_t>(position)
                                         ? std::min<uint64_t>(wanted, size - position)
                                         : 0;
        wanted = static_cast<std::size_t>(std::min<uint64_t>(wanted, overwritten + *budget));
    }

    std::size_t done = 0;
    while (done < wanted) {
        const ssize_t put = ::write(file->fd, buffer + done, wanted - done);
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += static_cast<std::size_t>(put);
    }
    const uint64_t end = static_cast<uint64_t>(position) + done;
    if (budget && end > size)
        *budget -= std::min(*budget, end - size);
    return static_cast<int16_t>(done);
}

uint16_t virtual_pc::close(int16_t handle)
{
    open_file* file = file_at(handle);
    if (!file)
        return dos_error_invalid_handle;
    const int result = ::close(file->fd);
    *file = open_file{};
    return result == 0 ? 0 : dos_error_general_failure;
}

uint16_t virtual_pc::remove(const char* path)
{
    int drive = 0;
    host_entry entry;
    uint16_t error = 0;
    if (!locate(path, &drive, &entry, &error))
        return error;
    if (!entry.exists)
        return dos_file_not_found;
    if (machine_.drives[drive]->read_only || !is_regular(entry.real) || !writable(entry.real) ||
        !writable(entry.folder))
        return dos_access_denied;
    // A symbolic link is removed itself and frees nothing on the drive.
    const uint64_t freed = size_of(entry.path(), false);
    if (::unlink(entry.path().c_str()) != 0)
        return dos_access_denied;
    if (drives_[drive].budget)
        *drives_[drive].budget += freed;
    return 0;
}

uint16_t virtual_pc::rename(const char* old_path, const char* new_path)
{
    const auto old_parsed = parse_dos_path(old_path, current_drive_);
    const auto new_parsed = parse_dos_path(new_path, current_drive_);
    if (old_parsed && new_parsed && old_parsed->drive != new_parsed->drive)
        return dos_not_same_device;

    int drive = 0;
    host_entry from;
    uint16_t error = 0;
    if (!locate(old_path, &drive, &from, &error))
        return error;
    if (!from.exists)
        return dos_file_not_found;
    host_entry to;
    if (!locate(new_path, &drive, &to, &error))
        return error == dos_file_not_found ? dos_access_denied : error;
    if (to.exists || from.real == drives_[drive].root || machine_.drives[drive]->read_only ||
        (is_regular(from.real) && !writable(from.real)) || !writable(from.folder) ||
        !writable(to.folder))
        return dos_access_denied;

    const fs::path target = to.folder / dos_upper(to.name);
    int result = ::renameat2(AT_FDCWD, from.path().c_str(), AT_FDCWD, target.c_str(),
                             RENAME_NOREPLACE);
    if (result != 0 && (errno == EINVAL || errno == ENOSYS))   // a file system without it
        result = ::rename(from.path().c_str(), target.c_str());
    if (result != 0)
        return dos_access_denied;
    return 0;
}

}  // namespace vpc
