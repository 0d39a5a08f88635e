#include "tests/fat/fat_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace fat_test {

namespace fs = std::filesystem;

namespace {

// mtools without anyone's configuration, and without its geometry check, which refuses the
// partitions' images.
const std::string mtools_env = "MTOOLSRC=/dev/null MTOOLS_SKIP_CHECK=1 ";

std::string image_at(const fs::path& image, uint64_t offset)
{
    return shell_quoted(offset == 0 ? image.string() : image.string() + "@@" + std::to_string(offset));
}

}  // namespace

std::string shell(const std::string& command, int* status)
{
    std::string output;
    FILE* pipe = ::popen(("{ " + command + "\n} 2>&1").c_str(), "r");
    if (!pipe) {
        if (status)
            *status = -1;
        return output;
    }
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        output.append(buffer, got);
    const int result = ::pclose(pipe);
    if (status)
        *status = WIFEXITED(result) ? WEXITSTATUS(result) : -1;
    return output;
}

std::string shell_quoted(const fs::path& path)
{
    std::string text = "'";
    for (const char c : path.string())
        text += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return text + "'";
}

std::string missing_tool()
{
    for (const char* tool : {"mkfs.fat", "fsck.fat", "mformat", "mtype", "mdir", "sfdisk"}) {
        int status = 0;
        shell(std::string("PATH=$PATH:/sbin:/usr/sbin command -v ") + tool, &status);
        if (status != 0)
            return tool;
    }
    return {};
}

fs::path make_image(const test::temp_dir& folder, const std::string& name, const std::string& command)
{
    const fs::path image = folder.path() / name;
    std::string text = command;
    for (std::size_t at; (at = text.find("{}")) != std::string::npos;)
        text.replace(at, 2, shell_quoted(image));
    int status = 0;
    const std::string output = shell("PATH=$PATH:/sbin:/usr/sbin " + mtools_env + text, &status);
    if (status != 0) {
        ADD_FAILURE() << "making " << name << " failed: " << text << "\n" << output;
        return {};
    }
    return image;
}

std::string fsck_problems(const fs::path& image, uint64_t offset, uint64_t bytes)
{
    fs::path checked = image;
    test::temp_dir part;
    if (offset != 0 || bytes != 0) {
        // fsck.fat checks whole files; a partition is copied out of its disk.
        std::ifstream in(image, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset));
        std::string data(bytes, '\0');
        in.read(data.data(), static_cast<std::streamsize>(bytes));
        checked = part.write("part.img", data);
    }
    int status = 0;
    const std::string report = shell("PATH=$PATH:/sbin:/usr/sbin fsck.fat -n " + shell_quoted(checked), &status);
    std::istringstream lines(report);
    std::string line;
    int line_count = 0;
    while (std::getline(lines, line))
        ++line_count;
    // A clean check prints the version and one summary line.
    if (status == 0 && line_count == 2 && report.find("Wrong checksum") == std::string::npos &&
        report.find("Orphaned long file name part") == std::string::npos)
        return {};
    return report.empty() ? "fsck.fat failed" : report;
}

std::string mtools_read(const fs::path& image, const std::string& dos_path, uint64_t offset)
{
    const test::temp_dir scratch;
    const fs::path out = scratch.path() / "mtype.out";
    int status = 0;
    const std::string messages = shell(mtools_env + "mtype -i " + image_at(image, offset) + " " +
                                           shell_quoted("::" + dos_path) + " >" + shell_quoted(out),
                                       &status);
    std::ifstream in(out, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (status != 0)
        return "mtype failed: " + messages;
    return bytes;
}

std::string mtools_list(const fs::path& image, const std::string& dos_path, uint64_t offset)
{
    return shell(mtools_env + "mdir -b -i " + image_at(image, offset) + " " + shell_quoted("::" + dos_path));
}

vpc::dos_names names(std::string_view path)
{
    vpc::dos_names split;
    while (!path.empty()) {
        const std::size_t at = path.find('\\');
        if (at != 0)
            split.emplace_back(path.substr(0, at));
        if (at == std::string_view::npos)
            break;
        path.remove_prefix(at + 1);
    }
    return split;
}

fat::dos_timestamp fixed_time()
{
    return {static_cast<uint16_t>((2024 - 1980) << 9 | 5 << 5 | 6), static_cast<uint16_t>(7 << 11 | 8 << 5 | 5)};
}

uint16_t put(vpc::drive_files& files, std::string_view path, std::string_view bytes, bool new_only)
{
    std::unique_ptr<vpc::drive_file> file;
    if (const uint16_t error = files.create(names(path), new_only, &file))
        return error;
    std::size_t done = 0;
    uint16_t result = 0;
    while (done < bytes.size()) {
        const auto count = static_cast<uint16_t>(std::min<std::size_t>(bytes.size() - done, 0x7FFF));
        const int32_t written = file->write(reinterpret_cast<const uint8_t*>(bytes.data() + done), count);
        if (written < 0) {
            result = static_cast<uint16_t>(-written);
            break;
        }
        if (written < count) {
            result = 0xFFFF;
            break;
        }
        done += static_cast<std::size_t>(written);
    }
    const uint16_t closed = file->close();
    return result != 0 ? result : closed;
}

uint16_t get(vpc::drive_files& files, std::string_view path, std::string* bytes)
{
    std::unique_ptr<vpc::drive_file> file;
    if (const uint16_t error = files.open_read(names(path), &file))
        return error;
    bytes->clear();
    uint8_t buffer[3000];   // not a multiple of a sector
    for (;;) {
        const int32_t got = file->read(buffer, sizeof buffer);
        if (got < 0) {
            file->close();
            return static_cast<uint16_t>(-got);
        }
        if (got == 0)
            break;
        bytes->append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(got));
    }
    return file->close();
}

fat::mounted_drive mount_file(fat::image_set& images, const fs::path& image, const fat::mount_options& options)
{
    fat::mount_result result = images.mount(image, options);
    EXPECT_TRUE(result.drive) << result.error;
    return result.drive ? *result.drive : fat::mounted_drive{};
}

}  // namespace fat_test
