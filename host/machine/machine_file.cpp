#include "host/machine/machine_file.h"

#include <toml++/toml.h>

#include <cctype>
#include <limits>

#include "host/machine/toml_nesting.h"
#include "host/common/usage_error.h"
#include "host/common/bounded_file.h"

namespace machines {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t max_diskette_units = 4;

class reader {
public:
    reader(const fs::path& file) : file_(file.string()), base_(file.parent_path()) {}

    machine_file read(std::string_view text)
    {
        // The parser recurses for each level of nesting: a file nested deeper than any
        // machine needs is refused before it can exhaust the stack.
        if (const auto line = line_nested_deeper_than(text, max_toml_nesting))
            throw host::usage_error(file_ + ": line " + std::to_string(*line) + ": nested deeper than " +
                              std::to_string(max_toml_nesting) + " levels");
        toml::table root;
        try {
            root = toml::parse(text, file_);
        } catch (const toml::parse_error& error) {
            throw host::usage_error(file_ + ": line " + std::to_string(error.source().begin.line) +
                              ": " + std::string(error.description()));
        }
        machine_file result;
        result.machine.name = file_;
        for (const auto& [key, node] : root) {
            const std::string name(key.str());
            vpc::machine_config& m = result.machine;
            if (name == "model_byte") {
                m.model_byte = static_cast<uint8_t>(integer(node, name, 0, 255));
            } else if (name == "dos_version") {
                dos_version(node, name, m);
            } else if (name == "free_memory") {
                m.free_memory = static_cast<uint32_t>(integer(node, name, 0, 0xFFFFFFFF));
            } else if (name == "lastdrive") {
                m.lastdrive = letter(node, name, 'E');
            } else if (name == "current_drive") {
                m.current_drive = letter(node, name, 'A');
                result.current_drive_given = true;
            } else if (name == "equipment_diskettes") {
                m.equipment_diskettes = static_cast<uint8_t>(integer(node, name, 0, 4));
            } else if (name == "drives") {
                drives(node, name, m);
            } else if (name == "diskettes") {
                diskettes(node, name, m);
            } else {
                fail(name, "unknown key");
            }
        }
        return result;
    }

private:
    [[noreturn]] void fail(const std::string& key, const std::string& problem) const
    {
        throw host::usage_error(file_ + ": " + key + ": " + problem);
    }

    int64_t integer(const toml::node& node, const std::string& key, int64_t low,
                    int64_t high) const
    {
        const auto value = node.value_exact<int64_t>();
        if (!value || *value < low || *value > high) {
            if (low == 0 && high > 0xFFFFFFFF)
                fail(key, "must be a non-negative integer");
            fail(key, "must be an integer from " + std::to_string(low) + " to " +
                          std::to_string(high));
        }
        return *value;
    }

    bool boolean(const toml::node& node, const std::string& key) const
    {
        const auto value = node.value_exact<bool>();
        if (!value)
            fail(key, "must be true or false");
        return *value;
    }

    std::string string(const toml::node& node, const std::string& key,
                       const std::string& problem) const
    {
        const auto value = node.value_exact<std::string>();
        if (!value)
            fail(key, problem);
        return *value;
    }

    char letter(const toml::node& node, const std::string& key, char lowest) const
    {
        const std::string problem =
            std::string("must be a drive letter from ") + lowest + " to Z";
        const std::string text = string(node, key, problem);
        if (text.size() != 1 || !std::isalpha(static_cast<unsigned char>(text[0])))
            fail(key, problem);
        const char upper = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
        if (upper < lowest)
            fail(key, problem);
        return upper;
    }

    // "major.minor", the minor part as DOS reports it: "3.3" and "3.30" are both 3.30.
    void dos_version(const toml::node& node, const std::string& key,
                     vpc::machine_config& m) const
    {
        const std::string problem = "must be a DOS version \"major.minor\", such as \"6.22\"";
        const std::string text = string(node, key, problem);
        const auto dot = text.find('.');
        if (dot == std::string::npos)
            fail(key, problem);
        const std::string major = text.substr(0, dot);
        const std::string minor = text.substr(dot + 1);
        auto digits = [](const std::string& s, std::size_t most) {
            if (s.empty() || s.size() > most)
                return false;
            for (char c : s) {
                if (c < '0' || c > '9')
                    return false;
            }
            return true;
        };
        if (!digits(major, 3) || !digits(minor, 2) || std::stoi(major) > 255)
            fail(key, problem);
        m.dos_major = static_cast<uint8_t>(std::stoi(major));
        m.dos_minor = static_cast<uint8_t>(std::stoi(minor) * (minor.size() == 1 ? 10 : 1));
    }

    fs::path existing(const std::string& given, const std::string& key) const
    {
        // A TOML string may hold \u0000, where the system would cut the path short.
        if (given.find('\0') != std::string::npos)
            fail(key, "the path holds a NUL byte");
        const fs::path path = fs::absolute(base_ / fs::path(given));
        std::error_code error;
        if (!fs::exists(fs::status(path, error)))
            fail(key, given + ": does not exist");
        return path;
    }

