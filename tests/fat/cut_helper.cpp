// Runs the call sequence on an image file through the host storage, for the test that kills
// it at each of its writes:  fat_cut_helper IMAGE
#include <cstdio>

#include "host/fat/host_image.h"
#include "tests/fat/call_sequence.h"

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fat_cut_helper IMAGE\n");
        return 2;
    }
    fat::image_set images;
    const fat::mount_result mounted = images.mount(argv[1], {});
    if (!mounted.drive || !mounted.drive->files) {
        std::fprintf(stderr, "%s\n", mounted.error.c_str());
        return 2;
    }
    fat_test::call_sequence calls;
    for (std::size_t step = 0; step < calls.size(); ++step) {
        if (const uint16_t error = calls.run(step, *mounted.drive->files)) {
            std::fprintf(stderr, "%s: DOS error %u\n", calls.name(step), error);
            return 1;
        }
    }
    return 0;
}
