// User-interface elements: texts, images, input fields, dropdowns, scroll views, buttons, outlines, layouts.
#pragma once

#include <string>
#include <vector>

#include "platform/reflect.h"
#include "platform/resources.h"
#include "platform/scene.h"

namespace platform {

// One wired call: an operation of a component by its registered name, with fixed arguments.
struct Binding {
    Ref<Component> target;
    std::string op;
    Arguments args;
    static void Describe(ClassBuilder<Binding>& c);
};

// Runs each binding in order (with an extra argument when one is given); returns the first error.
std::string InvokeAll(const std::vector<Binding>& bindings, const Json* extra = nullptr);
// Checks that a binding names an operation its target has with that many arguments.
std::string CheckBinding(const Binding& binding, std::size_t extraArguments = 0);

enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};

class Text : public Component {
    KNIFECASE_COMPONENT(Text)
public:
    std::string text;
    Color color{0, 0, 0, 1};
    std::int32_t fontSize = 24;
    TextAnchor alignment = TextAnchor::MiddleCenter;
    bool bold = false;
    // Drawn smaller, down to minSize, when the wrapped text would not fit its box; cut short with an
    // ellipsis only when even minSize does not.
    bool bestFit = false;
    std::int32_t minSize = 10;
};

enum class FillMethod { Horizontal, Vertical, Radial360 };

class Image : public Component {
    KNIFECASE_COMPONENT(Image)
public:
    Sprite* sprite = nullptr;
    Color color;
    bool filled = false;
    FillMethod fillMethod = FillMethod::Horizontal;
    float fillAmount = 1;
    bool preserveAspect = false;
    bool raycastTarget = true; // blocks clicks to what lies beneath
};

// Cuts a UTF-8 text to at most limit characters (code points) without splitting one; 0: no limit.
std::string LimitCharacters(const std::string& value, std::int32_t limit);

class InputField : public Component {
    KNIFECASE_COMPONENT(InputField)
public:
    std::string text;
    std::string placeholder;
    std::int32_t characterLimit = 0;     // 0: no limit
    bool numeric = false;                // takes whole numbers: a phone shows its digit keys
    std::vector<Binding> onValueChanged; // each gets the new text as its last argument when it takes one
    std::vector<Binding> onEndEdit;

    // Code setting the text: the change handlers run when the text changes, as for a player's edit.
    void SetText(const std::string& value);
    // A player typing: the text changes, then the change handlers and the end-of-edit handlers run.
    std::string Type(const std::string& value);
    std::string EndEdit();
};

class Dropdown : public Component {
    KNIFECASE_COMPONENT(Dropdown)
public:
    std::vector<std::string> options;
    std::int32_t value = 0;
    Ref<Text> captionText;
    std::vector<Binding> onValueChanged; // each gets the chosen index as its last argument when it takes one

    bool IsOpen() const;
    // Opens the list: a child object named "Dropdown List" with one button per option; a list that
    // would pass the screen's bottom edge stops there and scrolls.
    void Show();
    void Hide();
    std::string Select(std::int32_t index);
    void RefreshCaption();
};

class ScrollRect : public Component {
    KNIFECASE_COMPONENT(ScrollRect)
public:
    Ref<GameObject> content;
    bool horizontal = false;
    bool vertical = true;
    // Moves the content by a drag or wheel distance, kept within the content's extent.
    void ScrollBy(Vec2 delta);
    // A list whose first shown item changes (a new page, filter or search) starts again at its top.
    void Update() override;

private:
    const GameObject* firstShown_ = nullptr;
    bool seen_ = false;
};

class Button : public Component {
    KNIFECASE_COMPONENT(Button)
public:
    std::vector<Binding> onClick;
    bool interactable = true;
    // The close control of its panel: Escape and a gamepad's B press it.
    bool cancel = false;
    std::string Click();
};

class Outline : public Component {
    KNIFECASE_COMPONENT(Outline)
public:
    Color effectColor{0, 0, 0, 0.5f};
    Vec2 effectDistance{2, -2};
};

enum class LayoutKind { Horizontal, Vertical, Grid };

// Arranges the active children side by side, one under the other, or in a grid of cells.
class LayoutGroup : public Component {
    KNIFECASE_COMPONENT(LayoutGroup)
public:
    LayoutKind kind = LayoutKind::Horizontal;
    Vec2 spacing;
    float paddingLeft = 0, paddingRight = 0, paddingTop = 0, paddingBottom = 0;
    Vec2 cellSize{100, 100};
    std::int32_t columns = 0; // grid: 0 fits as many as the width holds
    bool fitContent = false;  // grows the container along the layout to hold every child

    void Arrange();
};

} // namespace platform
