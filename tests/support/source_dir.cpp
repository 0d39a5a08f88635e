#include "tests/support/source_dir.h"

namespace test {

std::filesystem::path source_dir() { return DISKMILL_SOURCE_DIR; }

}  // namespace test
