#include <gtest/gtest.h>

#include "host/machine/machine_file.h"
#include "host/common/usage_error.h"
#include "tests/support/param_name.h"
#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;

struct error_case {
    std::string toml;
    std::string message;   // how the error goes on after "<file>: "
};

// The deep cases run to hundreds of kilobytes: their start is enough to tell them.
void PrintTo(const error_case& c, std::ostream* out)
{
    *out << c.toml.substr(0, 60) << (c.toml.size() > 60 ? "..." : "");
}

std::string repeated(std::string_view text, std::size_t times)
{
    std::string result;
    for (std::size_t i = 0; i < times; ++i)
        result += text;
    return result;
}

const std::string too_deep = "line 1: nested deeper than 32 levels";

const std::string not_a_version = "must be a DOS version \"major.minor\", such as \"6.22\"";
const std::string not_a_media_list = "must be an array of drive type codes 1 to 4";
const std::string not_an_array_of_tables = "must be an array of tables ([[diskettes]])";

class machine_file_rejects : public testing::TestWithParam<error_case> {};

TEST_P(machine_file_rejects, naming_the_file_the_key_and_the_problem)
{
    test::temp_dir dir;
    dir.make_dir("floppy");
    dir.write("boot.img", std::string(1024, '\0'));
    const fs::path file = dir.write("machine.toml", GetParam().toml);
    try {
        machines::load_machine_file(file);
        FAIL() << "accepted: " << GetParam().toml;
    } catch (const host::usage_error& error) {
        const std::string wanted = file.string() + ": " + GetParam().message;
        EXPECT_EQ(std::string(error.what()).substr(0, wanted.size()), wanted);
    }
}

