#include <cstring>
#include <string>

#include <gtest/gtest.h>

#include "drives/entry_editor.h"
#include "host/vpc/run.h"
#include "tests/support/program_pc.h"

namespace {

constexpr drive_entry never_filled = {0xFF, 0xFF, 0xFFFF, 0xFF, 0xFF, 0xFF, 0xFF};
constexpr drive_entry primary_1_2m = {'A', 0, 0x3F0, 2, 3, 0, 0};
constexpr drive_entry compaticard_1_44m = {'B', 1, 0x370, 4, 7, compaticard_flag, 1};
// What the type answer "none" leaves of compaticard_1_44m.
constexpr drive_entry emptied = {0xFF, 0xFF, 0x370, 0xFF, 7, 0, 1};

std::string bytes(const drive_entry& e)
{
    std::string s;
    char hex[4];
    const auto* p = reinterpret_cast<const uint8_t*>(&e);
    for (int i = 0; i < 8; ++i) {
        std::snprintf(hex, sizeof hex, "%02x ", p[i]);
        s += hex;
    }
    return s;
}

struct edited {
    test::program_pc pc;
    drive_entry entry;
    int exit_code;

    edited(drive_entry start, std::string_view keys)
        : pc(vpc::machine_config{}, keys), entry(start),
          exit_code(pc.run([this] { edit_drive_entry(entry); }))
    {
    }
    uint32_t beeps() const { return pc.pc.beeps(); }
};

struct edit_case {
    const char* what;
    drive_entry start;
    std::string keys;
    drive_entry result;
    uint32_t beeps;
};

TEST(edit_drive_entry, answers_give_the_entry)
{
    const edit_case cases[] = {
        {"ENTER everywhere keeps a filled entry", primary_1_2m, "<Enter><Enter><Enter><Enter><Enter>", primary_1_2m, 0},
        {"ENTER everywhere keeps the CompatiCard flag and port", compaticard_1_44m, "<Enter><Enter><Enter><Enter><Enter>",
         compaticard_1_44m, 0},
        {"type 0 empties at once", compaticard_1_44m, "0", emptied, 0},
        {"an empty entry filled, lower-case letter, 6 ms offered",
         never_filled, "4b1p<Enter>", {'B', 1, 0x3F0, 4, 3, 0, 0xFF}, 0},
        {"ENTER is refused on an empty entry until the step rate",
         never_filled, "<Enter>3<Enter>c<Enter>2<Enter>P<Enter>", {'C', 2, 0x3F0, 3, 3, 0, 0xFF}, 4},
        {"an emptied entry offers twice its old step rate",
         emptied, "5d3s<Enter>n<Enter>", {'D', 3, 0x370, 5, 7, 0, 1}, 0},
        {"refused type keys", primary_1_2m,
         "6x<Esc><Break><F1>1<Enter><Enter><Enter><Enter>",
         {'A', 0, 0x3F0, 1, 3, 0, 0}, 5},
        {"refused letter and unit keys", primary_1_2m, "<Enter>1:<Esc>z4a3<Enter><Enter>",
         {'Z', 3, 0x3F0, 2, 3, 0, 0}, 5},
        {"refused adapter keys", compaticard_1_44m, "<Enter><Enter><Enter>xq<Esc>p<Enter>",
         {'B', 1, 0x3F0, 4, 7, 0, 1}, 3},
        {"secondary adapter, empty port line, not a CompatiCard", primary_1_2m, "<Enter><Enter><Enter>s<Enter>n<Enter>",
         {'A', 0, 0x370, 2, 3, 0, 0}, 0},
        {"secondary adapter at 3e0, a CompatiCard", primary_1_2m, "<Enter><Enter><Enter>S3e0<Enter>y<Enter>",
         {'A', 0, 0x3E0, 2, 3, compaticard_flag, 0}, 0},
        {"port in upper case after blanks", primary_1_2m, "<Enter><Enter><Enter>s  3E0<Enter>N<Enter>",
         {'A', 0, 0x3E0, 2, 3, 0, 0}, 0},
        {"refused ports: not hex, zero, blank after digits, blanks only", primary_1_2m,
         "<Enter><Enter><Enter>sxyz<Enter>0<Enter>3e0 <Enter>   <Enter>2f8<Enter>n<Enter>", {'A', 0, 0x2F8, 2, 3, 0, 0}, 4},
        {"only the last four port digits count", primary_1_2m, "<Enter><Enter><Enter>s123456<Enter>n<Enter>",
         {'A', 0, 0x3456, 2, 3, 0, 0}, 0},
        {"the CompatiCard question waits for Y or N", primary_1_2m, "<Enter><Enter><Enter>s<Enter>x<Enter>y<Enter>",
         {'A', 0, 0x370, 2, 3, compaticard_flag, 0}, 2},
        {"a cancelled step rate takes the default", compaticard_1_44m,
         "<Enter><Enter><Enter><Enter>12<Break>", compaticard_1_44m, 0},
    };
    for (const edit_case& c : cases) {
        edited run(c.start, c.keys);
        EXPECT_EQ(run.exit_code, vpc::exit_returned) << c.what;
        EXPECT_EQ(run.pc.front.keys_left(), 0u) << c.what;
        EXPECT_EQ(bytes(run.entry), bytes(c.result)) << c.what;
        EXPECT_EQ(run.beeps(), c.beeps) << c.what;
    }
}

struct step_case {
    const char* answer;
    int stored;   // -1: refused
};

TEST(edit_drive_entry, step_rate_answers_store_their_code_or_are_asked_again)
{
    const step_case cases[] = {
        {"7", 4}, {"6", 3}, {"1", 1}, {"27", 14}, {"28", 14}, {"12abc", 6}, {" \t+9", 5},
        {"010", 5}, {"0", -1}, {"29", -1}, {"-5", -1}, {"abc", -1}, {"- 5", -1}, {"65537", 1},
    };
    for (const step_case& c : cases) {
        // A refused answer is asked again; ENTER then keeps the entry's 14 ms.
        edited run(compaticard_1_44m, "<Enter><Enter><Enter><Enter>" + std::string(c.answer) + "<Enter><Enter>");
        const int expected = c.stored < 0 ? compaticard_1_44m.step_rate : c.stored;
        EXPECT_EQ(run.entry.step_rate, expected) << c.answer;
        EXPECT_EQ(run.beeps(), c.stored < 0 ? 1u : 0u) << c.answer;
        EXPECT_EQ(run.pc.front.keys_left(), c.stored < 0 ? 0u : 1u) << c.answer;
    }
}

struct prompt_case {
    const char* what;
    drive_entry start;
    const char* keys;     // up to the question that is left waiting
    const char* shown;    // row 20 from column 5, trailing blanks removed
};

TEST(edit_drive_entry, prompts_on_row_20)
{
    const prompt_case cases[] = {
        {"type, filled", primary_1_2m, "",
         "(0=None, 1=360K, 2=1.2M, 3=720K, 4=1.44M 5=8\", ENTER for no change)"},
        {"type, empty", never_filled, "", "(0=None, 1=360K, 2=1.2M, 3=720K, 4=1.44M 5=8\")"},
        {"letter, filled", primary_1_2m, "<Enter>", "Drive letter? (ENTER for no change)"},
        {"letter, empty", never_filled, "1", "Drive letter?"},
        {"unit, filled", primary_1_2m, "<Enter><Enter>", "Physical unit? (0-3, ENTER for no change)"},
        {"unit, empty", never_filled, "1a", "Physical unit? (0-3)"},
        {"adapter, filled", primary_1_2m, "<Enter><Enter><Enter>", "Primary or secondary adapter? (P, S, ENTER for no change)"},
        {"adapter, empty", never_filled, "1a0", "Primary or secondary adapter? (P, S)"},
        {"port", primary_1_2m, "<Enter><Enter><Enter>s3", "Secondary adapter port? (Hex # or ENTER for 370) 3"},
        {"CompatiCard", primary_1_2m, "<Enter><Enter><Enter>s<Enter>", "Is this a MicroSolutions CompatiCard I or II? (Y or N)"},
        {"step rate of an entry never filled", never_filled, "1a0p",
         "Step rate? (2-28 msec., ENTER for 6 msec.) \xDB"},
        {"step rate, 14 ms", compaticard_1_44m, "<Enter><Enter><Enter><Enter>", "Step rate? (2-28 msec., ENTER for 14 msec.) \xDB"},
    };
    for (const prompt_case& c : cases) {
        edited run(c.start, c.keys);
        EXPECT_EQ(run.exit_code, exit_keys_ran_out) << c.what;
        EXPECT_EQ(run.pc.screen().text(20, 5), c.shown) << c.what;
        EXPECT_EQ(run.pc.screen().cells(20, 0, 5), "     ") << c.what;
        EXPECT_EQ(run.pc.screen().attr(20, 5), 10) << c.what;
    }
}

TEST(edit_drive_entry, type_question_heading_stands_above_the_questions_until_answered)
{
    edited asking(primary_1_2m, "");
    EXPECT_EQ(asking.pc.screen().text(19), std::string(20, ' ') + "What type of drive?");
    EXPECT_EQ(asking.pc.screen().attr(19, 20), 10);

    edited answered(primary_1_2m, "<Enter>");
    EXPECT_EQ(answered.pc.screen().text(19), "");
}

TEST(edit_drive_entry, accepted_keys_are_echoed_behind_the_prompt)
{
    // The step rate prompt is the last; its answer stays on screen when the editor returns.
    edited typed(primary_1_2m, "<Enter><Enter><Enter><Enter>8<Enter>");
    EXPECT_EQ(typed.pc.screen().text(20, 5), "Step rate? (2-28 msec., ENTER for 6 msec.) 8");
    edited taken(primary_1_2m, "<Enter><Enter><Enter><Enter><Enter>");
    EXPECT_EQ(taken.pc.screen().text(20, 5), "Step rate? (2-28 msec., ENTER for 6 msec.)  6");
    edited cancelled(primary_1_2m, "<Enter><Enter><Enter><Enter><Break>");
    EXPECT_EQ(cancelled.pc.screen().text(20, 5), "Step rate? (2-28 msec., ENTER for 6 msec.) 6");
    edited letter(never_filled, "1b");
    EXPECT_EQ(letter.pc.screen().cells(20, 5, 16), "Physical unit? (");   // the echo is covered by the next prompt
}

}  // namespace
