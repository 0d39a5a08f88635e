// Each DOS call is one transaction: a run cut at any write of the image or its journal (the
// process killed, the power lost with what was not synced, a write torn halfway) leaves, once
// the journal is replayed, a volume that fsck.fat finds clean with every file as it was
// before or after the call under way. Writing in place, as on a block device, keeps every
// file as it was before or after the call, though it may leave lost clusters.
#include <gtest/gtest.h>

#include <cstring>

#include "host/fat/journal.h"
#include "host/fat/mount.h"
#include "tests/fat/call_sequence.h"
#include "tests/fat/fat_fixture.h"

namespace {

namespace fs = std::filesystem;

enum class cut { kill, power_loss, torn_write };

// Where a run stops: at the stop_at-th write, sync or truncation of any file that shares it.
struct fault_plan {
    int stop_at = 0;   // 0: never
    cut how = cut::kill;
    int operations = 0;
    bool stopped = false;
};

// A file whose changes count against a plan, and which remembers what was synced.
class faulty_file : public fat::raw_file {
public:
    faulty_file(std::shared_ptr<fault_plan> plan, std::vector<uint8_t> bytes)
        : plan_(std::move(plan)), live_(bytes), durable_(std::move(bytes))
    {
    }
    uint64_t size() const override { return live_.size(); }
    bool read_at(uint64_t offset, uint8_t* bytes, std::size_t count) override
    {
        if (offset > live_.size() || count > live_.size() - offset)
            return false;
        std::memcpy(bytes, live_.data() + offset, count);
        return true;
    }
    bool write_at(uint64_t offset, const uint8_t* bytes, std::size_t count) override
    {
        if (stops_here()) {
            if (plan_->how == cut::torn_write)
                apply(offset, bytes, count / 2);
            return false;
        }
        apply(offset, bytes, count);
        return true;
    }
    bool sync() override
    {
        if (stops_here())
            return false;
        durable_ = live_;
        return true;
    }
    bool truncate(uint64_t size) override
    {
        if (stops_here())
            return false;
        live_.resize(size);
        return true;
    }
    // What the disk holds after the cut.
    std::vector<uint8_t> after_cut() const { return plan_->how == cut::power_loss ? durable_ : live_; }

private:
    bool stops_here()
    {
        if (plan_->stopped)
            return true;
        if (plan_->stop_at != 0 && ++plan_->operations == plan_->stop_at) {
            plan_->stopped = true;
            return true;
        }
        if (plan_->stop_at == 0)
            ++plan_->operations;
        return false;
    }
    void apply(uint64_t offset, const uint8_t* bytes, std::size_t count)
    {
        if (offset + count > live_.size())
            live_.resize(offset + count);
        std::memcpy(live_.data() + offset, bytes, count);
    }

    std::shared_ptr<fault_plan> plan_;
    std::vector<uint8_t> live_;
    std::vector<uint8_t> durable_;
};

struct storage_case {
    const char* what;
    bool journaled;
    cut how;
};

void PrintTo(const storage_case& c, std::ostream* out) { *out << c.what; }

class cut_runs : public ::testing::TestWithParam<storage_case> {
protected:
    // The image after prepare_volume, made once.
    static const std::vector<uint8_t>& prepared()
    {
        static const std::vector<uint8_t> bytes = [] {
            test::temp_dir folder;
            const fs::path made = fat_test::make_image(folder, "clean.img", "mkfs.fat -C {} 1440 >/dev/null");
            const std::string file = test::read_file(made);
            auto memory = std::make_shared<fat::memory_file>(std::vector<uint8_t>(file.begin(), file.end()));
            auto disk = fat::memory_image("clean.img", memory);
            const fat::mount_result mounted = fat::mount(*disk, {}, fat_test::fixed_time);
            EXPECT_TRUE(mounted.drive);
            EXPECT_EQ(fat_test::prepare_volume(*mounted.drive->files), 0);
            return memory->bytes();
        }();
        return bytes;
    }

    struct outcome {
        int operations = 0;               // that the run made, when it was not cut
        std::size_t cut_in = 0;           // the call under way when it was cut
        std::vector<uint8_t> image;       // after the cut and the replay of the journal
    };

    // Runs the call sequence on the prepared image, cut at the stop_at-th operation.
    static outcome run(const storage_case& c, int stop_at)
    {
        auto plan = std::make_shared<fault_plan>();
        plan->stop_at = stop_at;
        plan->how = c.how;
        auto image = std::make_shared<faulty_file>(plan, prepared());
        auto journal = std::make_shared<faulty_file>(plan, std::vector<uint8_t>());
        std::shared_ptr<fat::sector_store> store =
            c.journaled ? fat::journaled_store(image, [journal] { return journal; })
                        : fat::in_place_store(image, true, true);
        fat::disk_image disk("cut.img", store);
        outcome result;
        {
            const fat::mount_result mounted = fat::mount(disk, {}, fat_test::fixed_time);
            EXPECT_TRUE(mounted.drive);
            fat_test::call_sequence calls;
            for (std::size_t step = 0; step < calls.size(); ++step) {
                const bool before = plan->stopped;
                calls.run(step, *mounted.drive->files);
                if (!before && plan->stopped)
                    result.cut_in = step;
            }
        }
        result.operations = plan->operations;
        fat::memory_file after(image->after_cut());
        fat::memory_file left(journal->after_cut());
        EXPECT_TRUE(fat::replay_journal(left, after));
        result.image = after.bytes();
        return result;
    }

