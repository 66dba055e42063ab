// Metrics counting and their Prometheus text.
#include "server/metrics.h"

#include <algorithm>
#include <cstdio>

namespace knifecase::server {
namespace {

// Opens one metric's block in the Prometheus text format. Text calls it once per name, just before
// that name's samples, because the format wants HELP and TYPE ahead of them and a name's lines
// kept together.
void Head(std::string& text, const char* name, const char* type, const char* help) {
    text += std::string("# HELP ") + name + " " + help + "\n# TYPE " + name + " " + type + "\n";
}

// At most six significant digits, without trailing zeros: 0.25 gives "0.25" and 1234567 gives
// "1.23457e+06", a form Prometheus also reads.
std::string Number(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

} // namespace

ServerMetrics::ServerMetrics(std::vector<std::string> paths) : paths_(std::move(paths)) {
    // Must come before the shards are made, since each is sized by paths_.size(), and must stay
    // the last entry, because CountRequest relies on that position.
    paths_.push_back("other");
    for (size_t i = 0; i < shardCount; ++i)
        shards_.push_back(std::make_unique<Shard>(paths_.size()));
}

// A thread takes the next shard number at its first call and keeps it, so threads spread over the
// shards and seldom contend for one counter. With more than shardCount threads some share a shard,
// so the counts still have to be atomic.
ServerMetrics::Shard& ServerMetrics::Mine() {
    static std::atomic<size_t> nextShard{0};
    thread_local size_t shard = nextShard.fetch_add(1, std::memory_order_relaxed) % shardCount;
    return *shards_[shard];
}

// Adds one counter over all shards; `pick` returns a reference to the atomic in a given shard.
// Counting goes on meanwhile, so two sums need not belong to the same instant.
template <class Pick> std::uint64_t ServerMetrics::Sum(Pick pick) const {
    std::uint64_t sum = 0;
    for (const auto& shard : shards_)
        sum += static_cast<std::uint64_t>(pick(*shard).load(std::memory_order_relaxed));
    return sum;
}

void ServerMetrics::CountRequest(const std::string& path, int status, std::chrono::microseconds elapsed) {
    // The search leaves out the last entry, so a path that isn't listed ends on the index of
    // "other". Paths made up by clients therefore add no new labels.
    size_t index = std::find(paths_.begin(), paths_.end() - 1, path) - paths_.begin();
    PathCounts& counts = Mine().counts[index];
    // 404 gives 4 and so index 3, printed as "4xx"; a status outside 100 to 599 lands in the
    // nearest class.
    size_t statusClass = static_cast<size_t>(std::clamp(status / 100, 1, 5) - 1);
    counts.byStatusClass[statusClass].fetch_add(1, std::memory_order_relaxed);
    double seconds = static_cast<double>(elapsed.count()) / 1e6;
    // Finds the first bound not below the time, so a time equal to a bound counts under it, as
    // "le" requires. A time above every bound gets the index past the last one, the "+Inf" bucket.
    // The bounds must be ascending.
    size_t bucket =
        std::lower_bound(bucketSeconds.begin(), bucketSeconds.end(), seconds) - bucketSeconds.begin();
    counts.buckets[bucket].fetch_add(1, std::memory_order_relaxed);
    counts.microseconds.fetch_add(static_cast<std::uint64_t>(elapsed.count()), std::memory_order_relaxed);
}

std::string ServerMetrics::Text() const {
    std::string text;
    Head(text, "knifecase_requests_total", "counter", "Requests answered, by path and status class.");
    for (size_t i = 0; i < paths_.size(); ++i) {
        for (size_t statusClass = 0; statusClass < 5; ++statusClass) {
            auto count =
                Sum([&](const Shard& shard) -> auto& { return shard.counts[i].byStatusClass[statusClass]; });
            if (count == 0) continue;
            text += "knifecase_requests_total{path=\"" + paths_[i] + "\",status=\"" +
                    std::to_string(statusClass + 1) + "xx\"} " + std::to_string(count) + "\n";
        }
    }
    Head(text, "knifecase_request_duration_seconds", "histogram",
         "Time from a whole request to its answer, by path.");
    for (size_t i = 0; i < paths_.size(); ++i) {
        auto microseconds = Sum([&](const Shard& shard) -> auto& { return shard.counts[i].microseconds; });
        std::array<std::uint64_t, bucketSeconds.size() + 1> buckets;
        for (size_t bucket = 0; bucket < buckets.size(); ++bucket)
            buckets[bucket] =
                Sum([&](const Shard& shard) -> auto& { return shard.counts[i].buckets[bucket]; });
        // A request that took 0 microseconds shows only in the first bucket, so the time alone
        // can't tell that a path had none.
        if (microseconds == 0 && buckets[0] == 0) continue;
        std::uint64_t total = 0;
        std::string label = "knifecase_request_duration_seconds_bucket{path=\"" + paths_[i] + "\",le=\"";
        for (size_t bucket = 0; bucket < buckets.size(); ++bucket) {
            // Shards hold separate counts per bucket, but Prometheus expects cumulative ones: 2,
            // 1, 0 is written as 2, 3, 3.
            total += buckets[bucket];
            std::string bound = bucket < bucketSeconds.size() ? Number(bucketSeconds[bucket]) : "+Inf";
            text += label + bound + "\"} " + std::to_string(total) + "\n";
        }
        std::string path = "{path=\"" + paths_[i] + "\"} ";
        text += "knifecase_request_duration_seconds_sum" + path +
                Number(static_cast<double>(microseconds) / 1e6) + "\n";
        // Taken from the same running total as the "+Inf" bucket, so the two agree even while
        // requests are being counted.
        text += "knifecase_request_duration_seconds_count" + path + std::to_string(total) + "\n";
    }
    Head(text, "knifecase_open_connections", "gauge", "Client connections open now.");
    text += "knifecase_open_connections " + std::to_string(openConnections.load()) + "\n";
    Head(text, "knifecase_requests_in_flight", "gauge", "Requests read whole and not yet answered.");
    // Sum works in unsigned numbers; casting back restores the sign, so shards of 3 and -1 would
    // give 2.
    auto inFlight =
        static_cast<std::int64_t>(Sum([](const Shard& shard) -> auto& { return shard.inFlight; }));
    text += "knifecase_requests_in_flight " + std::to_string(inFlight) + "\n";
    Head(text, "knifecase_connections_refused_total", "counter",
         "Connections answered 503 at the connection limit.");
    text += "knifecase_connections_refused_total " + std::to_string(refusedConnections_.load()) + "\n";
    Head(text, "knifecase_connections_timed_out_total", "counter",
         "Connections closed for a request, body or reply too slow, or idle too long.");
    text += "knifecase_connections_timed_out_total " + std::to_string(timedOutConnections_.load()) + "\n";
    Head(text, "knifecase_refusals_total", "counter", "Requests and connections refused, by reason.");
    // refusalNames is read by the same index as refusals_, so both must keep the same order.
    // Reasons with a zero count are written too.
    for (size_t i = 0; i < refusals_.size(); ++i)
        text += std::string("knifecase_refusals_total{reason=\"") + refusalNames[i] + "\"} " +
                std::to_string(refusals_[i].load()) + "\n";
    Head(text, "knifecase_access_log_dropped_total", "counter",
         "Access lines not written because they came faster than the access log's rate.");
    text += "knifecase_access_log_dropped_total " + std::to_string(droppedLogLines_.load()) + "\n";
    Head(text, "knifecase_storage_failures_total", "counter", "Requests that the database failed.");
    text += "knifecase_storage_failures_total " + std::to_string(storageFailures_.load()) + "\n";
    return text;
}

} // namespace knifecase::server
