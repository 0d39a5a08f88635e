// Writes the configured image as DISKMILL.COM into a directory of the destination drive.
#pragma once

void install_image();

// The file file_name in the directory answer names on drive (an empty answer: drive's root;
// an answer with its own drive letter replaces drive). path holds path_field_size bytes;
// false, with path left empty, when the path would be longer.
bool form_destination_path(char* path, const char* answer, const char* drive, const char* file_name);
