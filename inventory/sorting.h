// The orders the inventory can be shown in. The lists themselves keep the order the knives were got
// in (the save record keeps it too); a sort only changes which card is shown where.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "state/items.h"

namespace inventory {

enum class SortOrder : std::int32_t {
    Acquired, // the order the knives were got in
    Value,    // dearest first
    Grade,    // rarest first, then dearest
    Name,     // A to Z, ignoring the case of Latin letters
};
inline constexpr std::int32_t sortOrderCount = 4;

// The order for a menu entry's number, or nothing for a number outside the menu.
std::optional<SortOrder> SortOrderAt(std::int32_t index);

// Positions in the list, in the order they are shown; knives that compare equal keep the order they
// were got in.
std::vector<std::size_t> ShownOrder(const std::vector<InvWeapon>& knives, SortOrder order);

} // namespace inventory
