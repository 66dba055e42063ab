// Top-level window names through Xlib.
#include "tests/desktop/window_names.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace desktop_test {

std::vector<std::string> TopLevelWindowNames(const std::string& display) {
    std::vector<std::string> names;
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return names;
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            // WM_NAME as it is stored, whatever its encoding: an ASCII name reads the same in each.
            XTextProperty name{};
            if (XGetWMName(x, children[i], &name) && name.value) {
                names.emplace_back(reinterpret_cast<const char*>(name.value), name.nitems);
                XFree(name.value);
            }
        }
        XFree(children);
    }
    XCloseDisplay(x);
    return names;
}

} // namespace desktop_test
