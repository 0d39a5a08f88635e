// The formatter image: loading it, finding its marked areas, writing the configuration block.
#pragma once

#include <cstdint>

constexpr uint16_t image_capacity = 32760;   // 0x7FF8
constexpr uint16_t boot_sector_size = 512;
constexpr uint16_t config_block_size = 65;   // class byte and 64 table bytes

// The formatter's file name, on the source and on the destination.
inline constexpr char image_file_name[] = "DISKMILL.COM";

// "BOOT$SECTOR" and "DISK$INSTALL", each with its terminating NUL as part of the pattern.
extern const uint8_t boot_marker[12];
extern const uint8_t config_marker[13];

// First occurrence of pattern lying wholly within the first length bytes, or nullptr.
uint8_t* find_signature(uint8_t* buffer, uint16_t length, const uint8_t* pattern,
                        uint16_t pattern_length);

// A file path: 65 characters and the terminating NUL.
constexpr uint16_t path_field_size = 66;

// The formatter's file under source_path: a backslash goes between them unless source_path
// ends with ":" or a backslash. path holds path_field_size bytes.
void form_source_path(char* path, const char* source_path);

// The area of area_size bytes behind the first marker in the loaded image, or nullptr when
// there is no marker or its area would reach past the image's end.
uint8_t* find_marked_area(const uint8_t* marker, uint16_t marker_length, uint16_t area_size);

// Return only on success; otherwise they show their screen and end the run.
void load_image();
void patch_config_block();