INSTANTIATE_TEST_SUITE_P(
    table, machine_file_rejects,
    testing::Values(
        error_case{"colour = 1", "colour: unknown key"},
        error_case{"model_byte = 256", "model_byte: must be an integer from 0 to 255"},
        error_case{"model_byte = -1", "model_byte: must be an integer from 0 to 255"},
        error_case{"model_byte = \"FC\"", "model_byte: must be an integer from 0 to 255"},
        error_case{"dos_version = 6.22", "dos_version: " + not_a_version},
        error_case{"dos_version = \"6\"", "dos_version: " + not_a_version},
        error_case{"dos_version = \"6.220\"", "dos_version: " + not_a_version},
        error_case{"dos_version = \"6.x\"", "dos_version: " + not_a_version},
        error_case{"dos_version = \"256.0\"", "dos_version: " + not_a_version},
        error_case{"free_memory = -5", "free_memory: must be an integer from 0 to 4294967295"},
        error_case{"lastdrive = \"D\"", "lastdrive: must be a drive letter from E to Z"},
        error_case{"lastdrive = \"EF\"", "lastdrive: must be a drive letter from E to Z"},
        error_case{"current_drive = \"1\"", "current_drive: must be a drive letter from A to Z"},
        error_case{"current_drive = 3", "current_drive: must be a drive letter from A to Z"},
        error_case{"equipment_diskettes = 5", "equipment_diskettes: must be an integer from 0 to 4"},
        error_case{"drives = 1", "drives: must be a table of drives by letter"},
        error_case{"[drives.AB]\npath = \"floppy\"", "drives.AB: not a drive letter (A to Z)"},
        error_case{"[drives.a]\npath = \"floppy\"\n[drives.A]\npath = \"floppy\"",
                   "drives.a: drive A: is given twice"},
        error_case{"[drives.A]\nread_only = true", "drives.A: needs a path or an image"},
        error_case{"[drives.A]\npath = \"floppy\"\nsize = 3", "drives.A.size: unknown key"},
        error_case{"[drives.A]\npath = \"missing\"", "drives.A.path: missing: does not exist"},
        error_case{"[drives.A]\npath = \"boot.img\"", "drives.A.path: boot.img: is not a folder"},
        error_case{"[drives.A]\nimage = \"floppy\"",
                   "drives.A.image: floppy: is neither a regular file nor a block device"},
        error_case{"[drives.A]\npath = 1", "drives.A.path: must be a string"},
        error_case{"[drives.A]\nimage = \"boot.img\"\npart = 0", "drives.A.part: must be an integer from 1 to 255"},
        error_case{"[drives.A]\nimage = \"boot.img\"\nro = 1", "drives.A.ro: must be true or false"},
        error_case{"[drives.A]\npath = \"floppy\"\npart = 1", "drives.A.part: the drive has no image to take a partition of"},
        error_case{"[drives.A]\npath = \"floppy\"\nread_only = \"no\"", "drives.A.read_only: must be true or false"},
        error_case{"[drives.A]\npath = \"floppy\"\nremote = 0", "drives.A.remote: must be true or false"},
        error_case{"[drives.A]\npath = \"floppy\"\ndevice_type = 300", "drives.A.device_type: must be an integer from 0 to 255"},
        error_case{"[drives.A]\npath = \"floppy\"\nfree_bytes = -1", "drives.A.free_bytes: must be a non-negative integer"},
        error_case{"[drives.A]\npath = \"floppy\"\nfree_bytes = 1.5", "drives.A.free_bytes: must be a non-negative integer"},
        error_case{"diskettes = 4", "diskettes: " + not_an_array_of_tables},
        error_case{"diskettes = [1, 2]", "diskettes: " + not_an_array_of_tables},
        error_case{"[[diskettes]]\n[[diskettes]]\n[[diskettes]]\n[[diskettes]]\n[[diskettes]]",
                   "diskettes: at most 4 units (0 to 3)"},
        error_case{"[[diskettes]]\n[[diskettes]]\nheads = 2", "diskettes[1].heads: unknown key"},
        error_case{"[[diskettes]]\nmedia = [4, 5]", "diskettes[0].media: " + not_a_media_list},
        error_case{"[[diskettes]]\nmedia = 4", "diskettes[0].media: " + not_a_media_list},
        error_case{"[[diskettes]]\ndrive_params = 256", "diskettes[0].drive_params: must be an integer from 0 to 255"},
        error_case{"[[diskettes]]\ndisk_type = 4", "diskettes[0].disk_type: must be an integer from 0 to 3"},
        // A TOML string may hold a NUL, which the system would take as the path's end.
        error_case{"[drives.A]\npath = \"floppy\\u0000/x\"", "drives.A.path: the path holds a NUL byte"},
        error_case{"[drives.A]\npath = \"floppy\"\nimage = \"boot.img\\u0000\"",
                   "drives.A.image: the path holds a NUL byte"},
        // Nesting that would take the parser deeper than its stack reaches, in each form.
        error_case{"[" + repeated("a.", 50000) + "b]", too_deep},
        error_case{"[[" + repeated("a.", 50000) + "b]]", too_deep},
        error_case{repeated("a.", 50000) + "b = 1", too_deep},
        error_case{"x = {" + repeated("a.", 200000) + "b = 1}", too_deep},
        error_case{"x = " + repeated("[", 100000) + repeated("]", 100000), too_deep},
        error_case{"x = " + repeated("{a = ", 100000) + "1" + repeated("}", 100000), too_deep},
        error_case{"[" + repeated("a.", 32) + "b]", too_deep},
        // TOML syntax errors: the line, then the parser's own words.
        error_case{"model_byte = 0xFC\nmodel_byte = 0xFE", "line 2: "},
        error_case{"\n\n[drives.A\n", "line 3: "}),
    [](const testing::TestParamInfo<error_case>& info) { return test::param_name(info.param.toml, info.index); });

TEST(machine_file, that_cannot_be_read_is_an_error)
{
    test::temp_dir dir;
    EXPECT_THROW(machines::load_machine_file(dir.path() / "none.toml"), host::usage_error);
    EXPECT_THROW(machines::load_machine_file(dir.path()), host::usage_error);
}

