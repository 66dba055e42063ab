// Coins are paid and charged, and the record's other counts added to, inside its 32-bit range.
#include <gtest/gtest.h>

#include <cstdint>

#include "state/coins.h"

namespace {

TEST(CoinsTest, CreditsAndChargesSaturateAtTheLimits) {
    constexpr std::int32_t top = 2147483647;
    constexpr std::int32_t bottom = -2147483647 - 1;
    const struct {
        std::int32_t coins;
        std::int64_t amount;
        std::int32_t after;
    } cases[] = {
        {100, 250, 350},           {100, -100, 0},
        {2147480000, 20000, top},  {top, top, top},
        {bottom + 5, -10, bottom}, {-50, -std::int64_t{top} * 3, bottom},
    };
    for (const auto& c : cases) {
        platform::Prefs prefs;
        prefs.SetInt("Coins", c.coins);
        EXPECT_EQ(state::AddCoins(prefs, c.amount), c.after) << c.coins << " + " << c.amount;
        EXPECT_EQ(prefs.GetInt("Coins"), c.after);
        // Experience, opened cases and the daily counter are the same kind of count.
        prefs.SetInt("Exp", c.coins);
        EXPECT_EQ(state::AddCount(prefs, "Exp", c.amount), c.after) << c.coins << " + " << c.amount;
    }
}

} // namespace
