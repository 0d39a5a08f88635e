// The files of a FAT12 or FAT16 volume as DOS sees them, and its logical sectors. Each call
// that changes the volume hands its sectors to the storage as one commit before it answers.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "host/fat/directory.h"
#include "host/fat/fat_table.h"
#include "host/fat/layout.h"
#include "host/fat/volume_io.h"
#include "host/vpc/drive_files.h"

namespace fat {

// A date and time in a directory entry's form.
struct dos_timestamp {
    uint16_t date = 0x0021;   // 1980-01-01
    uint16_t time = 0;
};
using clock_function = std::function<dos_timestamp()>;
// The host's local time, as DOS would have it.
dos_timestamp local_time_now();

class volume;

// An open file of a volume. Every write is committed when it answers, so close has nothing
// left to commit.
class volume_file : public vpc::drive_file {
public:
    int32_t read(uint8_t* buffer, uint16_t count) override;
    int32_t write(const uint8_t* buffer, uint16_t count) override;
    // Ends the handle: the entry is no longer open for remove, rename or create.
    uint16_t close() override;
    // Moves the position, at most to the file's end (as DOS's 42h within the file).
    void seek(uint32_t position);
    uint32_t position() const;

    struct state;
    explicit volume_file(std::unique_ptr<state> file);
    ~volume_file() override;

private:
    std::unique_ptr<state> state_;
};

class volume : public vpc::drive_files,
               public vpc::drive_sectors,
               public std::enable_shared_from_this<volume> {
public:
    // The volume with layout on sectors [first_sector, first_sector + sectors) of store, or
    // null when its FAT cannot be read.
    static std::shared_ptr<volume> open(std::shared_ptr<sector_store> store, uint64_t first_sector,
                                        uint64_t sectors, const volume_layout& layout, bool read_only,
                                        clock_function clock = local_time_now);

    uint16_t open_read(const vpc::dos_names& path, std::unique_ptr<vpc::drive_file>* file) override;
    uint16_t create(const vpc::dos_names& path, bool new_only, std::unique_ptr<vpc::drive_file>* file) override;
    uint16_t get_attributes(const vpc::dos_names& path, uint8_t* attributes) override;
    uint16_t remove(const vpc::dos_names& path) override;
    uint16_t rename(const vpc::dos_names& from, const vpc::dos_names& to) override;
    // A new, empty subdirectory with its "." and ".." entries.
    uint16_t make_directory(const vpc::dos_names& path);

    // Logical sectors of the volume, 0 its boot sector.
    uint16_t read(uint32_t first_sector, uint16_t count, uint8_t* buffer) override;

    const volume_layout& layout() const { return layout_; }
    bool read_only() const { return read_only_; }
    uint64_t free_bytes() const { return uint64_t{fat_.free_clusters()} * layout_.cluster_bytes(); }

private:
    friend class volume_file;
    // What an open file shares with the other handles of the same entry.
    struct node {
        entry_slot slot;
        uint32_t first_cluster = 0;
        uint32_t size = 0;
        uint32_t generation = 0;   // counts truncations, which end every cached chain position
        uint32_t chain_length = 0; // clusters in its chain, checked when it was opened
        bool broken = false;       // a chain that loops, leaves the volume or ends before the size
    };
    // A handle's position and the cluster it was last in.
    struct cursor {
        uint32_t position = 0;
        uint32_t cluster_index = 0;
        uint32_t cluster = 0;
        uint32_t generation = ~0u;
    };
    int32_t read_file(node& file, cursor& at, uint8_t* buffer, uint16_t count);
    int32_t write_file(node& file, cursor& at, const uint8_t* buffer, uint16_t count);


    volume(std::shared_ptr<sector_store> store, uint64_t first_sector, uint64_t sectors,
           const volume_layout& layout, bool read_only, clock_function clock);

    // Where a path leads: the directory that holds (or would hold) its last name, and that
    // name's entry; or a directory itself (the root, ".", "..").
    struct place {
        uint32_t parent = 0;
        short_name name{};
        directory_search search;
        bool is_directory_itself = false;
        bool is_root = false;
    };
    uint16_t resolve(const vpc::dos_names& path, place* found);

    // A free entry of the directory, extended by a cluster when it is a full subdirectory.
    uint16_t free_slot(uint32_t directory, const directory_search& search, entry_slot* slot);
    uint16_t allocate_zeroed_cluster(uint32_t* cluster, write_order order);
    void free_chain(uint32_t first);
    // The cluster of the file's chain at index, walking on from the cursor; stop_at_end
    // stops at the chain's last cluster instead of failing there.
    uint16_t cluster_at(node& file, cursor& at, uint32_t index, uint32_t* cluster, bool stop_at_end);
    entry_bytes new_entry(const short_name& name, uint8_t attributes, uint16_t cluster) const;
    void stamp(entry_bytes& entry) const;
    bool is_open(const entry_slot& slot) const;
    std::shared_ptr<node> node_for(const found_entry& entry);
    // Walks the chain once, with every cluster marked, to find its length or that it is broken.
    void check_chain(node& file);
    std::unique_ptr<vpc::drive_file> open_file(std::shared_ptr<node> file, bool writable);
    uint16_t truncate_file(node& file, uint32_t size);
    // Ends a changing call: commits when error is 0, otherwise drops what it staged.
    uint16_t finish(uint16_t error);

    volume_io io_;
    volume_layout layout_;
    fat_table fat_;
    bool read_only_;
    clock_function clock_;
    std::map<uint64_t, std::weak_ptr<node>> open_;
};

}  // namespace fat
