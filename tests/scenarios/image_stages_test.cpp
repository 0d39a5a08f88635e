// Loading the image, its marked areas, and replacing its boot sector.
#include "tests/scenarios/installer_fixture.h"

namespace test {
namespace {

const std::string before_boot =
    std::string(past_welcome) + default_source_and_destination + class_and_drives;
const std::string after_boot = std::string(root_directory) + after_copy_and_completion;
const char* const done_message = "Done - Replace the diskette if necessary and press any key...";

class boot_capture : public installer_run {
protected:
    boot_capture()
    {
        // B: is a disk image only: sector reads work, files do not.
        const std::string disk = foreign_boot_sector() + std::string(512, '\x11');
        machine_.drives[1] = vpc::drive_config{};
        machine_.drives[1]->image = disks_.write("disk.img", disk);
    }
    temp_dir disks_;
};

struct boot_case {
    const char* what;
    const char* keys;   // from screen 3 up to and including the closing message's key
    bool replaced;
    bool closing_message;
};

TEST_F(boot_capture, only_a_successful_read_replaces_the_slot)
{
    const boot_case cases[] = {
        {"read B", "Yb ", true, true},
        {"non-letters beep first", "Y1<F1><Break>B ", true, true},
        {"failed read, retry", "YqYb ", true, true},
        {"failed read, give up", "YqN ", false, true},
        {"Esc at the drive question", "Y<Esc>", false, false},
        {"Esc after a failed read", "YqY<Esc>", false, false},
        {"declined", "N", false, false},
    };
    for (const auto& c : cases) {
        const auto outcome = run(before_boot + c.keys + after_boot);
        EXPECT_EQ(outcome.exit_code, 0) << c.what;
        const std::string expected = configured(
            c.replaced ? with_boot_sector(formatter_image(), foreign_boot_sector()) : formatter_image(), 0x01);
        EXPECT_EQ(read_file(dest_.path() / "DISKMILL.COM"), expected) << c.what;
        EXPECT_EQ(logged(outcome, done_message), c.closing_message) << c.what;
    }
}

TEST_F(boot_capture, letter_is_echoed_below_the_drive_question)
{
    const auto outcome = run(before_boot + "Y1b");

    EXPECT_EQ(outcome.exit_code, exit_keys_ran_out);
    EXPECT_EQ(outcome.beeps, 1u);
    EXPECT_EQ(outcome.screen.text(6), "B:");
    EXPECT_EQ(outcome.screen.text(7), done_message);
    EXPECT_EQ(outcome.screen.attr(7, 0), 14);
}

TEST_F(boot_capture, failed_read_offers_a_retry)
{
    const auto outcome = run(before_boot + "Yq");

    EXPECT_EQ(outcome.screen.text(0), "The configuration program could not read the disk that you specified for");
}

struct marker_case {
    const char* what;
    std::string image;
    std::string keys;   // after the class and drive answers
    int exit_code;
    std::string installed;   // empty: nothing installed
};

std::string cut_boot_slot()
{
    // The slot's last byte is missing.
    std::string image = formatter_image(true, false) + boot_marker_text + std::string(511, 'b');
    return image;
}

std::string cut_config_block()
{
    return formatter_image(false, false) + config_marker_text + std::string(64, 'c');
}

std::string image_of_size(size_t size)
{
    std::string image = formatter_image(true, false);
    image.resize(size, '\x90');
    return image;
}

TEST_F(installer_run, markers_and_sizes_decide_what_is_installed)
{
    const marker_case cases[] = {
        {"no boot slot: the stage is silent", formatter_image(true, false), after_boot, 0,
         configured(formatter_image(true, false), 1)},
        {"cut-off boot slot counts as none", cut_boot_slot(), after_boot, 0,
         configured(cut_boot_slot(), 1)},
        {"cut-off configuration block counts as none", cut_config_block(), " ", 1, ""},
        {"empty image", "", " ", 1, ""},
        {"image filling the buffer", image_of_size(32760), after_boot, 0,
         configured(image_of_size(32760), 1)},
    };
    for (const auto& c : cases) {
        std::filesystem::remove_all(dest_.path() / "DISKMILL.COM");
        put_source(c.image);
        const auto outcome = run(std::string(past_welcome) + default_source_and_destination +
                                 class_and_drives + c.keys);
        EXPECT_EQ(outcome.exit_code, c.exit_code) << c.what;
        if (c.installed.empty()) {
            EXPECT_TRUE(outcome.screen.shows("Press any key to exit to DOS.")) << c.what;
            EXPECT_TRUE(snapshot(dest_.path()).empty()) << c.what;
        } else {
            EXPECT_EQ(read_file(dest_.path() / "DISKMILL.COM"), c.installed) << c.what;
        }
    }
}

TEST_F(installer_run, image_longer_than_the_buffer_is_rejected_right_after_loading)
{
    put_source(image_of_size(32761));
    const auto outcome = run(std::string(past_welcome) + default_source_and_destination + " ");

    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_TRUE(outcome.screen.shows("Press any key to exit to DOS."));
    EXPECT_FALSE(logged(outcome, "Is this correct?"));
    EXPECT_TRUE(snapshot(dest_.path()).empty());
}

TEST_F(installer_run, only_the_first_configuration_block_is_written)
{
    const std::string image = formatter_image(true, false) + config_marker_text + std::string(65, 'z');
    put_source(image);
    const auto outcome = run(std::string(past_welcome) + default_source_and_destination +
                             class_and_drives + after_boot);

    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(read_file(dest_.path() / "DISKMILL.COM"), configured(image, 1));
}

}  // namespace
}  // namespace test