    void drives(const toml::node& node, const std::string& key, vpc::machine_config& m) const
    {
        const toml::table* table = node.as_table();
        if (!table)
            fail(key, "must be a table of drives by letter");
        for (const auto& [letter_key, drive_node] : *table) {
            const std::string letter_text(letter_key.str());
            const std::string drive_key = key + "." + letter_text;
            const auto first = static_cast<unsigned char>(letter_text[0]);
            if (letter_text.size() != 1 || !std::isalpha(first))
                fail(drive_key, "not a drive letter (A to Z)");
            const int index = std::toupper(first) - 'A';
            if (m.drives[index])
                fail(drive_key, std::string("drive ") + static_cast<char>('A' + index) +
                                    ": is given twice");
            m.drives[index] = drive(drive_node, drive_key);
        }
    }

    vpc::drive_config drive(const toml::node& node, const std::string& key) const
    {
        const toml::table* table = node.as_table();
        if (!table)
            fail(key, "must be a table");
        vpc::drive_config drive;
        for (const auto& [field_key, field] : *table) {
            const std::string name(field_key.str());
            const std::string field_name = key + "." + name;
            if (name == "path") {
                const std::string given = string(field, field_name, "must be a string");
                drive.folder = existing(given, field_name);
                if (!fs::is_directory(*drive.folder))
                    fail(field_name, given + ": is not a folder");
            } else if (name == "image") {
                const std::string given = string(field, field_name, "must be a string");
                drive.image = existing(given, field_name);
                if (!fs::is_regular_file(*drive.image) && !fs::is_block_file(*drive.image))
                    fail(field_name, given + ": is neither a regular file nor a block device");
            } else if (name == "read_only" || name == "ro") {
                drive.read_only = boolean(field, field_name);
            } else if (name == "part") {
                drive.partition = static_cast<unsigned>(integer(field, field_name, 1, 255));
            } else if (name == "removable") {
                drive.removable = boolean(field, field_name);
            } else if (name == "remote") {
                drive.remote = boolean(field, field_name);
            } else if (name == "device_type") {
                drive.device_type = static_cast<uint8_t>(integer(field, field_name, 0, 255));
            } else if (name == "free_bytes") {
                drive.free_bytes = static_cast<uint64_t>(
                    integer(field, field_name, 0, std::numeric_limits<int64_t>::max()));
            } else {
                fail(field_name, "unknown key");
            }
        }
        if (!drive.folder && !drive.image)
            fail(key, "needs a path or an image");
        if (drive.partition && !drive.image)
            fail(key + ".part", "the drive has no image to take a partition of");
        return drive;
    }

    void diskettes(const toml::node& node, const std::string& key, vpc::machine_config& m) const
    {
        const toml::array* array = node.as_array();
        if (!array || (!array->empty() && !array->is_array_of_tables()))
            fail(key, "must be an array of tables ([[diskettes]])");
        if (array->size() > max_diskette_units)
            fail(key, "at most 4 units (0 to 3)");
        for (std::size_t unit = 0; unit < array->size(); ++unit) {
            const std::string unit_key = key + "[" + std::to_string(unit) + "]";
            m.diskettes.push_back(diskette(*array->get(unit)->as_table(), unit_key));
        }
    }

    vpc::diskette_unit diskette(const toml::table& table, const std::string& key) const
    {
        vpc::diskette_unit unit;
        for (const auto& [field_key, field] : table) {
            const std::string name(field_key.str());
            const std::string field_name = key + "." + name;
            if (name == "drive_params") {
                unit.drive_params = static_cast<uint8_t>(integer(field, field_name, 0, 255));
            } else if (name == "media") {
                media(field, field_name, unit);
            } else if (name == "disk_type") {
                unit.disk_type = static_cast<uint8_t>(integer(field, field_name, 0, 3));
            } else {
                fail(field_name, "unknown key");
            }
        }
        return unit;
    }

    void media(const toml::node& node, const std::string& key, vpc::diskette_unit& unit) const
    {
        const std::string problem = "must be an array of drive type codes 1 to 4";
        const toml::array* array = node.as_array();
        if (!array)
            fail(key, problem);
        for (const toml::node& code : *array) {
            const auto value = code.value_exact<int64_t>();
            if (!value || *value < 1 || *value > 4)
                fail(key, problem);
            unit.media.push_back(static_cast<uint8_t>(*value));
        }
    }

    std::string file_;
    fs::path base_;
};

}  // namespace

machine_file parse_machine_file(std::string_view text, const fs::path& file)
{
    return reader(file).read(text);
}

machine_file load_machine_file(const fs::path& file)
{
    std::string text;
    try {
        text = host::read_bounded_file(file);
    } catch (const host::input_file_error& error) {
        throw host::usage_error(file.string() + ": " + error.what());
    }
    return parse_machine_file(text, file);
}

}  // namespace machines
