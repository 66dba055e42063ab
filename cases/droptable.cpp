// The drop and price tables of the 23 cases.
#include "cases/droptable.h"

#include <vector>

namespace cases {
namespace {

// Index 1 is left out because no band below gives it; the values also index six-slot arrays such
// as GradeChances' result.
enum : int { simple = 0, blue = 2, purple = 3, pink = 4, red = 5 };

using Bands = std::vector<DropBand>;

// In each list the bands start at 0, follow on without gap or overlap and end at 999, so every
// draw has exactly one grade; moving a high means moving the next low.
const std::array<Bands, caseCount>& Table() {
    static const Bands purpleOnly{{purple, 0, 999}};
    static const Bands low300{{purple, 0, 200}, {pink, 201, 990}, {red, 991, 999}};
    static const Bands cheap{{simple, 0, 100}, {blue, 101, 300}, {purple, 301, 999}};
    static const Bands cheapPink{{simple, 0, 100}, {blue, 101, 300}, {purple, 301, 900}, {pink, 901, 999}};
    static const Bands mid500{{purple, 0, 400}, {pink, 401, 980}, {red, 981, 999}};
    static const Bands case13{{blue, 0, 300}, {purple, 301, 600}, {pink, 601, 980}, {red, 981, 999}};
    static const Bands case16{{blue, 0, 50}, {purple, 51, 700}, {pink, 701, 980}, {red, 981, 999}};
    static const Bands high{{purple, 0, 600}, {pink, 601, 990}, {red, 991, 999}};
    static const Bands top{{purple, 0, 220}, {pink, 221, 990}, {red, 991, 999}};
    static const Bands topNoRed{{purple, 0, 220}, {pink, 221, 999}};
    static const std::array<Bands, caseCount> table{
        purpleOnly, purpleOnly, purpleOnly,           // 0, 1, 2
        low300,     low300,     low300,               // 3, 4, 5
        cheap,      cheapPink,  cheapPink,            // 6, 7, 8
        cheap,      cheap,                            // 9, 10
        mid500,     mid500,     case13,               // 11, 12, 13
        purpleOnly, mid500,     case16,               // 14, 15, 16
        high,       high,                             // 17, 18
        top,        topNoRed,   top,        topNoRed, // 19, 20, 21, 22
    };
    return table;
}

// 0 for the indices that are never sold for coins.
constexpr std::array<int, caseCount> prices{0,   0,   0,  300, 300, 300,  50,   50,   50,   50,   50,  510,
                                            550, 400, 65, 500, 100, 1550, 2000, 4000, 4000, 3400, 2000};

} // namespace

std::span<const DropBand> DropBands(int caseIndex) {
    if (caseIndex < 0 || caseIndex >= caseCount) return {};
    // The table is a function static, so the span stays valid after the return.
    return Table()[caseIndex];
}

int DropGrade(int caseIndex, int a) {
    // A bad case index gives no bands and falls through to -1. In case 3, draw 200 is still purple
    // and 201 is pink.
    for (const DropBand& band : DropBands(caseIndex))
        if (a >= band.low && a <= band.high) return band.grade;
    return -1;
}

std::array<double, 6> GradeChances(int caseIndex) {
    std::array<double, 6> chances{};
    // Both ends count, hence the + 1: red in case 3 is 991 to 999, 9 draws, a chance of 0.009.
    for (const DropBand& band : DropBands(caseIndex))
        chances[band.grade] += static_cast<double>(band.high - band.low + 1) / drawCount;
    return chances;
}

std::optional<int> CasePrice(int caseIndex) {
    // Cases 0 to 2 hold price 0, which a caller comparing coins would take as affordable, so they
    // return nothing instead.
    if (caseIndex < 3 || caseIndex >= caseCount) return std::nullopt;
    return prices[caseIndex];
}

Drop RollDrop(int caseIndex, const std::array<int, 6>& listSizes, platform::Random& random) {
    Drop drop;
    drop.grade = DropGrade(caseIndex, random.Range(0, drawCount));
    // Without this check a grade of -1 would index listSizes out of bounds; such a drop keeps pick
    // 0.
    if (drop.grade >= 0) drop.pick = random.Range(0, listSizes[drop.grade]);
    return drop;
}

} // namespace cases
