// What a drive's disk image gives it: the files and sectors of the FAT volume in it, or, for
// an image without one, sector reads only.
#pragma once

#include <memory>

#include "host/fat/host_image.h"
#include "host/vpc/drive_files.h"
#include "host/vpc/machine.h"

namespace vpc {

struct image_drive {
    std::shared_ptr<drive_files> files;       // null: the image holds no FAT volume
    std::shared_ptr<drive_sectors> sectors;
};

// Mounts the drive's image (a path, through images, so that one image file is opened once
// for all its drives; or an image held in memory). A drive that also has a folder takes its
// files from the folder, so its image is mounted write-protected, for its sectors. Throws
// std::runtime_error naming the drive, the image and what is wrong.
image_drive mount_image_drive(char letter, const drive_config& drive, fat::image_set& images);

}  // namespace vpc
