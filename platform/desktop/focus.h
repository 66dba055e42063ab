// Keyboard and gamepad on the scene: a visible focus that Tab and the arrows move between the
// controls a click could reach, Enter pressing the focused one and Escape closing the top panel.
#pragma once

#include <SDL2/SDL.h>

#include <optional>
#include <vector>

#include "platform/desktop/dialogs.h"
#include "platform/desktop/input.h"

namespace desktop {

enum class Step { Next, Previous, Up, Down, Left, Right };

class KeyFocus {
public:
    KeyFocus(const SceneRenderer& scene, PointerInput& pointer);

    // Handles a navigation key; false when the key is not one (typing keys go to the pointer's field).
    bool Key(const SDL_Keysym& key);
    void Move(Step step);
    void Activate();
    // Presses the cancel control of the panel on top, after closing any open dropdown list; false when
    // there was nothing to close.
    bool Cancel();
    // Once the keys have moved the focus, a panel that comes on top takes it: its first control.
    void FollowTopPanel();

    // The focused control while a click could still reach it.
    platform::Component* Focused() const;
    // Where the focus ring goes, in scene units: the visible part of the focused control.
    std::optional<Box> Ring() const;

    // A gamepad's D-pad, A and B as the keys they stand for.
    static std::optional<SDL_Keycode> KeyOfButton(Uint8 button);

private:
    struct Target {
        platform::Component* control;
        Box box;           // visible part, scene units
        std::size_t order; // drawing order: later lies on top
    };
    // Controls a click reaches, limited to the top panel when one has a cancel control.
    std::vector<Target> Targets() const;

    const SceneRenderer& scene_;
    PointerInput& pointer_;
    platform::Ref<platform::Component> focused_;
    platform::Ref<platform::GameObject> topPanel_;
    bool keysUsed_ = false;
};

} // namespace desktop
