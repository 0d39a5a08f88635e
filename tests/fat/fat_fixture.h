// FAT images for the tests, made at test time with dosfstools, mtools and sfdisk, and the
// checks that those tools make of what the library wrote.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "host/fat/host_image.h"
#include "host/fat/mount.h"
#include "host/fat/volume.h"
#include "tests/support/temp_dir.h"

namespace fat_test {

// Runs a shell command; gives its output (standard error too) and sets *status.
std::string shell(const std::string& command, int* status = nullptr);
std::string shell_quoted(const std::filesystem::path& path);

// The tools the tests need, or the name of the first that is missing.
std::string missing_tool();

// Runs command (a shell command in which {} stands for the image's path) to make an image
// named name in the folder. Empty on failure.
std::filesystem::path make_image(const test::temp_dir& folder, const std::string& name,
                                 const std::string& command);

// What fsck.fat -n finds wrong with the file system at byte offset of the image: empty when
// nothing (a clean exit with no complaint line).
std::string fsck_problems(const std::filesystem::path& image, uint64_t offset = 0, uint64_t bytes = 0);

// A file's bytes as mtype reads them from the image (at byte offset), or a text that starts
// with "mtype failed" when it cannot.
std::string mtools_read(const std::filesystem::path& image, const std::string& dos_path, uint64_t offset = 0);
// The names mdir -b lists in a folder of the image.
std::string mtools_list(const std::filesystem::path& image, const std::string& dos_path, uint64_t offset = 0);

// "DIR\\FILE.TXT" as the names of a path.
vpc::dos_names names(std::string_view path);

// A fixed time for entries: 2024-05-06 07:08:10.
fat::dos_timestamp fixed_time();

// Creates the file with the bytes and closes it: 0 or the DOS error of the first call that
// failed (a short write gives 0xFFFF).
uint16_t put(vpc::drive_files& files, std::string_view path, std::string_view bytes, bool new_only = false);
// Reads the whole file into *bytes: 0 or the DOS error.
uint16_t get(vpc::drive_files& files, std::string_view path, std::string* bytes);

// Mounts an image file with the options; fails the test with the error when it does not.
fat::mounted_drive mount_file(fat::image_set& images, const std::filesystem::path& image,
                              const fat::mount_options& options = {});

}  // namespace fat_test
