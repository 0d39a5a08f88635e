// Installs while another process swaps the destination folder with a link that leads outside
// the drive, as fast as it can: no file may ever appear, change or go outside the drive.
#include <atomic>
#include <chrono>
#include <random>
#include <fcntl.h>
#include <stdio.h>
#include <thread>

#include "tests/scenarios/installer_fixture.h"

namespace test {
namespace {

namespace fs = std::filesystem;

TEST(race, swapping_a_folder_with_a_link_outside_never_leads_outside)
{
    temp_dir root;
    const fs::path c = root.make_dir("C");
    const fs::path outside = root.make_dir("outside");
    root.write("outside/KEEP.TXT", "outside the drive");
    root.write("A/DISKMILL.COM", formatter_image());
    root.write("C/DOS/DISKMILL.COM", "previous copy");
    fs::create_directory_symlink("../outside", c / "SWAP");
    const auto outside_before = snapshot(outside);

    vpc::machine_config machine = builtin_machine("at");
    map_folder(machine, 'A', root.path() / "A");
    map_folder(machine, 'C', c);

    // Whatever the swaps do to the run, a key at every question ends it: N to naming another
    // folder, any key after the copy and at the end.
    const std::string keys = std::string(past_welcome) + default_source_and_destination +
                             class_and_drives + keep_boot_sector + "\\DOS<Enter>N ";
    // Undisturbed, the keys install the copy.
    ASSERT_EQ(run_scripted(machine, keys).exit_code, 0);
    ASSERT_EQ(read_file(c / "DOS" / "DISKMILL.COM"), configured(formatter_image(), 1));

    std::atomic<bool> stop{false};
    std::atomic<long> swaps{0};
    std::thread swapper([&] {
        // Pauses of varying length between the swaps, so that they fall on every step of a run.
        std::minstd_rand pause(1);
        while (!stop) {
            if (renameat2(AT_FDCWD, (c / "DOS").c_str(), AT_FDCWD, (c / "SWAP").c_str(),
                          RENAME_EXCHANGE) == 0)
                ++swaps;
            std::this_thread::sleep_for(std::chrono::microseconds(pause() % 400));
        }
    });
    for (int round = 0; round < 300; ++round) {
        run_scripted(machine, keys);
        ASSERT_EQ(snapshot(outside), outside_before) << "round " << round;
    }
    stop = true;
    swapper.join();
    EXPECT_GT(swaps.load(), 300) << "the folder was hardly swapped";
}

}  // namespace
}  // namespace test
