// Focus movement: Tab in reading order, arrows to the nearest control that way, both among the
// controls that lie on top, so the keys reach exactly what the mouse can.
#include "platform/desktop/focus.h"

#include <algorithm>
#include <cmath>
#include <tuple>

namespace desktop {

using platform::Component;
using platform::GameObject;

namespace {

// Controls whose centres lie within one band count as one row for Tab.
constexpr float kRowBand = 24;
// Off-axis distance weighs more than distance along the arrow, so the focus keeps to its line.
constexpr float kSideWeight = 2;

Box VisibleBox(const HitEntry& hit) {
    const Clip box = hit.clip.Intersect(hit.quad);
    return {box.min, box.max};
}

bool Pressable(const Component& control) {
    if (auto* button = dynamic_cast<const platform::Button*>(&control)) return button->interactable;
    return true;
}

bool Within(const GameObject* object, const GameObject* ancestor) {
    for (; object; object = object->parent())
        if (object == ancestor) return true;
    return false;
}

bool IsCancel(const Component* control) {
    auto* button = dynamic_cast<const platform::Button*>(control);
    return button && button->cancel;
}

// The cancel control of the panel on top, or null: a dialog inside a panel lies on top of it even when
// the panel's own close control is drawn later; otherwise the later drawn wins.
template <class Targets> auto TopCancel(Targets& targets) -> decltype(&targets[0]) {
    decltype(&targets[0]) top = nullptr;
    for (auto& target : targets) {
        if (!IsCancel(target.control)) continue;
        if (!top) {
            top = &target;
            continue;
        }
        const GameObject* panel = target.control->gameObject().parent();
        const GameObject* topPanel = top->control->gameObject().parent();
        const bool inside = panel != topPanel && Within(panel, topPanel);
        const bool outside = panel != topPanel && Within(topPanel, panel);
        if (inside || (!outside && target.order > top->order)) top = &target;
    }
    return top;
}

} // namespace

KeyFocus::KeyFocus(const SceneRenderer& scene, PointerInput& pointer) : scene_(scene), pointer_(pointer) {}

std::vector<KeyFocus::Target> KeyFocus::Targets() const {
    const bool listOpen = !scene_.OpenDropdowns().empty();
    std::vector<Target> targets;
    const std::vector<HitEntry>& hits = scene_.Hits();
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const HitEntry& hit = hits[i];
        if (!hit.object || (listOpen && !hit.overlay)) continue;
        Component* control = ClickHandler(hit.object.get());
        if (!control || &control->gameObject() != hit.object.get() || !Pressable(*control)) continue;
        const Box box = VisibleBox(hit);
        if (box.max.x <= box.min.x || box.max.y <= box.min.y) continue;
        // Reachable when a click on its visible middle lands on it.
        if (ClickHandler(scene_.HitTest(box.Centre())) != control) continue;
        targets.push_back(Target{control, box, i});
    }
    // A panel with a close control is the screen on top: the keys stay inside it.
    if (const Target* top = TopCancel(targets)) {
        const GameObject* panel = top->control->gameObject().parent();
        std::erase_if(targets, [panel](const Target& t) { return !Within(&t.control->gameObject(), panel); });
    }
    std::sort(targets.begin(), targets.end(), [](const Target& a, const Target& b) {
        const auto key = [](const Target& t) {
            return std::make_tuple(-std::floor(t.box.Centre().y / kRowBand), t.box.Centre().x, t.order);
        };
        return key(a) < key(b);
    });
    return targets;
}

Component* KeyFocus::Focused() const {
    for (const Target& target : Targets())
        if (target.control == focused_.get()) return target.control;
    return nullptr;
}

std::optional<Box> KeyFocus::Ring() const {
    if (!focused_) return std::nullopt;
    for (const Target& target : Targets())
        if (target.control == focused_.get()) return target.box;
    return std::nullopt;
}

