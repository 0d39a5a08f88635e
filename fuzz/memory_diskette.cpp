#include "fuzz/memory_diskette.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <vector>

#include "host/fat/layout.h"
#include "host/fat/mount.h"

namespace fuzz_disk {

namespace {

constexpr uint32_t sector = 512;
constexpr uint32_t fat_sectors = 9;
constexpr uint32_t root_entries = 224;
constexpr uint32_t root_start = 1 + 2 * fat_sectors;
constexpr uint32_t root_sectors = root_entries * 32 / sector;
constexpr uint32_t data_start = root_start + root_sectors;
static_assert(data_start + diskette_clusters <= diskette_sectors);
static_assert(data_start + diskette_clusters + 1 > diskette_sectors, "every whole cluster is used");

void put16(uint8_t* at, uint16_t value)
{
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}

uint16_t get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t get32(const uint8_t* at) { return get16(at) | uint32_t{get16(at + 2)} << 16; }

void set_fat12(uint8_t* fat, uint32_t cluster, uint16_t value)
{
    uint8_t* at = fat + cluster * 3 / 2;
    if (cluster & 1) {
        at[0] = static_cast<uint8_t>((at[0] & 0x0F) | (value << 4));
        at[1] = static_cast<uint8_t>(value >> 4);
    } else {
        at[0] = static_cast<uint8_t>(value);
        at[1] = static_cast<uint8_t>((at[1] & 0xF0) | ((value >> 8) & 0x0F));
    }
}

uint16_t get_fat12(const std::vector<uint8_t>& fat, uint32_t cluster)
{
    const std::size_t at = cluster * 3 / 2;
    if (at + 1 >= fat.size())
        return 0xFF7;
    const uint16_t pair = static_cast<uint16_t>(fat[at] | fat[at + 1] << 8);
    return cluster & 1 ? pair >> 4 : pair & 0x0FFF;
}

vpc::dos_names split(std::string_view path)
{
    vpc::dos_names names;
    std::size_t start = 0;
    for (std::size_t at; (at = path.find('\\', start)) != std::string_view::npos; start = at + 1)
        names.emplace_back(path.substr(start, at - start));
    names.emplace_back(path.substr(start));
    return names;
}

std::string entry_name(const uint8_t* entry)
{
    std::string name;
    for (int i = 0; i < 8 && entry[i] != ' '; ++i)
        name += static_cast<char>(i == 0 && entry[0] == 0x05 ? 0xE5 : entry[i]);
    if (entry[8] != ' ') {
        name += '.';
        for (int i = 8; i < 11 && entry[i] != ' '; ++i)
            name += static_cast<char>(entry[i]);
    }
    return name;
}

uint64_t signature_of(uint8_t attributes, const std::string& bytes)
{
    return std::hash<std::string_view>{}(bytes) * 31 + attributes;
}

// Reads the tree of a diskette formatted above (the layout is fixed; the FAT is the first copy).
class tree_reader {
public:
    explicit tree_reader(fat::raw_file& image) : image_(image), fat_(fat_sectors * sector)
    {
        broken_ = !image_.read_at(sector, fat_.data(), fat_.size());
    }

    tree read(bool* broken)
    {
        tree entries;
        if (!broken_)
            directory(0, "", entries);
        *broken = broken_;
        if (broken_)
            entries.clear();
        return entries;
    }

private:
    // The clusters of a chain in order; marks the tree broken where it fails.
    std::vector<uint32_t> chain(uint32_t first)
    {
        std::vector<uint32_t> clusters;
        for (uint32_t c = first; c < 0xFF8;) {
            if (c < 2 || c >= diskette_clusters + 2 || !used_.insert(c).second) {
                broken_ = true;
                break;
            }
            clusters.push_back(c);
            c = get_fat12(fat_, c);
        }
        return clusters;
    }

    std::vector<uint8_t> sectors_of(const std::vector<uint32_t>& clusters)
    {
        std::vector<uint8_t> bytes(clusters.size() * sector);
        for (std::size_t i = 0; i < clusters.size() && !broken_; ++i)
            broken_ = !image_.read_at(uint64_t{data_start + clusters[i] - 2} * sector, bytes.data() + i * sector, sector);
        return bytes;
    }

    void directory(uint32_t first, const std::string& prefix, tree& entries)
    {
        std::vector<uint8_t> bytes;
        if (first == 0) {
            bytes.resize(root_sectors * sector);
            broken_ = broken_ || !image_.read_at(uint64_t{root_start} * sector, bytes.data(), bytes.size());
        } else {
            bytes = sectors_of(chain(first));
        }
        for (std::size_t at = 0; at + 32 <= bytes.size() && !broken_; at += 32) {
            const uint8_t* e = bytes.data() + at;
            if (e[0] == 0x00)
                break;
            const uint8_t attributes = e[11];
            if (e[0] == 0xE5 || (attributes & 0x0F) == 0x0F || (attributes & 0x08) || e[0] == '.')
                continue;
            const std::string path = prefix + entry_name(e);
            const uint32_t cluster = get16(e + 26);
            entry value;
            value.path = path;
            value.attributes = attributes;
            value.signature = attributes;
            if (attributes & 0x10) {
                entries[path_key(path)] = value;
                if (cluster == 0)
                    broken_ = true;
                else
                    directory(cluster, path + "/", entries);
                continue;
            }
            const uint32_t size = get32(e + 28);
            const std::vector<uint32_t> clusters = cluster == 0 ? std::vector<uint32_t>{} : chain(cluster);
            if (uint64_t{clusters.size()} * sector < size || (size == 0) != clusters.empty()) {
                broken_ = true;
                break;
            }
            const std::vector<uint8_t> data = sectors_of(clusters);
            value.bytes.assign(reinterpret_cast<const char*>(data.data()), size);
            value.signature = signature_of(attributes, value.bytes);
            entries[path_key(path)] = std::move(value);
        }
    }

