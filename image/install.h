// Writes the configured image as DISKMILL.COM into a directory of the destination drive.
#pragma once

void install_image();
