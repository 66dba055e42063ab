// The drop table's bands and the case prices.
#include <gtest/gtest.h>

#include "cases/droptable.h"

namespace {

// Checks the drop table and prices as plain functions, without starting the game. DropGrade turns
// a case and a draw from 0 to 999 into one of these grades, or -1 when either is out of range. The
// grades are plain ints because they also index the chances and the list sizes below.
enum : int { simple = 0, aqua = 1, blue = 2, purple = 3, pink = 4, red = 5 };

TEST(DropTable, BandBoundariesAreInclusive) {
    struct Row {
        int caseIndex, a, grade;
    };
    // Neighbouring draws pin each edge: in case 3, 200 is the last purple and 201 the first pink,
    // 990 the last pink and 991 the first red.
    const Row rows[] = {
        {3, 0, purple},   {3, 200, purple},  {3, 201, pink},  {3, 990, pink},    {3, 991, red},
        {3, 999, red},    {6, 100, simple},  {6, 101, blue},  {6, 300, blue},    {6, 301, purple},
        {7, 900, purple}, {7, 901, pink},    {13, 300, blue}, {13, 301, purple}, {16, 50, blue},
        {16, 51, purple}, {20, 220, purple}, {20, 999, pink}, {14, 0, purple},   {14, 999, purple},
        {3, -1, -1},      {3, 1000, -1},     {23, 0, -1},     {-1, 0, -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(cases::DropGrade(row.caseIndex, row.a), row.grade)
            << "case " << row.caseIndex << " a " << row.a;
}

TEST(DropTable, EveryDrawHasAGradeNeverAquaAndTopVaultsNeverRed) {
    for (int c = 0; c < cases::caseCount; ++c)
        for (int a = 0; a < cases::drawCount; ++a) {
            const int grade = cases::DropGrade(c, a);
            ASSERT_GE(grade, 0) << "case " << c << " a " << a;
            EXPECT_NE(grade, aqua);
            if (c == 20 || c == 22) {
                EXPECT_NE(grade, red);
            }
            if (c <= 2 || c == 14) {
                EXPECT_EQ(grade, purple);
            }
        }
}

TEST(DropTable, ChancesMatchTheQuotedShares) {
    const auto c13 = cases::GradeChances(13);
    // Bands start at draw 0 and include their upper bound, so blue up to 300 covers 301 draws,
    // hence 0.301. The four shares add up to 1.
    EXPECT_DOUBLE_EQ(c13[blue], 0.301);
    EXPECT_DOUBLE_EQ(c13[purple], 0.300);
    EXPECT_DOUBLE_EQ(c13[pink], 0.380);
    EXPECT_DOUBLE_EQ(c13[red], 0.019);
    const auto c19 = cases::GradeChances(19);
    EXPECT_DOUBLE_EQ(c19[purple], 0.221);
    EXPECT_DOUBLE_EQ(c19[pink], 0.770);
    EXPECT_DOUBLE_EQ(c19[red], 0.009);
}

TEST(DropTable, Prices) {
    for (int c : {0, 1, 2, 23, -1})
        EXPECT_FALSE(cases::CasePrice(c).has_value()) << c;
    const std::pair<int, int> prices[] = {
        {3, 300},  {5, 300},  {6, 50},    {10, 50},   {11, 510},  {12, 550},  {13, 400},  {14, 65},
        {15, 500}, {16, 100}, {17, 1550}, {18, 2000}, {19, 4000}, {20, 4000}, {21, 3400}, {22, 2000}};
    for (auto [c, price] : prices)
        EXPECT_EQ(cases::CasePrice(c), price) << c;
}

TEST(DropTable, RollPicksWithinTheGradeList) {
    platform::Random random(5);
    // Indexed by grade. The three lowest lists are empty, which suits case 3 since it drops only
    // purple, pink and red.
    const std::array<int, 6> sizes{0, 0, 0, 4, 5, 2};
    for (int n = 0; n < 2000; ++n) {
        const cases::Drop drop = cases::RollDrop(3, sizes, random);
        // Asserted first because the grade indexes sizes below, where -1 would read out of bounds.
        ASSERT_GE(drop.grade, purple);
        EXPECT_GE(drop.pick, 0);
        EXPECT_LT(drop.pick, sizes[drop.grade]);
    }
}

} // namespace
