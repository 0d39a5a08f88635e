// Prints the key names a key script accepts between < and >, one a line, for the shell
// completion that the build generates.
#include <cstdio>

#include "keys/us_key_table.h"

int main()
{
    for (const keys::named_key& key : keys::named_keys)
        std::printf("%s\n", key.name);
    // The two items the reader knows apart from the table.
    std::printf("Ahead\n");
    for (char letter = 'A'; letter <= 'Z'; ++letter)
        std::printf("Alt-%c\n", letter);
}
