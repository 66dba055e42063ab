// The one place that pays and charges coins, and adds to the record's other counts: "Coins", "Exp",
// "CaseCount" and "Dailyrew" are 32-bit counts in the save record and saturate at their limits instead
// of wrapping around.
#pragma once

#include <cstdint>

#include "platform/prefs.h"

namespace state {

// The value held inside the 32-bit range.
std::int32_t Clamp32(std::int64_t value);

// Adds amount to "Coins" (a negative amount charges) and returns the new count.
std::int32_t AddCoins(platform::Prefs& prefs, std::int64_t amount);

// Adds amount to the count under key and returns the new count.
std::int32_t AddCount(platform::Prefs& prefs, const char* key, std::int64_t amount);

} // namespace state
