// The one place that pays and charges coins: "Coins" is a 32-bit count in the save record and saturates
// at its limits instead of wrapping around.
#pragma once

#include <cstdint>

#include "platform/prefs.h"

namespace state {

// The value held inside the 32-bit range.
std::int32_t Clamp32(std::int64_t value);

// Adds amount to "Coins" (a negative amount charges) and returns the new count.
std::int32_t AddCoins(platform::Prefs& prefs, std::int64_t amount);

} // namespace state
