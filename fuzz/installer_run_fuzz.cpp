// Whole runs of the installer from arbitrary bytes: a formatter image, a few choices about the
// machine and its drives, and the keys the user types. Each run must leave every file as it
// was, except one DISKMILL.COM on a drive, which only the installation stage may write and
// which must then be the source image changed only in its configuration block and boot slot.
//
// Input: image length (2 bytes, little-endian), machine byte, free space byte, neighbours
// byte, the image bytes, then one keystroke per byte. The length's low 14 bits count the image bytes given;
// with bit 15 set they are padded to 32,752 to 32,767 bytes (32,752 plus the low 4 bits),
// before the bytes given when bit 14 is set too, so that images reach the buffer's end.
// Keystrokes:
//   0x00        Ctrl-Break
//   0x01-0x7F   the ASCII key (Enter 0x0D, Esc 0x1B, Backspace 0x08, Tab 0x09)
//   0x80-0xFF   an extended key: no ASCII byte, scan code 0x10 + (byte - 0x80), which covers
//               Alt with a letter, F1-F12 and the cursor block
// The keys running out ends the run like a script that ran out.
#include <dlfcn.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/machine/builtin_machines.h"
#include "host/script/us_keyboard.h"
#include "host/vpc/front_end.h"
#include "host/vpc/run.h"
#include "host/vpc/virtual_pc.h"
#include "installer/sequence.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t image_limit = 32760;
constexpr std::size_t header_size = 5;
constexpr std::string_view config_marker("DISK$INSTALL", 13);
constexpr std::string_view boot_marker("BOOT$SECTOR", 12);
constexpr std::size_t config_block_size = 65;
constexpr std::size_t boot_slot_size = 512;

// Machine byte: bits 0-1 the built-in machine, bits 2-3 what C: holds at the start, bit 4
// whether C:'s free space is bounded (by 64 times the free space byte), bits 5-7 one fault
// of the machine (0 to 2: none), so that most runs get past the start.
constexpr uint8_t machine_kind_mask = 0x03;
uint8_t previous_copy_of(uint8_t machine_byte) { return (machine_byte >> 2) & 0x03; }
constexpr uint8_t no_previous_copy = 0;
constexpr uint8_t read_only_previous_copy = 2;
constexpr uint8_t link_leading_outside = 3;   // in place of a previous copy
constexpr uint8_t destination_bounded = 0x10;
uint8_t fault_of(uint8_t machine_byte) { return machine_byte >> 5; }
constexpr uint8_t no_drive_c = 3;   // D: is current instead
constexpr uint8_t destination_read_only = 4;
constexpr uint8_t memory_short = 5;
constexpr uint8_t source_unreadable = 6;
constexpr uint8_t destination_folder_read_only = 7;

// Neighbours byte: what else C:\ holds beside the previous copy, each bit one thing. The
// names the install passes its copies through, taken by the user's own files and links; a
// file that DOS takes for the previous copy too; a previous copy that is a link; and one
// rename that fails (the first or the second, by bit 0 of the free space byte).
constexpr uint8_t own_temporary_file = 0x01;        // C:\DISKMILL.$$$, the user's
constexpr uint8_t own_backup_file = 0x02;           // C:\DISKMILL.OLD, the user's
constexpr uint8_t temporary_symlink = 0x04;         // C:\DISKMILL.$$1 -> NOTES.TXT
constexpr uint8_t temporary_hard_link = 0x08;       // C:\DISKMILL.$$2, a name of DOCS\THESIS.DOC
constexpr uint8_t case_variant = 0x10;              // C:\diskmill.com, another file
constexpr uint8_t previous_copy_hard_link = 0x20;   // DISKMILL.COM, a name of DOCS\THESIS.DOC
constexpr uint8_t previous_copy_symlink = 0x40;     // DISKMILL.COM -> NOTES.TXT
constexpr uint8_t one_rename_fails = 0x80;

const char* const machine_kinds[] = {"at", "xt", "ps2-30", "ps2-80"};

// The run's renames, counted, and the one that is to fail (0: none). The target's own
// renameat2 stands in for the C library's, which it calls for every other rename.
int renames_seen = 0;
int failing_rename = 0;

}  // namespace

extern "C" int renameat2(int old_folder, const char* old_name, int new_folder,
                         const char* new_name, unsigned int flags)
{
    using rename_call = int (*)(int, const char*, int, const char*, unsigned int);
    static const auto real = reinterpret_cast<rename_call>(dlsym(RTLD_NEXT, "renameat2"));
    if (failing_rename != 0 && ++renames_seen == failing_rename) {
        errno = EIO;
        return -1;
    }
    return real(old_folder, old_name, new_folder, new_name, flags);
}

