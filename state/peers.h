// Reaching other areas' controllers through their instance slots by registered class name, so a caller
// works the same whether or not that area is part of the game: with no class or an empty slot, nothing
// happens.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/engine.h"

namespace state {

// The controller in the instance slot of the class registered under this name, or null.
platform::Component* Peer(const platform::Engine& engine, std::string_view className);

// Runs an argument-taking or argument-less operation of that controller, starting a routine it returns.
// False when the class, its slot or the operation is missing; an error of the call itself is logged.
bool CallPeer(platform::Engine& engine, std::string_view className, std::string_view op,
              const platform::Json& args = platform::Json::array());

// The object or component that a reference field of that controller points at, or null.
platform::Object* PeerTarget(const platform::Engine& engine, std::string_view className,
                             std::string_view field);
template <class T>
T* PeerRef(const platform::Engine& engine, std::string_view className, std::string_view field) {
    return dynamic_cast<T*>(PeerTarget(engine, className, field));
}

// A value field of that controller as JSON, or null.
platform::Json ReadPeer(const platform::Engine& engine, std::string_view className, std::string_view field);
// Writes a value field; false when the controller or field is missing or the value does not fit.
bool WritePeer(platform::Engine& engine, std::string_view className, std::string_view field,
               const platform::Json& value);

// A text field of that controller: a text value, or the text of the label or input field it refers to.
std::optional<std::string> PeerText(const platform::Engine& engine, std::string_view className,
                                    std::string_view field);

// The first component of the class registered under this name on an object, or null.
platform::Component* ComponentOf(const platform::GameObject& object, std::string_view className);

} // namespace state
