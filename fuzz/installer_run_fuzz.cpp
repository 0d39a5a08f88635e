// Whole runs of the installer from arbitrary bytes: a formatter image, a few choices about the
// machine and its drives, and the keys the user types. The drives are FAT diskettes held in
// memory, so no host file system is in the loop. Each run must leave every file as it was,
// except one DISKMILL.COM on a drive, which only the installation stage may write and which
// must then be the source image changed only in its configuration block and boot slot; and
// every diskette must still hold together when read back from its raw sectors.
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
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/memory_diskette.h"
#include "host/fat/mount.h"
#include "host/fat/sector_store.h"
#include "host/machine/builtin_machines.h"
#include "host/script/us_keyboard.h"
#include "host/vpc/front_end.h"
#include "host/vpc/run.h"
#include "host/vpc/virtual_pc.h"
#include "installer/sequence.h"

namespace {

constexpr std::size_t image_limit = 32760;
constexpr std::size_t header_size = 5;
constexpr std::string_view config_marker("DISK$INSTALL", 13);
constexpr std::string_view boot_marker("BOOT$SECTOR", 12);
constexpr std::size_t config_block_size = 65;
constexpr std::size_t boot_slot_size = 512;

// Machine byte: bits 0-1 the built-in machine, bits 2-3 what C:\DISKMILL.COM is at the
// start, bit 4 whether C:'s free space is bounded (by the free space byte, in clusters of
// 512 bytes), bits 5-7 one fault of the machine (0 to 2: none), so that most runs get past
// the start.
constexpr uint8_t machine_kind_mask = 0x03;
uint8_t previous_copy_of(uint8_t machine_byte) { return (machine_byte >> 2) & 0x03; }
constexpr uint8_t no_previous_copy = 0;
constexpr uint8_t read_only_previous_copy = 2;
constexpr uint8_t folder_in_place_of_copy = 3;
constexpr uint8_t destination_bounded = 0x10;
uint8_t fault_of(uint8_t machine_byte) { return machine_byte >> 5; }
constexpr uint8_t no_drive_c = 3;   // D: is current instead
constexpr uint8_t destination_read_only = 4;
constexpr uint8_t memory_short = 5;
constexpr uint8_t source_unreadable = 6;       // A:'s file data cannot be read
constexpr uint8_t destination_write_fails = 7; // C:'s journal fails a write (by the free byte)

// Neighbours byte: what else C: holds beside the previous copy, each bit one thing: the
// names the install passes its copies through, taken by the user's own files or a folder;
// a root directory with no free entry; a copy in C:\DOS; a hidden previous copy; and A: and
// C: on one diskette.
constexpr uint8_t own_temporary_file = 0x01;       // C:\DISKMILL.$$$, the user's
constexpr uint8_t own_backup_file = 0x02;          // C:\DISKMILL.OLD, the user's
constexpr uint8_t temporary_name_folder = 0x04;    // C:\DISKMILL.$$$ is a folder
constexpr uint8_t read_only_backup_file = 0x08;    // C:\DISKMILL.OLD, read-only
constexpr uint8_t root_directory_full = 0x10;
constexpr uint8_t copy_in_dos_folder = 0x20;       // C:\DOS\DISKMILL.COM
constexpr uint8_t hidden_previous_copy = 0x40;
constexpr uint8_t one_diskette_for_a_and_c = 0x80;

const char* const machine_kinds[] = {"at", "xt", "ps2-30", "ps2-80"};
constexpr uint32_t serial_a = 0x0A0A0A0A, serial_c = 0x0C0C0C0C, serial_d = 0x0D0D0D0D;
// What C: holds before any file of an input: DOS\, DOCS\, DOCS\THESIS.DOC, NOTES.TXT.
constexpr uint32_t c_clusters_used = 4;

[[noreturn]] void violation(const std::string& what)
{
    std::fprintf(stderr, "violation: %s\n", what.c_str());
    std::abort();
}

void require(bool done, const char* what)
{
    if (!done)
        violation(std::string("cannot set up ") + what);
}

// A raw file that fails: reads from offset on, or its n-th write.
class failing_file : public fat::raw_file {
public:
    failing_file(std::shared_ptr<fat::raw_file> inner, uint64_t reads_fail_from, int failing_write)
        : inner_(std::move(inner)), reads_fail_from_(reads_fail_from), failing_write_(failing_write)
    {
    }
    uint64_t size() const override { return inner_->size(); }
    bool read_at(uint64_t offset, uint8_t* bytes, std::size_t count) override
    {
        return offset + count <= reads_fail_from_ && inner_->read_at(offset, bytes, count);
    }
    bool write_at(uint64_t offset, const uint8_t* bytes, std::size_t count) override
    {
        return ++writes_ != failing_write_ && inner_->write_at(offset, bytes, count);
    }
    bool sync() override { return inner_->sync(); }
    bool truncate(uint64_t size) override { return inner_->truncate(size); }

private:
    std::shared_ptr<fat::raw_file> inner_;
    uint64_t reads_fail_from_;
    int failing_write_;
    int writes_ = 0;
};

// The diskettes of one run. The blank ones are made once per process; each run gets copies.
struct world {
    std::shared_ptr<fat::sparse_memory_file> a, c, d;
    std::string boot_a, boot_c, boot_d;

