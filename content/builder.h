// Small helpers that keep the scene's construction short: objects placed by anchors, UI elements, wiring.
#pragma once

#include <initializer_list>
#include <stdexcept>
#include <string>

#include "platform/ui.h"

namespace content {

using platform::Color;
using platform::GameObject;
using platform::Vec2;

// Where an object sits in its parent: anchors, pivot, offset and size, in reference pixels (1280 x 720).
struct Place {
    Vec2 anchorMin{0.5f, 0.5f}, anchorMax{0.5f, 0.5f};
    Vec2 offset;
    Vec2 size{100, 100};
    Vec2 pivot{0.5f, 0.5f};

    static Place Fill() { return {{0, 0}, {1, 1}, {0, 0}, {0, 0}}; } // covers the parent
    static Place At(Vec2 offset, Vec2 size) {
        return {{0.5f, 0.5f}, {0.5f, 0.5f}, offset, size};
    } // from the centre
    static Place Anchored(Vec2 anchor, Vec2 offset, Vec2 size) {
        return {anchor, anchor, offset, size, anchor};
    }
};

class Builder {
public:
    explicit Builder(platform::Engine& engine) : engine_(engine) {}

    platform::Engine& engine() const { return engine_; }
    platform::Scene& scene() const;
    // The names the console and the wiring know, and the pictures and sounds by resource path.
    platform::Registry& registry() const;
    platform::Resources& resources() const;

    GameObject& Object(const std::string& name, GameObject* parent, const Place& place = Place::Fill());
    // An object outside the tree that is only ever copied.
    GameObject& Template(const std::string& name, const Place& place);

    platform::Image& Image(GameObject& on, Color color = {}, const std::string& sprite = "");
    platform::Text& Text(GameObject& on, const std::string& text, std::int32_t size = 24,
                         Color color = {0, 0, 0, 1},
                         platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter);
    // A child label filling the object, for buttons and tiles.
    platform::Text& Label(GameObject& on, const std::string& text, std::int32_t size = 24,
                          Color color = {0, 0, 0, 1});
    platform::Button& Button(GameObject& on);
    platform::InputField& Input(GameObject& on, const std::string& placeholder = "");

    // A picture by resource path ("Sprites/red"); a missing one stops the build with its name.
    platform::Sprite* Sprite(const std::string& path) const;

    // Adds a call of target's operation to the list, checked against the registry at once.
    void Wire(std::vector<platform::Binding>& list, platform::Component& target, const std::string& op,
              platform::Arguments args = {}, std::size_t extraArguments = 0) const;
    // A button object with a label that calls target's operation.
    platform::Button& ButtonTo(GameObject& on, platform::Component& target, const std::string& op,
                               platform::Arguments args = {});

private:
    platform::Engine& engine_;
};

// Thrown while the scene is built when content and code disagree (a missing picture, a wrong wiring).
class BuildError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace content
