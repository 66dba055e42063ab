// Only web and store addresses leave the game: a link from the configuration or the backend could
// otherwise name a file or another application's scheme.
#include "game/links.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "platform/engine.h"

namespace game {

namespace {

bool AllowedScheme(const std::string& url) {
    const std::size_t end = url.find("://");
    if (end == std::string::npos) return false;
    std::string scheme = url.substr(0, end);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    constexpr std::array<const char*, 3> allowed{"http", "https", "market"};
    return std::find(allowed.begin(), allowed.end(), scheme) != allowed.end();
}

bool HasControlCharacter(const std::string& url) {
    return std::any_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7f; });
}

} // namespace

std::string StorePage(const platform::Engine& engine, const std::string& setting) {
    const std::string package = engine.Config(setting);
    return package.empty() ? std::string() : "market://details?id=" + package;
}

bool OpenLink(const platform::Component& from, const std::string& url) {
    if (url.empty()) {
        from.Log("No link to open");
        return false;
    }
    if (!AllowedScheme(url) || HasControlCharacter(url)) {
        from.Log("Refused to open a link that is no web or store address: " + url);
        return false;
    }
    from.OpenURL(url);
    return true;
}

} // namespace game