    static const fat::sparse_memory_file& blank(uint32_t serial)
    {
        static std::map<uint32_t, std::shared_ptr<fat::sparse_memory_file>> made;
        auto& image = made[serial];
        if (!image)
            image = fuzz_disk::format_diskette(serial);
        return *image;
    }

    // C: with its folders and the user's files; bounded, with room for that many clusters more.
    static const fat::sparse_memory_file& c_template(std::optional<uint8_t> room)
    {
        static std::map<int, std::shared_ptr<fat::sparse_memory_file>> made;
        auto& image = made[room ? *room : -1];
        if (!image) {
            image = room ? fuzz_disk::format_diskette(serial_c, c_clusters_used + *room)
                         : fuzz_disk::copy_of(blank(serial_c));
            fill_c(*fuzz_disk::mount_whole(image));
        }
        return *image;
    }

    static const fat::sparse_memory_file& a_template()
    {
        static std::shared_ptr<fat::sparse_memory_file> made;
        if (!made) {
            made = fuzz_disk::copy_of(blank(serial_a));
            require(fuzz_disk::make_folder(*fuzz_disk::mount_whole(made), "FMT"), "A:");
        }
        return *made;
    }

    static void fill_c(fat::volume& c)
    {
        require(fuzz_disk::make_folder(c, "DOS") && fuzz_disk::make_folder(c, "DOCS") &&
                    fuzz_disk::put_file(c, "DOCS\\THESIS.DOC", "a thesis") &&
                    fuzz_disk::put_file(c, "NOTES.TXT", "notes of the user"),
                "C:");
    }

    world(std::string_view image, uint8_t machine_byte, uint8_t free_byte, uint8_t neighbours)
    {
        a = fuzz_disk::copy_of(a_template());
        {
            const auto files = fuzz_disk::mount_whole(a);
            require(fuzz_disk::put_file(*files, "DISKMILL.COM", image) &&
                        fuzz_disk::put_file(*files, "FMT\\DISKMILL.COM", image),
                    "A:");
        }
        const bool bounded = machine_byte & destination_bounded;
        c = fuzz_disk::copy_of(c_template(bounded ? std::optional<uint8_t>(free_byte) : std::nullopt));
        fill_neighbours(machine_byte, neighbours);
        d = fuzz_disk::copy_of(blank(serial_d));
        boot_a = boot_sector(*a);
        boot_c = boot_sector(*c);
        boot_d = boot_sector(*d);
    }

