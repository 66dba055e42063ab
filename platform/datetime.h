// Date-times as microseconds on a proleptic Gregorian calendar, with the fixed text formats the game reads.
#pragma once

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Microseconds since 1970-01-01 00:00:00, no time zone of its own: the clock's fraction of a second
// counts in every difference, while every text form holds whole seconds. Built only by name, so a count
// of seconds cannot pass for one of microseconds.
class DateTime {
public:
    DateTime() = default;
    static DateTime FromMicros(std::int64_t micros) { return DateTime(micros); }
    static DateTime MinValue(); // 0001-01-01 00:00:00
    static DateTime FromCivil(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    std::int64_t Micros() const { return micros_; }
    // "YYYY-MM-DD HH:MM:SS", the fraction of a second dropped
    std::string ToText() const;
    DateTime AddSeconds(double s) const {
        return DateTime(micros_ + static_cast<std::int64_t>(std::llround(s * 1e6)));
    }
    auto operator<=>(const DateTime&) const = default;

private:
    explicit DateTime(std::int64_t micros) : micros_(micros) {}
    std::int64_t micros_ = 0;
};

// Seconds from b to a, with their fraction.
inline double SecondsBetween(DateTime a, DateTime b) {
    return static_cast<double>(a.Micros() - b.Micros()) / 1e6;
}

// Reads "YYYY-MM-DD HH:MM:SS", "YYYY-MM-DDTHH:MM:SS" (optionally with "Z"), "MM/DD/YYYY HH:MM:SS" and
// "YYYY-MM-DD"; anything else, or an impossible date, is no value.
std::optional<DateTime> ParseDateTime(std::string_view text);

} // namespace platform