    fat::raw_file& image_;
    std::vector<uint8_t> fat_;
    std::set<uint32_t> used_;
    bool broken_ = false;
};

}  // namespace

std::shared_ptr<fat::sparse_memory_file> format_diskette(uint32_t serial, uint32_t usable)
{
    auto image = std::make_shared<fat::sparse_memory_file>(uint64_t{diskette_sectors} * sector);
    uint8_t boot[sector] = {0xEB, 0x3C, 0x90, 'D', 'M', 'F', 'U', 'Z', 'Z', ' ', ' '};
    put16(boot + 11, sector);
    boot[13] = 1;             // sectors per cluster
    put16(boot + 14, 1);      // reserved
    boot[16] = 2;             // FATs
    put16(boot + 17, root_entries);
    put16(boot + 19, diskette_sectors);
    boot[21] = 0xF0;
    put16(boot + 22, fat_sectors);
    put16(boot + 24, 18);
    put16(boot + 26, 2);
    boot[38] = 0x29;
    std::memcpy(boot + 39, &serial, 4);
    std::memcpy(boot + 43, "NO NAME    FAT12   ", 19);
    boot[510] = 0x55;
    boot[511] = 0xAA;
    image->write_at(0, boot, sector);

    std::vector<uint8_t> fat(fat_sectors * sector, 0);
    fat[0] = 0xF0;
    fat[1] = 0xFF;
    fat[2] = 0xFF;
    for (uint32_t c = usable + 2; c < diskette_clusters + 2; ++c)
        set_fat12(fat.data(), c, 0xFF7);
    for (uint32_t copy = 0; copy < 2; ++copy)
        image->write_at(uint64_t{1 + copy * fat_sectors} * sector, fat.data(), fat.size());
    return image;
}

std::shared_ptr<fat::sparse_memory_file> copy_of(const fat::sparse_memory_file& image)
{
    auto copy = std::make_shared<fat::sparse_memory_file>(image.size());
    auto& source = const_cast<fat::sparse_memory_file&>(image);
    uint8_t page[fat::sparse_memory_file::page_bytes];
    for (const uint64_t offset : image.written_pages()) {
        source.read_at(offset, page, sizeof page);
        copy->write_at(offset, page, sizeof page);
    }
    return copy;
}

std::shared_ptr<fat::volume> mount_whole(std::shared_ptr<fat::raw_file> image)
{
    auto disk = fat::memory_image("diskette", std::move(image));
    const fat::mount_result mounted = fat::mount(*disk, {});
    return mounted.drive ? mounted.drive->files : nullptr;
}

bool put_file(fat::volume& files, std::string_view path, std::string_view bytes)
{
    std::unique_ptr<vpc::drive_file> file;
    if (files.create(split(path), false, &file) != 0)
        return false;
    const int32_t put = bytes.empty() ? 0
                                      : file->write(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                    static_cast<uint16_t>(bytes.size()));
    return file->close() == 0 && put == static_cast<int32_t>(bytes.size());
}

bool make_folder(fat::volume& files, std::string_view path)
{
    return files.make_directory(split(path)) == 0;
}

bool set_root_attributes(fat::raw_file& image, std::string_view name_83, uint8_t attributes)
{
    uint8_t root[root_sectors * sector];
    if (!image.read_at(uint64_t{root_start} * sector, root, sizeof root))
        return false;
    for (std::size_t at = 0; at < sizeof root; at += 32) {
        if (root[at] != 0xE5 && entry_name(root + at) == name_83) {
            root[at + 11] = attributes;
            return image.write_at(uint64_t{root_start} * sector + at, root + at, 32);
        }
    }
    return false;
}

bool fill_root_directory(fat::raw_file& image)
{
    uint8_t root[root_sectors * sector];
    if (!image.read_at(uint64_t{root_start} * sector, root, sizeof root))
        return false;
    int n = 0;
    for (std::size_t at = 0; at < sizeof root; at += 32) {
        if (root[at] != 0x00 && root[at] != 0xE5)
            continue;
        char name[12];
        std::snprintf(name, sizeof name, "FILL%04dTXT", n++);
        std::memset(root + at, 0, 32);
        std::memcpy(root + at, name, 11);
        root[at + 11] = 0x20;
    }
    return image.write_at(uint64_t{root_start} * sector, root, sizeof root);
}

uint64_t path_key(std::string_view path)
{
    return std::hash<std::string_view>{}(path);
}

tree read_tree(fat::raw_file& image, bool* broken)
{
    return tree_reader(image).read(broken);
}

}  // namespace fuzz_disk
