#include "drives/configure.h"

#include <cstring>

#include "installer/install_state.h"

// Explicit configuration is not offered yet: the table stays empty, so the formatter finds
// its drives each time it runs.
void configure_drives()
{
    std::memset(installation.drive_table, entry_empty, sizeof installation.drive_table);
}
