// Reads a window's icon property straight from the X server.
#include "tests/desktop/x11.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace desktop_test {

// Asks SDL for the X11 display and window behind an SDL window, then copies the icon property out
// of the server's reply; another video driver or a missing property gives an empty result.
std::vector<unsigned long> WindowIcon(SDL_Window* window) {
    SDL_SysWMinfo info;
    // SDL checks this version to know the struct's layout, so it must be filled in before the
    // call.
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return {};
    ::Display* display = info.info.x11.display;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, left = 0;
    unsigned char* data = nullptr;
    const Atom icon = XInternAtom(display, "_NET_WM_ICON", False);
    if (XGetWindowProperty(display, info.info.x11.window, icon, 0, 1 << 20, False, XA_CARDINAL, &type,
                           &format, &count, &left, &data) != Success ||
        !data)
        return {};
    // Format 32 comes as one long a value.
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    // Copied first, because XFree releases the buffer `values` points into.
    std::vector<unsigned long> result(values, values + count);
    XFree(data);
    return result;
}

} // namespace desktop_test
