// Stops the file system that holds PATH as a power cut would: at once, without flushing its
// journal (FS_IOC_SHUTDOWN, which ext4 and XFS answer).
//   shutdown_fs PATH
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#ifndef FS_IOC_SHUTDOWN
#define FS_IOC_SHUTDOWN _IOR('X', 125, uint32_t)
#endif

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: shutdown_fs PATH\n");
        return 2;
    }
    const int fd = open(argv[1], O_RDONLY | O_CLOEXEC);
    uint32_t without_log_flush = 2;   // EXT4_GOING_FLAGS_NOLOGFLUSH
    if (fd < 0 || ioctl(fd, FS_IOC_SHUTDOWN, &without_log_flush) != 0) {
        std::fprintf(stderr, "shutdown_fs: %s: %s\n", argv[1], std::strerror(errno));
        return 1;
    }
    return 0;
}
