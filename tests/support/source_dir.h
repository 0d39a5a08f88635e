// Where the project's source tree is, for tests that read its committed files.
#pragma once

#include <filesystem>

namespace test {

std::filesystem::path source_dir();

}  // namespace test
