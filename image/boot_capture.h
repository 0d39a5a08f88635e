// The optional stage that replaces the image's boot sector with sector 0 of a drive.
#pragma once

void capture_boot_sector();