    void fill_neighbours(uint8_t machine_byte, uint8_t neighbours)
    {
        const uint8_t previous = previous_copy_of(machine_byte);
        constexpr uint8_t made_by_calls = own_temporary_file | own_backup_file | temporary_name_folder |
                                          read_only_backup_file | copy_in_dos_folder;
        if (previous != no_previous_copy || (neighbours & made_by_calls)) {
            const auto files = fuzz_disk::mount_whole(c);
            const auto put = [&](const char* path, const char* bytes) { fuzz_disk::put_file(*files, path, bytes); };
            // On a small C: some of these may not fit; what is there is what the run finds.
            if (previous_copy_of(machine_byte) == folder_in_place_of_copy)
                fuzz_disk::make_folder(*files, "DISKMILL.COM");
            else if (previous_copy_of(machine_byte) != no_previous_copy)
                put("DISKMILL.COM", "the user's previous copy");
            if (neighbours & temporary_name_folder)
                fuzz_disk::make_folder(*files, "DISKMILL.$$$");
            else if (neighbours & own_temporary_file)
                put("DISKMILL.$$$", "own");
            if (neighbours & (own_backup_file | read_only_backup_file))
                put("DISKMILL.OLD", "kept");
            if (neighbours & copy_in_dos_folder)
                put("DOS\\DISKMILL.COM", "the copy in DOS");
        }
        if (neighbours & root_directory_full)
            fuzz_disk::fill_root_directory(*c);
        if (previous == read_only_previous_copy)
            fuzz_disk::set_root_attributes(*c, "DISKMILL.COM", 0x21);
        if ((neighbours & hidden_previous_copy) && previous != no_previous_copy && previous != folder_in_place_of_copy)
            fuzz_disk::set_root_attributes(*c, "DISKMILL.COM", 0x26);
        if (neighbours & read_only_backup_file)
            fuzz_disk::set_root_attributes(*c, "DISKMILL.OLD", 0x21);
    }

    static std::string boot_sector(fat::raw_file& image)
    {
        std::string bytes(512, '\0');
        image.read_at(0, reinterpret_cast<uint8_t*>(bytes.data()), bytes.size());
        return bytes;
    }

    // Every entry of every diskette, by drive and path; a diskette that does not hold
    // together is a violation.
    fuzz_disk::tree picture(bool one_diskette) const
    {
        fuzz_disk::tree all;
        const std::pair<const char*, fat::sparse_memory_file*> drives[] = {
            {"A:/", a.get()}, {"C:/", one_diskette ? nullptr : c.get()}, {"D:/", d.get()}};
        for (const auto& [letter, image] : drives) {
            if (!image)
                continue;
            bool broken = false;
            for (auto& [key, value] : fuzz_disk::read_tree(*image, &broken)) {
                value.path = letter + value.path;
                all[fuzz_disk::path_key(value.path)] = std::move(value);
            }
            if (broken)
                violation(std::string("drive ") + letter + " does not hold together");
        }
        return all;
    }
};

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
        // Compared cell by cell: memcmp would go through libFuzzer's comparison hooks, which
        // cost more than the run itself.
        for (int row = std::max(0, pc.cursor_row() - 4); row <= pc.cursor_row(); ++row) {
            const vpc::cell* cells = &pc.at(row, 0);
            for (std::size_t column = 0; column + text.size() <= vpc::screen_columns; ++column) {
                std::size_t same = 0;
                while (same < text.size() && cells[column + same].ch == static_cast<uint8_t>(text[same]))
                    ++same;
                if (same == text.size())
                    return true;
            }
        }
        return false;
    }

    std::string_view keys_;
    std::size_t next_ = 0;
    uint32_t ticks_ = 0;
    bool reached_installation_ = false;
    uint64_t seen_version_ = ~uint64_t{0};
};

