// Building paths in fixed fields of path_field_size bytes.
#pragma once

#include <cstdint>

// Appends text at *length and keeps the field NUL-terminated. Gives false, leaving the field
// as it was, when the text does not fit in path_field_size - 1 characters.
bool append_to_path(char* field, uint16_t* length, const char* text);

// Whether the first length characters of field end with a backslash.
bool ends_with_backslash(const char* field, uint16_t length);
