// The odds tool: observed shares of the real drop roll against the declared table, and its printout.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

#include "cases/droptable.h"
#include "content/catalogue.h"
#include "content/odds.h"

namespace {

const std::string assetsDir = std::string(KNIFECASE_BINARY_DIR) + "/assets";

TEST(Odds, ObservedSharesLieCloseToTheDeclaredChances) {
    const content::Loaded loaded = content::LoadContent(assetsDir + "/data");
    ASSERT_TRUE(loaded.errors.empty());
    platform::Random random(7);
    constexpr int rolls = 200000;
    // Four standard deviations of a share near one half over 200000 rolls.
    constexpr double tolerance = 0.0045;
    for (int c = 0; c < cases::caseCount; ++c) {
        const auto declared = cases::GradeChances(c);
        const auto observed = content::ObservedShares(c, loaded.content.cases[c].WScript, rolls, random);
        for (int g = 0; g < 6; ++g)
            EXPECT_NEAR(observed[g], declared[g], tolerance) << "case " << c << " grade " << g;
    }
}

TEST(Odds, PrintsDeclaredObservedAndKnifeChances) {
    std::ostringstream out;
    ASSERT_EQ(content::RunOdds(assetsDir, 1000, 3, out), 0) << out.str();
    const std::string text = out.str();
    EXPECT_NE(text.find("Case 3 \"Harbor Case\", 300 coins"), std::string::npos) << text;
    EXPECT_NE(text.find("Case 0 \"Recruit Crate\", not sold for coins"), std::string::npos);
    EXPECT_NE(text.find("  purple       20.100%"), std::string::npos);
    EXPECT_NE(text.find("  red           0.900%"), std::string::npos);
    EXPECT_EQ(text.find("aqua "), std::string::npos) << "no case declares or rolls aqua";
    // Case 14 holds eight purple knives, each at one eighth.
    EXPECT_NE(text.find("purple     12.500%"), std::string::npos);
}

TEST(Odds, RefusesNoRolls) {
    std::ostringstream out;
    EXPECT_EQ(content::RunOdds(assetsDir, 0, 1, out), 2);
}

} // namespace
