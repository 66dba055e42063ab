// Links open in a new browser tab; store links go to the store's web page.
#include <emscripten.h>

#include "platform/desktop/links.h"

namespace desktop {

namespace {

// noopener: the opened page gets no handle back to the game's page.
EM_JS(void, OpenInNewTab, (const char* url), { window.open(UTF8ToString(url), "_blank", "noopener"); });

} // namespace

std::string OpenLink(const std::string& url, const std::string&) {
    if (!IsOpenableLink(url)) return "not a web or store link: " + url;
    OpenInNewTab(BrowserLink(url).c_str());
    return {};
}

} // namespace desktop
