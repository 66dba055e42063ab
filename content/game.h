// Builds the game's one scene into an engine: every object, controller and wiring.
#pragma once

#include <string>

#include "platform/scene.h"

namespace content {

// Returns an error text when the content cannot be loaded; the game must not start then.
std::string BuildGame(platform::Engine& engine);

} // namespace content
