// Date-times as seconds on a proleptic Gregorian calendar, with the fixed text formats the game reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct DateTime {
    std::int64_t seconds = 0; // since 1970-01-01 00:00:00, no time zone of its own

    static DateTime MinValue(); // 0001-01-01 00:00:00
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    // "YYYY-MM-DD HH:MM:SS"
    std::string ToText() const;
    DateTime AddSeconds(double s) const { return {seconds + static_cast<std::int64_t>(s)}; }
    auto operator<=>(const DateTime&) const = default;
};

// Seconds from b to a.
inline std::int64_t SecondsBetween(DateTime a, DateTime b) {
    return a.seconds - b.seconds;
}

// Reads "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DDTHH:MM:SS" (optionally with "Z"), "MM/DD/YYYY HH:MM:SS" and
// "YYYY-MM-DD"; anything else, or an impossible date, is no value.
std::optional<DateTime> ParseDateTime(std::string_view text);

} // namespace platform
