#include "host/fat/volume.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "pc/pc.h"

namespace fat {

namespace {

constexpr uint16_t sector_not_found = 0x0408;
constexpr uint16_t data_error = 0x1004;

}  // namespace

dos_timestamp local_time_now()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local) || local.tm_year < 80 || local.tm_year > 80 + 127)
        return {};
    return {static_cast<uint16_t>((local.tm_year - 80) << 9 | (local.tm_mon + 1) << 5 | local.tm_mday),
            static_cast<uint16_t>(local.tm_hour << 11 | local.tm_min << 5 | local.tm_sec / 2)};
}

volume::volume(std::shared_ptr<sector_store> store, uint64_t first_sector, uint64_t sectors,
               const volume_layout& layout, bool read_only, clock_function clock)
    : io_(std::move(store), first_sector, sectors), layout_(layout), read_only_(read_only),
      clock_(std::move(clock))
{
}

std::shared_ptr<volume> volume::open(std::shared_ptr<sector_store> store, uint64_t first_sector,
                                     uint64_t sectors, const volume_layout& layout, bool read_only,
                                     clock_function clock)
{
    std::shared_ptr<volume> v(new volume(std::move(store), first_sector, sectors, layout, read_only, std::move(clock)));
    if (layout.total_sectors > sectors || !v->fat_.load(v->io_, layout))
        return nullptr;
    return v;
}

uint16_t volume::resolve(const vpc::dos_names& path, place* found)
{
    std::vector<uint32_t> folders{0};
    for (std::size_t i = 0; i < path.size(); ++i) {
        const std::string& name = path[i];
        const bool last = i + 1 == path.size();
        if (name == ".")
            continue;
        if (name == "..") {
            if (folders.size() == 1)
                return dos_error_path_not_found;
            folders.pop_back();
            continue;
        }
        const auto short_form = make_short_name(name);
        if (!short_form)
            return dos_error_path_not_found;
        directory_search search = search_directory(io_, layout_, fat_, folders.back(), &*short_form);
        if (search.failed)
            return dos_error_general_failure;
        if (last) {
            found->parent = folders.back();
            found->name = *short_form;
            found->search = std::move(search);
            return 0;
        }
        if (!search.found || (search.found->bytes[11] & attribute_directory) == 0)
            return dos_error_path_not_found;
        const uint16_t cluster = entry_cluster(search.found->bytes);
        if (!layout_.valid_cluster(cluster))
            return dos_error_general_failure;
        folders.push_back(cluster);
    }
    found->parent = folders.back();
    found->is_directory_itself = true;
    found->is_root = folders.size() == 1;
    return 0;
}

uint16_t volume::finish(uint16_t error)
{
    if (error == 0) {
        fat_.stage(io_);
        if (!io_.has_pending() || io_.commit()) {
            fat_.committed();
            return 0;
        }
        error = dos_error_general_failure;
    }
    // Back to what the image holds: the FAT, and the entries of the open files.
    io_.discard();
    fat_.reload(io_);
    for (auto& [key, weak] : open_) {
        if (auto n = weak.lock()) {
            entry_bytes entry;
            if (read_entry(io_, n->slot, &entry)) {
                n->first_cluster = entry_cluster(entry);
                n->size = entry_size(entry);
            }
            check_chain(*n);
            ++n->generation;
        }
    }
    return error;
}

void volume::stamp(entry_bytes& entry) const
{
    const dos_timestamp now = clock_();
    entry[22] = static_cast<uint8_t>(now.time);
    entry[23] = static_cast<uint8_t>(now.time >> 8);
    entry[24] = static_cast<uint8_t>(now.date);
    entry[25] = static_cast<uint8_t>(now.date >> 8);
}

