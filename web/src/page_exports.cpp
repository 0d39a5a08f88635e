// The functions page.js calls: the lists it shows, and a run, scripted or typed.
#include <emscripten/emscripten.h>

#include <exception>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "host/machine/builtin_machines.h"
#include "host/scripted/scripted_run.h"
#include "host/common/usage_error.h"
#include "host/common/cp437.h"
#include "host/script/key_script.h"
#include "host/script/screen_log.h"
#include "host/vpc/run.h"
#include "installer/sequence.h"
#include "web/src/page_front_end.h"
#include "web/src/page_machine.h"

namespace {

// What the last call leaves for the page to read: a message, the screen log.
std::string message;
std::string log_text;
std::string reply;

const char* give(std::string text)
{
    reply = std::move(text);
    return reply.c_str();
}

vpc::machine_config chosen_machine(const char* builtin, const char* machine_file)
{
    const std::string file = machine_file ? machine_file : "";
    if (file.empty())
        return web::page_machine(builtin ? builtin : "", "");
    // Relative to its own folder, so that messages name the file as the user knows it.
    const std::filesystem::path path = file;
    std::filesystem::current_path(path.parent_path());
    return web::page_machine("", path.filename().string());
}

int typed_run(const vpc::machine_config& machine)
{
    web::page_front_end front;
    vpc::virtual_pc pc(machine, front);
    int code = vpc::run_program(pc, [] { run_installer(); });
    if (code == vpc::exit_returned)
        code = 0;
    front.present(pc, false);
    return code;
}

}  // namespace

extern "C" {

// [{"name":"at","description":"...","default":true}, ...]
EMSCRIPTEN_KEEPALIVE const char* web_builtin_machines()
{
    nlohmann::json list = nlohmann::json::array();
    for (const machines::builtin_machine_info& info : machines::builtin_machines())
        list.push_back({{"name", info.name}, {"description", info.description},
                        {"default", info.name == "at"}});
    return give(list.dump());
}

// The 256 glyphs of code page 437 as UTF-8, in byte order.
EMSCRIPTEN_KEEPALIVE const char* web_cp437_glyphs()
{
    std::string glyphs;
    for (int byte = 0; byte < 256; ++byte)
        cp437::append_utf8(glyphs, cp437::to_unicode(static_cast<uint8_t>(byte)));
    return give(std::move(glyphs));
}

// Runs the program once on the machine chosen and the drives in /run. keys, when not empty,
// is a key script for an unattended run; otherwise the keys come from the page. Gives the
// exit code: the program's own, 3 when the script ran out, 2 when the machine, the drives or
// the script are wrong (nothing is run then).
EMSCRIPTEN_KEEPALIVE int web_run(const char* builtin, const char* machine_file, const char* keys)
{
    message.clear();
    log_text.clear();
    try {
        const vpc::machine_config machine = chosen_machine(builtin, machine_file);
        const std::string script = keys ? keys : "";
        if (script.empty())
            return typed_run(machine);
        script::key_script items;
        try {
            items = script::parse_key_script(script);
        } catch (const script::key_script_error& error) {
            throw host::usage_error(std::string("keys: ") + error.what());
        }
        std::ostringstream log_stream;
        std::ostringstream err;
        script::screen_log log(log_stream);
        const int code = script::run_with_keys(machine, std::move(items), &log, err,
                                            [] { run_installer(); });
        log_text = log_stream.str();
        message = err.str();
        return code;
    } catch (const std::exception& error) {
        // A wrong machine file, or a host failure that stops the run before it starts.
        message = error.what();
        return exit_usage;
    }
}

// Why the last run did not start, or what it reported: one line, or empty.
EMSCRIPTEN_KEEPALIVE const char* web_message() { return message.c_str(); }

// The screen log of the last unattended run, JSON Lines.
EMSCRIPTEN_KEEPALIVE const char* web_screen_log() { return log_text.c_str(); }

}  // extern "C"
