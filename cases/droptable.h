// The case price table and the drop table that turns a draw of 0..999 into a card's grade.
#pragma once

#include <array>
#include <optional>
#include <span>

#include "platform/random.h"

namespace cases {

inline constexpr int caseCount = 23;
inline constexpr int drawCount = 1000; // a draw is a uniform integer in [0, drawCount)

// One grade's share of a case's draws; low and high are both included.
struct DropBand {
    int grade = 0; // grade index 0 "simple" ... 5 "red"
    int low = 0;
    int high = 0;
};

// The bands of a case in ascending draw order, or an empty span for an index outside 0..22.
std::span<const DropBand> DropBands(int caseIndex);

// The grade index that draw a gives in the case, or -1 when the index or the draw is out of range.
int DropGrade(int caseIndex, int a);

// The declared chance of each grade per card, by grade index (0 for grades the case never gives).
std::array<double, 6> GradeChances(int caseIndex);

// The price in coins, or nothing for the indices that cannot be opened for coins (0, 1, 2).
std::optional<int> CasePrice(int caseIndex);

// One card of the strip: its grade and the position of its picture in that grade's list.
struct Drop {
    int grade = -1;
    int pick = 0;
};

// Rolls one card as the strip does: draw a in [0, 1000), take its grade, then a uniform pick in
// [0, listSizes[grade]).
Drop RollDrop(int caseIndex, const std::array<int, 6>& listSizes, platform::Random& random);

} // namespace cases