void KeyFocus::FollowTopPanel() {
    std::vector<Target> targets = Targets();
    const Target* top = TopCancel(targets);
    GameObject* panel = top ? top->control->gameObject().parent() : nullptr;
    if (panel == topPanel_.get()) return;
    topPanel_ = panel;
    if (keysUsed_ && panel && !targets.empty()) focused_ = targets.front().control;
}

void KeyFocus::Move(Step step) {
    keysUsed_ = true;
    const std::vector<Target> targets = Targets();
    if (targets.empty()) return;
    const auto current = std::find_if(targets.begin(), targets.end(),
                                      [this](const Target& t) { return t.control == focused_.get(); });
    if (current == targets.end()) {
        focused_ = (step == Step::Previous ? targets.back() : targets.front()).control;
        return;
    }
    if (step == Step::Next || step == Step::Previous) {
        const std::size_t at = static_cast<std::size_t>(current - targets.begin());
        const std::size_t n = targets.size();
        focused_ = targets[(step == Step::Next ? at + 1 : at + n - 1) % n].control;
        return;
    }
    const Vec2 from = current->box.Centre();
    const Vec2 way = step == Step::Up     ? Vec2{0, 1}
                     : step == Step::Down ? Vec2{0, -1}
                     : step == Step::Left ? Vec2{-1, 0}
                                          : Vec2{1, 0};
    const Target* best = nullptr;
    float bestScore = 0;
    for (const Target& target : targets) {
        const Vec2 d = target.box.Centre() - from;
        const float along = d.x * way.x + d.y * way.y;
        if (along < 1) continue;
        const float score = along + kSideWeight * std::fabs(d.x * way.y - d.y * way.x);
        if (!best || score < bestScore) {
            best = &target;
            bestScore = score;
        }
    }
    if (best) focused_ = best->control;
}

void KeyFocus::Activate() {
    Component* control = Focused();
    if (!control) return;
    // An option closes its list; the focus goes back to the list's dropdown.
    platform::Dropdown* owner = nullptr;
    for (GameObject* up = control->gameObject().parent(); up && !owner; up = up->parent())
        owner = up->GetComponent<platform::Dropdown>();
    pointer_.Activate(*control);
    if (owner && !owner->IsOpen()) focused_ = owner;
}

bool KeyFocus::Cancel() {
    const std::vector<platform::Dropdown*> open = scene_.OpenDropdowns();
    if (!open.empty()) {
        for (platform::Dropdown* dropdown : open)
            dropdown->Hide();
        focused_ = open.front();
        return true;
    }
    const std::vector<Target> targets = Targets();
    const Target* top = TopCancel(targets);
    if (top) pointer_.Activate(*top->control);
    return top != nullptr;
}

bool KeyFocus::Key(const SDL_Keysym& key) {
    // While a field takes typing only Tab leaves it; every other key edits.
    if (pointer_.Focused()) {
        if (key.sym != SDLK_TAB) return false;
        pointer_.EndEditing();
    }
    switch (key.sym) {
    case SDLK_TAB:
        Move(key.mod & KMOD_SHIFT ? Step::Previous : Step::Next);
        return true;
    case SDLK_UP:
        Move(Step::Up);
        return true;
    case SDLK_DOWN:
        Move(Step::Down);
        return true;
    case SDLK_LEFT:
        Move(Step::Left);
        return true;
    case SDLK_RIGHT:
        Move(Step::Right);
        return true;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        Activate();
        return true;
    case SDLK_ESCAPE:
        Cancel();
        return true;
    default:
        return false;
    }
}

std::optional<SDL_Keycode> KeyFocus::KeyOfButton(Uint8 button) {
    switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return SDLK_UP;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return SDLK_DOWN;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return SDLK_LEFT;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return SDLK_RIGHT;
    case SDL_CONTROLLER_BUTTON_A:
        return SDLK_RETURN;
    case SDL_CONTROLLER_BUTTON_B:
        return SDLK_ESCAPE;
    default:
        return std::nullopt;
    }
}

} // namespace desktop
