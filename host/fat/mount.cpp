#include "host/fat/mount.h"

#include <charconv>

#include "host/fat/layout.h"
#include "host/fat/probe.h"

namespace fat {

namespace {

constexpr uint16_t sector_not_found = 0x0408;
constexpr uint16_t data_error = 0x1004;

// The sectors of an image that holds no FAT volume.
class image_sectors : public vpc::drive_sectors {
public:
    explicit image_sectors(std::shared_ptr<sector_store> store) : store_(std::move(store)) {}
    uint16_t read(uint32_t first_sector, uint16_t count, uint8_t* buffer) override
    {
        if (uint64_t{first_sector} + count > store_->sectors())
            return sector_not_found;
        return store_->read(first_sector, count, buffer) ? 0 : data_error;
    }

private:
    std::shared_ptr<sector_store> store_;
};

// What the sectors from first hold: a volume's layout, or why they do not.
struct volume_probe {
    std::optional<volume_layout> layout;
    std::string why;          // when there is no layout
    bool looked_like_fat = false;   // a boot sector with a jump and a signature, or a FAT's start
};

volume_probe probe_volume(sector_store& store, uint64_t first, uint64_t sectors, bool whole_image)
{
    volume_probe probe;
    uint8_t boot[sector_bytes];
    if (sectors == 0 || !store.read(first, 1, boot)) {
        probe.why = "it is shorter than one sector";
        return probe;
    }
    if (starts_with_jump(boot)) {
        probe.layout = layout_from_boot_sector(boot, sectors, &probe.why);
        probe.looked_like_fat = boot[510] == 0x55 && boot[511] == 0xAA;
        if (probe.layout)
            return probe;
    }
    // The diskettes of DOS 1 carry no parameter block: the FAT's first byte is the media
    // byte, and the image size tells the format.
    uint8_t fat_start[sector_bytes];
    if (whole_image && sectors > 1 && store.read(first + 1, 1, fat_start) && fat_start[1] == 0xFF &&
        fat_start[2] == 0xFF) {
        probe.layout = standard_diskette_layout(sectors * sector_bytes, fat_start[0]);
        if (probe.layout)
            return probe;
    }
    if (probe.why.empty())
        probe.why = "it holds no FAT file system";
    return probe;
}

std::string fat_name(const volume_layout& layout)
{
    return layout.kind == fat_kind::fat12 ? "FAT12" : "FAT16";
}

}  // namespace

std::optional<std::string> parse_mount_option(std::string_view word, mount_options* options)
{
    if (word == "ro") {
        options->read_only = true;
        return std::nullopt;
    }
    if (word.substr(0, 5) == "part=") {
        const std::string_view digits = word.substr(5);
        unsigned number = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (error != std::errc() || end != digits.data() + digits.size() || number == 0)
            return "the partition number in \"" + std::string(word) + "\" is not a number from 1";
        options->partition = number;
        return std::nullopt;
    }
    return "unknown drive option \"" + std::string(word) + "\" (known: ro, part=N)";
}

std::shared_ptr<const mounted_drive> disk_image::mounted(uint64_t first, uint64_t count) const
{
    for (const claimed_volume& volume : claimed_) {
        if (volume.first == first && volume.count == count)
            return volume.drive;
    }
    return nullptr;
}

bool disk_image::claim(uint64_t first, uint64_t count, std::shared_ptr<const mounted_drive> drive)
{
    for (const claimed_volume& volume : claimed_) {
        if (first < volume.first + volume.count && volume.first < first + count)
            return false;
    }
    claimed_.push_back({first, count, std::move(drive)});
    return true;
}

std::shared_ptr<disk_image> memory_image(std::string name, std::shared_ptr<raw_file> bytes, bool writable)
{
    return std::make_shared<disk_image>(std::move(name), in_place_store(std::move(bytes), writable, false));
}

mount_result mount(disk_image& image, const mount_options& options, const clock_function& clock)
{
    sector_store& store = *image.store();
    const std::string& name = image.name();
    const auto refuse = [&name](const std::string& why) { return mount_result{std::nullopt, name + ": " + why}; };

    uint8_t head[sector_bytes] = {};
    uint8_t tail[sector_bytes] = {};
    const uint64_t sectors = store.sectors();
    const bool has_head = sectors > 0 && store.read(0, 1, head);
    const bool has_tail = sectors > 1 && store.read(sectors - 1, 1, tail);
    if (sectors > 0 && !has_head)
        return refuse("the image cannot be read");
    const std::string container = container_format(head, has_head ? sector_bytes : 0, tail, has_tail ? sector_bytes : 0);
    if (!container.empty())
        return refuse("a " + container + " file (a container format), not a raw disk image; convert it to a raw image first");

    const bool write_protected = options.read_only || !store.writable();
    const auto mount_volume = [&](uint64_t first, uint64_t count, const volume_layout& layout,
                                  const std::string& what) -> mount_result {
        if (const auto shared = image.mounted(first, count)) {
            if (shared->write_protected != write_protected)
                return refuse(what + " is already mounted as another drive, " +
                              (shared->write_protected ? "write-protected" : "writable") +
                              "; give its drives ro alike");
            return {*shared, {}};
        }
        auto files = volume::open(image.store(), first, count, layout, write_protected, clock);
        if (!files)
            return refuse("the FAT of " + what + " cannot be read");
        mounted_drive drive{files, files, write_protected, first, count, fat_name(layout) + " " + what};
        if (!image.claim(first, count, std::make_shared<const mounted_drive>(drive)))
            return refuse(what + " overlaps a volume that is mounted as another drive");
        return {drive, {}};
    };

    const volume_probe whole = probe_volume(store, 0, sectors, true);
    std::vector<partition> partitions;
    const bool partitioned = !whole.layout && read_partition_table(store, &partitions);

    if (options.partition) {
        const unsigned n = *options.partition;
        if (!partitioned)
            return refuse("no partition table, so no partition " + std::to_string(n));
        if (n > partitions.size())
            return refuse("no partition " + std::to_string(n) + " (the image has " +
                          std::to_string(partitions.size()) + " DOS partition" +
                          (partitions.size() == 1 ? "" : "s") + ")");
        const partition& p = partitions[n - 1];
        const std::string what = "partition " + std::to_string(n);
        if (p.first + p.sectors > sectors)
            return refuse(what + " reaches past the end of the image");
        const volume_probe probe = probe_volume(store, p.first, p.sectors, false);
        if (!probe.layout)
            return refuse(what + " is not a FAT volume: " + probe.why);
        return mount_volume(p.first, p.sectors, *probe.layout, "volume in " + what);
    }

    if (whole.layout)
        return mount_volume(0, sectors, *whole.layout, "volume");
    std::string first_refusal;
    for (const partition& p : partitions) {
        if (p.first + p.sectors > sectors)
            continue;
        const volume_probe probe = probe_volume(store, p.first, p.sectors, false);
        if (probe.layout)
            return mount_volume(p.first, p.sectors, *probe.layout, "volume in partition " + std::to_string(p.number));
        if (probe.looked_like_fat && first_refusal.empty())
            first_refusal = "partition " + std::to_string(p.number) + " is not a FAT volume this program can use: " + probe.why;
    }
    if (!partitioned && whole.looked_like_fat)
        first_refusal = "not a FAT volume this program can use: " + whole.why;
    if (!first_refusal.empty())
        return refuse(first_refusal);
    // No FAT file system anywhere: the image answers sector reads, as a raw disk.
    return {mounted_drive{nullptr, std::make_shared<image_sectors>(image.store()), write_protected, 0, sectors,
                          "raw image without a FAT file system"},
            {}};
}

}  // namespace fat
