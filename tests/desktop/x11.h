// What the X server holds for a window, read apart from the tests since Xlib's macros clash with them.
#pragma once

#include <SDL2/SDL.h>

#include <vector>

namespace desktop_test {

// The window's _NET_WM_ICON: width, height, then one ARGB value a pixel; empty when it has none.
std::vector<unsigned long> WindowIcon(SDL_Window* window);

} // namespace desktop_test
