// The operators' view of a running server: requests and their latency by path, open connections,
// requests in flight, storage failures; served as Prometheus text.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace knifecase::server {

// Why a request or connection was refused before any service saw it.
enum class Refusal {
    AddressConnections, // the address holds its most connections
    WriteBudget,
    AccountBudget,
    ProofBudget, // too many requests refused for their proof
    CrossOrigin,
    UnknownHost,
    AdminGuessing,   // the admin listener slowing an address after wrong tokens
    NewAccountBytes, // the address has made its share of new accounts' records
};
inline constexpr const char* refusalNames[] = {"address_connections", "write_budget",     "account_budget",
                                               "proof_budget",        "cross_origin",     "unknown_host",
                                               "admin_guessing",      "new_account_bytes"};

class ServerMetrics {
public:
    // `paths` are counted by name; every other path counts as "other".
    explicit ServerMetrics(std::vector<std::string> paths);

    void CountRequest(const std::string& path, int status, std::chrono::microseconds elapsed);
    void CountStorageFailure() { ++storageFailures_; }
    void CountRefusedConnection() { ++refusedConnections_; }
    void CountTimedOutConnection() { ++timedOutConnections_; }
    void CountRefusal(Refusal why) {
        refusals_[static_cast<size_t>(why)].fetch_add(1, std::memory_order_relaxed);
    }
    void CountDroppedLogLines(std::uint64_t lines) { droppedLogLines_ += lines; }

    // A request read whole, and its answer given.
    void RequestStarted() { Mine().inFlight.fetch_add(1, std::memory_order_relaxed); }
    void RequestEnded() { Mine().inFlight.fetch_sub(1, std::memory_order_relaxed); }

    std::atomic<std::int64_t> openConnections{0};

    std::string Text() const;

private:
    static constexpr std::array<double, 13> bucketSeconds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                             0.1,    0.25,  0.5,    1,     2.5,  5};
    struct PathCounts {
        std::array<std::atomic<std::uint64_t>, 5> byStatusClass{};
        std::array<std::atomic<std::uint64_t>, bucketSeconds.size() + 1> buckets{}; // the last: beyond 5 s
        std::atomic<std::uint64_t> microseconds{0};
    };
    // What the threads count on every request is kept apart per thread (a shard each, taken in turn),
    // so that threads answering at once do not pass the counters' cache lines between them.
    struct alignas(64) Shard {
        explicit Shard(size_t paths) : counts(paths) {}
        std::vector<PathCounts> counts;
        std::atomic<std::int64_t> inFlight{0};
    };
    static constexpr size_t shardCount = 32;
    Shard& Mine();
    // The sum over the shards of what `pick` gives of a shard.
    template <class Pick> std::uint64_t Sum(Pick pick) const;

    std::vector<std::string> paths_; // the last entry stands for every other path
    std::vector<std::unique_ptr<Shard>> shards_;
    std::atomic<std::uint64_t> storageFailures_{0};
    std::atomic<std::uint64_t> refusedConnections_{0};
    std::atomic<std::uint64_t> timedOutConnections_{0};
    std::array<std::atomic<std::uint64_t>, std::size(refusalNames)> refusals_{};
    std::atomic<std::uint64_t> droppedLogLines_{0};
};

} // namespace knifecase::server