entry_bytes volume::new_entry(const short_name& name, uint8_t attributes, uint16_t cluster) const
{
    entry_bytes entry{};
    const short_name bytes = to_entry_bytes(name);
    std::memcpy(entry.data(), bytes.data(), 11);
    entry[11] = attributes;
    stamp(entry);
    set_entry_cluster(entry, cluster);
    return entry;
}

uint16_t volume::allocate_zeroed_cluster(uint32_t* cluster, write_order order)
{
    const uint32_t found = fat_.find_free();
    if (found == 0)
        return dos_error_access_denied;
    const uint8_t zeros[sector_bytes] = {};
    for (uint32_t s = 0; s < layout_.sectors_per_cluster; ++s)
        io_.write(layout_.cluster_sector(found) + s, zeros, order);
    fat_.set(found, fat_.end_of_chain(), write_order::fat_allocated);
    *cluster = found;
    return 0;
}

uint16_t volume::free_slot(uint32_t directory, const directory_search& search, entry_slot* slot)
{
    if (search.free_slot) {
        *slot = *search.free_slot;
        return 0;
    }
    if (directory == 0)
        return dos_error_access_denied;   // the root directory is full
    uint32_t added = 0;
    if (const uint16_t error = allocate_zeroed_cluster(&added, write_order::data))
        return error;
    fat_.set(search.last_cluster, added, write_order::fat_allocated);
    *slot = {layout_.cluster_sector(added), 0};
    return 0;
}

void volume::free_chain(uint32_t cluster)
{
    // Freed entries read as free, so a chain that loops ends where it comes back.
    for (uint32_t steps = 0; layout_.valid_cluster(cluster) && steps <= layout_.cluster_count; ++steps) {
        uint32_t next = 0;
        const auto link = fat_.follow(cluster, &next);
        if (fat_.entry(cluster) == 0)
            return;
        fat_.set(cluster, 0, write_order::fat_freed);
        if (link != fat_table::link::next)
            return;
        cluster = next;
    }
}

void volume::check_chain(node& file)
{
    file.chain_length = 0;
    file.broken = false;
    if (file.first_cluster != 0) {
        std::vector<bool> seen(layout_.cluster_count + 2);
        uint32_t cluster = file.first_cluster;
        for (;;) {
            if (!layout_.valid_cluster(cluster) || seen[cluster]) {
                file.broken = true;
                break;
            }
            seen[cluster] = true;
            ++file.chain_length;
            uint32_t next = 0;
            const auto link = fat_.follow(cluster, &next);
            if (link == fat_table::link::end)
                break;
            if (link == fat_table::link::broken) {
                file.broken = true;
                break;
            }
            cluster = next;
        }
    }
    if (uint64_t{file.chain_length} * layout_.cluster_bytes() < file.size)
        file.broken = true;
}

bool volume::is_open(const entry_slot& slot) const
{
    const auto it = open_.find(slot.key());
    return it != open_.end() && !it->second.expired();
}

std::shared_ptr<volume::node> volume::node_for(const found_entry& entry)
{
    auto& weak = open_[entry.slot.key()];
    if (auto shared = weak.lock())
        return shared;
    auto made = std::make_shared<node>();
    made->slot = entry.slot;
    made->first_cluster = entry_cluster(entry.bytes);
    made->size = entry_size(entry.bytes);
    check_chain(*made);
    weak = made;
    // Forget the handles that are gone.
    for (auto it = open_.begin(); it != open_.end();)
        it = it->second.expired() ? open_.erase(it) : std::next(it);
    return made;
}

struct volume_file::state {
    std::shared_ptr<volume> owner;
    std::shared_ptr<volume::node> node;
    volume::cursor cursor;
    bool writable = false;
};

volume_file::volume_file(std::unique_ptr<state> file) : state_(std::move(file)) {}
volume_file::~volume_file() = default;

int32_t volume_file::read(uint8_t* buffer, uint16_t count)
{
    if (!state_->node)
        return -static_cast<int32_t>(dos_error_invalid_handle);
    return state_->owner->read_file(*state_->node, state_->cursor, buffer, count);
}

