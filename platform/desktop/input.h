// Mouse and keyboard on the scene: clicks on what lies on top, drags and wheel on scroll views, typing
// into the focused field (keys that move the focus are the KeyFocus's).
#pragma once

#include <SDL2/SDL.h>

#include "platform/desktop/draw.h"

namespace desktop {

// The clickable element (button, input field, dropdown) an object belongs to: its own or an ancestor's.
platform::Component* ClickHandler(platform::GameObject* object);

class PointerInput {
public:
    PointerInput(platform::Engine& engine, const SceneRenderer& scene);

    // Points in scene units; distances in window pixels decide when a press becomes a drag.
    void Press(Vec2 point);
    void Move(Vec2 point, float windowDistance, bool buttonDown);
    void Release(Vec2 point);
    void Wheel(Vec2 point, float dx, float dy);
    void Key(const SDL_Keysym& key);
    void TextTyped(const std::string& text);
    void Composing(const std::string& text);

    // Forgets elements that died or were hidden, and blinks the caret.
    void Update(double realSeconds);
    Look CurrentLook() const;
    platform::InputField* Focused() const { return focused_.get(); }
    // Where the focused field sits, in scene units, for the input method's window.
    bool FocusedQuad(platform::Quad& quad) const;
    // What a click does: a button's operations, typing into a field, a dropdown's list.
    void Activate(platform::Component& target);
    void EndEditing();

    static constexpr float kDragThreshold = 8; // window pixels
    static constexpr float kWheelStep = 40;    // scene units per notch
    // Where pixels are small and fingers unsteady (a phone), the front end asks for a longer way.
    float dragThreshold = kDragThreshold;

private:
    void Focus(platform::InputField* field);
    void Edit(std::string text, std::size_t caret);
    // Removes the selected text, if any; true when there was some.
    bool EraseSelection(std::string& text, std::size_t& caret);
    void Report(const std::string& what, const std::string& error) const;

    platform::Engine& engine_;
    const SceneRenderer& scene_;
    platform::Ref<platform::Component> pressed_;
    platform::Ref<platform::ScrollRect> dragTarget_;
    platform::Ref<platform::Button> hovered_;
    platform::Ref<platform::InputField> focused_;
    bool pointerDown_ = false, pressInside_ = false, dragging_ = false, swallowed_ = false;
    float travelled_ = 0;
    Vec2 last_;
    std::size_t caret_ = 0;
    std::size_t anchor_ = 0; // the selection runs from here to the caret; none when the two meet
    std::string composition_;
    double blink_ = 0;
};

} // namespace desktop
