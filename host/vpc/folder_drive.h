// A DOS drive whose files are those of a host folder.
//
// Every path is followed beneath the folder's descriptor (beneath.h). A symbolic link, or a
// file with other hard links, is never written, cut, deleted, renamed or renamed over: DOS has
// neither, so the program is told "access denied". A file's read-only attribute is the owner's
// write permission, and a file without the owner's read permission cannot be opened, also for
// a program running as root. What changes the folder is synced before the call answers: a
// written file when it is closed, the folder after a create, delete or rename. The first change
// in a folder takes an advisory lock on it for the rest of the run, so that two runs never
// write one folder at the same time; a run that finds the lock taken waits for it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <sys/types.h>
#include <tuple>

#include "host/vpc/beneath.h"
#include "host/vpc/drive_files.h"

namespace vpc {

class folder_files : public drive_files {
public:
    struct options {
        bool read_only = false;
        std::optional<uint64_t> free_bytes;   // what the files may grow by; absent: unbounded
        // Told why the run waits, when another run holds a folder's lock.
        std::function<void(const std::string&)> notice;
    };

    // Gives nullptr when the folder cannot be opened: the drive then has no files.
    static std::unique_ptr<folder_files> open(const std::filesystem::path& folder, options given);

    uint16_t open_read(const dos_names& path, std::unique_ptr<drive_file>* file) override;
    uint16_t create(const dos_names& path, bool new_only, std::unique_ptr<drive_file>* file) override;
    uint16_t get_attributes(const dos_names& path, uint8_t* attributes) override;
    uint16_t remove(const dos_names& path) override;
    uint16_t rename(const dos_names& from, const dos_names& to) override;
    std::string host_reason() const override { return reason_; }
    std::string host_path() const override { return reached_; }

private:
    folder_files(drive_root root, options given);

    // Finds the entry with its folder locked: the lock is taken first, then the path is
    // followed again, since the folder may have changed while the run waited.
    uint16_t find_locked(const dos_names& path, beneath_entry* entry);
    void lock(int folder);
    // Starts a call: nothing reached, no reason yet.
    void begin_call();
    uint16_t failed(uint16_t error, std::string reason);
    // The reason for a path that does not lead where it should: its folder, as the names go.
    std::string missing_folder(const dos_names& path) const;

    // The mode and owner of a file renamed away from a name in a folder: a file renamed to that
    // name later in the run takes them, so a copy that replaces another keeps its permissions.
    struct kept_mode {
        mode_t mode;
        uid_t owner;
        gid_t group;
    };
    using name_in_folder = std::tuple<dev_t, ino_t, std::string>;

    drive_root root_;
    options options_;
    std::optional<uint64_t> budget_;
    std::map<std::pair<dev_t, ino_t>, unique_fd> locks_;
    std::map<name_in_folder, kept_mode> renamed_away_;
    std::string reason_;
    std::string reached_;
};

}  // namespace vpc