TEST(machine_file, gives_every_key_its_field)
{
    test::temp_dir dir;
    dir.make_dir("sub/floppy");
    dir.write("sub/boot.img", std::string(512, 'b'));
    const fs::path file = dir.write("sub/pc.toml", R"(
model_byte = 0xF8
dos_version = "3.3"
free_memory = 123456
lastdrive = "g"
current_drive = "b"
equipment_diskettes = 3

[drives.b]
path = "floppy"
image = "boot.img"
read_only = true
removable = false
remote = true
device_type = 7
free_bytes = 1000000

[drives.D]
image = "boot.img"

[drives.E]
image = "boot.img"
ro = true
part = 2

[[diskettes]]
drive_params = 4
media = [4, 3]
disk_type = 2

[[diskettes]]
)");
    const machines::machine_file loaded = machines::load_machine_file(file);
    const vpc::machine_config& m = loaded.machine;
    EXPECT_EQ(m.name, file.string());
    EXPECT_EQ(m.model_byte, 0xF8);
    EXPECT_EQ(m.dos_major, 3);
    EXPECT_EQ(m.dos_minor, 30);
    EXPECT_EQ(m.free_memory, 123456u);
    EXPECT_EQ(m.lastdrive, 'G');
    EXPECT_EQ(m.current_drive, 'B');
    EXPECT_TRUE(loaded.current_drive_given);
    EXPECT_EQ(m.equipment_diskettes, std::optional<uint8_t>(3));

    ASSERT_TRUE(m.drives[1]);
    const vpc::drive_config& b = *m.drives[1];
    EXPECT_EQ(b.folder, std::optional<fs::path>(dir.path() / "sub" / "floppy"));
    EXPECT_EQ(b.image, std::optional<fs::path>(dir.path() / "sub" / "boot.img"));
    EXPECT_TRUE(b.read_only);
    EXPECT_EQ(b.removable, std::optional<bool>(false));
    EXPECT_TRUE(b.remote);
    EXPECT_EQ(b.device_type, std::optional<uint8_t>(7));
    EXPECT_EQ(b.free_bytes, std::optional<uint64_t>(1000000));
    ASSERT_TRUE(m.drives[3]);
    EXPECT_FALSE(m.drives[3]->folder);
    EXPECT_TRUE(m.drives[3]->image);
    EXPECT_FALSE(m.drives[3]->read_only);
    EXPECT_FALSE(m.drives[3]->removable);
    EXPECT_FALSE(m.drives[3]->free_bytes);
    EXPECT_FALSE(m.drives[3]->partition);
    ASSERT_TRUE(m.drives[4]);
    EXPECT_TRUE(m.drives[4]->read_only);
    EXPECT_EQ(m.drives[4]->partition, std::optional<unsigned>(2));
    for (int index : {0, 2, 5, 25})
        EXPECT_FALSE(m.drives[index]) << index;

    ASSERT_EQ(m.diskettes.size(), 2u);
    EXPECT_EQ(m.diskettes[0].drive_params, std::optional<uint8_t>(4));
    EXPECT_EQ(m.diskettes[0].media, (std::vector<uint8_t>{4, 3}));
    EXPECT_EQ(m.diskettes[0].disk_type, std::optional<uint8_t>(2));
    // A unit without answers: every service fails.
    EXPECT_FALSE(m.diskettes[1].drive_params);
    EXPECT_TRUE(m.diskettes[1].media.empty());
    EXPECT_FALSE(m.diskettes[1].disk_type);
}

TEST(machine_file, starts_from_the_plain_machine)
{
    test::temp_dir dir;
    const machines::machine_file loaded =
        machines::load_machine_file(dir.write("empty.toml", "# nothing but defaults\n"));
    const vpc::machine_config plain;
    EXPECT_EQ(loaded.machine.model_byte, plain.model_byte);
    EXPECT_EQ(loaded.machine.dos_major, 6);
    EXPECT_EQ(loaded.machine.dos_minor, 22);
    EXPECT_EQ(loaded.machine.lastdrive, 'E');
    EXPECT_EQ(loaded.machine.current_drive, 'C');
    EXPECT_FALSE(loaded.current_drive_given);
    EXPECT_FALSE(loaded.machine.equipment_diskettes);
    EXPECT_TRUE(loaded.machine.diskettes.empty());
    for (const auto& drive : loaded.machine.drives)
        EXPECT_FALSE(drive);
}

TEST(machine_file, takes_two_digit_minor_versions_as_dos_reports_them)
{
    test::temp_dir dir;
    const auto version = [&](const std::string& text) {
        const auto m = machines::load_machine_file(dir.write("v.toml", "dos_version = \"" + text + "\"")).machine;
        return std::pair<int, int>(m.dos_major, m.dos_minor);
    };
    EXPECT_EQ(version("3.10"), std::make_pair(3, 10));
    EXPECT_EQ(version("3.1"), std::make_pair(3, 10));
    EXPECT_EQ(version("4.01"), std::make_pair(4, 1));
    EXPECT_EQ(version("2.0"), std::make_pair(2, 0));
}

}  // namespace
