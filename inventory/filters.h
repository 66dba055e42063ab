// What the inventory's and the shop's search and grade menus share.
#pragma once

#include <string_view>

#include "platform/ui.h"
#include "state/grades.h"

namespace inventory {

// A display name contains the search text, ignoring the case of Latin letters.
bool NameMatches(std::string_view name, std::string_view text);
// Whether name a comes before name b from A to Z, ignoring the case of Latin letters.
bool NameBefore(std::string_view a, std::string_view b);

// The grade menu's caption shows a grade's label in its colour.
void ShowGradeLabel(const platform::Ref<platform::Text>& label, const state::Grade& grade);

// The caption shows the localised all-grades entry, in black.
void ShowAllGradesLabel(const platform::Ref<platform::Text>& label);

// Closes the open list of the grade menu this caption belongs to.
void CloseMenuOf(const platform::Ref<platform::Text>& label);

} // namespace inventory
