// Pointer routing: a press goes to the first clickable element above the topmost hit, a drag to the first
// scroll view; typing edits the focused input field at its caret.
#include "platform/desktop/input.h"

#include <cmath>

#include "platform/engine.h"

namespace desktop {

using platform::Component;
using platform::GameObject;

namespace {

// Goes by type alone: a button that is not interactable still counts, so it takes the press
// instead of passing it to a clickable parent, and Activate then ignores it.
bool Clickable(const Component& c) {
    return dynamic_cast<const platform::Button*>(&c) || dynamic_cast<const platform::InputField*>(&c) ||
           dynamic_cast<const platform::Dropdown*>(&c);
}

platform::ScrollRect* DragHandler(GameObject* object) {
    for (; object; object = object->parent())
        if (auto* scroll = object->GetComponent<platform::ScrollRect>(); scroll && scroll->enabled)
            return scroll;
    return nullptr;
}

// In UTF-8 the bytes after a character's first have the form 10xxxxxx. For the bytes C3 A9, A9 &
// C0 gives 80 and continues, while C3 & C0 gives C0 and starts a character.
bool Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Steps back over continuation bytes to a first byte: in 61 C3 A9, offset 3 goes past 2 and stops
// at 1.
std::size_t PreviousCharacter(const std::string& s, std::size_t at) {
    if (at == 0) return 0;
    do {
        --at;
    } while (at > 0 && Continuation(s[at]));
    return at;
}

std::size_t NextCharacter(const std::string& s, std::size_t at) {
    if (at >= s.size()) return s.size();
    do {
        ++at;
    } while (at < s.size() && Continuation(s[at]));
    return at;
}

// Counts code points, so a base letter followed by a combining accent counts as two.
std::size_t CountCharacters(const std::string& s) {
    std::size_t n = 0;
    for (char c : s)
        n += Continuation(c) ? 0 : 1;
    return n;
}

std::string FirstCharacters(const std::string& s, std::size_t count) {
    std::size_t at = 0;
    for (std::size_t i = 0; i < count && at < s.size(); ++i)
        at = NextCharacter(s, at);
    return s.substr(0, at);
}

// A caret moved onto a character boundary of a text that code may have changed meanwhile.
std::size_t OnBoundary(const std::string& s, std::size_t at) {
    // Clamping comes first so that the loop reads inside the string; the end itself is a valid
    // boundary.
    at = std::min(at, s.size());
    while (at > 0 && at < s.size() && Continuation(s[at]))
        --at;
    return at;
}

} // namespace

// Starts at the object itself and climbs, so a press on a button's label finds the button. Among
// several clickable components on one object the first enabled one wins.
Component* ClickHandler(GameObject* object) {
    for (; object; object = object->parent())
        for (const auto& c : object->components())
            if (c->enabled && Clickable(*c)) return c.get();
    return nullptr;
}

PointerInput::PointerInput(platform::Engine& engine, const SceneRenderer& scene)
    : engine_(engine), scene_(scene) {}

void PointerInput::Press(Vec2 point) {
    pointerDown_ = true;
    dragging_ = swallowed_ = false;
    travelled_ = 0;
    last_ = point;
    pressed_ = nullptr;
    dragTarget_ = nullptr;
    // An open list closes on a press anywhere outside it, and that press does nothing else.
    const std::vector<platform::Dropdown*> open = scene_.OpenDropdowns();
    if (!open.empty() && !scene_.HitsOverlay(point)) {
        for (platform::Dropdown* dropdown : open)
            dropdown->Hide();
        // Move and Release check this flag, so the rest of this press neither drags nor clicks.
        swallowed_ = true;
        return;
    }
    GameObject* hit = scene_.HitTest(point);
    Component* handler = ClickHandler(hit);
    // A press on the field being edited keeps it; a press on anything else, or on nothing, ends
    // the editing.
    if (focused_ && handler != focused_.get()) EndEditing();
    pressed_ = handler;
    pressInside_ = true;
    // Found separately from the click handler, so a button in a list can be pressed and can also
    // start a scroll; Move decides which it becomes.
    dragTarget_ = DragHandler(hit);
}

void PointerInput::Move(Vec2 point, float windowDistance, bool buttonDown) {
    const Vec2 delta = point - last_;
    last_ = point;
    if (!buttonDown || !pointerDown_) {
        hovered_ = dynamic_cast<platform::Button*>(ClickHandler(scene_.HitTest(point)));
        return;
    }
    if (swallowed_) return;
    // Adds up the path in window distance, so the threshold does not depend on the scene's scale,
    // and moving back and forth counts in full.
    travelled_ += windowDistance;
    pressInside_ = pressed_ && ClickHandler(scene_.HitTest(point)) == pressed_.get();
    if (!dragging_ && dragTarget_ && travelled_ >= dragThreshold) {
        dragging_ = true;
        // Once a drag starts the press can no longer become a click, even if it ends on the same
        // control.
        pressed_ = nullptr;
    }
    if (!dragging_ || !dragTarget_) return;
    // The content follows the pointer in its own parent's units.
    const GameObject* space = dragTarget_->content ? dragTarget_->content->parent() : nullptr;
    const platform::Affine toLocal = space ? space->LocalToWorld().Inverse() : platform::Affine{};
    // Subtracting the mapped origin removes the parent's offset and leaves its scale and rotation.
    // With scale 2 and offset 100, a delta of 10 gives -45 - (-50) = 5.
    dragTarget_->ScrollBy(toLocal.Apply(delta) - toLocal.Apply({0, 0}));
}

void PointerInput::Release(Vec2 point) {
    const bool click = pointerDown_ && !swallowed_ && !dragging_ && pressed_ &&
                       ClickHandler(scene_.HitTest(point)) == pressed_.get();
    // The target is read and the state reset before Activate, so a click handler already finds the
    // pointer idle.
    Component* target = pressed_.get();
    pointerDown_ = dragging_ = swallowed_ = false;
    pressed_ = nullptr;
    dragTarget_ = nullptr;
    if (click) Activate(*target);
}

void PointerInput::Wheel(Vec2 point, float dx, float dy) {
    platform::ScrollRect* scroll = DragHandler(scene_.HitTest(point));
    if (!scroll) return;
    // A list that only scrolls sideways takes the usual wheel too.
    Vec2 delta{-dx * kWheelStep, 0};
    // With dx 0 and dy 1 a vertical view gets (0, -kWheelStep) and a sideways one (kWheelStep, 0).
    if (scroll->vertical) {
        delta.y = -dy * kWheelStep;
    } else {
        delta.x += dy * kWheelStep;
    }
    scroll->ScrollBy(delta);
}

// Release and KeyFocus both end here, so mouse and keys have the same effect on a control.
void PointerInput::Activate(Component& target) {
    if (auto* button = dynamic_cast<platform::Button*>(&target)) {
        if (button->interactable) Report(button->gameObject().name, button->Click());
    } else if (auto* field = dynamic_cast<platform::InputField*>(&target)) {
        Focus(field);
    } else if (auto* dropdown = dynamic_cast<platform::Dropdown*>(&target)) {
        if (dropdown->IsOpen()) {
            dropdown->Hide();
        } else {
            dropdown->Show();
        }
    }
}

// ---- Typing --------------------------------------------------------------------------------------

void PointerInput::Focus(platform::InputField* field) {
    if (focused_.get() == field) return;
    // The previous field is ended first; as EndEditing stops text input, SDL_StartTextInput has to
    // come after it.
    EndEditing();
    focused_ = field;
    caret_ = anchor_ = field->text.size();
    composition_.clear();
    blink_ = 0;
    SDL_StartTextInput();
}

void PointerInput::EndEditing() {
    platform::InputField* field = focused_.get();
    // Cleared before EndEdit runs, so code called from there finds no field being edited.
    focused_ = nullptr;
    composition_.clear();
    SDL_StopTextInput();
    if (field) Report(field->gameObject().name, field->EndEdit());
}

void PointerInput::Edit(std::string text, std::size_t caret) {
    // Needs a focused field on entry, but the focus is tested again afterwards because SetText can
    // run handlers that clear it.
    focused_->SetText(text);
    // A change handler may rewrite the text or hide the field.
    caret_ = anchor_ = focused_ ? OnBoundary(focused_->text, caret) : 0;
    blink_ = 0;
}

// Works on the caller's copy and expects the caret on a boundary. In "hello" with anchor 1 and
// caret 4 it leaves "ho" and caret 1. The field changes only when the caller passes the result to
// Edit.
bool PointerInput::EraseSelection(std::string& text, std::size_t& caret) {
    const std::size_t anchor = OnBoundary(text, anchor_);
    if (anchor == caret) return false;
    const std::size_t from = std::min(anchor, caret), to = std::max(anchor, caret);
    text.erase(from, to - from);
    caret = from;
    return true;
}

void PointerInput::Key(const SDL_Keysym& key) {
    if (!focused_) return;
    if (!composition_.empty()) return; // the input method owns the keys while it composes
    std::string text = focused_->text;
    std::size_t caret = OnBoundary(text, caret_);
    blink_ = 0;
    const bool extend = key.mod & KMOD_SHIFT;
    const auto moveTo = [&](std::size_t to) {
        caret_ = to;
        // With Shift held the anchor stays behind, and the span between it and the caret is the
        // selection.
        if (!extend) anchor_ = to;
    };
    switch (key.sym) {
    case SDLK_BACKSPACE:
        if (EraseSelection(text, caret)) {
            Edit(text, caret);
        } else if (caret > 0) {
            const std::size_t from = PreviousCharacter(text, caret);
            text.erase(from, caret - from);
            Edit(text, from);
        }
        break;
    case SDLK_DELETE:
        if (EraseSelection(text, caret)) {
            Edit(text, caret);
        } else if (caret < text.size()) {
            text.erase(caret, NextCharacter(text, caret) - caret);
            Edit(text, caret);
        }
        break;
    case SDLK_LEFT:
        moveTo(PreviousCharacter(text, caret));
        break;
    case SDLK_RIGHT:
        moveTo(NextCharacter(text, caret));
        break;
    case SDLK_HOME:
        moveTo(0);
        break;
    case SDLK_END:
        moveTo(text.size());
        break;
    case SDLK_a:
        if (key.mod & KMOD_CTRL) {
            anchor_ = 0;
            caret_ = text.size();
        }
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_ESCAPE:
        EndEditing();
        break;
    case SDLK_v:
        if ((key.mod & KMOD_CTRL) && SDL_HasClipboardText()) {
            char* pasted = SDL_GetClipboardText();
            std::string line = pasted ? pasted : "";
            // SDL hands over ownership of the clipboard string, so it is freed here once copied.
            SDL_free(pasted);
            // Line breaks are dropped without a space in their place, so "a", a break and "b"
            // paste as "ab".
            std::erase_if(line, [](char c) { return c == '\n' || c == '\r'; });
            // Pasting takes the same path as typing, so it replaces the selection and keeps to the
            // character limit.
            TextTyped(line);
        }
        break;
    default:
        break;
    }
}

void PointerInput::TextTyped(const std::string& typed) {
    composition_.clear();
    if (!focused_ || typed.empty()) return;
    std::string text = focused_->text;
    std::size_t caret = OnBoundary(text, caret_);
    // Typing over a selection replaces it.
    const bool replaced = EraseSelection(text, caret);
    std::string insert = typed;
    if (focused_->characterLimit > 0) {
        // Counted after the selection is gone, so its characters make room. With limit 5 and "ell"
        // selected in "hello", 2 are used and typing "abcd" inserts "abc", giving "habco".
        const std::size_t used = CountCharacters(text);
        const auto limit = static_cast<std::size_t>(focused_->characterLimit);
        if (used >= limit) {
            // Reached when the text is still at the limit after the erasure, as when it was over
            // it before; the erasure is kept and nothing is inserted.
            if (replaced) Edit(text, caret);
            return;
        }
        insert = FirstCharacters(insert, limit - used);
    }
    text.insert(caret, insert);
    Edit(text, caret + insert.size());
}

void PointerInput::Composing(const std::string& text) {
    if (focused_) composition_ = text;
}

void PointerInput::Update(double realSeconds) {
    blink_ += realSeconds;
    // A field that becomes hidden loses the focus without EndEdit being called, unlike in
    // EndEditing.
    if (focused_ && !focused_->gameObject().activeInHierarchy()) {
        focused_ = nullptr;
        composition_.clear();
        SDL_StopTextInput();
    }
    if (focused_) caret_ = OnBoundary(focused_->text, caret_);
}

Look PointerInput::CurrentLook() const {
    Look look;
    // The pressed look goes away while the pointer is off the button and returns with it; pressed_
    // itself is kept.
    if (pointerDown_ && pressInside_) look.pressed = dynamic_cast<const platform::Button*>(pressed_.get());
    if (!pointerDown_) look.hovered = hovered_.get();
    look.focused = focused_.get();
    look.caret = caret_;
    look.anchor = anchor_;
    look.composition = composition_;
    // Shown for the first half of each second: 2.3 leaves 0.3 and shows it, 2.7 leaves 0.7 and
    // hides it. Resetting blink_ on a key or edit therefore makes the caret visible at once.
    look.caretShown = std::fmod(blink_, 1.0) < 0.5;
    return look;
}

bool PointerInput::FocusedQuad(platform::Quad& quad) const {
    if (!focused_) return false;
    quad = focused_->gameObject().WorldQuad();
    return true;
}

void PointerInput::Report(const std::string& what, const std::string& error) const {
    if (!error.empty()) engine_.Log("desktop: " + what + ": " + error);
}

} // namespace desktop
