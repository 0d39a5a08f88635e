// Disk images on the host: an image file or a block device, opened once for every drive on
// it, locked while it is mounted, and changed only through transactions.
//
// An image file is changed through a redo journal beside it, IMAGE.journal: each commit is
// written and synced there with its commit record before the image is written and synced;
// the next commit writes over it, and the journal is emptied and removed at unmount. Opening an image finishes a committed
// transaction that an earlier run left in its journal, and drops one that was cut short. A
// block device is written in place, data before FATs before directory entries, synced
// between them.
#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "host/fat/mount.h"

namespace fat {

// Opens the image at path: writable unless read_only or the owner may not write it (also for
// root), locked (shared when read-only, exclusive otherwise) so that no other program writes
// it meanwhile. Null with *error set (naming the image) when it cannot be had.
std::shared_ptr<disk_image> open_host_image(const std::filesystem::path& path, bool read_only,
                                            std::string* error);

// The images of one run: each is opened once, however many drives it backs, so that C: and
// D: can be two partitions of one hard-disk image.
class image_set {
public:
    explicit image_set(clock_function clock = local_time_now) : clock_(std::move(clock)) {}
    mount_result mount(const std::filesystem::path& path, const mount_options& options);

private:
    struct open_image {
        std::shared_ptr<disk_image> image;
        bool read_only;
    };
    clock_function clock_;
    std::map<std::pair<uint64_t, uint64_t>, open_image> images_;   // by device and inode
};

}  // namespace fat
