// Temporary folders and file contents for tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace test {

// A folder that lives for the test and is removed afterwards.
class temp_dir {
public:
    temp_dir();
    ~temp_dir();
    temp_dir(const temp_dir&) = delete;
    temp_dir& operator=(const temp_dir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Writes bytes to a file below the folder, creating folders on the way.
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const;
    std::filesystem::path make_dir(const std::filesystem::path& relative) const;

private:
    std::filesystem::path path_;
};

std::string read_file(const std::filesystem::path& path);

}  // namespace test
