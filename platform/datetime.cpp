// Calendar arithmetic (days from civil dates and back) and the fixed date-time formats.
#include "platform/datetime.h"

#include <cstdio>

namespace platform {

namespace {

// Converts between calendar dates and a signed count of microseconds since 1970. FromCivil goes
// through DaysFromCivil without checking its arguments, so ParseDateTime calls ValidCivil first;
// ToText returns through CivilFromDays. Both day conversions work in 400-year eras whose years
// begin in March, which puts the leap day last and lets one formula give the month starts.
constexpr std::int64_t microsPerSecond = 1000000;

std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d) {
    // January and February belong to the year before: 1970-01-01 becomes year 1969, day of year
    // 306, and ends as day 0 after the shift by 719468.
    y -= m <= 2;
    // Division truncates toward zero, so negative years are lowered by 399 first; yoe then stays
    // within 0 to 399.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, int& year, int& month, int& day) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    // Takes the leap days out before dividing: the last day of an era, 146096, gives year 399,
    // where a plain division by 365 would give 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    year = static_cast<int>(static_cast<std::int64_t>(yoe) + era * 400 + (month <= 2));
}

bool LeapYear(int y) {
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

bool ValidCivil(int y, int mo, int d, int h, int mi, int s) {
    static const int monthDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must pass here before it indexes monthDays.
    if (y < 1 || y > 9999 || mo < 1 || mo > 12 || d < 1) return false;
    const int days = monthDays[mo - 1] + (mo == 2 && LeapYear(y) ? 1 : 0);
    return d <= days && h >= 0 && h < 24 && mi >= 0 && mi < 60 && s >= 0 && s < 60;
}

// Matches text against a pattern where 'd' is a digit and every other character stands for itself.
bool Matches(std::string_view text, std::string_view pattern) {
    if (text.size() != pattern.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (pattern[i] == 'd' ? (text[i] < '0' || text[i] > '9') : text[i] != pattern[i]) return false;
    }
    return true;
}

// Does not check for digits or length, so Matches must have accepted the text first.
int Number(std::string_view text, std::size_t at, std::size_t count) {
    int value = 0;
    for (std::size_t i = at; i < at + count; ++i)
        value = value * 10 + (text[i] - '0');
    return value;
}

} // namespace

DateTime DateTime::MinValue() {
    return FromCivil(1, 1, 1);
}

DateTime DateTime::FromCivil(int year, int month, int day, int hour, int minute, int second) {
    const std::int64_t seconds =
        DaysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) * 86400 + hour * 3600 +
        minute * 60 + second;
    return FromMicros(seconds * microsPerSecond);
}

std::string DateTime::ToText() const {
    std::int64_t seconds = micros_ / microsPerSecond;
    // Rounds down for times before 1970: -1 microsecond becomes second -1, which the next step
    // turns into day -1 and 23:59:59.
    if (micros_ % microsPerSecond < 0) seconds -= 1;
    std::int64_t days = seconds / 86400, rest = seconds % 86400;
    if (rest < 0) rest += 86400, days -= 1;
    int y, m, d;
    CivilFromDays(days, y, m, d);
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", y, m, d,
                  static_cast<int>(rest / 3600), static_cast<int>(rest / 60 % 60),
                  static_cast<int>(rest % 60));
    return buffer;
}

std::optional<DateTime> ParseDateTime(std::string_view text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n' || text.back() == '\r'))
        text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ')
        text.remove_prefix(1);
    // Dropped before matching, so it is accepted after each format, and no time shift follows from
    // it.
    if (text.ends_with('Z')) text.remove_suffix(1);
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (Matches(text, "dddd-dd-dd dd:dd:dd") || Matches(text, "dddd-dd-ddTdd:dd:dd")) {
        y = Number(text, 0, 4), mo = Number(text, 5, 2), d = Number(text, 8, 2);
        h = Number(text, 11, 2), mi = Number(text, 14, 2), s = Number(text, 17, 2);
    } else if (Matches(text, "dd/dd/dddd dd:dd:dd")) {
        mo = Number(text, 0, 2), d = Number(text, 3, 2), y = Number(text, 6, 4);
        h = Number(text, 11, 2), mi = Number(text, 14, 2), s = Number(text, 17, 2);
    } else if (Matches(text, "dddd-dd-dd")) {
        y = Number(text, 0, 4), mo = Number(text, 5, 2), d = Number(text, 8, 2);
    } else {
        return std::nullopt;
    }
    // The patterns check digits only: 2023-02-30 matches one and is refused here.
    if (!ValidCivil(y, mo, d, h, mi, s)) return std::nullopt;
    return DateTime::FromCivil(y, mo, d, h, mi, s);
}

} // namespace platform
