// The record cache and the log index header it is stamped with.
#include "server/record_cache.h"

#include <cstring>

namespace knifecase::server {
namespace {

// The header's layout in the index (SQLite's WAL-index format, shared by every process that opens
// the database): two copies of 48 bytes, the second written first, so that a reader that finds them
// equal has not read one half-written.
constexpr size_t headerWords = 12;
constexpr uint32_t indexVersion = 3007000;
constexpr size_t changeWord = 2;
constexpr size_t initByte = 12;
constexpr size_t checksumWord = 10;

// What an entry costs beside its id and record: the node, the hash and the strings' own parts.
constexpr size_t entryOverhead = 96;

size_t EntryBytes(const std::string& id, const AccountRow& row) {
    size_t bytes = id.size() + entryOverhead;
    for (const auto& column : row)
        bytes += column ? column->size() : 0;
    return bytes;
}

} // namespace

std::optional<LogHeader> LogHeaderView::Read() const {
    uint32_t first[headerWords], second[headerWords];
    for (size_t i = 0; i < headerWords; ++i)
        first[i] = index_[i];
    std::atomic_thread_fence(std::memory_order_acquire);
    for (size_t i = 0; i < headerWords; ++i)
        second[i] = index_[headerWords + i];
    if (std::memcmp(first, second, sizeof first) != 0) return std::nullopt;
    unsigned char initialised = 0;
    std::memcpy(&initialised, reinterpret_cast<const unsigned char*>(first) + initByte, 1);
    if (first[0] != indexVersion || initialised != 1) return std::nullopt;
    LogHeader header;
    header.change = first[changeWord];
    header.stamp = uint64_t(first[changeWord]) << 32 | first[checksumWord];
    // Zero marks an untrusted cache; a header that happens to stamp as zero is simply not cached.
    if (header.stamp == 0) return std::nullopt;
    return header;
}

RecordCache::RecordCache(LogHeaderView header, size_t byteBudget)
    : header_(header), shardBudget_(byteBudget / std::tuple_size_v<decltype(shards_)>) {
    // Empty, it is true of whatever the database holds now.
    if (auto now = header_.Read()) trusted_ = now->stamp;
}

std::optional<AccountRow> RecordCache::Find(const std::string& id) {
    auto now = header_.Read();
    if (!now) return std::nullopt;
    if (now->stamp != trusted_.load()) {
        if (!writing_) Resynchronise();
        return std::nullopt;
    }
    Shard& shard = ShardOf(id);
    std::lock_guard lock(shard.mutex);
    auto found = shard.records.find(id);
    if (found == shard.records.end()) return std::nullopt;
    return found->second;
}

void RecordCache::Offer(const std::string& id, const AccountRow& row, const LogHeader& before) {
    auto after = header_.Read();
    if (!after || after->stamp != before.stamp) return;
    size_t bytes = EntryBytes(id, row);
    if (bytes > shardBudget_) return;
    Shard& shard = ShardOf(id);
    std::lock_guard lock(shard.mutex);
    // Checked under the shard's lock, which the writer takes to forget an account after it has marked
    // the cache untrusted: a record read before a commit never outlives it.
    if (trusted_.load() != before.stamp || shard.records.contains(id)) return;
    MakeRoom(shard, bytes);
    shard.records.emplace(id, row);
    shard.bytes += bytes;
}

void RecordCache::Committed(const std::vector<const std::string*>& ids,
                            const std::optional<LogHeader>& before) {
    std::lock_guard lock(stampMutex_);
    auto after = header_.Read();
    // Under the write lock nobody else commits, so one more commit than `before` is this one alone.
    bool onlyOurs =
        before && after && trusted_.load() == before->stamp && after->change - before->change <= 1;
    trusted_ = untrusted;
    if (onlyOurs) {
        for (const std::string* id : ids) {
            Shard& shard = ShardOf(*id);
            std::lock_guard shardLock(shard.mutex);
            auto found = shard.records.find(*id);
            if (found == shard.records.end()) continue;
            shard.bytes -= EntryBytes(found->first, found->second);
            shard.records.erase(found);
        }
    } else {
        ClearAll();
    }
    trusted_ = after ? after->stamp : untrusted;
    writing_ = false;
}

RecordCache::Shard& RecordCache::ShardOf(const std::string& id) {
    return shards_[IdHash()(id) % shards_.size()];
}

// Someone else changed the database: what is held may be stale, so start again from empty.
void RecordCache::Resynchronise() {
    std::lock_guard lock(stampMutex_);
    auto now = header_.Read();
    if (writing_ || !now || now->stamp == trusted_.load()) return;
    trusted_ = untrusted;
    ClearAll();
    trusted_ = now->stamp;
}

void RecordCache::ClearAll() {
    for (Shard& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        shard.records.clear();
        shard.bytes = 0;
    }
}

// Gives way to a new entry, taking the entries of the buckets in turn, so that what goes is spread over
// the shard rather than always what came last.
void RecordCache::MakeRoom(Shard& shard, size_t bytes) {
    while (!shard.records.empty() && shard.bytes + bytes > shardBudget_) {
        size_t bucket = shard.nextBucket++ % shard.records.bucket_count();
        if (shard.records.bucket_size(bucket) == 0) continue;
        auto victim = shard.records.find(shard.records.begin(bucket)->first);
        shard.bytes -= EntryBytes(victim->first, victim->second);
        shard.records.erase(victim);
    }
}

} // namespace knifecase::server
