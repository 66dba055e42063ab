// Coin credits and charges and the other counts' additions, saturating at the 32-bit limits.
#include "state/coins.h"

#include <algorithm>
#include <limits>

#include "state/settingkeys.h"

namespace state {

std::int32_t Clamp32(std::int64_t value) {
    using Limits = std::numeric_limits<std::int32_t>;
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, Limits::min(), Limits::max()));
}

std::int32_t AddCoins(platform::Prefs& prefs, std::int64_t amount) {
    return AddCount(prefs, keys::Coins, amount);
}

std::int32_t AddCount(platform::Prefs& prefs, const char* key, std::int64_t amount) {
    const std::int32_t count = Clamp32(prefs.GetInt(key) + amount);
    prefs.SetInt(key, count);
    return count;
}

} // namespace state
