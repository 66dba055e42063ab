// Accounts (save record and binding) kept in memory beside a SQLite database in WAL mode, so that a fetch
// seldom opens a read transaction (whose shared-memory lock every reader thread of the process meets).
//
// The log's index header, which every commit by any process rewrites, stamps what the entries are
// true of. A fetch trusts the cache only while the header still carries that stamp. The writer moves
// the stamp past its own commits after forgetting the accounts it wrote; any other change (another
// process, the sqlite3 shell) empties the cache first.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace knifecase::server {

// An account's columns as a fetch read them; empty when the database holds no such account.
using AccountRow = std::vector<std::optional<std::string>>;

// The log index's header as one commit left it.
struct LogHeader {
    uint32_t change = 0; // counts commits
    uint64_t stamp = 0;  // differs between any two states of the database
};

// Reads the header from the index's shared memory, which SQLite maps for the writer's connection.
class LogHeaderView {
public:
    explicit LogHeaderView(const volatile void* index)
        : index_(static_cast<const volatile uint32_t*>(index)) {}
    // nullopt while a commit is rewriting it.
    std::optional<LogHeader> Read() const;

private:
    const volatile uint32_t* index_;
};

class RecordCache {
public:
    RecordCache(LogHeaderView header, size_t byteBudget);

    // The account when the cache holds it and may be trusted now; nullopt (a miss) otherwise. An
    // account that is held as absent gives an empty row.
    std::optional<AccountRow> Find(const std::string& id);

    // The header before a read from the database; a record read after it is offered with Offer.
    std::optional<LogHeader> Before() const { return header_.Read(); }
    // Keeps an account read after `before` when no commit came between.
    void Offer(const std::string& id, const AccountRow& row, const LogHeader& before);

    // Around the writer's batch: StartWriting before it takes the write lock, Committed once it has
    // committed (or given up on) the accounts in `ids`, with `before` read while it held the lock.
    void StartWriting() { writing_ = true; }
    void Committed(const std::vector<const std::string*>& ids, const std::optional<LogHeader>& before);

private:
    // A hash of our own type: libstdc++ scans a small map of std::hash<std::string> keys one by one
    // instead of hashing (a string comparison per entry of a shard); and one that may throw has its
    // codes kept in the nodes rather than computed again for each node a lookup passes.
    struct IdHash {
        size_t operator()(const std::string& id) const { return std::hash<std::string>()(id); }
    };
    // A cache line each, so that locking one shard does not take the line of its neighbour.
    struct alignas(64) Shard {
        std::mutex mutex;
        std::unordered_map<std::string, AccountRow, IdHash> records;
        size_t bytes = 0;
        size_t nextBucket = 0; // where making room goes on from
    };
    static constexpr uint64_t untrusted = 0;

    Shard& ShardOf(const std::string& id);
    void Resynchronise();
    void ClearAll();
    void MakeRoom(Shard& shard, size_t bytes);

    LogHeaderView header_;
    size_t shardBudget_;
    // The header stamp the entries are true of; untrusted while they are being changed.
    std::atomic<uint64_t> trusted_{untrusted};
    std::atomic<bool> writing_{false};
    std::mutex stampMutex_;
    std::array<Shard, 64> shards_;
};

} // namespace knifecase::server
