// The access log: one line per answer, gathered in memory and written by a thread of its own, so
// that no request waits on standard error. Lines come out in the order of their times, and a flood
// cannot fill the disk: past a number of lines a second the rest are counted, not written.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/log.h"
#include "server/metrics.h"

namespace knifecase::server {

class AccessLog {
public:
    // `linesPerSecond`: the most lines written a second; 0 writes every line.
    AccessLog(Log& log, ServerMetrics& metrics, int linesPerSecond);
    ~AccessLog();

    bool Enabled() const { return log_.Enabled(LogLevel::Info); }
    // Method, path, status and time taken, as an info line; never a form value.
    void Write(std::string_view method, std::string_view path, int status, std::chrono::microseconds elapsed);
    // Writes out what has gathered (shutdown).
    void Flush();

private:
    // A line's time, in microseconds since 1970, and where its text ends in its shard.
    struct Mark {
        std::int64_t micros;
        std::uint32_t end;
    };
    // Lines gather in shards chosen by thread, so that threads answering at once seldom meet on a lock.
    // A line's time is taken under its shard's lock, so that a flush holding every line before its cut
    // can write them in order.
    // Lines over the rate are counted in the shard too: a flood's every request counts one.
    struct alignas(64) Shard {
        std::mutex mutex;
        std::string text;
        std::vector<Mark> marks;
        std::atomic<std::uint64_t> dropped{0};
    };
    struct Line {
        std::int64_t micros;
        std::string text;
    };

    Shard& Mine();
    bool Admitted(std::int64_t micros, Shard& shard);
    void WriteBefore(std::int64_t cut);
    void FlushLoop();

    Log& log_;
    ServerMetrics& metrics_;
    const int linesPerSecond_;
    std::atomic<std::int64_t> second_{0};
    std::atomic<int> inSecond_{0};
    std::array<Shard, 16> shards_;
    std::atomic<size_t> gathered_{0};
    std::mutex flushMutex_;   // one flush at a time
    std::vector<Line> later_; // lines taken at a flush but timed after its cut
    std::mutex mutex_;
    std::condition_variable full_;
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace knifecase::server