vpc::machine_config machine_for(const world& disks, uint8_t machine_byte, uint8_t free_byte,
                               uint8_t neighbours)
{
    auto machine = *machines::builtin_machine(machine_kinds[machine_byte & machine_kind_mask]);
    const uint8_t fault = fault_of(machine_byte);
    const auto on = [](std::shared_ptr<fat::raw_file> bytes) { return fat::memory_image("diskette", std::move(bytes)); };

    vpc::drive_config a;
    a.held_image = fault == source_unreadable
                       ? on(std::make_shared<failing_file>(disks.a, 33 * 512, 0))
                       : on(disks.a);
    machine.drives[0] = a;
    vpc::drive_config b;   // shorter than a sector: every read fails
    b.held_image = on(std::make_shared<fat::memory_file>(std::vector<uint8_t>(100, 2)));
    machine.drives[1] = b;
    vpc::drive_config c;
    if (neighbours & one_diskette_for_a_and_c) {
        c.held_image = a.held_image;
    } else if (fault == destination_write_fails) {
        const int failing_write = 1 + free_byte % 8;
        auto journal = std::make_shared<failing_file>(std::make_shared<fat::memory_file>(), ~uint64_t{0}, failing_write);
        c.held_image = std::make_shared<fat::disk_image>(
            "diskette", fat::journaled_store(disks.c, [journal] { return journal; }));
    } else {
        c.held_image = on(disks.c);
    }
    c.read_only = fault == destination_read_only;
    if (c.read_only && (neighbours & one_diskette_for_a_and_c))
        machine.drives[0]->read_only = true;
    if (fault != no_drive_c)
        machine.drives[2] = c;
    vpc::drive_config d;
    d.held_image = on(disks.d);
    machine.drives[3] = d;
    machine.current_drive = fault == no_drive_c ? 'D' : 'C';
    if (fault == memory_short)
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
void check_installed_copy(const std::string& copy, std::string_view image, const world& disks)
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
        // Outside the configuration block the slot holds its own sector or sector 0 of a
        // drive: each diskette's boot sector is its own.
        bool own = true, from_a = true, from_c = true, from_d = true;
        for (std::size_t i = 0; i < boot_slot_size; ++i) {
            if (slot + i >= block && slot + i < block + config_block_size)
                continue;
            own = own && copy[slot + i] == image[slot + i];
            from_a = from_a && copy[slot + i] == disks.boot_a[i];
            from_c = from_c && copy[slot + i] == disks.boot_c[i];
            from_d = from_d && copy[slot + i] == disks.boot_d[i];
        }
        if (!own && !from_a && !from_c && !from_d)
            violation("the boot slot holds neither its own sector nor a sector read");
    }
    for (std::size_t i = 0; i < image.size(); ++i) {
        if (!may_change[i] && copy[i] != image[i])
            violation("installed copy differs at byte " + std::to_string(i) +
                      ", outside the configuration block and the boot slot");
    }
}

bool is_copy_name(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return path.substr(slash + 1) == "DISKMILL.COM";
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

    const world disks(image, machine_byte, free_byte, neighbours);
    const bool one_diskette = neighbours & one_diskette_for_a_and_c;
    const fuzz_disk::tree before = disks.picture(one_diskette);

    byte_front_end front(keys);
    int code = 0;
    {
        vpc::virtual_pc pc(machine_for(disks, machine_byte, free_byte, neighbours), front);
        code = vpc::run_program(pc, run_installer);
    }
    if (code != 0 && code != 1 && code != exit_keys_ran_out)
        violation("exit code " + std::to_string(code));

    const fuzz_disk::tree after = disks.picture(one_diskette);
    std::vector<const fuzz_disk::entry*> changed_entries;
    std::vector<std::string> changed;
    for (const auto& [key, value] : after) {
        const auto old = before.find(key);
        if (old == before.end() || !(old->second == value)) {
            changed_entries.push_back(&value);
            changed.push_back(value.path);
        }
    }
    for (const auto& [key, value] : before) {
        if (!after.count(key))
            violation(value.path + " was removed");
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
    const fuzz_disk::entry& copy = *changed_entries.front();
    if (!is_copy_name(path) || (copy.attributes & 0x18) != 0)
        violation(path + " changed");
    check_installed_copy(copy.bytes, image, disks);
    return 0;
}
