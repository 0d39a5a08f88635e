#include "host/script/screen_log.h"

#include <nlohmann/json.hpp>

#include <cerrno>
#include <cstring>

#include "host/common/cp437.h"

namespace script {

namespace {

using json = nlohmann::ordered_json;

void add_screen(json& line, const vpc::virtual_pc& pc)
{
    static constexpr char hex[] = "0123456789abcdef";
    line["cursor"] = {pc.cursor_row(), pc.cursor_column()};
    line["beeps"] = pc.beeps();
    json rows = json::array();
    json attrs = json::array();
    for (int row = 0; row < vpc::screen_rows; ++row) {
        std::string text;
        std::string attr;
        for (int column = 0; column < vpc::screen_columns; ++column) {
            const vpc::cell& cell = pc.at(row, column);
            cp437::append_utf8(text, cp437::to_unicode(cell.ch));
            attr += hex[cell.attr >> 4];
            attr += hex[cell.attr & 0x0F];
        }
        rows.push_back(std::move(text));
        attrs.push_back(std::move(attr));
    }
    line["rows"] = std::move(rows);
    line["attrs"] = std::move(attrs);
}

std::string text_of(const json& line)
{
    return line.dump(-1, ' ', false, json::error_handler_t::replace) + '\n';
}

}  // namespace

screen_log::screen_log(std::ostream& out, std::string name)
    : write_([&out, name = std::move(name)](std::string_view line) {
          errno = 0;
          out.write(line.data(), static_cast<std::streamsize>(line.size()));
          out.flush();
          if (!out) {
              // A stream keeps no reason; the failed write(2) behind it usually left one.
              const int error = errno;
              throw screen_log_error(name + ": cannot be written" +
                                     (error != 0 ? ": " + std::string(std::strerror(error)) : ""));
          }
      })
{
}

void screen_log::key(const vpc::virtual_pc& pc, std::string_view key_label)
{
    json line;
    line["event"] = "key";
    line["key"] = std::string(key_label);
    add_screen(line, pc);
    write_(text_of(line));
}

void screen_log::exit(const vpc::virtual_pc& pc, int code, const run_outcome* outcome)
{
    json line;
    line["event"] = "exit";
    line["code"] = code;
    if (outcome && outcome->copy) {
        const copy_facts& facts = *outcome->copy;
        json copy;
        copy["path"] = facts.host_path;
        copy["dos_path"] = facts.dos_path;
        if (!facts.image.empty())
            copy["image"] = facts.image;
        copy["machine_class"] = facts.machine_class ? json(*facts.machine_class) : json(nullptr);
        copy["drive_entries"] = facts.drive_entries;
        copy["boot_sector"] = facts.boot_sector;
        if (!facts.boot_image.empty())
            copy["boot_image"] = facts.boot_image;
        line["copy"] = std::move(copy);
    } else if (outcome) {
        line["end"] = outcome->end;
        if (!outcome->failure.empty())
            line["failure"] = outcome->failure;
    }
    add_screen(line, pc);
    write_(text_of(line));
}

void record_run_end(vpc::virtual_pc& pc, int code, screen_log* log,
                    std::optional<run_outcome>* outcome)
{
    if (!log && !outcome)
        return;
    const run_outcome left = outcome_of(pc, code);
    if (outcome)
        *outcome = left;
    if (log)
        log->exit(pc, code, &left);
}

}  // namespace script
