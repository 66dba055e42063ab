// Request counters by path and status class, served as metrics.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace knifecase::server {

class RequestCounters {
public:
    explicit RequestCounters(std::vector<std::string> paths);

    void Count(const std::string& path, int status);
    void CountStorageFailure() { ++storageFailures_; }
    // Prometheus text format.
    std::string Text() const;

private:
    using ByStatusClass = std::array<std::atomic<std::uint64_t>, 5>;

    std::vector<std::string> paths_; // the last entry stands for every other path
    std::vector<ByStatusClass> counts_;
    std::atomic<std::uint64_t> storageFailures_{0};
};

} // namespace knifecase::server
