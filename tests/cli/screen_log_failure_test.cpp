// A screen log that cannot be written whole never ends in a quiet success: the command ends
// with code 4 and a line naming the log and the reason. The first line that fails stops the
// run there, so the log holds exactly the keys the program was given.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sys/mount.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <streambuf>

#include "host/cli/command_line.h"
#include "pc/pc.h"
#include "tests/support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct result {
    int code;
    std::string err;
    int keys_taken;
};

// Runs the command in-process on an entry that takes keys until none comes, then ends with
// code 0.
result run_counting_keys(const std::vector<std::string>& args, std::ostream& out,
                         int keys_wanted = 1000)
{
    int taken = 0;
    std::ostringstream err;
    const int code = cli::run(args, out, err, [&] {
        while (taken < keys_wanted) {
            bios_read_keystroke();
            ++taken;
        }
        dos_exit(0);
    });
    return {code, err.str(), taken};
}

std::vector<std::string> complete_lines(const std::string& text)
{
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(text.substr(at, end - at));
    return lines;
}

std::string failure(const std::string& log, const std::string& reason)
{
    return "diskmill-setup: --screen-log " + log + ": " + reason + " (the log is incomplete)\n";
}

TEST(screen_log_failure, dev_full_stops_the_run_at_its_first_key)
{
    std::ostringstream out;
    const result r = run_counting_keys({"--keys", "ab", "--screen-log", "/dev/full"}, out);
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.err, failure("/dev/full", "cannot be written: No space left on device"));
    EXPECT_EQ(r.keys_taken, 0);
}

// A small tmpfs that fills up in the middle of the third line.
class full_file_system : public testing::Test {
protected:
    void SetUp() override
    {
        mount_point_ = dir_.make_dir("small");
        if (::mount("tmpfs", mount_point_.c_str(), "tmpfs", 0, "size=16k") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here (" << std::strerror(errno)
                         << "); the test needs root";
        mounted_ = true;
    }
    void TearDown() override
    {
        if (mounted_)
            ::umount2(mount_point_.c_str(), MNT_DETACH);
    }

    test::temp_dir dir_;
    fs::path mount_point_;
    bool mounted_ = false;
};

TEST_F(full_file_system, stops_the_run_at_the_line_that_did_not_fit)
{
    const std::string log = (mount_point_ / "screen.jsonl").string();
    std::ostringstream out;
    const result r = run_counting_keys({"--keys", std::string(20, ' '), "--screen-log", log}, out);
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.err, failure(log, "cannot be written: No space left on device"));

    const std::string written = test::read_file(log);
    const auto lines = complete_lines(written);
    ASSERT_GE(lines.size(), 1u);
    ASSERT_LT(lines.size(), 20u);
    EXPECT_NE(written.back(), '\n') << "the line that did not fit is cut short";
    for (const std::string& line : lines)
        EXPECT_EQ(nlohmann::json::parse(line)["event"], "key");
    // The key whose line failed never reached the program.
    EXPECT_EQ(r.keys_taken, static_cast<int>(lines.size()));
}

// A stream that takes a given number of bytes and then fails, as standard output on a full
// disk does.
class filling_stream : public std::streambuf {
public:
    explicit filling_stream(std::size_t room) : room_(room) {}
    std::string taken;

protected:
    std::streamsize xsputn(const char* text, std::streamsize count) override
    {
        const auto fits = std::min(static_cast<std::size_t>(count), room_ - taken.size());
        taken.append(text, fits);
        return static_cast<std::streamsize>(fits);
    }
    int_type overflow(int_type ch) override
    {
        if (traits_type::eq_int_type(ch, traits_type::eof()) || taken.size() == room_)
            return traits_type::eof();
        taken += traits_type::to_char_type(ch);
        return ch;
    }

private:
    std::size_t room_;
};

TEST(screen_log_failure, at_the_exit_line_turns_the_programs_code_0_into_4)
{
    const std::vector<std::string> args = {"--keys", "ab", "--screen-log", "-"};
    std::ostringstream whole;
    ASSERT_EQ(run_counting_keys(args, whole, 2).code, 0);
    const auto lines = complete_lines(whole.str());
    ASSERT_EQ(lines.size(), 3u);

    filling_stream room_for_the_keys(lines[0].size() + lines[1].size() + 2);
    std::ostream out(&room_for_the_keys);
    const result r = run_counting_keys(args, out, 2);
    EXPECT_EQ(r.code, 4);
    EXPECT_EQ(r.keys_taken, 2);
    EXPECT_EQ(r.err.rfind("diskmill-setup: --screen-log -: cannot be written", 0), 0u) << r.err;
    EXPECT_EQ(complete_lines(room_for_the_keys.taken).size(), 2u);
}

// Failures only the system gives (an I/O error on a write or on close), injected with strace
// into the log's own system calls of the real binary.
struct injected_case {
    const char* name;
    const char* inject;
    std::string reason;
    std::size_t lines_written;
};

void PrintTo(const injected_case& c, std::ostream* out) { *out << c.inject; }

class screen_log_injected : public testing::TestWithParam<injected_case> {};

TEST_P(screen_log_injected, ends_with_code_4_naming_the_reason)
{
    if (std::system("command -v strace >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "strace is not installed";
    const injected_case& c = GetParam();
    test::temp_dir dir;
    const std::string log = (dir.path() / "screen.jsonl").string();
    const std::string errors = (dir.path() / "stderr.txt").string();
    // Esc at the welcome screen: a key line, then the exit line of a run that ends with 0.
    // A sanitizer build's leak check cannot work under ptrace.
    const std::string command = "cd '" + dir.path().string() +
                                "' && ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
                                " strace -f -o /dev/null -P '" +
                                log + "' -e trace=write,close -e inject=" + c.inject + " '" +
                                DISKMILL_SETUP_BINARY + "' --keys '<Esc>' --screen-log '" + log +
                                "' 2>'" + errors + "'";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 4);
    EXPECT_EQ(test::read_file(errors), failure(log, c.reason));
    EXPECT_EQ(complete_lines(test::read_file(log)).size(), c.lines_written);
}

INSTANTIATE_TEST_SUITE_P(
    table, screen_log_injected,
    testing::Values(
        injected_case{"first_line", "write:error=EIO", "cannot be written: Input/output error", 0},
        injected_case{"exit_line", "write:error=ENOSPC:when=2",
                      "cannot be written: No space left on device", 1},
        injected_case{"close", "close:error=EIO",
                      "cannot be written completely: Input/output error", 2}),
    [](const testing::TestParamInfo<injected_case>& info) { return std::string(info.param.name); });

}  // namespace
