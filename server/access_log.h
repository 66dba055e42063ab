// The access log: one line per answer, gathered in memory and written by a thread of its own, so
// that no request waits on standard error.
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "server/log.h"

namespace knifecase::server {

class AccessLog {
public:
    explicit AccessLog(Log& log);
    ~AccessLog();

    bool Enabled() const { return log_.Enabled(LogLevel::Info); }
    // Method, path, status and time taken, as an info line; never a form value.
    void Write(std::string_view method, std::string_view path, int status, std::chrono::microseconds elapsed);
    // Writes out what has gathered (shutdown).
    void Flush();

private:
    void FlushLoop();

    // Lines gather in shards chosen by thread, so that threads answering at once seldom meet on a lock.
    struct Shard {
        std::mutex mutex;
        std::string lines;
    };
    std::string TakeAll();

    Log& log_;
    std::array<Shard, 16> shards_;
    std::atomic<size_t> gathered_{0};
    std::mutex mutex_;
    std::condition_variable full_;
    bool stopping_ = false;
    std::thread writer_;
};

} // namespace knifecase::server
