#include "tests/vpc/fixture.h"

#include <fstream>
#include <iterator>

namespace test {

std::filesystem::path scratch_folder::write(const std::filesystem::path& relative,
                                            std::string_view bytes) const
{
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file;
}

std::string scratch_folder::read(const std::filesystem::path& relative) const
{
    std::ifstream in(path_ / relative, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace test
