// A virtual PC fed by a queue of keystrokes, on a machine built by the test.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "host/vpc/run.h"
#include "host/vpc/virtual_pc.h"

namespace test {

class queued_keys : public vpc::front_end {
public:
    std::deque<vpc::keystroke> keys;   // delivered one at a time, when the buffer is empty
    std::deque<vpc::keystroke> ahead;  // pushed as soon as a key has been taken
    uint32_t ticks = 0;
    int bells = 0;
    int polls = 0;

    bool wait_for_key(vpc::virtual_pc& pc) override
    {
        if (keys.empty())
            return false;
        pc.push_key(keys.front());
        keys.pop_front();
        return true;
    }
    void key_taken(vpc::virtual_pc& pc) override
    {
        if (!ahead.empty()) {
            pc.push_key(ahead.front());
            ahead.pop_front();
        }
    }
    void poll_keys(vpc::virtual_pc&) override { ++polls; }
    uint32_t read_ticks(vpc::virtual_pc&) override { return ticks++; }
    void bell(vpc::virtual_pc&) override { ++bells; }

    void type(std::string_view text)
    {
        for (char c : text)
            keys.push_back({static_cast<uint8_t>(c), 0});
    }
};

inline vpc::keystroke ctrl_break() { return {0, 0, true}; }

// A folder of its own for each test, removed afterwards.
class scratch_folder {
public:
    scratch_folder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "vpc-test-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~scratch_folder()
    {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path write(const std::filesystem::path& relative, std::string_view bytes) const;
    std::filesystem::path make_dir(const std::filesystem::path& relative) const
    {
        std::filesystem::create_directories(path_ / relative);
        return path_ / relative;
    }
    std::string read(const std::filesystem::path& relative) const;

private:
    std::filesystem::path path_;
};

// A machine with no drives and no diskettes unless the test adds them.
inline vpc::machine_config bare_machine()
{
    vpc::machine_config machine;
    machine.name = "test";
    return machine;
}

inline vpc::drive_config folder_drive(const std::filesystem::path& folder)
{
    vpc::drive_config drive;
    drive.folder = folder;
    return drive;
}

// The exit code a call ends the program with, or -100 when it returns.
template <typename F>
int exit_code_of(F&& call)
{
    try {
        call();
    } catch (const vpc::program_exit& exit) {
        return exit.code;
    }
    return -100;
}

}  // namespace test
