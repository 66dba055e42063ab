// Access log lines: formatted on the request's thread into a shared buffer, written out by the
// writer thread every few hundred milliseconds or once the buffer is large.
#include "server/access_log.h"

#include <cstdio>

#include "server/clock.h"

namespace knifecase::server {
namespace {

constexpr size_t flushBytes = 256 * 1024;
constexpr auto flushEvery = std::chrono::milliseconds(200);

// The stamp of the current second, made once per second and thread.
const std::string& SecondStamp(std::chrono::system_clock::time_point now) {
    thread_local std::string stamp;
    thread_local std::chrono::system_clock::time_point second;
    auto thisSecond = std::chrono::floor<std::chrono::seconds>(now);
    if (stamp.empty() || thisSecond != second) {
        second = thisSecond;
        stamp = FormatUtc(now);
    }
    return stamp;
}

} // namespace

AccessLog::AccessLog(Log& log) : log_(log), writer_([this] { FlushLoop(); }) {}

AccessLog::~AccessLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    full_.notify_one();
    writer_.join();
}

void AccessLog::Write(std::string_view method, std::string_view path, int status,
                      std::chrono::microseconds elapsed) {
    auto now = std::chrono::system_clock::now();
    auto milliseconds = std::chrono::floor<std::chrono::milliseconds>(now).time_since_epoch().count() % 1000;
    char tail[64];
    std::snprintf(tail, sizeof tail, " %d %.3fms\n", status, static_cast<double>(elapsed.count()) / 1000.0);
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(milliseconds));
    std::string line = SecondStamp(now) + fraction + " info " + ForLog(method) + " " + ForLog(path) + tail;
    Shard& shard = shards_[std::hash<std::thread::id>()(std::this_thread::get_id()) % shards_.size()];
    {
        std::lock_guard lock(shard.mutex);
        shard.lines += line;
    }
    if (gathered_.fetch_add(line.size(), std::memory_order_relaxed) + line.size() >= flushBytes) {
        std::lock_guard lock(mutex_);
        full_.notify_one();
    }
}

std::string AccessLog::TakeAll() {
    std::string out;
    for (auto& shard : shards_) {
        std::lock_guard lock(shard.mutex);
        out += shard.lines;
        shard.lines.clear();
    }
    gathered_.store(0, std::memory_order_relaxed);
    return out;
}

void AccessLog::Flush() {
    std::string out = TakeAll();
    if (!out.empty()) log_.WriteLines(out);
}

void AccessLog::FlushLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        full_.wait_for(lock, flushEvery, [&] { return stopping_ || gathered_.load() >= flushBytes; });
        lock.unlock();
        Flush();
        lock.lock();
    }
    lock.unlock();
    Flush();
}

} // namespace knifecase::server
