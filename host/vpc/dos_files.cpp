// DOS file services on the host folders behind the drives.
#include <unistd.h>

#include "host/vpc/pc_state.h"

namespace vpc {

int16_t virtual_pc::open_read(const char*) { return -1; }
int16_t virtual_pc::create(const char*) { return -1; }
int16_t virtual_pc::read(int16_t, uint8_t*, uint16_t) { return -1; }
int16_t virtual_pc::write(int16_t, const uint8_t*, uint16_t) { return -1; }
void virtual_pc::close(int16_t) {}
uint16_t virtual_pc::remove(const char*) { return 2; }
uint16_t virtual_pc::rename(const char*, const char*) { return 2; }

}  // namespace vpc
