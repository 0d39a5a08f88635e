#include "tests/terminal/tmux_pane.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

#include "tests/support/source_dir.h"

namespace test {

namespace fs = std::filesystem;

command_result run_shell(const std::string& command)
{
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        throw std::runtime_error("cannot run " + command);
    std::string output;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        output.append(buffer, n);
    const int status = pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

std::string shell_quoted(const std::string& text)
{
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

bool tmux_available() { return run_shell("command -v tmux").status == 0; }

tmux_pane::tmux_pane(int columns, int rows, const std::string& term, const std::string& arguments)
{
    socket_ = folder_.path() / "tmux.socket";
    fs::copy_file(source_dir() / "samples" / "DISKMILL.COM", folder_.path() / "DISKMILL.COM");

    const std::string run = "ulimit -c 0; cd " + shell_quoted(folder_.path().string()) +
                            " && echo BEFORE-RUN && s=$(stty -g); TERM=" + term +
                            " LANG=C.UTF-8 " + shell_quoted(DISKMILL_SETUP_BINARY) + " " +
                            arguments +
                            "; echo EXIT=$?; [ \"$(stty -g)\" = \"$s\" ] && echo TTY=same; "
                            "exec sleep 3600";
    // Given as separate words, the command runs without another shell around it, so the
    // pane's process is this sh and diskmill-setup its child.
    tmux("new-session -d -x " + std::to_string(columns) + " -y " + std::to_string(rows) +
         " sh -c " + shell_quoted(run));
}

tmux_pane::~tmux_pane()
{
    tmux("kill-server");
}

std::string tmux_pane::tmux(const std::string& arguments) const
{
    return run_shell("tmux -f /dev/null -S " + shell_quoted(socket_.string()) + " " + arguments)
        .output;
}

std::vector<std::string> tmux_pane::rows() const
{
    std::vector<std::string> lines;
    std::istringstream in(tmux("capture-pane -p"));
    for (std::string line; std::getline(in, line);) {
        line.erase(line.find_last_not_of(' ') + 1);
        lines.push_back(line);
    }
    return lines;
}

std::string tmux_pane::text() const { return tmux("capture-pane -J -p"); }

std::string tmux_pane::query(const std::string& format) const
{
    std::string answer = tmux("display-message -p " + shell_quoted(format));
    while (!answer.empty() && answer.back() == '\n')
        answer.pop_back();
    return answer;
}

namespace {

void apply_sgr(const std::vector<int>& codes, cell_look& look)
{
    for (size_t i = 0; i < codes.size(); ++i) {
        const int code = codes[i];
        if (code == 0) {
            look = cell_look{};
        } else if (code == 1) {
            look.bold = true;
        } else if (code == 22) {
            look.bold = false;
        } else if (code == 5) {
            look.blink = true;
        } else if (code == 25) {
            look.blink = false;
        } else if (code >= 30 && code <= 37) {
            look.foreground = code - 30;
        } else if (code == 39) {
            look.foreground = -1;
        } else if (code >= 40 && code <= 47) {
            look.background = code - 40;
        } else if (code == 49) {
            look.background = -1;
        } else if (code >= 90 && code <= 97) {
            look.foreground = code - 90 + 8;
        } else if (code >= 100 && code <= 107) {
            look.background = code - 100 + 8;
        } else if ((code == 38 || code == 48) && i + 2 < codes.size() && codes[i + 1] == 5) {
            (code == 38 ? look.foreground : look.background) = codes[i + 2];
            i += 2;
        }
    }
}

}  // namespace

std::vector<std::vector<cell_look>> tmux_pane::looks() const
{
    const std::string captured = tmux("capture-pane -e -p");
    std::vector<std::vector<cell_look>> screen(1);
    cell_look look;
    for (size_t i = 0; i < captured.size();) {
        const unsigned char c = static_cast<unsigned char>(captured[i]);
        if (c == 0x1B && i + 1 < captured.size() && captured[i + 1] == '[') {
            size_t end = i + 2;
            while (end < captured.size() && (captured[end] < 0x40 || captured[end] > 0x7E))
                ++end;
            if (end < captured.size() && captured[end] == 'm') {
                std::vector<int> codes;
                std::istringstream params(captured.substr(i + 2, end - i - 2));
                for (std::string code; std::getline(params, code, ';');)
                    codes.push_back(code.empty() ? 0 : std::stoi(code));
                if (codes.empty())
                    codes.push_back(0);
                apply_sgr(codes, look);
            }
            i = end + 1;
        } else if (c == '\n') {
            screen.emplace_back();
            ++i;
        } else {
            screen.back().push_back(look);
            ++i;
            while (i < captured.size() && (static_cast<unsigned char>(captured[i]) & 0xC0) == 0x80)
                ++i;   // the rest of a UTF-8 character
        }
    }
    return screen;
}

bool tmux_pane::wait_until(const std::function<bool()>& done, std::chrono::milliseconds limit) const
{
    const auto until = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done())
            return true;
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

bool tmux_pane::wait_for(const std::string& text, std::chrono::milliseconds limit) const
{
    return wait_until([&] { return this->text().find(text) != std::string::npos; }, limit);
}

void tmux_pane::send_keys(const std::string& keys) const { tmux("send-keys " + keys); }

void tmux_pane::type(const std::string& text) const { tmux("send-keys -l " + shell_quoted(text)); }

void tmux_pane::resize(int columns, int rows) const
{
    tmux("resize-window -x " + std::to_string(columns) + " -y " + std::to_string(rows));
}

int tmux_pane::program_pid() const
{
    const std::string shell = query("#{pane_pid}");
    std::ifstream children("/proc/" + shell + "/task/" + shell + "/children");
    int pid = 0;
    children >> pid;
    return pid;
}

}  // namespace test
