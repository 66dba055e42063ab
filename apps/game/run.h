// Running a launched game: headless under the console on standard input, or in its window.
#pragma once

#include "apps/game/launch.h"
#include "platform/desktop/desktop.h"

namespace launch {

int RunConsole(Game& game);
int RunWindow(Game& game, desktop::DesktopOptions options);

} // namespace launch
