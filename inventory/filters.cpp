// The search match, the order of names and the grade menu caption.
#include "inventory/filters.h"

#include <algorithm>
#include <cctype>
#include <optional>
#include <string>

#include "game/services.h"

namespace inventory {

namespace {

// Helpers for the search and the grade menu: names are compared in lower case, and captions take
// their grade's text and colour. The label functions accept an empty reference and then do
// nothing.
std::string Lower(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

void Paint(platform::Text& label, const state::GradeColour& colour) {
    label.color = {colour.r, colour.g, colour.b, 1};
}

} // namespace

// Matches anywhere in the name, so "ara" finds "Karambit"; an empty text matches every name.
bool NameMatches(std::string_view name, std::string_view text) {
    return Lower(name).find(Lower(text)) != std::string::npos;
}

bool NameBefore(std::string_view a, std::string_view b) {
    return Lower(a) < Lower(b);
}

void ShowGradeLabel(const platform::Ref<platform::Text>& label, const state::Grade& grade) {
    if (!label) return;
    label->text = std::string(grade.label);
    Paint(*label, grade.colour);
}

void ShowAllGradesLabel(const platform::Ref<platform::Text>& label) {
    if (!label) return;
    // Without a caption the old text stays, but the colour still changes.
    if (const std::optional<std::string> caption = game::AllGradesCaption()) label->text = *caption;
    Paint(*label, state::allGradesColour);
}

void CloseMenuOf(const platform::Ref<platform::Text>& label) {
    if (!label) return;
    // Climbs from the label itself through its parents and closes the nearest dropdown only.
    for (platform::GameObject* at = &label->gameObject(); at; at = at->parent())
        if (auto* menu = at->GetComponent<platform::Dropdown>()) {
            menu->Hide();
            return;
        }
}

} // namespace inventory
