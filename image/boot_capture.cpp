#include "image/boot_capture.h"

// Replacing the boot sector is not offered yet: the image keeps the sector it came with.
void capture_boot_sector() {}
