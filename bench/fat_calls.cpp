// The cost of one DOS call on a FAT image file, through the journal, on the images named on
// the command line: creates, writes of 32K, closes, renames and removes, each timed alone.
//   fat-call-bench [--rounds N] IMAGE...
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "host/fat/host_image.h"

namespace {

using clock_type = std::chrono::steady_clock;

vpc::dos_names path(const std::string& name) { return {name}; }

struct timing {
    const char* call;
    std::vector<double> microseconds;
};

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

template <typename F>
bool timed(timing& t, F&& call)
{
    const auto start = clock_type::now();
    const bool ok = call();
    t.microseconds.push_back(std::chrono::duration<double, std::micro>(clock_type::now() - start).count());
    return ok;
}

bool bench_image(const char* image, int rounds)
{
    const auto mount_start = clock_type::now();
    fat::image_set images;
    const fat::mount_result mounted = images.mount(image, {});
    const double mount_ms = std::chrono::duration<double, std::milli>(clock_type::now() - mount_start).count();
    if (!mounted.drive || !mounted.drive->files) {
        std::fprintf(stderr, "bench: %s\n", mounted.error.c_str());
        return false;
    }
    fat::volume& files = *mounted.drive->files;
    std::vector<uint8_t> data(32 * 1024);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<uint8_t>(i * 31);
    timing create{"create", {}}, write{"write 32K", {}}, close{"close", {}}, rename{"rename", {}},
        remove{"remove", {}}, open_read{"open and read 32K", {}};
    for (int round = 0; round < rounds; ++round) {
        std::unique_ptr<vpc::drive_file> file;
        const std::string name = "BENCH" + std::to_string(round % 8) + ".DAT";
        const bool ok =
            timed(create, [&] { return files.create(path(name), false, &file) == 0; }) &&
            timed(write, [&] { return file->write(data.data(), static_cast<uint16_t>(data.size())) == 32768; }) &&
            timed(close, [&] { return file->close() == 0; }) &&
            timed(open_read, [&] {
                std::unique_ptr<vpc::drive_file> reader;
                return files.open_read(path(name), &reader) == 0 &&
                       reader->read(data.data(), static_cast<uint16_t>(data.size())) == 32768;
            }) &&
            timed(rename, [&] { return files.rename(path(name), path("MOVED.DAT")) == 0; }) &&
            timed(remove, [&] { return files.remove(path("MOVED.DAT")) == 0; });
        file.reset();
        if (!ok) {
            std::fprintf(stderr, "bench: a call failed on %s in round %d\n", image, round);
            return false;
        }
    }
    std::printf("%s (%s, %.2f MB): mount %.2f ms\n", image, mounted.drive->what.c_str(),
                static_cast<double>(files.layout().total_sectors) * 512 / 1e6, mount_ms);
    for (const timing* t : {&create, &write, &close, &open_read, &rename, &remove})
        std::printf("  %-18s median %8.1f us\n", t->call, median(t->microseconds));
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    int rounds = 50;
    int first = 1;
    if (argc > 2 && std::strcmp(argv[1], "--rounds") == 0) {
        rounds = std::max(1, std::atoi(argv[2]));
        first = 3;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: fat-call-bench [--rounds N] IMAGE...\n");
        return 2;
    }
    std::printf("median of %d rounds each\n", rounds);
    for (int i = first; i < argc; ++i) {
        if (!bench_image(argv[i], rounds))
            return 1;
    }
    return 0;
}
