// Kept apart from main.cpp, whose command-line parsing is slow to compile, so that only this small file
// rebuilds when the engine changes.
#include "apps/game/run.h"

#include <iostream>

#include "apps/console/console.h"
#include "platform/engine.h"

namespace launch {

int RunConsole(Game& game) {
    game.engine->StartScene();
    console::Console console(*game.engine, game.backend ? game.backend->Control() : console::ServerControl{});
    return console::RunConsole(console, std::cin, std::cout);
}

int RunWindow(Game& game, desktop::DesktopOptions options) {
    console::Console console(*game.engine, game.backend ? game.backend->Control() : console::ServerControl{});
    options.runCommand = [&console](const std::string& line) { return console.Execute(line); };
    return desktop::RunDesktop(*game.engine, options);
}

} // namespace launch
