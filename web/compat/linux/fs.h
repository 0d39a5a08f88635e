// <linux/fs.h> for the page's build, whose C library lacks it: only the request that asks a
// block device for its size. The page has no block devices, so it is never made there.
#pragma once

#include <sys/ioctl.h>

#ifndef BLKGETSIZE64
#define BLKGETSIZE64 _IOR(0x12, 114, unsigned long long)
#endif