int32_t volume_file::write(const uint8_t* buffer, uint16_t count)
{
    if (!state_->node)
        return -static_cast<int32_t>(dos_error_invalid_handle);
    if (!state_->writable)
        return -static_cast<int32_t>(dos_error_access_denied);
    return state_->owner->write_file(*state_->node, state_->cursor, buffer, count);
}

uint16_t volume_file::close()
{
    if (!state_->node)
        return dos_error_invalid_handle;
    state_->node.reset();
    return 0;
}

void volume_file::seek(uint32_t position)
{
    if (state_->node)
        state_->cursor.position = std::min(position, state_->node->size);
}

uint32_t volume_file::position() const
{
    return state_->cursor.position;
}

std::unique_ptr<vpc::drive_file> volume::open_file(std::shared_ptr<node> file, bool writable)
{
    auto made = std::make_unique<volume_file::state>();
    made->owner = shared_from_this();
    made->node = std::move(file);
    made->writable = writable;
    return std::make_unique<volume_file>(std::move(made));
}

uint16_t volume::open_read(const vpc::dos_names& path, std::unique_ptr<vpc::drive_file>* file)
{
    place at;
    if (const uint16_t error = resolve(path, &at))
        return error;
    if (at.is_directory_itself)
        return dos_error_access_denied;
    if (!at.search.found)
        return dos_error_file_not_found;
    if (at.search.found->bytes[11] & attribute_directory)
        return dos_error_access_denied;
    *file = open_file(node_for(*at.search.found), false);
    return 0;
}

uint16_t volume::create(const vpc::dos_names& path, bool new_only, std::unique_ptr<vpc::drive_file>* file)
{
    place at;
    if (const uint16_t error = resolve(path, &at))
        return error;
    if (at.is_directory_itself)
        return dos_error_access_denied;
    found_entry target;
    if (at.search.found) {
        target = *at.search.found;
        if (new_only)
            return dos_error_file_exists;
        if ((target.bytes[11] & (attribute_directory | attribute_read_only)) != 0 || is_open(target.slot))
            return dos_error_access_denied;
        if (read_only_)
            return dos_error_write_protected;
        // Cut to nothing: the entry first, then the clusters it no longer holds.
        const uint16_t old_first = entry_cluster(target.bytes);
        set_entry_cluster(target.bytes, 0);
        set_entry_size(target.bytes, 0);
        target.bytes[11] = attribute_archive;
        stamp(target.bytes);
        if (!write_entry(io_, target.slot, target.bytes))
            return finish(dos_error_general_failure);
        free_chain(old_first);
    } else {
        if (read_only_)
            return dos_error_write_protected;
        if (const uint16_t error = free_slot(at.parent, at.search, &target.slot))
            return finish(error);
        target.bytes = new_entry(at.name, attribute_archive, 0);
        if (!write_entry(io_, target.slot, target.bytes))
            return finish(dos_error_general_failure);
    }
    if (const uint16_t error = finish(0))
        return error;
    *file = open_file(node_for(target), true);
    return 0;
}

uint16_t volume::make_directory(const vpc::dos_names& path)
{
    place at;
    if (const uint16_t error = resolve(path, &at))
        return error;
    if (at.is_directory_itself || at.search.found)
        return dos_error_access_denied;
    if (read_only_)
        return dos_error_write_protected;
    uint32_t cluster = 0;
    if (const uint16_t error = allocate_zeroed_cluster(&cluster, write_order::data))
        return finish(error);
    // "." and ".." first in the new directory's first sector; ".." of a folder in the root
    // names cluster 0.
    uint8_t first[sector_bytes] = {};
    short_name dot;
    dot.fill(' ');
    dot[0] = '.';
    entry_bytes self = new_entry(dot, attribute_directory, static_cast<uint16_t>(cluster));
    dot[1] = '.';
    entry_bytes parent = new_entry(dot, attribute_directory, static_cast<uint16_t>(at.parent));
    std::memcpy(first, self.data(), 32);
    std::memcpy(first + 32, parent.data(), 32);
    io_.write(layout_.cluster_sector(cluster), first, write_order::data);

    entry_slot slot;
    if (const uint16_t error = free_slot(at.parent, at.search, &slot))
        return finish(error);
    if (!write_entry(io_, slot, new_entry(at.name, attribute_directory, static_cast<uint16_t>(cluster))))
        return finish(dos_error_general_failure);
    return finish(0);
}

