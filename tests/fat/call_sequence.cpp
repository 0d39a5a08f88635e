#include "tests/fat/call_sequence.h"

#include "tests/fat/fat_fixture.h"

namespace fat_test {

namespace {

const char* const touched_paths[] = {"KEEP.TXT", "A.DAT", "SUB\\A2.DAT", "SUB\\B.TXT", "OLD.TXT"};

std::string bytes_of(std::size_t size, char seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>(seed + i % 251);
    return bytes;
}

uint16_t write_all(vpc::drive_file& file, const std::string& bytes)
{
    const int32_t written = file.write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint16_t>(bytes.size()));
    if (written < 0)
        return static_cast<uint16_t>(-written);
    return written == static_cast<int32_t>(bytes.size()) ? 0 : 0xFFFF;
}

enum class call {
    create_a, write_a, write_a_more, close_a, make_sub, create_b, write_b, move_a, cut_keep, write_keep,
    remove_b, remove_old
};

constexpr const char* call_names[] = {"create A.DAT", "write 5000 bytes", "write 3000 more", "close A.DAT",
                                      "make SUB", "create SUB\\B.TXT", "write SUB\\B.TXT", "move A.DAT to SUB\\A2.DAT",
                                      "create over KEEP.TXT", "write KEEP.TXT", "remove SUB\\B.TXT", "remove OLD.TXT"};
static_assert(std::size(call_names) == static_cast<std::size_t>(call::remove_old) + 1);

}  // namespace

tree_state read_state(vpc::drive_files& files)
{
    tree_state state;
    for (const char* path : touched_paths) {
        std::string bytes;
        const uint16_t error = get(files, path, &bytes);
        state[path] = error == 0 ? bytes : "<error " + std::to_string(error) + ">";
        if (error == 2 || error == 3)
            state.erase(path);
    }
    return state;
}

uint16_t prepare_volume(vpc::drive_files& files)
{
    if (const uint16_t error = put(files, "KEEP.TXT", bytes_of(700, 'k')))
        return error;
    return put(files, "OLD.TXT", bytes_of(2600, 'o'));
}

std::size_t call_sequence::size() const { return std::size(call_names); }

const char* call_sequence::name(std::size_t step) const { return call_names[step]; }

uint16_t call_sequence::run(std::size_t step, vpc::drive_files& files)
{
    switch (static_cast<call>(step)) {
    case call::create_a: return files.create(names("A.DAT"), true, &open_);
    case call::write_a: return open_ ? write_all(*open_, bytes_of(5000, 'a')) : 6;
    case call::write_a_more: return open_ ? write_all(*open_, bytes_of(3000, 'b')) : 6;
    case call::close_a: {
        const uint16_t closed = open_ ? open_->close() : 6;
        open_.reset();
        return closed;
    }
    case call::make_sub: {
        auto* fat_volume = dynamic_cast<fat::volume*>(&files);
        return fat_volume ? fat_volume->make_directory(names("SUB")) : 1;
    }
    case call::create_b: return files.create(names("SUB\\B.TXT"), false, &open_);
    case call::move_a: return files.rename(names("A.DAT"), names("SUB\\A2.DAT"));
    case call::cut_keep: return files.create(names("KEEP.TXT"), false, &open_);
    case call::write_b:
    case call::write_keep: {
        const uint16_t written = open_ ? write_all(*open_, static_cast<call>(step) == call::write_b ? "bee" : "new keep") : 6;
        if (open_)
            open_->close();
        open_.reset();
        return written;
    }
    case call::remove_b: return files.remove(names("SUB\\B.TXT"));
    case call::remove_old: return files.remove(names("OLD.TXT"));
    }
    return 1;
}

}  // namespace fat_test