namespace {

[[noreturn]] void violation(const std::string& what)
{
    std::fprintf(stderr, "violation: %s\n", what.c_str());
    std::abort();
}

void write_bytes(const fs::path& path, std::string_view bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        violation("cannot set up " + path.string());
}

std::string read_bytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every entry below root, not following symbolic links: a regular file by its bytes and
// mode, a folder by its mode, a link by its target.
using picture = std::map<std::string, std::string>;

picture snapshot(const fs::path& root)
{
    picture entries;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator();
         ++it) {
        const fs::path& path = it->path();
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0)
            violation("cannot look at " + path.string());
        std::string value = std::to_string(info.st_mode) + ":";
        if (S_ISREG(info.st_mode))
            value += read_bytes(path);
        else if (S_ISLNK(info.st_mode))
            value += fs::read_symlink(path).string();
        entries[fs::relative(path, root).generic_string()] = std::move(value);
    }
    return entries;
}

// The machine's folders, made once per process (in $TMPDIR, else in memory where /dev/shm
// allows) and laid out anew only after a run changed them; the files an input decides are
// written for each:
//   a/          A:, the source: DISKMILL.COM, FMT/DISKMILL.COM, LINK -> ../c
//   a.img       A:'s disk for sector reads
//   b.img       B:'s disk, shorter than a sector: every read fails
//   c/          C:, the destination: DOS/, OUT -> ../outside, NOTES.TXT, DOCS/THESIS.DOC,
//               maybe DISKMILL.COM (a copy, a read-only one, a link to outside/KEEP.TXT or
//               one of the links of the neighbours byte) and the other neighbours
//   d/          D:, another writable drive
//   outside/    not a drive: nothing may ever change here
struct layout {
    fs::path root;
    fs::path a, c, d, outside;
    std::string a_sector;
    bool laid_out = false;

    layout()
    {
        std::error_code error;
        const char* const tmpdir = std::getenv("TMPDIR");
        const fs::path base = tmpdir && *tmpdir           ? fs::path(tmpdir)
                              : fs::is_directory("/dev/shm", error) ? fs::path("/dev/shm")
                                                                     : fs::temp_directory_path();
        std::string pattern = (base / "diskmill-fuzz-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            violation("mkdtemp");
        root = pattern;
        a = root / "a";
        c = root / "c";
        d = root / "d";
        outside = root / "outside";
        for (int i = 0; i < 512; ++i)
            a_sector += static_cast<char>(0xC3 ^ (i * 5));
    }
    ~layout() { fs::remove_all(root); }

    void lay_out()
    {
        for (const auto& entry : fs::directory_iterator(root))
            fs::remove_all(entry.path());
        fs::create_directories(a / "FMT");
        fs::create_directories(c / "DOS");
        fs::create_directories(d);
        fs::create_directories(outside);
        fs::create_symlink("../c", a / "LINK");
        write_bytes(root / "a.img", a_sector + std::string(512, '\x01'));
        write_bytes(root / "b.img", std::string(100, '\x02'));
        fs::create_symlink("../outside", c / "OUT");
        write_bytes(c / "NOTES.TXT", "notes of the user");
        fs::create_directories(c / "DOCS");
        write_bytes(c / "DOCS" / "THESIS.DOC", "a thesis");
        write_bytes(outside / "KEEP.TXT", "outside every drive");
        laid_out = true;
    }

    void reset(std::string_view image, uint8_t machine_byte, uint8_t neighbours)
    {
        if (!laid_out)
            lay_out();
        const fs::path source = a / "DISKMILL.COM";
        const fs::path previous = c / "DISKMILL.COM";
        ::chmod(source.c_str(), 0644);
        write_bytes(source, image);
        write_bytes(a / "FMT" / "DISKMILL.COM", image);
        if (fault_of(machine_byte) == source_unreadable)
            ::chmod(source.c_str(), 0);
        ::chmod(c.c_str(), 0755);
        fs::remove(previous);
        if (previous_copy_of(machine_byte) == link_leading_outside) {
            fs::create_symlink("../outside/KEEP.TXT", previous);
        } else if (previous_copy_of(machine_byte) != no_previous_copy) {
            write_bytes(previous, "the user's previous copy");
            if (previous_copy_of(machine_byte) == read_only_previous_copy)
                ::chmod(previous.c_str(), 0444);
        }
        if (neighbours & (previous_copy_hard_link | previous_copy_symlink)) {
            fs::remove(previous);
            if (neighbours & previous_copy_hard_link)
                fs::create_hard_link(c / "DOCS" / "THESIS.DOC", previous);
            else
                fs::create_symlink("NOTES.TXT", previous);
        }
        const auto place = [&](uint8_t bit, const char* name, auto make) {
            fs::remove(c / name);
            if (neighbours & bit)
                make(c / name);
        };
        place(own_temporary_file, "DISKMILL.$$$", [](const fs::path& at) { write_bytes(at, "own"); });
        place(own_backup_file, "DISKMILL.OLD", [](const fs::path& at) { write_bytes(at, "kept"); });
        place(temporary_symlink, "DISKMILL.$$1",
              [](const fs::path& at) { fs::create_symlink("NOTES.TXT", at); });
        place(temporary_hard_link, "DISKMILL.$$2", [this](const fs::path& at) {
            fs::create_hard_link(c / "DOCS" / "THESIS.DOC", at);
        });
        place(case_variant, "diskmill.com",
              [](const fs::path& at) { write_bytes(at, "another file"); });
        if (fault_of(machine_byte) == destination_folder_read_only)
            ::chmod(c.c_str(), 0555);
    }

    // The drive folder a relative path lies in, or none.
    bool on_a_drive(const std::string& relative) const
    {
        return relative.rfind("a/", 0) == 0 || relative.rfind("c/", 0) == 0 ||
               relative.rfind("d/", 0) == 0;
    }
};

layout& machine_folders()
{
    static layout folders;
    return folders;
}

vpc::keystroke keystroke_of(uint8_t byte)
{
    if (byte == 0)
        return {0, 0, true};
    if (byte >= 0x80)
        return {0, static_cast<uint8_t>(0x10 + (byte - 0x80)), false};
    if (const auto key = script::ascii_keystroke(byte))
        return *key;
    return {byte, 0, false};
}

// Keys from the input, virtual time, and a note of whether the installation stage's
// directory question was ever on the screen when the program waited for a key.
class byte_front_end : public vpc::front_end {
public:
    explicit byte_front_end(std::string_view keys) : keys_(keys) {}

