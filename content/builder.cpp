// Scene construction helpers; wiring mistakes stop the build with a message instead of failing later.
#include "content/builder.h"

#include "platform/engine.h"

namespace content {

namespace {

// Creates scene objects, adds interface components to them and connects buttons to operations, all
// through the engine the Builder refers to. Object and Template place what they create with Apply;
// the component helpers then work on an existing object and return the new component for further
// setup. Sprite and Wire throw BuildError when a picture or an operation does not fit, so a caller
// must expect construction to stop halfway.
void Apply(GameObject& object, const Place& place) {
    object.rect.anchorMin = place.anchorMin;
    object.rect.anchorMax = place.anchorMax;
    object.rect.pivot = place.pivot;
    object.rect.anchoredPosition = place.offset;
    object.rect.sizeDelta = place.size;
}

} // namespace

GameObject& Builder::Object(const std::string& name, GameObject* parent, const Place& place) {
    GameObject& object = scene().Create(name, parent);
    Apply(object, place);
    return object;
}

GameObject& Builder::Template(const std::string& name, const Place& place) {
    GameObject& object = scene().CreateTemplate(name);
    Apply(object, place);
    return object;
}

platform::Image& Builder::Image(GameObject& on, Color color, const std::string& sprite) {
    auto* image = on.AddComponent<platform::Image>();
    image->color = color;
    // An empty path skips the lookup and leaves the component's sprite as it was created.
    if (!sprite.empty()) image->sprite = Sprite(sprite);
    return *image;
}

platform::Text& Builder::Text(GameObject& on, const std::string& text, std::int32_t size, Color color,
                              platform::TextAnchor alignment) {
    auto* label = on.AddComponent<platform::Text>();
    label->text = text;
    label->fontSize = size;
    label->color = color;
    label->alignment = alignment;
    return *label;
}

platform::Text& Builder::Label(GameObject& on, const std::string& text, std::int32_t size, Color color) {
    // Without a Place the child gets Place::Fill, so its anchors stretch it over the whole of
    // `on`.
    GameObject& child = Object("Text", &on);
    return Text(child, text, size, color);
}

platform::Button& Builder::Button(GameObject& on) {
    return *on.AddComponent<platform::Button>();
}

platform::InputField& Builder::Input(GameObject& on, const std::string& placeholder) {
    auto* input = on.AddComponent<platform::InputField>();
    input->placeholder = placeholder;
    return *input;
}

platform::Scene& Builder::scene() const {
    return engine_.scene;
}

platform::Registry& Builder::registry() const {
    return engine_.registry;
}

platform::Resources& Builder::resources() const {
    return engine_.resources;
}

platform::Sprite* Builder::Sprite(const std::string& path) const {
    platform::Sprite* sprite = engine_.resources.Load(path);
    if (!sprite) throw BuildError("no picture " + path + " in " + engine_.resources.AssetsDir());
    return sprite;
}

// Checks the binding before adding it, so a rejected one leaves the list unchanged. An empty
// string from CheckBinding means it fits; other text becomes the error's message.
void Builder::Wire(std::vector<platform::Binding>& list, platform::Component& target, const std::string& op,
                   platform::Arguments args, std::size_t extraArguments) const {
    platform::Binding binding{platform::Ref<platform::Component>(&target), op, std::move(args)};
    if (std::string error = platform::CheckBinding(binding, extraArguments); !error.empty())
        throw BuildError(error);
    list.push_back(std::move(binding));
}

// Adds only the button and its click binding to `on`; a caption needs a separate Label call. Wire
// gets no extra arguments here, so `args` is checked as the complete set.
platform::Button& Builder::ButtonTo(GameObject& on, platform::Component& target, const std::string& op,
                                    platform::Arguments args) {
    platform::Button& button = Button(on);
    Wire(button.onClick, target, op, std::move(args));
    return button;
}

} // namespace content
