#include "tests/scenarios/installer_fixture.h"

namespace test {

namespace {
constexpr size_t table_bytes = 64;
}

std::string formatter_image(bool with_config_block, bool with_boot_slot)
{
    std::string image = "\xE9\x40\x01" "formatter code";
    if (with_config_block)
        image += config_marker_text + std::string(1 + table_bytes, '\x5A');
    image += "more code";
    if (with_boot_slot) {
        image += boot_marker_text;
        for (int i = 0; i < 512; ++i)
            image += static_cast<char>(i * 7);
    }
    image += "tail";
    return image;
}

std::string foreign_boot_sector()
{
    std::string sector;
    for (int i = 0; i < 512; ++i)
        sector += static_cast<char>(0xA0 ^ i);
    return sector;
}

std::string configured(std::string image, uint8_t class_byte)
{
    const size_t block = image.find(config_marker_text) + config_marker_text.size();
    image[block] = static_cast<char>(class_byte);
    image.replace(block + 1, table_bytes, std::string(table_bytes, '\xFF'));
    return image;
}

std::string with_boot_sector(std::string image, const std::string& sector)
{
    image.replace(image.find(boot_marker_text) + boot_marker_text.size(), 512, sector);
    return image;
}

std::string default_keys()
{
    return std::string(past_welcome) + default_source_and_destination + class_and_drives +
           keep_boot_sector + root_directory + after_copy_and_completion;
}

bool logged(const run_outcome& outcome, const std::string& text)
{
    return outcome.screen_log.find(text) != std::string::npos;
}

installer_run::installer_run() : machine_(builtin_machine("at"))
{
    map_folder(machine_, 'A', source_.path());
    map_folder(machine_, 'C', dest_.path());
    machine_.current_drive = 'C';
    put_source(formatter_image());
}

}  // namespace test
