// Writes a seed of the FAT volume fuzz target: an image file and a list of operations, each
// four numbers (kind and three arguments), as the target's input on standard output.
//   fat_seed IMAGE [KIND A B C]...
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>

#include "fuzz/fat_volume_input.h"

#include <vector>

int main(int argc, char** argv)
{
    if (argc < 2 || (argc - 2) % 4 != 0) {
        std::fprintf(stderr, "usage: fat_seed IMAGE [KIND A B C]...\n");
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (image.empty() || image.size() % 512 != 0 || image.size() / 512 > fat_fuzz::max_sectors) {
        std::fprintf(stderr, "fat_seed: %s is not an image of 1 to %u whole sectors\n", argv[1], fat_fuzz::max_sectors);
        return 1;
    }
    std::vector<fat_fuzz::operation> operations;
    for (int i = 2; i + 3 < argc; i += 4)
        operations.push_back({static_cast<uint8_t>(std::atoi(argv[i])), static_cast<uint8_t>(std::atoi(argv[i + 1])),
                              static_cast<uint8_t>(std::atoi(argv[i + 2])), static_cast<uint8_t>(std::atoi(argv[i + 3]))});
    const std::vector<uint8_t> seed = fat_fuzz::encode(operations, image);
    std::fwrite(seed.data(), 1, seed.size(), stdout);
    return 0;
}
