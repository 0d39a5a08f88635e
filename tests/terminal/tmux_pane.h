// A terminal for whole runs of the real binary: a tmux pane on a private server, in a
// temporary folder that the run's default drives A: and C: stand on.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace test {

// Output and exit status of a shell command.
struct command_result {
    int status;
    std::string output;
};
command_result run_shell(const std::string& command);
std::string shell_quoted(const std::string& text);

bool tmux_available();

// How each cell of a captured screen is drawn, from the SGR sequences of capture-pane -e.
struct cell_look {
    int foreground = -1;   // colour number, -1 the terminal's default
    int background = -1;
    bool bold = false;
    bool blink = false;
};

class tmux_pane {
public:
    // Starts a shell in a columns x rows pane that prints BEFORE-RUN, runs diskmill-setup
    // with arguments under the terminal type term, then prints EXIT=<code> and TTY=same when
    // the terminal modes are those it found.
    tmux_pane(int columns, int rows, const std::string& term, const std::string& arguments = "");
    ~tmux_pane();
    tmux_pane(const tmux_pane&) = delete;
    tmux_pane& operator=(const tmux_pane&) = delete;

    const std::filesystem::path& folder() const { return folder_.path(); }

    // The visible rows, trailing blanks removed; text() joins the rows a long line wrapped.
    std::vector<std::string> rows() const;
    std::string text() const;
    // The look of every cell: [row][column].
    std::vector<std::vector<cell_look>> looks() const;
    // A tmux format (#{cursor_x}, #{alternate_on}, ...) for the pane.
    std::string query(const std::string& format) const;

    // Waits, for at most the limit, until done() holds or the screen shows the text.
    bool wait_until(const std::function<bool()>& done,
                    std::chrono::milliseconds limit = std::chrono::seconds(30)) const;
    bool wait_for(const std::string& text,
                  std::chrono::milliseconds limit = std::chrono::seconds(30)) const;

    void send_keys(const std::string& keys) const;   // tmux key names: "Enter", "C-c"
    void type(const std::string& text) const;        // literal text
    void resize(int columns, int rows) const;
    // The pid of the running diskmill-setup, or 0.
    int program_pid() const;

private:
    std::string tmux(const std::string& arguments) const;

    temp_dir folder_;
    std::filesystem::path socket_;
};

}  // namespace test
