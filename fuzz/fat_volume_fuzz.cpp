// FAT volumes from arbitrary image bytes, held in memory: the image mounts or is refused
// with a message, and a run of file operations on it never crashes or hangs. Checked on the
// way: every answer is a DOS error the operation can give; a write never reports more than
// it was given; what this run wrote to a file reads back the same, also after a fresh mount
// of the image it left; and no byte of the image outside the mounted file system changes.
// The input format is in fat_volume_input.h.
#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "fuzz/fat_volume_input.h"
#include "host/fat/mount.h"
#include "pc/pc.h"

namespace {

[[noreturn]] void violation(const char* what, const std::string& detail = {})
{
    std::fprintf(stderr, "violation: %s %s\n", what, detail.c_str());
    std::abort();
}

const char* const paths[] = {
    "A.TXT", "b.dat", "DIR", "DIR\\C.TXT", "DIR\\SUB", "DIR\\SUB\\D", "..\\X", "LONGNA~1.TXT",
    "DIR\\..\\A.TXT", "\xE5X", "DIR\\.\\E.TXT", "NO\\F", "A.TXT\\G", "MANYCHARS.EXTENSION", ".", "DIR\\SUB\\..",
};
constexpr std::size_t path_count = sizeof paths / sizeof paths[0];

vpc::dos_names names_of(uint8_t pick)
{
    vpc::dos_names names;
    std::string path = paths[pick % path_count];
    std::size_t start = 0;
    for (std::size_t at; (at = path.find('\\', start)) != std::string::npos; start = at + 1)
        names.push_back(path.substr(start, at - start));
    names.push_back(path.substr(start));
    return names;
}

// What the folder drive and this library may answer, for each kind of call.
bool known_error(uint16_t error)
{
    switch (error) {
    case 0:
    case dos_error_file_not_found:
    case dos_error_path_not_found:
    case dos_error_access_denied:
    case dos_error_write_protected:
    case dos_error_general_failure:
    case dos_error_file_exists:
        return true;
    default:
        return false;
    }
}

void check(uint16_t error, const char* call)
{
    if (!known_error(error))
        violation("an unknown DOS error from", std::string(call) + " " + std::to_string(error));
}

// The files this run wrote in full, by their path; forgotten once anything else could have
// touched them.
struct written_file {
    std::string bytes;
    bool complete = false;
};

struct handle {
    std::unique_ptr<vpc::drive_file> file;
    uint8_t path = 0;
    std::string written;
    bool writing = false;
    bool failed = false;
};

std::string read_whole(vpc::drive_files& files, uint8_t path, uint16_t* error)
{
    std::unique_ptr<vpc::drive_file> file;
    std::string bytes;
    *error = files.open_read(names_of(path), &file);
    if (*error != 0)
        return bytes;
    uint8_t buffer[1500];
    for (int rounds = 0; rounds < 100000; ++rounds) {
        const int32_t got = file->read(buffer, sizeof buffer);
        if (got < 0) {
            *error = static_cast<uint16_t>(-got);
            break;
        }
        if (got > static_cast<int32_t>(sizeof buffer))
            violation("a read gave more than it was asked");
        if (got == 0)
            break;
        bytes.append(reinterpret_cast<char*>(buffer), static_cast<std::size_t>(got));
    }
    file->close();
    return bytes;
}

fat::dos_timestamp fixed_time() { return {0x5826, 0x3A00}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size)
{
    const fat_fuzz::input in = fat_fuzz::decode(data, size);
    const std::size_t image_size = std::size_t{in.sectors} * 512;
    auto bytes = std::make_shared<fat::sparse_memory_file>(image_size);
    for (const auto& [sector, given] : in.given)
        bytes->write_at(uint64_t{sector} * 512, given.data(), 512);
    auto disk = fat::memory_image("fuzz.img", bytes);
    fat::mount_options options;
    if (!in.operations.empty() && in.operations[0].kind >= 0xF0)
        options.partition = in.operations[0].kind & 0x07;
    if (options.partition == 0u)
        options.partition.reset();
    const fat::mount_result mounted = fat::mount(*disk, options, fixed_time);
    if (!mounted.drive) {
        if (mounted.error.rfind("fuzz.img: ", 0) != 0)
            violation("a refusal that does not name the image", mounted.error);
        return 0;
    }
    const fat::mounted_drive& drive = *mounted.drive;
    if (!drive.sectors)
        violation("a drive without sectors");
    uint8_t sector_buffer[4 * 512];
    if (!drive.files) {
        if (drive.sectors->read(0, 1, sector_buffer) != 0 && image_size > 0)
            violation("a raw image whose first sector cannot be read");
        return 0;
    }
    fat::volume& files = *drive.files;
    const uint64_t fs_first = drive.first_sector;
    const uint64_t fs_end = fs_first + files.layout().total_sectors;
    if (fs_end > image_size / 512 || drive.sector_count < files.layout().total_sectors)
        violation("a file system that does not fit where it was mounted");

    std::map<uint8_t, written_file> model;   // by path index
    handle open[3];
    std::string chunk;
    for (std::size_t i = 0; i < in.operations.size(); ++i) {
        const fat_fuzz::operation op = in.operations[i];
        const uint8_t path = op.a % path_count;
        handle& h = open[op.b % 3];
        switch (op.kind % 10) {
        case 0: {   // read a whole file
            uint16_t error = 0;
            const std::string back = read_whole(files, path, &error);
            check(error, "open_read");
            const auto known = model.find(path);
            if (known != model.end() && known->second.complete && (error != 0 || back != known->second.bytes))
                violation("a file read back other than written", paths[path]);
            break;
        }
        case 1: {   // create
            if (h.file)
                h.file->close();
            h = handle{};
            const uint16_t error = files.create(names_of(path), (op.c & 1) != 0, &h.file);
            check(error, "create");
            if (error == 0) {
                h.path = path;
                h.writing = true;
                model.clear();   // another name of the path may have been cut
                model[path] = written_file{};
            }
            break;
        }
        case 2: {   // write
            if (!h.file)
                break;
            const uint16_t count = static_cast<uint16_t>(op.c * 97 + op.a);
            chunk.assign(count, static_cast<char>(op.a ^ op.c));
            const int32_t written = h.file->write(reinterpret_cast<const uint8_t*>(chunk.data()), count);
            if (written > count)
                violation("a write reported more than it was given");
            if (written < 0) {
                check(static_cast<uint16_t>(-written), "write");
                h.failed = true;
            } else {
                h.written.append(chunk, 0, static_cast<std::size_t>(written));
            }
            break;
        }
        case 3: {   // close
            if (!h.file)
                break;
            check(h.file->close(), "close");
            if (h.writing && !h.failed)
                model[h.path] = written_file{h.written, true};
            else
                model.erase(h.path);
            h = handle{};
            break;
        }
        case 4:
            check(files.remove(names_of(path)), "remove");
            model.clear();   // names that differ may be one entry
            break;
        case 5:
            check(files.rename(names_of(path), names_of(op.c)), "rename");
            model.clear();
            // A folder renamed may hold a file that is open: its path is then another.
            for (handle& other : open)
                other.failed = true;
            break;
        case 6: {
            uint8_t attributes = 0;
            check(files.get_attributes(names_of(path), &attributes), "get_attributes");
            break;
        }
        case 7:
            check(files.make_directory(names_of(path)), "make_directory");
            break;
        case 8: {
            const uint16_t count = static_cast<uint16_t>(op.c % 5);
            const uint32_t first = static_cast<uint32_t>(op.a | op.b << 8);
            const uint16_t result = drive.sectors->read(first, count, sector_buffer);
            if (result != 0 && uint64_t{first} + count <= drive.sector_count)
                violation("a sector read inside the volume failed");
            break;
        }
        case 9: {   // cut at a position
            if (!h.file)
                break;
            auto* file = dynamic_cast<fat::volume_file*>(h.file.get());
            file->seek(static_cast<uint32_t>(op.c) * 300);
            const int32_t result = h.file->write(nullptr, 0);
            if (result > 0)
                violation("a cut reported bytes written");
            if (result < 0)
                h.failed = true;
            else if (file->position() < h.written.size())
                h.written.resize(file->position());
            break;
        }
        }
    }
    for (handle& h : open) {
        if (h.file) {
            h.file->close();
            if (h.writing && !h.failed)
                model[h.path] = written_file{h.written, true};
        }
        h = handle{};
    }

    // Nothing outside the file system changed: every sector given or written since, outside
    // it, is as the input gave it.
    if (bytes->size() != image_size)
        violation("an image that changed its size");
    std::vector<uint64_t> touched;
    for (const uint64_t page : bytes->written_pages())
        for (uint64_t s = page / 512; s < (page + fat::sparse_memory_file::page_bytes) / 512; ++s)
            touched.push_back(s);
    static const std::array<uint8_t, 512> zeros{};
    for (const uint64_t s : touched) {
        if ((s >= fs_first && s < fs_end) || s >= image_size / 512)
            continue;
        const auto given = in.given.find(static_cast<uint32_t>(s));
        const auto& was = given == in.given.end() ? zeros : given->second;
        uint8_t now[512];
        bytes->read_at(s * 512, now, 512);
        if (!std::equal(was.begin(), was.end(), now))
            violation("a write outside the file system", "sector " + std::to_string(s));
    }

    // What was written is there for a fresh mount too.
    auto again = fat::memory_image("again.img", bytes, false);
    const fat::mount_result remounted = fat::mount(*again, options, fixed_time);
    if (!remounted.drive || !remounted.drive->files)
        violation("the image no longer mounts", remounted.error);
    for (const auto& [path, file] : model) {
        if (!file.complete)
            continue;
        uint16_t error = 0;
        const std::string back = read_whole(*remounted.drive->files, path, &error);
        if (error != 0 || back != file.bytes)
            violation("a written file reads back otherwise after a fresh mount", paths[path]);
    }
    return 0;
}
