// DMSETUP's entry under DOS: the command line, the handlers, and the end of every run.
//
//   DMSETUP [/K:KEYS.TXT [/L:SCREENS.LOG]]
//
// Without switches it is the plain interactive program. /K runs it from a key script in the
// notation of the Linux build's --keys-file, with virtual time; /L writes the screen log.
#include <cstring>

#include "dos/interrupts.h"
#include "dos/run_state.h"
#include "console/ascii.h"
#include "dos/scripted_keys.h"
#include "installer/sequence.h"
#include "pc/pc.h"

namespace dos {

namespace {

constexpr uint16_t command_tail = 0x80;   // in the PSP: its length, then the text

// The paths of /K and /L, NUL-terminated in place in the PSP's command tail; empty when not
// given.
struct switches {
    const char* keys = "";
    const char* log = "";
};

[[noreturn]] void usage_error(const char* problem, const char* detail = "")
{
    write_handle(handle_stderr, "DMSETUP: ");
    write_handle(handle_stderr, problem);
    write_handle(handle_stderr, detail);
    write_handle(handle_stderr, "\r\nUsage: DMSETUP [/K:KEYS.TXT [/L:SCREENS.LOG]]\r\n");
    dos_exit(exit_usage);
}

switches read_switches()
{
    switches found;
    auto* tail = reinterpret_cast<char*>(command_tail);
    const uint8_t length = static_cast<uint8_t>(tail[0]);
    char* at = tail + 1;
    at[length < 126 ? length : 126] = '\0';   // the tail ends in a CR, within 128 bytes
    while (*at) {
        if (*at == ' ' || *at == '\t') {
            ++at;
            continue;
        }
        char* word = at;
        while (*at && *at != ' ' && *at != '\t')
            ++at;
        if (*at)
            *at++ = '\0';
        const char name = static_cast<char>(upper_case(static_cast<uint8_t>(word[1])));
        const char** target = name == 'K' ? &found.keys : name == 'L' ? &found.log : nullptr;
        if (word[0] != '/' || !target || word[2] != ':' || word[3] == '\0')
            usage_error("unknown switch ", word);
        if (**target)
            usage_error("switch given twice: ", word);
        *target = word + 3;
    }
    if (*found.log && !*found.keys)
        usage_error("/L needs /K");
    return found;
}

void start_script(const switches& given)
{
    const int16_t keys = dos_open_read(given.keys);
    if (keys < 0)
        usage_error("cannot open the key script ", given.keys);
    if (const char* problem = check_key_script(keys)) {
        write_handle(handle_stderr, "DMSETUP: ");
        write_handle(handle_stderr, given.keys);
        write_handle(handle_stderr, ": ");
        write_handle(handle_stderr, problem);
        write_handle(handle_stderr, "\r\n");
        dos_exit(exit_usage);
    }
    int16_t log = -1;
    if (*given.log) {
        log = dos_create(given.log);
        if (log < 0)
            usage_error("cannot create the screen log ", given.log);
    }
    start_scripted_run(keys, log);
}

far_pointer near_handler(void (*handler)())
{
    return {static_cast<uint16_t>(reinterpret_cast<uintptr_t>(handler)), data_segment()};
}

}  // namespace

}  // namespace dos

using namespace dos;

void dos_main()
{
    const switches given = read_switches();
    set_vector(0x23, near_handler(ctrl_c_handler));   // DOS puts it back at the exit
    hook_ctrl_break(near_handler(ctrl_break_handler));
    if (*given.keys)
        start_script(given);
    run_installer();
}