    bool wait_for_key(vpc::virtual_pc& pc) override
    {
        if (!reached_installation_)
            reached_installation_ = shows(pc, "or type the name of a subdirectory");
        if (next_ == keys_.size())
            return false;
        pc.push_key(keystroke_of(static_cast<uint8_t>(keys_[next_++])));
        return true;
    }
    uint32_t read_ticks(vpc::virtual_pc&) override { return ticks_++; }

    bool reached_installation() const { return reached_installation_; }

private:
    // The question stands just above the line the answer is typed on; looked for only when
    // the screen has changed since the last look.
    bool shows(const vpc::virtual_pc& pc, std::string_view text)
    {
        if (pc.screen_version() == seen_version_)
            return false;
        seen_version_ = pc.screen_version();
        char line[vpc::screen_columns];
        for (int row = std::max(0, pc.cursor_row() - 4); row <= pc.cursor_row(); ++row) {
            const vpc::cell* cells = &pc.at(row, 0);
            for (int column = 0; column < vpc::screen_columns; ++column)
                line[column] = static_cast<char>(cells[column].ch);
            if (std::string_view(line, sizeof line).find(text) != std::string_view::npos)
                return true;
        }
        return false;
    }

    std::string_view keys_;
    std::size_t next_ = 0;
    uint32_t ticks_ = 0;
    bool reached_installation_ = false;
    uint64_t seen_version_ = ~uint64_t{0};
};

vpc::machine_config machine_for(uint8_t machine_byte, uint8_t free_byte)
{
    const layout& folders = machine_folders();
    auto machine = *machines::builtin_machine(machine_kinds[machine_byte & machine_kind_mask]);
    vpc::drive_config a;
    a.folder = folders.a;
    a.image = folders.root / "a.img";
    machine.drives[0] = a;
    vpc::drive_config b;
    b.image = folders.root / "b.img";
    machine.drives[1] = b;
    vpc::drive_config c;
    c.folder = folders.c;
    c.read_only = fault_of(machine_byte) == destination_read_only;
    if (machine_byte & destination_bounded)
        c.free_bytes = static_cast<uint64_t>(free_byte) * 64;
    if (fault_of(machine_byte) != no_drive_c)
        machine.drives[2] = c;
    vpc::drive_config d;
    d.folder = folders.d;
    machine.drives[3] = d;
    machine.current_drive = fault_of(machine_byte) == no_drive_c ? 'D' : 'C';
    if (fault_of(machine_byte) == memory_short)
        machine.free_memory = 32000;
    return machine;
}

std::optional<std::size_t> find(std::string_view image, std::string_view marker)
{
    const std::size_t at = image.find(marker);
    return at == std::string_view::npos ? std::nullopt : std::optional<std::size_t>(at);
}

// An installed copy is the source image with, at most, its configuration block written and
// its boot slot filled from a disk that could be read.
void check_installed_copy(const std::string& copy, std::string_view image)
{
    if (image.size() > image_limit)
        violation("an image longer than the buffer was installed");
    if (copy.size() != image.size())
        violation("installed copy of " + std::to_string(copy.size()) + " bytes for an image of " +
                  std::to_string(image.size()));
    const auto config = find(image, config_marker);
    if (!config || *config + config_marker.size() + config_block_size > image.size())
        violation("an image without a whole configuration block was installed");
    std::vector<bool> may_change(image.size(), false);
    const std::size_t block = *config + config_marker.size();
    std::fill(may_change.begin() + block, may_change.begin() + block + config_block_size, true);
    const uint8_t class_byte = static_cast<uint8_t>(copy[block]);
    if (class_byte != 0x00 && class_byte != 0x01 && class_byte != 0xFF)
        violation("machine class byte " + std::to_string(class_byte));

    const auto boot = find(image, boot_marker);
    if (boot && *boot + boot_marker.size() + boot_slot_size <= image.size()) {
        const std::size_t slot = *boot + boot_marker.size();
        std::fill(may_change.begin() + slot, may_change.begin() + slot + boot_slot_size, true);
        // Outside the configuration block the slot holds its own sector or A:'s sector 0.
        const std::string& a_sector = machine_folders().a_sector;
        bool own = true, read = true;
        for (std::size_t i = 0; i < boot_slot_size; ++i) {
            if (slot + i >= block && slot + i < block + config_block_size)
                continue;
            own = own && copy[slot + i] == image[slot + i];
            read = read && copy[slot + i] == a_sector[i];
        }
        if (!own && !read)
            violation("the boot slot holds neither its own sector nor a sector read");
    }
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (!may_change[i] && copy[i] != image[i])
            violation("installed copy differs at byte " + std::to_string(i) +
                      ", outside the configuration block and the boot slot");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    if (size < header_size)
        return 0;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const uint16_t length = static_cast<uint16_t>(static_cast<uint8_t>(input[0]) |
                                                  (static_cast<uint8_t>(input[1]) << 8));
    const uint8_t machine_byte = static_cast<uint8_t>(input[2]);
    const uint8_t free_byte = static_cast<uint8_t>(input[3]);
    const uint8_t neighbours = static_cast<uint8_t>(input[4]);
    const std::size_t given = std::min<std::size_t>(length & 0x3FFF, size - header_size);
    const std::string_view keys = input.substr(header_size + given);
    std::string image(input.substr(header_size, given));
    if (length & 0x8000) {
        const std::size_t padded = 32752 + (length & 0x0F);
        const std::string filler(padded > given ? padded - given : 0, '\x90');
        image = (length & 0x4000) ? filler + image : image + filler;
    }

    layout& folders = machine_folders();
    folders.reset(image, machine_byte, neighbours);
    const picture before = snapshot(folders.root);

    byte_front_end front(keys);
    int code = 0;
    renames_seen = 0;
    failing_rename = (neighbours & one_rename_fails) ? 1 + (free_byte & 1) : 0;
    {
        vpc::virtual_pc pc(machine_for(machine_byte, free_byte), front);
        code = vpc::run_program(pc, run_installer);
    }
    failing_rename = 0;
    if (code != 0 && code != 1 && code != exit_keys_ran_out)
        violation("exit code " + std::to_string(code));

    const picture after = snapshot(folders.root);
    if (after != before)
        folders.laid_out = false;
    // What DOS takes for c/DISKMILL.COM when no file has exactly that name: a file of
    // another case, which a new copy replaces under the upper-case name.
    const bool exact_previous = before.count("c/DISKMILL.COM") != 0;
    std::vector<std::string> changed;
    for (const auto& [path, value] : after) {
        const auto old = before.find(path);
        if (old == before.end() || old->second != value)
            changed.push_back(path);
    }
    for (const auto& [path, value] : before) {
        if (after.count(path))
            continue;
        if (path == "c/diskmill.com" && !exact_previous && after.count("c/DISKMILL.COM"))
            continue;
        violation(path + " was removed");
    }
    // DISKMILL_FUZZ_TRACE=1: say what each run did, to check a seed or a finding by hand.
    static const bool trace = std::getenv("DISKMILL_FUZZ_TRACE") != nullptr;
    if (trace)
        std::fprintf(stderr, "exit %d, installation %s, changed: %s\n", code,
                     front.reached_installation() ? "reached" : "not reached",
                     changed.empty() ? "nothing" : changed.front().c_str());
    if (changed.empty())
        return 0;
    if (!front.reached_installation())
        violation(changed.front() + " changed before the installation stage");
    if (changed.size() > 1)
        violation("more than one file changed: " + changed[0] + ", " + changed[1]);
    const std::string& path = changed.front();
    const fs::path file = folders.root / path;
    if (!folders.on_a_drive(path) || file.filename() != "DISKMILL.COM" || fs::is_symlink(file) ||
        !fs::is_regular_file(file))
        violation(path + " changed");
    check_installed_copy(read_bytes(file), image);
    return 0;
}