    static fat_test::tree_state state_of(const std::vector<uint8_t>& image)
    {
        auto disk = fat::memory_image("state.img", std::make_shared<fat::memory_file>(image), false);
        const fat::mount_result mounted = fat::mount(*disk, {});
        EXPECT_TRUE(mounted.drive && mounted.drive->files) << mounted.error;
        return mounted.drive && mounted.drive->files ? fat_test::read_state(*mounted.drive->files)
                                                     : fat_test::tree_state{};
    }
};

TEST_P(cut_runs, leave_every_file_as_before_or_after_the_call)
{
    if (const std::string tool = fat_test::missing_tool(); !tool.empty())
        GTEST_SKIP() << tool << " is not installed";
    const storage_case& c = GetParam();

    // The states between the calls, from a run that is not cut.
    std::vector<fat_test::tree_state> states;
    {
        auto memory = std::make_shared<fat::memory_file>(prepared());
        auto disk = fat::memory_image("whole.img", memory);
        const fat::mount_result mounted = fat::mount(*disk, {}, fat_test::fixed_time);
        ASSERT_TRUE(mounted.drive);
        fat_test::call_sequence calls;
        states.push_back(fat_test::read_state(*mounted.drive->files));
        for (std::size_t step = 0; step < calls.size(); ++step) {
            ASSERT_EQ(calls.run(step, *mounted.drive->files), 0) << calls.name(step);
            states.push_back(fat_test::read_state(*mounted.drive->files));
        }
    }
    const outcome whole = run(c, 0);
    ASSERT_GT(whole.operations, 20);
    EXPECT_EQ(state_of(whole.image), states.back());

    test::temp_dir folder;
    fat_test::call_sequence calls;
    for (int stop_at = 1; stop_at <= whole.operations; ++stop_at) {
        const outcome cut_run = run(c, stop_at);
        const fat_test::tree_state found = state_of(cut_run.image);
        const fat_test::tree_state& before = states[cut_run.cut_in];
        const fat_test::tree_state& after = states[cut_run.cut_in + 1];
        const std::string where = std::string("cut at operation ") + std::to_string(stop_at) + ", in \"" +
                                  calls.name(cut_run.cut_in) + "\"";
        if (c.journaled) {
            EXPECT_TRUE(found == before || found == after) << where;
            const fs::path checked = folder.write("cut.img", std::string(cut_run.image.begin(), cut_run.image.end()));
            EXPECT_EQ(fat_test::fsck_problems(checked), "") << where;
        } else {
            // In place, each file on its own: a file moved between folders may show in both.
            for (const auto& [path, bytes] : found) {
                const auto was = before.find(path);
                const auto is = after.find(path);
                EXPECT_TRUE((was != before.end() && was->second == bytes) || (is != after.end() && is->second == bytes))
                    << where << ": " << path;
            }
            for (const auto& [path, bytes] : before) {
                if (after.count(path) != 0) {
                    EXPECT_TRUE(found.count(path) != 0) << where << ": " << path << " lost";
                }
            }
        }
    }
}

const storage_case storage_cases[] = {
    {"journal_killed", true, cut::kill},
    {"journal_power_lost", true, cut::power_loss},
    {"journal_torn_write", true, cut::torn_write},
    {"in_place_power_lost", false, cut::power_loss},
};

INSTANTIATE_TEST_SUITE_P(table, cut_runs, ::testing::ValuesIn(storage_cases),
                         [](const auto& info) { return std::string(info.param.what); });

// A journal that was cut while it was written, or that is not one, is dropped without a
// write to the image.
TEST(journal, a_cut_or_foreign_journal_is_dropped)
{
    std::vector<uint8_t> sector(512, 0x5A);
    const fat::sector_write write{3, fat::write_order::data, sector.data()};
    fat::memory_file whole;
    ASSERT_TRUE(fat::write_journal(whole, std::span(&write, 1), 7));
    const std::vector<uint8_t> bytes = whole.bytes();
    for (const std::size_t keep : {std::size_t{0}, std::size_t{100}, std::size_t{512}, bytes.size() - 1}) {
        fat::memory_file cut(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(keep)));
        fat::memory_file image(std::vector<uint8_t>(8 * 512, 0));
        EXPECT_TRUE(fat::replay_journal(cut, image)) << keep;
        EXPECT_EQ(image.bytes(), std::vector<uint8_t>(8 * 512, 0)) << keep;
        EXPECT_EQ(cut.size(), 0u);
    }
    std::vector<uint8_t> flipped = bytes;
    flipped[2 * 512 + 10] ^= 1;   // a byte of the sector
    fat::memory_file spoilt(flipped);
    fat::memory_file image(std::vector<uint8_t>(8 * 512, 0));
    EXPECT_TRUE(fat::replay_journal(spoilt, image));
    EXPECT_EQ(image.bytes(), std::vector<uint8_t>(8 * 512, 0));
    // Whole, it lands; and not past the image's end.
    fat::memory_file good(bytes);
    EXPECT_TRUE(fat::replay_journal(good, image));
    EXPECT_EQ(std::vector<uint8_t>(image.bytes().begin() + 3 * 512, image.bytes().begin() + 4 * 512), sector);
    fat::memory_file again(bytes);
    fat::memory_file small(std::vector<uint8_t>(3 * 512, 0));
    EXPECT_TRUE(fat::replay_journal(again, small));
    EXPECT_EQ(small.bytes(), std::vector<uint8_t>(3 * 512, 0));
}

}  // namespace
