// The seeded source gives one fixed sequence everywhere, and its bounds hold.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/random.h"

namespace {

// These sequences are the reference for every build: a seed must give the same game on every standard
// library, so they may only change together with the way draws are made.
TEST(RandomTest, ASeedGivesAFixedSequenceOfIntegersAndFloats) {
    const struct {
        int low, high;
        std::vector<int> draws;
    } cases[] = {
        {0, 1000, {612, 794, 265, 334, 6, 140}},
        {0, 6, {3, 4, 1, 2, 0, 0}},
        {-5, 5, {1, 2, -3, -2, -5, -4}},
        {INT_MIN, INT_MAX, {483976435, 1265795865, -1006494920, -711688190, -2120879331, -1545301178}},
    };
    for (const auto& c : cases) {
        platform::Random random(2024);
        std::vector<int> draws;
        for (std::size_t i = 0; i < c.draws.size(); ++i)
            draws.push_back(random.Range(c.low, c.high));
        EXPECT_EQ(draws, c.draws) << "[" << c.low << ", " << c.high << ")";
    }
    platform::Random random(2024);
    const std::vector<float> expected = {255.901474f, 257.357727f, 253.125259f, 253.674377f};
    for (const float value : expected)
        EXPECT_EQ(random.Range(251.0f, 259.0f), value);
}

TEST(RandomTest, IntegersStayInTheHalfOpenRangeAndReachBothEnds) {
    platform::Random random(3);
    std::vector<int> seen(7, 0);
    for (int i = 0; i < 7000; ++i) {
        const int value = random.Range(-3, 4);
        ASSERT_GE(value, -3);
        ASSERT_LT(value, 4);
        ++seen[static_cast<std::size_t>(value + 3)];
    }
    for (const int count : seen)
        EXPECT_NEAR(count, 1000, 120);
    EXPECT_EQ(random.Range(5, 5), 5);
    EXPECT_EQ(random.Range(5, 2), 5);
    EXPECT_EQ(random.Range(9, 10), 9);
    EXPECT_EQ(random.Range(1.5f, 1.5f), 1.5f);
}

} // namespace