uint16_t volume::get_attributes(const vpc::dos_names& path, uint8_t* attributes)
{
    place at;
    if (const uint16_t error = resolve(path, &at))
        return error;
    if (at.is_root)
        return dos_error_path_not_found;
    if (at.is_directory_itself) {
        *attributes = attribute_directory;
        return 0;
    }
    if (!at.search.found)
        return dos_error_file_not_found;
    *attributes = at.search.found->bytes[11] & 0x3F;
    return 0;
}

uint16_t volume::remove(const vpc::dos_names& path)
{
    place at;
    if (const uint16_t error = resolve(path, &at))
        return error;
    if (at.is_directory_itself)
        return dos_error_access_denied;
    if (!at.search.found)
        return dos_error_file_not_found;
    found_entry& target = *at.search.found;
    if ((target.bytes[11] & (attribute_directory | attribute_read_only)) != 0 || is_open(target.slot))
        return dos_error_access_denied;
    if (read_only_)
        return dos_error_write_protected;
    target.bytes[0] = deleted_mark;
    const bool written =
        write_entry(io_, target.slot, target.bytes) && mark_deleted(io_, target.long_name_parts);
    if (!written)
        return finish(dos_error_general_failure);
    free_chain(entry_cluster(target.bytes));
    return finish(0);
}

uint16_t volume::rename(const vpc::dos_names& from, const vpc::dos_names& to)
{
    place source;
    if (const uint16_t error = resolve(from, &source))
        return error;
    if (source.is_directory_itself)
        return dos_error_access_denied;
    if (!source.search.found)
        return dos_error_file_not_found;
    place target;
    if (const uint16_t error = resolve(to, &target))
        return error;
    if (target.is_directory_itself || target.search.found)
        return dos_error_access_denied;
    const found_entry& old = *source.search.found;
    const bool is_directory = (old.bytes[11] & attribute_directory) != 0;
    const bool same_folder = source.parent == target.parent;
    if ((old.bytes[11] & attribute_read_only) != 0 || is_open(old.slot) || (is_directory && !same_folder))
        return dos_error_access_denied;
    if (read_only_)
        return dos_error_write_protected;

    entry_bytes renamed = old.bytes;
    const short_name bytes = to_entry_bytes(target.name);
    std::memcpy(renamed.data(), bytes.data(), 11);
    entry_slot slot = old.slot;
    // Into another folder: the new entry first, then the old one goes; a cut between the
    // two on a storage that writes in place leaves the file twice, never nowhere.
    if (!same_folder) {
        if (const uint16_t error = free_slot(target.parent, target.search, &slot))
            return finish(error);
    }
    bool written = write_entry(io_, slot, renamed);
    if (!same_folder) {
        entry_bytes gone = old.bytes;
        gone[0] = deleted_mark;
        written = written && write_entry(io_, old.slot, gone);
    }
    // The long name belonged to the old short name.
    written = written && mark_deleted(io_, old.long_name_parts);
    return finish(written ? 0 : dos_error_general_failure);
}

uint16_t volume::read(uint32_t first_sector, uint16_t count, uint8_t* buffer)
{
    if (uint64_t{first_sector} + count > io_.sectors())
        return sector_not_found;
    return io_.read(first_sector, count, buffer) ? 0 : data_error;
}

}  // namespace fat
