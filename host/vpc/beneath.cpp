#include "host/vpc/beneath.h"

#include <cerrno>
#include <deque>
#include <dirent.h>
#include <fcntl.h>
#include <vector>

#include "host/vpc/dos_paths.h"
#include "pc/pc.h"

namespace vpc {

namespace {

// As many links as Linux follows in one path.
constexpr int max_link_hops = 40;

struct pending_name {
    std::string name;
    bool from_link = false;   // a host name out of a link's target: matched exactly
};

bool lstat_at(int folder, const std::string& name, struct stat* info)
{
    return ::fstatat(folder, name.c_str(), info, AT_SYMLINK_NOFOLLOW) == 0;
}

std::string read_link_at(int folder, const std::string& name)
{
    std::string target(256, '\0');
    for (;;) {
        const ssize_t length = ::readlinkat(folder, name.c_str(), target.data(), target.size());
        if (length < 0)
            return {};
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return target;
        }
        target.resize(target.size() * 2);
    }
}

// The names of a link's target, in order.
std::vector<std::string> split_host_path(const std::string& path)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= path.size()) {
        const std::size_t end = std::min(path.find('/', start), path.size());
        if (end > start)
            names.push_back(path.substr(start, end - start));
        start = end + 1;
    }
    return names;
}

}  // namespace

std::string match_name(int folder, const std::string& name)
{
    struct stat info {};
    if (lstat_at(folder, name, &info))
        return name;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0)
        return {};
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return {};
    }
    std::string found;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string candidate(entry->d_name);
        if (candidate != "." && candidate != ".." && same_dos_name(candidate, name) &&
            (found.empty() || candidate < found))
            found = candidate;
    }
    ::closedir(dir);
    return found;
}

uint16_t find_beneath(const drive_root& root, const dos_names& names, bool follow_last,
                      beneath_entry* entry)
{
    // The folders from the root to where the walk stands; ".." goes back one, never above the
    // root, as the names read and not as the host would resolve them.
    std::vector<unique_fd> folders;
    folders.emplace_back(::fcntl(root.fd.get(), F_DUPFD_CLOEXEC, 0));
    if (!folders.back())
        return dos_error_path_not_found;

    std::deque<pending_name> pending;
    for (const std::string& name : names)
        pending.push_back({name, false});
    int hops = 0;

    while (!pending.empty()) {
        const pending_name next = std::move(pending.front());
        pending.pop_front();
        const bool last = pending.empty();
        const uint16_t refused = last ? dos_error_file_not_found : dos_error_path_not_found;

        if (next.name.empty() || next.name == ".")
            continue;
        if (next.name == "..") {
            if (folders.size() == 1)
                return dos_error_path_not_found;
            folders.pop_back();
            continue;
        }

        const int folder = folders.back().get();
        const std::string host = next.from_link ? next.name : match_name(folder, next.name);
        struct stat info {};
        if (host.empty() || !lstat_at(folder, host, &info)) {
            if (!last)
                return dos_error_path_not_found;
            entry->folder = std::move(folders.back());
            entry->name = next.name;
            entry->exists = false;
            return 0;
        }

        if (S_ISLNK(info.st_mode) && (!last || follow_last)) {
            if (++hops > max_link_hops)
                return refused;
            std::string target = read_link_at(folder, host);
            if (target.empty())
                return refused;
            if (target.front() == '/') {
                // Absolute: only a target inside the drive's folder, taken from its root.
                if (target != root.real_path &&
                    target.compare(0, root.real_path.size() + 1, root.real_path + "/") != 0)
                    return refused;
                target.erase(0, root.real_path.size());
                folders.resize(1);
            }
            auto target_names = split_host_path(target);
            for (auto it = target_names.rbegin(); it != target_names.rend(); ++it) {
                const bool exact = *it != "." && *it != "..";
                pending.push_front({std::move(*it), exact});
            }
            if (target_names.empty() && last) {
                // A link to the root itself.
                entry->folder = std::move(folders.front());
                entry->is_root = true;
                entry->exists = true;
                ::fstat(entry->folder.get(), &entry->info);
                return 0;
            }
            continue;
        }

        if (last) {
            entry->folder = std::move(folders.back());
            entry->name = host;
            entry->exists = true;
            entry->info = info;
            return 0;
        }
        if (!S_ISDIR(info.st_mode))
            return dos_error_path_not_found;
        unique_fd inner(::openat(folder, host.c_str(),
                                 O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!inner)
            return dos_error_path_not_found;
        folders.push_back(std::move(inner));
    }

    // The path ends at a folder ("C:\", "DIR\.."): the entry is that folder itself.
    entry->folder = std::move(folders.back());
    entry->is_root = folders.size() == 1;
    entry->exists = true;
    entry->name.clear();
    ::fstat(entry->folder.get(), &entry->info);
    return 0;
}

}  // namespace vpc
