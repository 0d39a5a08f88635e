// Letters as the dialogue reads them: ASCII only, whatever the code page shows above 0x7F.
#pragma once

#include <cstdint>

constexpr bool is_letter(uint8_t ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); }

constexpr uint8_t upper_case(uint8_t ch)
{
    return (ch >= 'a' && ch <= 'z') ? static_cast<uint8_t>(ch - 'a' + 'A') : ch;
}
