#include "host/script/run_outcome.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "drives/drive_table.h"
#include "host/script/screen_text.h"
#include "image/image.h"
#include "installer/screens.h"
#include "pc/exit_codes.h"

namespace script {

namespace {

// What each screen is, for "ended at ...". Indexed by screen_id; slots 0 and 8 have no screen.
constexpr const char* screen_names[] = {
    nullptr,
    "the welcome screen",
    "the source question",
    "the boot sector offer",
    "the boot sector drive question",
    "the unreadable boot sector report",
    "the machine class question",
    "the destination question",
    nullptr,
    "the report that the copy could not be written",
    "the report that the source could not be read",
    "the directory question",
    "the report that the copy could not be created",
    "the completion screen",
    "the diskette change prompt",
    "the drive table explanation",
    "the explicit configuration question",
    "the report that the image does not match",
};
static_assert(std::size(screen_names) == screen_count, "one name for each screen");

// The ends of a run without a copy that have a meaning of their own: the screen they end at
// and the exit code they end with.
struct end_meaning {
    screen_id screen;
    int code;
    const char* meaning;
    bool failure_caused;   // a failed file service led there: its reason belongs to the end
};

constexpr end_meaning end_meanings[] = {
    {screen_welcome, exit_done, "left with Esc at the welcome screen", false},
    {screen_source, exit_failed, "Ctrl-Break at the source question", false},
    {screen_destination, exit_failed, "Ctrl-Break at the destination question", false},
    {screen_no_image, exit_failed, "the source image could not be opened or read", true},
    {screen_same_drive, exit_done, "left with Esc at the diskette change prompt", false},
    {screen_no_config_block, exit_failed,
     "the image does not match this version (no configuration block)", false},
    {screen_directory, exit_failed, "Ctrl-Break at the directory question", false},
    {screen_not_created, exit_failed,
     "the copy could not be created, and no other directory was named", true},
    {screen_not_written, exit_failed, "the copy could not be written completely or put in place",
     true},
};

// The line a screen is known by: its first line with text, without the intensity toggles,
// up to its placeholder, without blanks around it.
std::string signature(screen_id id)
{
    const screen_text& screen = screen_table[id];
    for (uint16_t i = 0; i < screen.line_count; ++i) {
        std::string line;
        for (const char* c = screen.lines[i]; *c != '\0'; ++c) {
            if (*c != '\x02')
                line += *c;
        }
        line.erase(std::min(line.find("%s"), line.size()));
        const std::size_t start = line.find_first_not_of(' ');
        if (start == std::string::npos)
            continue;
        line.erase(line.find_last_not_of(' ') + 1);
        return line.substr(start);
    }
    return {};
}

}  // namespace

std::optional<screen_id> screen_shown(const vpc::screen_cells& cells)
{
    static const std::vector<std::string> signatures = [] {
        std::vector<std::string> all(screen_count);
        for (screen_id id = 0; id < screen_count; ++id) {
            if (screen_names[id])
                all[id] = signature(id);
        }
        return all;
    }();
    for (int row = vpc::screen_rows - 1; row >= 0; --row) {
        std::string bytes;
        for (const vpc::cell& cell : cells[row])
            bytes += static_cast<char>(cell.ch);
        for (screen_id id = 0; id < screen_count; ++id) {
            if (!signatures[id].empty() && bytes.find(signatures[id]) != std::string::npos)
                return id;
        }
    }
    return std::nullopt;
}

namespace {

std::vector<uint8_t> read_back(vpc::virtual_pc& pc, const std::string& dos_path)
{
    std::vector<uint8_t> bytes(image_capacity + 1);
    const int16_t handle = pc.open_read(dos_path.c_str());
    if (handle < 0)
        return {};
    std::size_t length = 0;
    while (length < bytes.size()) {
        const int16_t got = pc.read(handle, bytes.data() + length,
                                    static_cast<uint16_t>(bytes.size() - length));
        if (got <= 0)
            break;
        length += static_cast<std::size_t>(got);
    }
    pc.close(handle);
    bytes.resize(length);
    return bytes;
}

// The area of area_size bytes behind marker in the bytes, as the program finds it, or nullptr.
const uint8_t* marked_area(std::vector<uint8_t>& bytes, const uint8_t* marker,
                           uint16_t marker_length, uint16_t area_size)
{
    const auto length = static_cast<uint16_t>(std::min<std::size_t>(bytes.size(), image_capacity));
    const uint8_t* found = find_signature(bytes.data(), length, marker, marker_length);
    if (!found || (found - bytes.data()) + marker_length + area_size > length)
        return nullptr;
    return found + marker_length;
}

copy_facts facts_of(vpc::virtual_pc& pc, const vpc::placed_file& placed,
                    const std::optional<vpc::sector_zero>& boot_read)
{
    copy_facts facts;
    facts.dos_path = placed.dos_path;
    facts.host_path = placed.host_path;
    facts.image = placed.image;
    std::vector<uint8_t> bytes = read_back(pc, placed.dos_path);
    if (const uint8_t* block = marked_area(bytes, config_marker, sizeof config_marker,
                                           config_block_size)) {
        facts.machine_class = block[0];
        for (int entry = 0; entry < drive_table_entries; ++entry)
            facts.drive_entries += block[1 + entry * sizeof(drive_entry)] != entry_empty;
    }
    const uint8_t* slot = marked_area(bytes, boot_marker, sizeof boot_marker, boot_sector_size);
    if (!slot) {
        facts.boot_sector = "none";
    } else if (boot_read && std::memcmp(slot, boot_read->bytes.data(), boot_sector_size) == 0) {
        facts.boot_sector = std::string(1, boot_read->drive) + ":";
        facts.boot_image = boot_read->image;
    } else {
        facts.boot_sector = "image";
    }
    return facts;
}

std::string end_of(const vpc::virtual_pc& pc, int code, bool* failure_caused)
{
    *failure_caused = false;
    if (!pc.asked_for_key() && code == exit_failed)
        return "ended before the welcome screen (not enough memory)";
    std::optional<screen_id> shown = screen_shown(pc.screen());
    if (!shown)
        shown = screen_shown(pc.screen_at_last_key());
    if (code == exit_keys_ran_out)
        return std::string("the key script stopped the run") +
               (shown ? " at " + std::string(screen_names[*shown]) : "");
    if (shown) {
        for (const end_meaning& end : end_meanings) {
            if (end.screen == *shown && end.code == code) {
                *failure_caused = end.failure_caused;
                return end.meaning;
            }
        }
        return std::string("ended at ") + screen_names[*shown];
    }
    return "ended";
}

std::string entries_text(int count)
{
    if (count == 0)
        return "no drive entries";
    return std::to_string(count) + (count == 1 ? " drive entry" : " drive entries");
}

std::string boot_text(const copy_facts& facts)
{
    if (facts.boot_sector == "none")
        return "no boot sector slot";
    if (facts.boot_sector == "image")
        return "the image's own boot sector";
    return "the boot sector of " + facts.boot_sector +
           (facts.boot_image.empty() ? "" : " (" + facts.boot_image + ")");
}

}  // namespace

run_outcome outcome_of(vpc::virtual_pc& pc, int code)
{
    // Taken before the copy is read back, which is a file service of its own.
    const vpc::run_record record = pc.record();
    run_outcome outcome;
    outcome.code = code;
    if (record.placed) {
        outcome.copy = facts_of(pc, *record.placed, record.boot_read);
        return outcome;
    }
    bool failure_caused = false;
    outcome.end = end_of(pc, code, &failure_caused);
    if (failure_caused && record.failure)
        outcome.failure = *record.failure;
    return outcome;
}

std::string outcome_line(const run_outcome& outcome)
{
    std::string line;
    if (outcome.copy) {
        const copy_facts& copy = *outcome.copy;
        if (!copy.host_path.empty())
            line = "wrote " + copy.host_path + " (" + copy.dos_path + ")";
        else if (!copy.image.empty())
            line = "wrote " + copy.dos_path + " inside " + copy.image;
        else
            line = "wrote " + copy.dos_path;
        if (copy.machine_class) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", *copy.machine_class);
            line += std::string(": machine class ") + byte + ", " +
                    entries_text(copy.drive_entries);
        } else {
            line += ": no configuration block in it";
        }
        line += ", " + boot_text(copy);
        if (outcome.code != exit_done)
            line += "; exit code " + std::to_string(outcome.code);
        return line;
    }
    line = "no copy written, exit code " + std::to_string(outcome.code) + ": " + outcome.end;
    if (!outcome.failure.empty())
        line += "; " + outcome.failure;
    return line;
}

}  // namespace script
