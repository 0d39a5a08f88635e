#include <cstring>

#include "host/fat/journal.h"
#include "host/fat/sector_store.h"

namespace fat {

namespace {

bool in_range(uint64_t first, uint64_t count, uint64_t sectors)
{
    return first <= sectors && count <= sectors - first;
}

class in_place : public sector_store {
public:
    in_place(std::shared_ptr<raw_file> image, bool writable, bool barriers,
             std::map<uint64_t, sector_data> overlay)
        : image_(std::move(image)), writable_(writable), barriers_(barriers),
          overlay_(std::move(overlay))
    {
    }

    uint64_t sectors() const override { return image_->size() / sector_bytes; }
    bool writable() const override { return writable_; }

    bool read(uint64_t first, uint32_t count, uint8_t* bytes) override
    {
        if (!in_range(first, count, sectors()) ||
            !image_->read_at(first * sector_bytes, bytes, std::size_t{count} * sector_bytes))
            return false;
        for (auto it = overlay_.lower_bound(first); it != overlay_.end() && it->first < first + count; ++it)
            std::memcpy(bytes + (it->first - first) * sector_bytes, it->second.data(), sector_bytes);
        return true;
    }

    bool commit(std::span<const sector_write> writes) override
    {
        if (!writable_)
            return false;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            const sector_write& w = writes[i];
            if (w.sector >= sectors() || !image_->write_at(w.sector * sector_bytes, w.bytes, sector_bytes))
                return false;
            const bool group_ends = i + 1 == writes.size() || writes[i + 1].order != w.order;
            if (barriers_ && group_ends && !image_->sync())
                return false;
        }
        return true;
    }

private:
    std::shared_ptr<raw_file> image_;
    bool writable_;
    bool barriers_;
    std::map<uint64_t, sector_data> overlay_;
};

class journaled : public sector_store {
public:
    journaled(std::shared_ptr<raw_file> image, std::function<std::shared_ptr<raw_file>()> open_journal)
        : image_(std::move(image)), open_journal_(std::move(open_journal))
    {
    }
    // The journal keeps the last transaction, which is in the image already; emptied for
    // good at the end, so that it can never be put again over what other tools write later.
    ~journaled() override
    {
        if (journal_ && unfinished_.empty() && journal_->truncate(0))
            journal_->sync();
    }

    uint64_t sectors() const override { return image_->size() / sector_bytes; }
    bool writable() const override { return true; }

    bool read(uint64_t first, uint32_t count, uint8_t* bytes) override
    {
        if (!in_range(first, count, sectors()) ||
            !image_->read_at(first * sector_bytes, bytes, std::size_t{count} * sector_bytes))
            return false;
        for (auto it = unfinished_.lower_bound(first); it != unfinished_.end() && it->first < first + count; ++it)
            std::memcpy(bytes + (it->first - first) * sector_bytes, it->second.data(), sector_bytes);
        return true;
    }

    bool commit(std::span<const sector_write> writes) override
    {
        if (writes.empty())
            return true;
        if (!unfinished_.empty())
            return false;
        for (const auto& w : writes) {
            if (w.sector >= sectors())
                return false;
        }
        if (!journal_ && !(journal_ = open_journal_()))
            return false;
        if (!write_journal(*journal_, writes, ++sequence_))
            return false;
        // From here the transaction is durable in the journal. When the image cannot take
        // it, the journal stays for the next open to finish, the image reads as if it had
        // taken it, and no later commit may overwrite that journal.
        // Once the image is synced the journal's transaction is done; the next commit
        // writes over it. Put again over the image after a crash, it changes nothing.
        bool applied = true;
        for (const auto& w : writes)
            applied = applied && image_->write_at(w.sector * sector_bytes, w.bytes, sector_bytes);
        if (applied && image_->sync())
            return true;
        for (const auto& w : writes)
            std::memcpy(unfinished_[w.sector].data(), w.bytes, sector_bytes);
        return false;
    }

private:
    std::shared_ptr<raw_file> image_;
    std::function<std::shared_ptr<raw_file>()> open_journal_;
    std::shared_ptr<raw_file> journal_;
    std::map<uint64_t, sector_data> unfinished_;
    uint64_t sequence_ = 0;
};

}  // namespace

std::unique_ptr<sector_store> in_place_store(std::shared_ptr<raw_file> image, bool writable,
                                             bool barriers, std::map<uint64_t, sector_data> overlay)
{
    return std::make_unique<in_place>(std::move(image), writable, barriers, std::move(overlay));
}

std::unique_ptr<sector_store> journaled_store(
    std::shared_ptr<raw_file> image, std::function<std::shared_ptr<raw_file>()> open_journal)
{
    return std::make_unique<journaled>(std::move(image), std::move(open_journal));
}

}  // namespace fat
