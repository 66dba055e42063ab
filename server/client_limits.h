// What one client address may cost: open connections, and token buckets for writes, new accounts and
// failed proofs. An IPv6 client counts by its /64, which is what one subscriber is usually given.
#pragma once

#include <array>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/config.h"
#include "server/http_types.h"

namespace knifecase::server {

// Token buckets per address, kept in shards so that threads seldom meet on a lock. An address whose
// buckets are full again and which holds no connection is forgotten when its shard grows large.
class AddressBudgets {
public:
    explicit AddressBudgets(std::vector<Rate> rates);

    // Takes `cost` from bucket `index`; when it holds less, nothing is taken and the answer is the whole
    // seconds until it would hold enough.
    std::optional<int> Take(size_t index, const ClientAddress& address, double cost);
    // The seconds until bucket `index` holds one token again; nullopt when it holds one now.
    std::optional<int> Empty(size_t index, const ClientAddress& address);
    // Counts a connection; false (and not counted) when the address already holds `most`.
    bool OpenConnection(const ClientAddress& address, int most);
    void CloseConnection(const ClientAddress& address);

private:
    static constexpr size_t maxBuckets = 4;
    using Key = std::array<std::uint8_t, 16>;
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point filled;
    };
    struct Entry {
        std::array<Bucket, maxBuckets> buckets;
        int connections = 0;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<Key, Entry, KeyHash> entries;
    };

    static Key KeyOf(const ClientAddress& address);
    Shard& ShardOf(const Key& key);
    // The entry for the key with its buckets refilled to now; the shard's lock is held.
    Entry& Refilled(Shard& shard, const Key& key, std::chrono::steady_clock::time_point now);
    void Forget(Shard& shard, std::chrono::steady_clock::time_point now);
    // Runs `use(bucket, rate)` on the address's refilled bucket `index`, under its shard's lock.
    template <class Use> std::optional<int> WithBucket(size_t index, const ClientAddress& address, Use use);

    std::vector<Rate> rates_;
    std::array<Shard, 16> shards_;
};

enum class Budget { WriteBytes, Accounts, ProofFailures, NewAccountBytes };

// The game listener's limits per client, as the settings say; all off with --no-client-limits.
class ClientLimits {
public:
    explicit ClientLimits(ClientLimitSettings settings);

    bool Enabled() const { return settings_.enabled; }
    // Who asked: the peer, or behind a trusted proxy the last forwarded address that is no proxy.
    ClientAddress ClientOf(const ClientAddress& peer, const std::string& forwardedFor) const;
    bool OpenConnection(const ClientAddress& peer);
    void CloseConnection(const ClientAddress& peer);
    std::optional<int> Take(Budget budget, const ClientAddress& client, double cost);
    std::optional<int> Empty(Budget budget, const ClientAddress& client);

private:
    bool Trusted(const ClientAddress& address) const;

    ClientLimitSettings settings_;
    AddressBudgets budgets_;
};

} // namespace knifecase::server
