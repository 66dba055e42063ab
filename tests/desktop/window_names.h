// The names of the top-level windows an X server shows, read apart from the tests since Xlib's
// macros clash with them.
#pragma once

#include <string>
#include <vector>

namespace desktop_test {

// The names of the windows below the root of the X server at `display`, which the window manager
// or its absence leaves there; empty when the server cannot be reached.
std::vector<std::string> TopLevelWindowNames(const std::string& display);

} // namespace desktop_test
