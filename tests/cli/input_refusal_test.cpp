// Key scripts and machine files the command refuses before reading them: anything but a
// regular file (opened without blocking, so a FIFO never hangs the command) and anything
// larger than 1 MiB (told by its size, so a huge or endless file is never read).
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <tuple>

#include "host/cli/command_line.h"
#include "installer/sequence.h"
#include "pc/pc.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t one_mib = 1 << 20;

struct input_file {
    const char* name;
    std::function<fs::path(const test::temp_dir&)> make;   // gives the path to name
    std::string problem;                                    // after "<file>: "
};

void PrintTo(const input_file& c, std::ostream* out) { *out << c.name; }

fs::path sized(const test::temp_dir& dir, const char* name, off_t size)
{
    const fs::path path = dir.path() / name;
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    EXPECT_GE(fd, 0);
    EXPECT_EQ(::ftruncate(fd, size), 0);   // sparse: nothing is written
    ::close(fd);
    return path;
}

fs::path fifo(const test::temp_dir& dir)
{
    const fs::path path = dir.path() / "fifo";
    EXPECT_EQ(::mkfifo(path.c_str(), 0644), 0);
    return path;
}

fs::path unix_socket(const test::temp_dir& dir)
{
    const fs::path path = dir.path() / "socket";
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    EXPECT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);   // the socket stays in the folder
    return path;
}

const input_file refused_files[] = {
    {"fifo", fifo, "is a FIFO, not a regular file"},
    {"socket", unix_socket, "is a socket, not a regular file"},
    {"dev_zero", [](const test::temp_dir&) { return fs::path("/dev/zero"); },
     "is a character device, not a regular file"},
    {"folder", [](const test::temp_dir& dir) { return dir.make_dir("folder"); },
     "is a folder, not a regular file"},
    {"sparse_2_gib", [](const test::temp_dir& dir) { return sized(dir, "sparse", off_t{2} << 30); },
     "is larger than 1 MiB (2147483648 bytes)"},
    {"one_byte_over", [](const test::temp_dir& dir) { return sized(dir, "over", one_mib + 1); },
     "is larger than 1 MiB (1048577 bytes)"},
};

using refusal = std::tuple<std::string, input_file>;   // the option and the file

class input_file_refused : public testing::TestWithParam<refusal> {};

TEST_P(input_file_refused, with_code_2_and_the_problem_before_the_run)
{
    const auto& [option, file] = GetParam();
    test::temp_dir dir;
    const std::string path = file.make(dir).string();
    std::vector<std::string> args = {option, path};
    if (option == "--machine")
        args.insert(args.end(), {"--keys", "Y"});
    bool ran = false;
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::run(args, out, err, [&] { ran = true; });
    EXPECT_EQ(code, 2);
    EXPECT_FALSE(ran);
    // Messages about a machine file name the file, as its other messages do.
    const std::string named = option == "--machine" ? path : option + " " + path;
    EXPECT_EQ(err.str(), "diskmill-setup: " + named + ": " + file.problem + "\n");
}

INSTANTIATE_TEST_SUITE_P(table, input_file_refused,
                         testing::Combine(testing::Values("--keys-file", "--machine"),
                                          testing::ValuesIn(refused_files)),
                         [](const testing::TestParamInfo<refusal>& info) {
                             std::string option = std::get<0>(info.param).substr(2);
                             std::replace(option.begin(), option.end(), '-', '_');
                             return option + "_" + std::get<1>(info.param).name;
                         });

// The limit itself is allowed.
TEST(input_file, of_exactly_1_mib_is_read)
{
    test::temp_dir dir;
    const fs::path keys = dir.write("keys.txt", "<Esc>" + std::string(one_mib - 5, '\n'));
    std::string toml = "model_byte = 0xFE\n";
    toml += std::string(one_mib - toml.size() - 1, '#') + "\n";
    const fs::path machine = dir.write("machine.toml", toml);
    ASSERT_EQ(fs::file_size(keys), one_mib);
    ASSERT_EQ(fs::file_size(machine), one_mib);

    uint8_t model = 0;
    std::ostringstream out;
    std::ostringstream err;
    const int code = cli::run({"--machine", machine.string(), "--drive", "C=" + dir.path().string(),
                               "--keys-file", keys.string()},
                              out, err, [&] {
                                  model = rom_model_byte();
                                  dos_exit(static_cast<uint8_t>(bios_read_keystroke().ascii));
                              });
    EXPECT_EQ(code, 0x1B) << err.str();
    EXPECT_EQ(model, 0xFE);
}

}  // namespace
