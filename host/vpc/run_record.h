// What a run did that its user may want to be told in host terms, kept by the virtual PC as
// it answers the services: the program itself never learns of it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace vpc {

// A file that the run created and then renamed into place: the program's copy.
struct placed_file {
    std::string dos_path;    // as the program named it: "C:\DISKMILL.COM"
    std::string host_path;   // what the drive says it is; empty when it cannot tell
    std::string image;       // the disk image it lies inside, for a drive on one
};

// The last absolute read of sector 0 that succeeded.
struct sector_zero {
    char drive = 'A';
    std::string image;   // the disk image behind the drive, as mapped
    std::array<uint8_t, 512> bytes{};
};

struct run_record {
    std::optional<placed_file> placed;
    std::optional<sector_zero> boot_read;
    // The last file service that failed: "C:\DOS\DISKMILL.$$$ could not be created:
    // /home/me/c/DOS: Permission denied".
    std::optional<std::string> failure;
};

}  // namespace vpc
