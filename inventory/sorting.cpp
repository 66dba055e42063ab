// The inventory's sort orders.
#include "inventory/sorting.h"

#include <algorithm>
#include <numeric>

#include "inventory/filters.h"
#include "state/grades.h"

namespace inventory {

// Turns a menu number into a sort order, and an order into a list of positions. ShownOrder sorts
// indices with Before and leaves the knives themselves untouched, so position 0 of the result
// names the knife shown first.
std::optional<SortOrder> SortOrderAt(std::int32_t index) {
    if (index < 0 || index >= sortOrderCount) return std::nullopt;
    return static_cast<SortOrder>(index);
}

namespace {

// Whether knife a goes before knife b; equal knives fall back on the order they were got in.
bool Before(const InvWeapon& a, const InvWeapon& b, SortOrder order) {
    switch (order) {
    case SortOrder::Acquired:
        // No knife precedes another, so the stable sort returns 0, 1, 2 and so on.
        return false;
    case SortOrder::Value:
        return a.knifePrice > b.knifePrice;
    case SortOrder::Grade: {
        const int gradeA = state::GradeIndex(a.type), gradeB = state::GradeIndex(b.type);
        // Price decides only within a grade: a higher grade index at price 10 goes ahead of a
        // lower one at 500.
        return gradeA != gradeB ? gradeA > gradeB : a.knifePrice > b.knifePrice;
    }
    case SortOrder::Name:
        return NameBefore(a.weapName, b.weapName);
    }
    return false;
}

} // namespace

std::vector<std::size_t> ShownOrder(const std::vector<InvWeapon>& knives, SortOrder order) {
    std::vector<std::size_t> positions(knives.size());
    std::iota(positions.begin(), positions.end(), std::size_t{0});
    std::stable_sort(positions.begin(), positions.end(),
                     [&](std::size_t a, std::size_t b) { return Before(knives[a], knives[b], order); });
    return positions;
}

} // namespace inventory
