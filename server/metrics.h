// The operators' view of a running server: requests and their latency by path, open connections,
// requests in flight, storage failures; served as Prometheus text.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace knifecase::server {

class ServerMetrics {
public:
    // `paths` are counted by name; every other path counts as "other".
    explicit ServerMetrics(std::vector<std::string> paths);

    void CountRequest(const std::string& path, int status, std::chrono::microseconds elapsed);
    void CountStorageFailure() { ++storageFailures_; }
    void CountRefusedConnection() { ++refusedConnections_; }
    void CountTimedOutConnection() { ++timedOutConnections_; }

    std::atomic<std::int64_t> openConnections{0};
    std::atomic<std::int64_t> requestsInFlight{0};

    std::string Text() const;

private:
    static constexpr std::array<double, 13> bucketSeconds = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025, 0.05,
                                                             0.1,    0.25,  0.5,    1,     2.5,  5};
    struct PathCounts {
        std::array<std::atomic<std::uint64_t>, 5> byStatusClass{};
        std::array<std::atomic<std::uint64_t>, bucketSeconds.size() + 1> buckets{}; // the last: beyond 5 s
        std::atomic<std::uint64_t> microseconds{0};
    };

    std::vector<std::string> paths_; // the last entry stands for every other path
    std::vector<PathCounts> counts_;
    std::atomic<std::uint64_t> storageFailures_{0};
    std::atomic<std::uint64_t> refusedConnections_{0};
    std::atomic<std::uint64_t> timedOutConnections_{0};
};

} // namespace knifecase::server
