// Where the window was: its windowed size and place and whether it was in full screen, kept between
// launches in a small file of "key = value" lines.
#pragma once

#include <optional>
#include <string>

namespace desktop {

struct WindowState {
    int x = 0, y = 0;
    int width = 1280, height = 720;
    bool fullscreen = false;
};

// The state in `file`; none when the file is missing. A file that cannot be read as a state is
// reported in `problem` and gives none too, so the window opens at its defaults.
std::optional<WindowState> LoadWindowState(const std::string& file, std::string* problem);
// Writes the state, creating the folder; returns an error text, empty on success.
std::string SaveWindowState(const std::string& file, const WindowState& state);

} // namespace desktop
