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
    bool full = false;
    {
        std::lock_guard lock(mutex_);
        buffer_ += line;
        full = buffer_.size() >= flushBytes;
    }
    if (full) full_.notify_one();
}

void AccessLog::Flush() {
    std::string out;
    {
        std::lock_guard lock(mutex_);
        out.swap(buffer_);
    }
    if (!out.empty()) log_.WriteLines(out);
}

void AccessLog::FlushLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        full_.wait_for(lock, flushEvery, [&] { return stopping_ || buffer_.size() >= flushBytes; });
        std::string out;
        out.swap(buffer_);
        lock.unlock();
        if (!out.empty()) log_.WriteLines(out);
        lock.lock();
    }
    std::string out;
    out.swap(buffer_);
    lock.unlock();
    if (!out.empty()) log_.WriteLines(out);
}

} // namespace knifecase::server
