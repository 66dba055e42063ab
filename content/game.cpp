// The scene's root and the registration of every controller class the console can reach.
#include "content/game.h"

namespace content {

std::string BuildGame(platform::Engine& engine) {
    engine.scene.Root().name = "Canvas";
    return {};
}

} // namespace content
