// 1.44M FAT12 diskettes held in memory for the whole-run target: formatted here, filled
// through the library, copied page by page, and read back entry by entry from their raw
// sectors, apart from the library's own directory code.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "host/fat/raw_file.h"
#include "host/fat/volume.h"

namespace fuzz_disk {

constexpr uint32_t diskette_sectors = 2880;
constexpr uint32_t diskette_clusters = 2847;

// A blank diskette whose boot sector carries serial; clusters from usable on are marked
// bad, so that the free space is usable clusters of 512 bytes.
std::shared_ptr<fat::sparse_memory_file> format_diskette(uint32_t serial,
                                                         uint32_t usable = diskette_clusters);

// A copy of what the image holds.
std::shared_ptr<fat::sparse_memory_file> copy_of(const fat::sparse_memory_file& image);

// The image's volume, writable and changed in place.
std::shared_ptr<fat::volume> mount_whole(std::shared_ptr<fat::raw_file> image);

// Creates the file with the bytes ("DIR\\NAME.EXT"); false when a call fails.
bool put_file(fat::volume& files, std::string_view path, std::string_view bytes);
bool make_folder(fat::volume& files, std::string_view path);
// Sets the attribute byte of an entry of the root directory, straight in the image.
bool set_root_attributes(fat::raw_file& image, std::string_view name_83, uint8_t attributes);
// Fills the free entries of the root directory with empty files FILL0000.TXT, ..., straight
// in the image.
bool fill_root_directory(fat::raw_file& image);

// One entry: its attributes and, for a file, its bytes; compared by a signature of both
// (the attributes, the size and a hash of the bytes).
struct entry {
    std::string path;
    uint8_t attributes = 0;
    std::string bytes;
    uint64_t signature = 0;
    bool operator==(const entry& other) const { return signature == other.signature; }
};

// Every entry of the volume on the image by a hash of its path ("DOS/DISKMILL.COM"), read
// from the raw sectors. (Keys of strings would be compared with memcmp, which goes through
// libFuzzer's comparison hooks and costs more than the run.) Empty with *broken set when the directories or chains do not hold together
// (a loop, a cluster outside the volume, a file longer than its chain, two entries on one
// cluster).
using tree = std::map<uint64_t, entry>;
uint64_t path_key(std::string_view path);
tree read_tree(fat::raw_file& image, bool* broken);

}  // namespace fuzz_disk
