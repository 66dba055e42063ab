// Behaviour of the user-interface elements that does not depend on drawing.
#include "platform/ui.h"

#include <algorithm>
#include <cmath>

#include "platform/json.h"

namespace platform {

// Runs the wired calls between components and keeps the state of input fields, dropdowns, scroll
// views and layouts. The Describe methods register fields and operations by name; a Binding holds
// such a name and InvokeAll looks it up on the target when it runs, so a renamed operation must be
// renamed in its bindings too. Edits, selections and clicks store their new state first and then
// call InvokeAll, where an empty string means success. An open dropdown is itself made of the
// other elements: a ScrollRect, a vertical LayoutGroup and one Button per option bound to Select.
void Binding::Describe(ClassBuilder<Binding>& c) {
    c.Field("target", &Binding::target).Field("op", &Binding::op);
}

// Returns an empty string for a good binding. Both counts pass, because a handler may ignore the
// extra argument: with extraArguments 1 and no fixed arguments, operations taking none or one are
// accepted.
std::string CheckBinding(const Binding& binding, std::size_t extraArguments) {
    if (!binding.target) return "binding to a missing component";
    const OpInfo* op = binding.target->Info().Op(binding.op);
    if (!op) return binding.target->Info().name + " has no operation " + binding.op;
    const std::size_t fixed = binding.args.values().size();
    if (op->arity != fixed && op->arity != fixed + extraArguments)
        return binding.target->Info().name + "." + binding.op + " takes " + std::to_string(op->arity) +
               " argument(s)";
    return {};
}

// A failing binding does not stop the ones after it; only the first error is kept for the caller.
std::string InvokeAll(const std::vector<Binding>& bindings, const Json* extra) {
    std::string firstError;
    // A handler may rebuild the list it came from; work on a copy.
    const std::vector<Binding> calls = bindings;
    for (const Binding& b : calls) {
        std::string error;
        if (!b.target) {
            error = "binding to a missing component";
        } else if (const OpInfo* op = b.target->Info().Op(b.op); !op) {
            error = b.target->Info().name + " has no operation " + b.op;
        } else {
            std::vector<Json> args = b.args.values();
            // The extra value is added only when the operation takes exactly one argument more
            // than the binding fixes. Select bound with a fixed index therefore keeps that index,
            // while Select bound without arguments receives the extra value.
            if (extra && op->arity == args.size() + 1) args.push_back(*extra);
            Component& target = *b.target;
            try {
                error = op->invoke(target, args);
            } catch (const std::exception& e) {
                // An exception becomes an error text like the others, so one throwing handler
                // cannot keep the rest from running.
                error = target.Info().name + "." + b.op + ": " + e.what();
                target.Log(error);
            }
        }
        if (firstError.empty()) firstError = error;
    }
    return firstError;
}

void Text::Describe(ClassBuilder<Text>& c) {
    c.Field("text", &Text::text).Field("color", &Text::color).Field("fontSize", &Text::fontSize);
    c.Field("alignment", &Text::alignment).Field("bold", &Text::bold);
    c.Field("bestFit", &Text::bestFit).Field("minSize", &Text::minSize);
}

void Image::Describe(ClassBuilder<Image>& c) {
    c.Field("sprite", &Image::sprite).Field("color", &Image::color).Field("filled", &Image::filled);
    c.Field("fillMethod", &Image::fillMethod).Field("fillAmount", &Image::fillAmount);
    c.Field("preserveAspect", &Image::preserveAspect).Field("raycastTarget", &Image::raycastTarget);
}

void InputField::Describe(ClassBuilder<InputField>& c) {
    c.Field("text", &InputField::text).Field("placeholder", &InputField::placeholder);
    c.Field("characterLimit", &InputField::characterLimit);
    c.Field("onValueChanged", &InputField::onValueChanged).Field("onEndEdit", &InputField::onEndEdit);
}

// Steps over one lead byte, then over its continuation bytes (10xxxxxx), so at always rests on a
// character boundary. For "aéb" with limit 2 it goes from 0 to 1 to 3 and keeps the three bytes of
// "aé". A negative limit counts as none.
std::string LimitCharacters(const std::string& value, std::int32_t limit) {
    if (limit <= 0) return value;
    std::size_t at = 0;
    for (std::int32_t count = 0; at < value.size() && count < limit; ++count) {
        ++at;
        while (at < value.size() && (static_cast<unsigned char>(value[at]) & 0xC0) == 0x80)
            ++at;
    }
    return value.substr(0, at);
}

void InputField::SetText(const std::string& value) {
    const std::string limited = LimitCharacters(value, characterLimit);
    // Compared after cutting, so text that differs only beyond the limit is no change. A handler
    // that sets the same text again also ends here instead of calling itself forever.
    if (limited == text) return;
    text = limited;
    const Json arg = text;
    InvokeAll(onValueChanged, &arg);
}

// Unlike SetText, runs the change handlers even when the text stays the same. EndEdit reads text
// afresh, so it passes on what a change handler may have put there. An error from the change
// handlers wins over one from the end of the edit.
std::string InputField::Type(const std::string& value) {
    text = LimitCharacters(value, characterLimit);
    const Json arg = text;
    std::string error = InvokeAll(onValueChanged, &arg);
    std::string endError = EndEdit();
    return error.empty() ? endError : error;
}

std::string InputField::EndEdit() {
    const Json arg = text;
    return InvokeAll(onEndEdit, &arg);
}

void Dropdown::Describe(ClassBuilder<Dropdown>& c) {
    c.Field("options", &Dropdown::options).Field("value", &Dropdown::value);
    c.Field("captionText", &Dropdown::captionText).Field("onValueChanged", &Dropdown::onValueChanged);
    c.Op("Show", &Dropdown::Show).Op("Hide", &Dropdown::Hide).Op("Select", &Dropdown::Select);
}

// The list object itself is the open state; no separate flag has to be kept in step. Show and Hide
// must use the same name.
bool Dropdown::IsOpen() const {
    return gameObject().Find("Dropdown List") != nullptr;
}

namespace {

// The lowest point of an object on screen.
float BottomEdge(const GameObject& object) {
    // Checks all four corners, since a rotated or flipped object need not have its lowest one
    // first.
    const Quad quad = object.WorldQuad();
    float bottom = quad[0].y;
    for (const Vec2& corner : quad)
        bottom = std::min(bottom, corner.y);
    return bottom;
}

} // namespace

void Dropdown::Show() {
    if (IsOpen()) return;
    Scene& scene = gameObject().scene();
    GameObject& list = scene.Create("Dropdown List", &gameObject());
    const Vec2 size = gameObject().Size();
    const float full = size.y * static_cast<float>(options.size());
    // A long list stops at the screen's bottom edge and scrolls; it always shows at least one option.
    const float room = std::max(size.y, std::floor((BottomEdge(gameObject()) - 8) / size.y) * size.y);
    // Anchored to the dropdown's bottom edge with the pivot at its own top, the list hangs below
    // the dropdown at the same width.
    list.rect.anchorMin = {0, 0};
    list.rect.anchorMax = {1, 0};
    list.rect.pivot = {0.5f, 1};
    list.rect.sizeDelta = {0, std::min(full, room)};
    list.AddComponent<Image>()->color = {1, 1, 1, 1};
    GameObject& items = scene.Create("Content", &list);
    // Pinned to the top of the list, so that an anchored y of 0 shows the first option and larger
    // values move the content up, as ScrollBy expects.
    items.rect.anchorMin = {0, 1};
    items.rect.anchorMax = {1, 1};
    items.rect.pivot = {0.5f, 1};
    items.rect.sizeDelta = {0, full};
    auto* scroll = list.AddComponent<ScrollRect>();
    scroll->content = &items;
    auto* layout = items.AddComponent<LayoutGroup>();
    layout->kind = LayoutKind::Vertical;
    for (std::size_t i = 0; i < options.size(); ++i) {
        GameObject& item = scene.Create("Item " + std::to_string(i) + ": " + options[i], &items);
        item.rect.sizeDelta = {size.x, size.y};
        // A negative value turns into a huge index here, so no option is marked as chosen.
        item.AddComponent<Image>()->color =
            i == static_cast<std::size_t>(value) ? Color{0.8f, 0.8f, 0.8f, 1} : Color{};
        // The index is a fixed argument, so each button selects its own option without needing an
        // extra value from the click.
        item.AddComponent<Button>()->onClick.push_back(
            Binding{Ref<Component>(this), "Select", Arguments{static_cast<std::int32_t>(i)}});
        GameObject& label = scene.Create("Item Label", &item);
        label.rect.anchorMin = {0, 0};
        label.rect.anchorMax = {1, 1};
        label.rect.sizeDelta = {0, 0};
        label.AddComponent<Text>()->text = options[i];
    }
    layout->Arrange();
    // The chosen option shows when the list opens.
    scroll->ScrollBy({0, size.y * static_cast<float>(value) - list.rect.sizeDelta.y / 2 + size.y / 2});
}

void Dropdown::Hide() {
    if (GameObject* list = gameObject().Find("Dropdown List")) gameObject().scene().Destroy(*list);
}

// Closes the list first, even for an index that is then refused. Value and caption are updated
// before the handlers run, so they see the new choice; choosing the current option again runs none
// of them.
std::string Dropdown::Select(std::int32_t index) {
    Hide();
    if (index < 0 || index >= static_cast<std::int32_t>(options.size()))
        return "no option " + std::to_string(index);
    const bool changed = index != value;
    value = index;
    RefreshCaption();
    if (!changed) return {};
    const Json arg = value;
    return InvokeAll(onValueChanged, &arg);
}

// With no caption or a value outside the options, the old caption text stays.
void Dropdown::RefreshCaption() {
    if (captionText && value >= 0 && value < static_cast<std::int32_t>(options.size()))
        captionText->text = options[static_cast<std::size_t>(value)];
}

void ScrollRect::Describe(ClassBuilder<ScrollRect>& c) {
    c.Field("content", &ScrollRect::content).Field("horizontal", &ScrollRect::horizontal);
    c.Field("vertical", &ScrollRect::vertical);
}

void ScrollRect::ScrollBy(Vec2 delta) {
    if (!content) return;
    GameObject& view = gameObject();
    const Vec2 viewSize = view.Size(), contentSize = content->Size();
    Vec2& at = content->rect.anchoredPosition;
    // Content moves left into negative x: 500 wide in a view of 300, it ranges from -200 to 0. The
    // inner min and max keep both bounds at 0 when the content fits, because clamp needs its lower
    // bound not above its upper one.
    if (horizontal) at.x = std::clamp(at.x + delta.x, std::min(0.0f, viewSize.x - contentSize.x), 0.0f);
    if (vertical) at.y = std::clamp(at.y + delta.y, 0.0f, std::max(0.0f, contentSize.y - viewSize.y));
}

void ScrollRect::Update() {
    if (!content) return;
    const GameObject* first = nullptr;
    for (const auto& child : content->children())
        if (child->activeSelf()) {
            first = child.get();
            break;
        }
    // A new first item means a new page, filter or search; a card taken out further down keeps the
    // place, only held within the shorter list.
    const bool restart = seen_ && first != firstShown_;
    seen_ = true;
    firstShown_ = first;
    if (restart) {
        content->rect.anchoredPosition = {0, 0};
    } else {
        // A zero move only clamps again: at 120 in a view of 180, content that shrinks from 300 to
        // 240 is pulled back to 60.
        ScrollBy({0, 0});
    }
}

void Button::Describe(ClassBuilder<Button>& c) {
    c.Field("onClick", &Button::onClick).Field("interactable", &Button::interactable);
    c.Op("Click", &Button::Click);
}

// Bindings get no extra argument here, so each must fix every argument its operation takes.
std::string Button::Click() {
    if (!interactable || !enabled) return "the button is not interactable";
    return InvokeAll(onClick);
}

void Outline::Describe(ClassBuilder<Outline>& c) {
    c.Field("effectColor", &Outline::effectColor).Field("effectDistance", &Outline::effectDistance);
    // The member is inherited, so its plain address has the base class's type; the cast makes it a
    // member pointer of Outline.
    c.Field("enabled", static_cast<bool Outline::*>(&Outline::enabled));
}

void LayoutGroup::Describe(ClassBuilder<LayoutGroup>& c) {
    c.Field("kind", &LayoutGroup::kind).Field("spacing", &LayoutGroup::spacing);
    c.Field("cellSize", &LayoutGroup::cellSize).Field("columns", &LayoutGroup::columns);
    c.Field("fitContent", &LayoutGroup::fitContent);
}

namespace {

// Places a child so that its rectangle's lower left corner sits at (left, bottom) of the parent's space.
void PlaceChild(GameObject& child, float left, float bottom, Vec2 size) {
    // The position set is that of the pivot, not of the corner: left 10, width 50 and pivot 0.5
    // give x = 35.
    const Vec2 pivot = child.rect.pivot;
    child.SetLocalPosition({left + size.x * pivot.x, bottom + size.y * pivot.y, child.rect.z});
}

Vec2 ScaledSize(const GameObject& child) {
    const Vec2 s = child.Size();
    // A mirrored child has a negative scale but still takes up positive room.
    return {s.x * std::fabs(child.localScale.x), s.y * std::fabs(child.localScale.y)};
}

} // namespace

void LayoutGroup::Arrange() {
    GameObject& box = gameObject();
    std::vector<GameObject*> items;
    for (const auto& child : box.children())
        if (child->activeSelf()) items.push_back(child.get());
    const Vec2 size = box.Size();
    // Child positions count from the box's pivot: a box 200 wide with pivot 0.5 runs from -100 to
    // 100.
    const Vec2 min{-box.rect.pivot.x * size.x, -box.rect.pivot.y * size.y};
    const Vec2 max{min.x + size.x, min.y + size.y};
    if (kind == LayoutKind::Horizontal) {
        float x = min.x + paddingLeft;
        for (GameObject* child : items) {
            const Vec2 s = ScaledSize(*child);
            PlaceChild(*child, x, (min.y + max.y) / 2 - s.y / 2, s);
            x += s.x + spacing.x;
        }
        // The loop adds spacing after the last child too, so one is taken off. Padding 10 on both
        // sides, two children of 50 and spacing 5 give 120 - 5 + 10 = 125.
        const float total = x - min.x - (items.empty() ? 0 : spacing.x) + paddingRight;
        // Only with equal anchors is sizeDelta the size itself; on a stretched axis it is a
        // difference from the parent's size.
        if (fitContent && box.rect.anchorMin.x == box.rect.anchorMax.x) box.rect.sizeDelta.x = total;
    } else if (kind == LayoutKind::Vertical) {
        float y = max.y - paddingTop;
        for (GameObject* child : items) {
            const Vec2 s = ScaledSize(*child);
            PlaceChild(*child, (min.x + max.x) / 2 - s.x / 2, y - s.y, s);
            y -= s.y + spacing.y;
        }
        const float total = max.y - y - (items.empty() ? 0 : spacing.y) + paddingBottom;
        if (fitContent && box.rect.anchorMin.y == box.rect.anchorMax.y) box.rect.sizeDelta.y = total;
    } else {
        const float usable = size.x - paddingLeft - paddingRight;
        // One spacing is added because the last cell needs none after it: 320 usable, cells of 100
        // and spacing 10 give 330 / 110 = 3. At least one column remains when the box is too
        // narrow, which also keeps the divisions by perRow valid.
        const int perRow =
            columns > 0 ? columns
                        : std::max(1, static_cast<int>((usable + spacing.x) / (cellSize.x + spacing.x)));
        for (std::size_t i = 0; i < items.size(); ++i) {
            GameObject& child = *items[i];
            // A stretched child keeps its own sizeDelta, though its position is still worked out
            // from the cell's size.
            if (child.rect.anchorMin == child.rect.anchorMax) child.rect.sizeDelta = cellSize;
            const auto column = static_cast<float>(i % static_cast<std::size_t>(perRow));
            const auto row = static_cast<float>(i / static_cast<std::size_t>(perRow));
            const float left = min.x + paddingLeft + column * (cellSize.x + spacing.x);
            const float top = max.y - paddingTop - row * (cellSize.y + spacing.y);
            PlaceChild(child, left, top - cellSize.y, cellSize);
        }
        // Rounds up so that a part-filled row counts: 7 items in rows of 3 give (7 + 2) / 3 = 3.
        const std::size_t rows =
            (items.size() + static_cast<std::size_t>(perRow) - 1) / static_cast<std::size_t>(perRow);
        // Three rows have two gaps. The check on rows matters because rows - 1 is unsigned and
        // would wrap for an empty grid.
        const float total = paddingTop + paddingBottom + static_cast<float>(rows) * cellSize.y +
                            (rows ? static_cast<float>(rows - 1) * spacing.y : 0);
        if (fitContent && box.rect.anchorMin.y == box.rect.anchorMax.y) box.rect.sizeDelta.y = total;
    }
}

} // namespace platform
