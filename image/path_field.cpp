#include "image/path_field.h"

#include <cstring>

#include "image/image.h"

bool append_to_path(char* field, uint16_t* length, const char* text)
{
    const size_t extra = std::strlen(text);
    if (*length + extra > path_field_size - 1u)
        return false;
    std::memcpy(field + *length, text, extra + 1);
    *length = static_cast<uint16_t>(*length + extra);
    return true;
}

bool ends_with_backslash(const char* field, uint16_t length)
{
    return length > 0 && field[length - 1] == '\\';
}
