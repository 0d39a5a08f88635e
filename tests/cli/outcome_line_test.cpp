// The line that ends a run: what it wrote, in host terms, or which end it took and why; and
// the same facts in the screen log's exit event.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <sstream>

#include "host/cli/command_line.h"
#include "installer/sequence.h"
#include "tests/support/scenario.h"

namespace {

namespace fs = std::filesystem;

// A machine of folders: A: holds the image, C: takes the copy, B: is a diskette image whose
// sector 0 starts with "MY BOOT".
class outcome_line : public testing::Test {
protected:
    outcome_line()
    {
        dir_.write("a/DISKMILL.COM", test::sample_image());
        dir_.make_dir("c");
        std::string disk(1474560, '\0');
        disk.replace(0, 7, "MY BOOT");
        dir_.write("boot.img", disk);
    }

    fs::path path(const std::string& relative) const { return dir_.path() / relative; }

    // The run's standard error, with $DIR for the folder.
    std::string run(std::vector<std::string> args, const std::string& keys, int* code = nullptr)
    {
        args.insert(args.end(), {"--keys", keys});
        std::ostringstream out;
        std::ostringstream err;
        const int result = cli::run(args, out, err, run_installer);
        if (code)
            *code = result;
        std::string text = err.str();
        const std::string root = dir_.path().string();
        for (std::size_t at; (at = text.find(root)) != std::string::npos;)
            text.replace(at, root.size(), "$DIR");
        return text;
    }

    std::vector<std::string> drives() const
    {
        return {"--drive", "A=" + path("a").string(), "--drive", "C:=" + path("c").string()};
    }

