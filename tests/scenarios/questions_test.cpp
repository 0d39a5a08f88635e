// The source, destination, same-drive and machine class questions, driven through whole runs.
#include "tests/scenarios/installer_fixture.h"

namespace test {
namespace {

const std::string class_question = "Is this correct? (Y or N)";

class questions : public installer_run {
protected:
    questions()
    {
        map_folder(machine_, 'D', other_.path());
    }
    temp_dir other_;
};

struct refusal_case {
    const char* answer;
    const char* message;
};

TEST_F(questions, refused_answers_show_their_message_and_ask_again)
{
    const char* const form = "The correct form is d:, where d is a drive letter. Press any key...";
    const char* const missing = "That drive does not exist - press any key to try again...";
    const refusal_case cases[] = {
        {"D", form}, {"D:\\", form}, {"D: ", form}, {"1:", form}, {":", form}, {"Q:", missing},
    };
    for (const auto& c : cases) {
        const std::string typed = std::string(past_welcome) + "<Enter>" + c.answer + "<Enter>";
        // The keys run out while the message waits for its key.
        const auto at_message = run(typed);
        EXPECT_EQ(at_message.exit_code, exit_keys_ran_out) << c.answer;
        EXPECT_EQ(at_message.beeps, 1u) << c.answer;
        EXPECT_EQ(at_message.screen.text(9), c.message) << c.answer;

        const auto asked_again = run(typed + " ");
        EXPECT_EQ(asked_again.screen.text(0), "On what disk drive will the configured Diskmill reside?");
        EXPECT_EQ(asked_again.screen.text(7), "destination is drive C:.") << c.answer;
        EXPECT_TRUE(asked_again.screen.text(9).empty()) << c.answer;
    }
}

TEST_F(questions, lower_case_letter_names_an_existing_drive)
{
    const auto outcome = run(std::string(past_welcome) + "<Enter>d:<Enter>" + class_and_drives +
                             keep_boot_sector + root_directory + after_copy_and_completion);

    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(read_file(other_.path() / "DISKMILL.COM"), configured(formatter_image(), 0x01));
    EXPECT_TRUE(snapshot(dest_.path()).empty());
}

TEST_F(questions, probing_leaves_the_current_drive_as_found)
{
    // D: is current and holds the image; the source "\" names the root of the current drive,
    // so the image only loads if the refused answers left D: current.
    other_.write("DISKMILL.COM", formatter_image());
    machine_.current_drive = 'D';
    const auto outcome = run(std::string(past_welcome) + "\\<Enter>" + "Q:<Enter> 1:<Enter> C:<Enter>");

    EXPECT_EQ(outcome.exit_code, exit_keys_ran_out);
    EXPECT_TRUE(outcome.screen.shows(class_question));
}

TEST_F(questions, without_drive_c_the_current_drive_is_proposed)
{
    machine_.drives[2].reset();
    machine_.current_drive = 'D';
    const auto refused = run(std::string(past_welcome) + "<Enter>Q:<Enter> ");
    EXPECT_EQ(refused.screen.text(7), "destination is drive D:.");

    const auto outcome = run(std::string(past_welcome) + "<Enter>Q:<Enter> <Enter>" + class_and_drives +
                             keep_boot_sector + root_directory + after_copy_and_completion);
    EXPECT_EQ(outcome.exit_code, 0);
    EXPECT_EQ(read_file(other_.path() / "DISKMILL.COM"), configured(formatter_image(), 0x01));
}

TEST_F(questions, keys_typed_ahead_never_answer_the_next_question)
{
    // The x waits in the keyboard buffer when the source question is shown.
    const auto outcome = run(std::string(past_welcome) + "<Ahead>x<Enter><Enter>");

    EXPECT_EQ(outcome.exit_code, exit_keys_ran_out);
    EXPECT_TRUE(outcome.screen.shows(class_question));
}

struct same_drive_case {
    const char* source;
    const char* destination;
    const char* prompt;   // the line naming the drive, or nullptr when no prompt is due
};

TEST_F(questions, same_drive_prompt_compares_the_first_character_exactly)
{
    dest_.write("DISKS/DISKMILL.COM", formatter_image());
    const same_drive_case cases[] = {
        {"A:", "A:", "Diskmill diskette from drive A: and insert a newly formatted diskette."},
        {"a:", "A:", nullptr},
        {"DISKS\\", "D:", "Diskmill diskette from drive DISKS\\ and insert a newly formatted diskette."},
    };
    for (const auto& c : cases) {
        const std::string keys =
            std::string(past_welcome) + c.source + "<Enter>" + c.destination + "<Enter>";
        const auto outcome = run(keys);
        EXPECT_EQ(outcome.exit_code, exit_keys_ran_out) << c.source;
        if (c.prompt == nullptr) {
            EXPECT_TRUE(outcome.screen.shows(class_question)) << c.source;
            continue;
        }
        EXPECT_EQ(outcome.screen.text(2), c.prompt) << c.source;
        EXPECT_TRUE(run(keys + "x").screen.shows(class_question)) << c.source;
    }
}

struct class_case {
    uint8_t model_byte;
    const char* answers;
    uint8_t class_byte;
};

TEST_F(questions, machine_class_from_the_model_byte_and_each_n_swaps_it)
{
    const class_case cases[] = {
        {0xFC, "Y", 1}, {0xF8, "Y", 1}, {0xFE, "Y", 0}, {0xFA, "Y", 0}, {0xFF, "Y", 0},
        {0xFB, "Y", 0}, {0xFC, "NY", 0}, {0xFE, "NY", 1}, {0xF8, "NNY", 1},
        {0xFE, "<Esc><Enter><Break>xY", 0},
    };
    const char* const at = "You have a PC AT, IBM PS/2 or compatible.";
    const char* const xt = "You have a PC XT, IBM PS/2 model 25 or 30 or compatible.";
    for (const auto& c : cases) {
        machine_.model_byte = c.model_byte;
        std::string answers = c.answers;
        const std::string before = std::string(past_welcome) + default_source_and_destination;

        const auto outcome = run(before + answers + "N" + keep_boot_sector + root_directory +
                                 after_copy_and_completion);
        EXPECT_EQ(outcome.exit_code, 0) << c.answers;
        EXPECT_EQ(read_file(dest_.path() / "DISKMILL.COM"), configured(formatter_image(), c.class_byte))
            << int(c.model_byte) << " " << c.answers;

        // Just before the final Y the page names the class that Y keeps.
        answers.pop_back();
        const auto asking = run(before + answers);
        EXPECT_EQ(asking.screen.text(10), c.class_byte ? at : xt) << int(c.model_byte) << " " << c.answers;
        EXPECT_EQ(asking.screen.text(13), class_question);
    }
}

}  // namespace
}  // namespace test
