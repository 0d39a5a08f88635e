// The few C library functions the compiler and the program call, for a build without one.
#include <cstddef>
#include <cstdint>

extern "C" {

void* memcpy(void* to, const void* from, size_t count)
{
    auto* d = static_cast<uint8_t*>(to);
    const auto* s = static_cast<const uint8_t*>(from);
    while (count--)
        *d++ = *s++;
    return to;
}

void* memmove(void* to, const void* from, size_t count)
{
    auto* d = static_cast<uint8_t*>(to);
    const auto* s = static_cast<const uint8_t*>(from);
    if (d < s) {
        while (count--)
            *d++ = *s++;
    } else {
        while (count--)
            d[count] = s[count];
    }
    return to;
}

void* memset(void* to, int value, size_t count)
{
    auto* d = static_cast<uint8_t*>(to);
    while (count--)
        *d++ = static_cast<uint8_t>(value);
    return to;
}

int memcmp(const void* a, const void* b, size_t count)
{
    const auto* x = static_cast<const uint8_t*>(a);
    const auto* y = static_cast<const uint8_t*>(b);
    for (; count; --count, ++x, ++y) {
        if (*x != *y)
            return *x < *y ? -1 : 1;
    }
    return 0;
}

size_t strlen(const char* text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

size_t strnlen(const char* text, size_t most)
{
    size_t n = 0;
    while (n < most && text[n])
        ++n;
    return n;
}

char* strcpy(char* to, const char* from)
{
    char* d = to;
    while ((*d++ = *from++) != '\0') {
    }
    return to;
}

}  // extern "C"