    test::temp_dir dir_;
};

constexpr const char* every_proposal = " <Enter><Enter>YNN<Enter>  ";

TEST_F(outcome_line, names_the_copy_and_what_is_in_it)
{
    struct copy_case {
        std::string keys;
        std::string line;
    };
    const copy_case cases[] = {
        {every_proposal,
         "diskmill-setup: wrote $DIR/c/DISKMILL.COM (C:\\DISKMILL.COM): machine class 0x01, no "
         "drive entries, the image's own boot sector\n"},
        // Explicit configuration of the at's two drives, a 1.44M one among them.
        {" <Enter><Enter>YY NN<Enter>  ",
         "diskmill-setup: wrote $DIR/c/DISKMILL.COM (C:\\DISKMILL.COM): machine class 0xFF, 2 "
         "drive entries, the image's own boot sector\n"},
        // A failed read of A: (no image) first, then B:.
        {" <Enter><Enter>YNYaYb <Enter>  ",
         "diskmill-setup: wrote $DIR/c/DISKMILL.COM (C:\\DISKMILL.COM): machine class 0x01, no "
         "drive entries, the boot sector of B: ($DIR/boot.img)\n"},
        {" <Enter><Enter>YN N\\SUB<Enter>  ",
         "diskmill-setup: wrote $DIR/c/SUB/DISKMILL.COM (C:\\SUB\\DISKMILL.COM): machine class "
         "0x01, no drive entries, the image's own boot sector\n"},
    };
    dir_.make_dir("c/SUB");
    std::vector<std::string> args = drives();
    args.insert(args.end(), {"--drive", "B=" + path("boot.img").string()});
    for (const copy_case& c : cases) {
        int code = -1;
        EXPECT_EQ(run(args, c.keys, &code), c.line) << c.keys;
        EXPECT_EQ(code, 0) << c.keys;
    }
}

TEST_F(outcome_line, names_the_end_and_the_host_reason_without_a_copy)
{
    struct end_case {
        std::string name;
        std::vector<std::string> args;
        std::string keys;
        std::string line;
    };
    fs::permissions(dir_.make_dir("locked"), fs::perms::owner_read | fs::perms::owner_exec);
    dir_.make_dir("empty");
    const fs::path full = dir_.write(
        "full.toml", "[drives.A]\npath = \"a\"\n[drives.C]\npath = \"c\"\nfree_bytes = 100\n");
    const std::string image_size = std::to_string(test::sample_image().size());
    const end_case cases[] = {
        {"Esc", drives(), "<Esc>",
         "no copy written, exit code 0: left with Esc at the welcome screen"},
        {"no source", {"--drive", "A=" + path("empty").string(), "--drive", "C=" + path("c").string()},
         " <Enter><Enter> ",
         "no copy written, exit code 1: the source image could not be opened or read; "
         "A:DISKMILL.COM could not be opened: $DIR/empty/DISKMILL.COM: No such file or directory"},
        {"unmapped source", drives(), " B:<Enter><Enter> ",
         "no copy written, exit code 1: the source image could not be opened or read; "
         "B:DISKMILL.COM could not be opened: drive B: is not mapped"},
        {"locked folder", {"--drive", "A=" + path("a").string(), "--drive", "C=" + path("locked").string()},
         " <Enter><Enter>YNN<Enter>N",
         "no copy written, exit code 1: the copy could not be created, and no other directory was "
         "named; C:\\DISKMILL.$$$ could not be created: $DIR/locked: Permission denied"},
        {"no such folder", drives(), " <Enter><Enter>YNN\\NONE<Enter>N",
         "no copy written, exit code 1: the copy could not be created, and no other directory was "
         "named; C:\\NONE\\DISKMILL.$$$ could not be created: $DIR/c/NONE: no such folder inside "
         "the drive"},
        {"full disk", {"--machine", full.string()}, " <Enter><Enter>YNN<Enter> ",
         "no copy written, exit code 1: the copy could not be written completely or put in "
         "place; C:\\DISKMILL.$$$ was written short (100 of " + image_size +
             " bytes): $DIR/c/DISKMILL.$$$: the drive's free_bytes are used up"},
        {"Ctrl-Break", drives(), " <Enter><Enter>YNN<Break>",
         "no copy written, exit code 1: Ctrl-Break at the directory question"},
        {"keys ran out", drives(), " <Enter>",
         "no copy written, exit code 3: the key script stopped the run at the destination question"},
    };
    for (const end_case& c : cases) {
        const std::string err = run(c.args, c.keys);
        const std::size_t last = err.rfind("diskmill-setup: ");
        ASSERT_NE(last, std::string::npos) << c.name;
        EXPECT_EQ(err.substr(last), "diskmill-setup: " + c.line + "\n") << c.name;
    }
    EXPECT_TRUE(test::snapshot(path("c")).empty());
    fs::permissions(path("locked"), fs::perms::owner_all);
}

TEST_F(outcome_line, is_dropped_with_quiet)
{
    std::vector<std::string> args = drives();
    args.push_back("--quiet");
    int code = -1;
    EXPECT_EQ(run(args, every_proposal, &code), "");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(fs::exists(path("c/DISKMILL.COM")));
    EXPECT_EQ(run(args, "<Esc>"), "");
}

TEST_F(outcome_line, facts_are_fields_of_the_logs_exit_event)
{
    const auto exit_event = [&](const std::string& keys) {
        std::vector<std::string> args = drives();
        args.insert(args.end(), {"--drive", "B=" + path("boot.img").string(), "--screen-log",
                                 path("log.jsonl").string()});
        run(args, keys);
        std::istringstream log(test::read_file(path("log.jsonl")));
        std::string line;
        for (std::string next; std::getline(log, next);)
            line = next;
        return nlohmann::json::parse(line);
    };

    const auto copy = exit_event(" <Enter><Enter>YNYb <Enter>  ");
    EXPECT_EQ(copy["code"], 0);
    EXPECT_EQ(copy["copy"]["path"], path("c/DISKMILL.COM").string());
    EXPECT_EQ(copy["copy"]["dos_path"], "C:\\DISKMILL.COM");
    EXPECT_EQ(copy["copy"]["machine_class"], 1);
    EXPECT_EQ(copy["copy"]["drive_entries"], 0);
    EXPECT_EQ(copy["copy"]["boot_sector"], "B:");
    EXPECT_EQ(copy["copy"]["boot_image"], path("boot.img").string());
    EXPECT_FALSE(copy.contains("end"));

    fs::remove(path("a/DISKMILL.COM"));
    const auto none = exit_event(" <Enter><Enter> ");
    EXPECT_EQ(none["code"], 1);
    EXPECT_FALSE(none.contains("copy"));
    EXPECT_EQ(none["end"], "the source image could not be opened or read");
    EXPECT_EQ(none["failure"], "A:DISKMILL.COM could not be opened: " +
                                   path("a/DISKMILL.COM").string() + ": No such file or directory");
}

}  // namespace
