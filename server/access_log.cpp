// Access log lines: formatted on the request's thread into a shard, written out in time order by the
// writer thread every few hundred milliseconds or once the shards hold much.
#include "server/access_log.h"

#include <algorithm>
#include <cstdio>

#include "server/clock.h"

namespace knifecase::server {
namespace {

constexpr size_t flushBytes = 256 * 1024;
constexpr auto flushEvery = std::chrono::milliseconds(200);

std::int64_t NowMicros() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// "YYYY-MM-DD HH:MM:SS.mmm", the date part made once per second.
void AppendStamp(std::string& out, std::int64_t micros) {
    static thread_local std::int64_t second = -1;
    static thread_local std::string date;
    if (micros / 1000000 != second) {
        second = micros / 1000000;
        date = FormatUtc(std::chrono::system_clock::time_point(std::chrono::seconds(second)));
    }
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%03d", static_cast<int>(micros / 1000 % 1000));
    out += date;
    out += fraction;
}

} // namespace

AccessLog::AccessLog(Log& log, ServerMetrics& metrics, int linesPerSecond)
    : log_(log), metrics_(metrics), linesPerSecond_(linesPerSecond), writer_([this] { FlushLoop(); }) {}

AccessLog::~AccessLog() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    full_.notify_one();
    writer_.join();
}

AccessLog::Shard& AccessLog::Mine() {
    static std::atomic<size_t> nextShard{0};
    thread_local size_t shard = nextShard.fetch_add(1, std::memory_order_relaxed) % std::size(shards_);
    return shards_[shard];
}

// Counts the line against this second's lines; false when the second has had its share. Once it
// has, the count is only read, so that a flood's threads do not all write the one counter.
bool AccessLog::Admitted(std::int64_t micros, Shard& shard) {
    if (linesPerSecond_ <= 0) return true;
    std::int64_t second = micros / 1000000;
    std::int64_t seen = second_.load(std::memory_order_relaxed);
    if (seen != second && second_.compare_exchange_strong(seen, second, std::memory_order_relaxed))
        inSecond_.store(0, std::memory_order_relaxed);
    if (inSecond_.load(std::memory_order_relaxed) < linesPerSecond_ &&
        inSecond_.fetch_add(1, std::memory_order_relaxed) < linesPerSecond_)
        return true;
    shard.dropped.fetch_add(1, std::memory_order_relaxed);
    return false;
}

void AccessLog::Write(std::string_view method, std::string_view path, int status,
                      std::chrono::microseconds elapsed) {
    Shard& shard = Mine();
    if (!Admitted(NowMicros(), shard)) return;
    thread_local std::string line;
    line = " info ";
    line += ForLog(method);
    line += ' ';
    line += ForLog(path);
    char tail[64];
    std::snprintf(tail, sizeof tail, " %d %.3fms\n", status, static_cast<double>(elapsed.count()) / 1000.0);
    line += tail;
    {
        std::lock_guard lock(shard.mutex);
        shard.text += line;
        shard.marks.push_back({NowMicros(), static_cast<std::uint32_t>(shard.text.size())});
    }
    if (gathered_.fetch_add(line.size(), std::memory_order_relaxed) + line.size() >= flushBytes) {
        std::lock_guard lock(mutex_);
        full_.notify_one();
    }
}

// Every line timed before `cut` is in a shard by now, since a line is timed under its shard's lock:
// those are written in time order, the later ones kept for the next flush.
void AccessLog::WriteBefore(std::int64_t cut) {
    std::vector<Line> lines = std::move(later_);
    later_.clear();
    for (auto& shard : shards_) {
        std::string text;
        std::vector<Mark> marks;
        {
            std::lock_guard lock(shard.mutex);
            text.swap(shard.text);
            marks.swap(shard.marks);
        }
        std::uint32_t begin = 0;
        for (const Mark& mark : marks) {
            lines.push_back({mark.micros, text.substr(begin, mark.end - begin)});
            begin = mark.end;
        }
    }
    gathered_.store(0, std::memory_order_relaxed);
    std::stable_sort(lines.begin(), lines.end(),
                     [](const Line& a, const Line& b) { return a.micros < b.micros; });
    std::string out;
    for (auto& line : lines) {
        if (line.micros >= cut) {
            later_.push_back(std::move(line));
            continue;
        }
        AppendStamp(out, line.micros);
        out += line.text;
    }
    std::uint64_t dropped = 0;
    for (auto& shard : shards_)
        dropped += shard.dropped.exchange(0, std::memory_order_relaxed);
    if (dropped) {
        metrics_.CountDroppedLogLines(dropped);
        AppendStamp(out, cut);
        out += " warn access log: " + std::to_string(dropped) + " lines not written, over " +
               std::to_string(linesPerSecond_) + " a second\n";
    }
    if (!out.empty()) log_.WriteLines(out);
}

void AccessLog::Flush() {
    std::lock_guard lock(flushMutex_);
    WriteBefore(NowMicros() + 1);
}

void AccessLog::FlushLoop() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        full_.wait_for(lock, flushEvery, [&] { return stopping_ || gathered_.load() >= flushBytes; });
        lock.unlock();
        {
            std::lock_guard flushing(flushMutex_);
            WriteBefore(NowMicros());
        }
        lock.lock();
    }
    lock.unlock();
    Flush();
}

} // namespace knifecase::server
