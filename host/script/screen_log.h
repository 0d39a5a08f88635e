// The screen log: one JSON object a line, written each time the program waits for a key and
// once when the run ends.
//
// A line that cannot be written whole throws screen_log_error, which ends the run where it
// is: where a key reaches the program (a keyboard read, or an interactive run's clock read,
// which takes the keys typed meanwhile) or at the run's end, the only places a line is
// written. The program reads neither keyboard nor clock while it writes files, so a run never
// stops halfway through writing one.
#pragma once

#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "host/script/run_outcome.h"
#include "host/vpc/virtual_pc.h"

namespace script {

// what() names the log and the reason: "--screen-log /dev/full: cannot be written: No space
// left on device".
class screen_log_error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class screen_log {
public:
    // Takes each line with its line end; writes it whole or throws screen_log_error.
    using line_writer = std::function<void(std::string_view line)>;

    explicit screen_log(line_writer write) : write_(std::move(write)) {}
    // Lines to a stream, flushed one at a time; name is what a failure message calls the log.
    explicit screen_log(std::ostream& out, std::string name = "the screen log");

    // {"event":"key","key":...}: the key about to be delivered, written as in a key script.
    void key(const vpc::virtual_pc& pc, std::string_view key_label);
    // {"event":"exit","code":...}, with what the run left behind when outcome is given:
    // "copy":{"path","dos_path","machine_class","drive_entries","boot_sector","boot_image"},
    // or "end" and "failure" for a run without a copy.
    void exit(const vpc::virtual_pc& pc, int code, const run_outcome* outcome = nullptr);

private:
    line_writer write_;
};

// The end of a run, by either front end: what the run left, written to log's exit event and
// kept in outcome. Either may be null; with both null nothing is worked out.
void record_run_end(vpc::virtual_pc& pc, int code, screen_log* log,
                    std::optional<run_outcome>* outcome);

}  // namespace script
