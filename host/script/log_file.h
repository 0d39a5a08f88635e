// The file a screen log is written to. Each line goes down with write(2), so that a failure
// (a full disk, /dev/full, an I/O error) is caught at the very line and told with its reason;
// closing the file is checked too.
#pragma once

#include <string>
#include <string_view>

namespace script {

class log_file {
public:
    // Creates the file at path, or empties it. name is what messages call it. Throws
    // screen_log_error when it cannot be created.
    log_file(const std::string& path, std::string name);
    ~log_file();
    log_file(const log_file&) = delete;
    log_file& operator=(const log_file&) = delete;

    // All of text, or screen_log_error.
    void write(std::string_view text);
    // Closes the file; screen_log_error when the system reports that what was written did not
    // all reach it.
    void close();

private:
    [[noreturn]] void fail(const char* what, int error) const;

    int fd_ = -1;
    std::string name_;
};

}  // namespace script
