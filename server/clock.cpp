// Server clock, UTC formatting and day numbering.
#include "server/clock.h"

#include <cstdio>
#include <ctime>

namespace knifecase::server {

// Supplies the server's time and turns time points into UTC text and day numbers. An empty source
// is replaced by the system clock here, so Now can call the source unchecked. Now adds the offset
// that Move accumulates; it is atomic, so one thread may move it while another reads.
ServerClock::ServerClock(ClockSource source) : source_(std::move(source)) {
    if (!source_) source_ = [] { return std::chrono::system_clock::now(); };
}

TimePoint ServerClock::Now() const {
    return source_() + std::chrono::seconds(offset_.load());
}

std::string FormatUtc(TimePoint time) {
    // Rounding down rather than toward zero keeps the clock fields from going negative before
    // 1970.
    auto seconds = std::chrono::floor<std::chrono::seconds>(time);
    auto day = std::chrono::floor<std::chrono::days>(seconds);
    std::chrono::year_month_day date{day};
    std::chrono::hh_mm_ss clock{seconds - day};
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02u-%02u %02ld:%02ld:%02ld", int(date.year()),
                  unsigned(date.month()), unsigned(date.day()), long(clock.hours().count()),
                  long(clock.minutes().count()), long(clock.seconds().count()));
    return text;
}

long long DayNumber(TimePoint time, bool localZone) {
    long long seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
    if (localZone) {
        std::time_t when = static_cast<std::time_t>(seconds);
        std::tm parts{};
        localtime_r(&when, &parts);
        // tm_gmtoff is the zone's offset east of UTC at that moment, daylight saving included.
        seconds += parts.tm_gmtoff;
    }
    long long day = seconds / 86400;
    // Division truncates toward zero, so times before 1970 need a correction: -1 second gives 0
    // with remainder -1 and becomes day -1, while -86400 gives -1 exactly and stays.
    return seconds % 86400 < 0 ? day - 1 : day;
}

} // namespace knifecase::server
