// The server's clock: a source of time (the system's or one given by the embedding game) plus an
// offset the console can move.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <string>

namespace knifecase::server {

using TimePoint = std::chrono::system_clock::time_point;
using ClockSource = std::function<TimePoint()>;

class ServerClock {
public:
    explicit ServerClock(ClockSource source);

    TimePoint Now() const;
    void Move(std::chrono::seconds delta) { offset_ += delta.count(); }

private:
    ClockSource source_;
    std::atomic<long long> offset_{0};
};

// "YYYY-MM-DD HH:MM:SS" in UTC, the form the time endpoint answers.
std::string FormatUtc(TimePoint time);

// Whole days since 1970-01-01 of the civil date at `time`, in UTC or in the process's local zone.
long long DayNumber(TimePoint time, bool localZone);

} // namespace knifecase::server
