#include "host/vpc/image_drive.h"

#include <stdexcept>
#include <string>

namespace vpc {

image_drive mount_image_drive(char letter, const drive_config& drive, fat::image_set& images)
{
    fat::mount_options options;
    options.read_only = drive.read_only || drive.folder.has_value();
    options.partition = drive.partition;
    const fat::mount_result mounted = drive.held_image ? fat::mount(*drive.held_image, options)
                                                       : images.mount(*drive.image, options);
    if (!mounted.drive)
        throw std::runtime_error(std::string("drive ") + letter + ": " + mounted.error);
    image_drive result;
    result.sectors = mounted.drive->sectors;
    if (!drive.folder)
        result.files = mounted.drive->files;
    return result;
}

}  // namespace vpc
