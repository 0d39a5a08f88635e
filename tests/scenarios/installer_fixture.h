// Machines, formatter images and key scripts shared by the whole-run tests of the installer.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "host/vpc/run.h"
#include "tests/support/scenario.h"

namespace test {

inline const std::string config_marker_text("DISK$INSTALL", 13);
inline const std::string boot_marker_text("BOOT$SECTOR", 12);

// A small formatter image: code bytes, the configuration block (holding 0x5A bytes that the
// run must overwrite) and a boot slot of 512 recognisable bytes.
std::string formatter_image(bool with_config_block = true, bool with_boot_slot = true);
// A boot sector unlike the image's own.
std::string foreign_boot_sector();

// What a run should install: image with the class byte and an empty (all 0xFF) table.
std::string configured(std::string image, uint8_t class_byte);
// image with the 512 bytes of its boot slot replaced by sector.
std::string with_boot_sector(std::string image, const std::string& sector);

// Key script pieces. The defaults: the source and destination lines taken as proposed, the
// class confirmed, no explicit drive configuration, the default boot sector.
inline constexpr const char* past_welcome = " ";
inline constexpr const char* default_source_and_destination = "<Enter><Enter>";
inline constexpr const char* class_and_drives = "YN";
inline constexpr const char* keep_boot_sector = "N";
inline constexpr const char* root_directory = "<Enter>";
inline constexpr const char* after_copy_and_completion = "  ";

// Every proposal taken, for an image with a boot slot.
std::string default_keys();

bool logged(const run_outcome& outcome, const std::string& text);

// A: holds the formatter image in a folder of its own, C: is an empty folder and is current.
class installer_run : public ::testing::Test {
protected:
    installer_run();

    void put_source(const std::string& image) { source_.write("DISKMILL.COM", image); }
    run_outcome run(const std::string& keys) const { return run_scripted(machine_, keys); }

    temp_dir source_;
    temp_dir dest_;
    vpc::machine_config machine_;
};

}  // namespace test
