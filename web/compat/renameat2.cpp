#include "renameat2.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

// The page's file system is in memory and nothing but the program touches it between the
// two calls, so looking before renaming is as good as the kernel's test.
extern "C" int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path,
                         unsigned int flags)
{
    if ((flags & ~static_cast<unsigned int>(RENAME_NOREPLACE)) != 0) {
        errno = EINVAL;
        return -1;
    }
    if ((flags & RENAME_NOREPLACE) != 0) {
        struct stat info {};
        if (::fstatat(new_dir, new_path, &info, AT_SYMLINK_NOFOLLOW) == 0) {
            errno = EEXIST;
            return -1;
        }
        if (errno != ENOENT)
            return -1;
    }
    return ::renameat(old_dir, old_path, new_dir, new_path);
}
