// Link opening by spawning the opener with an argument vector; the child is reaped off the main thread.
#include "platform/desktop/links.h"

#include <algorithm>
#include <cctype>

#ifndef __EMSCRIPTEN__
#include <spawn.h>
#include <sys/wait.h>

#include <cstring>
#include <thread>
#include <vector>

extern char** environ;
#endif

namespace desktop {

namespace {

// The lower-case scheme before "://", or empty when there is none.
std::string Scheme(const std::string& url) {
    const std::size_t colon = url.find("://");
    std::string scheme = colon == std::string::npos ? "" : url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    return scheme;
}

} // namespace

bool IsOpenableLink(const std::string& url) {
    const std::string scheme = Scheme(url);
    if (scheme != "http" && scheme != "https" && scheme != "market") return false;
    const bool hasRest = url.size() > scheme.size() + 3;
    const bool printable =
        std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
    return hasRest && printable;
}

std::string BrowserLink(const std::string& url) {
    if (Scheme(url) != "market") return url;
    // market://details?id=X and market://dev?id=X are app pages; anything else (a search) is a store page.
    const std::string rest = url.substr(std::string("market://").size());
    const bool app = rest.starts_with("details?") || rest.starts_with("dev?");
    return (app ? "https://play.google.com/store/apps/" : "https://play.google.com/store/") + rest;
}

// The browser opens links in a new tab instead (platform/web/links.cpp).
#ifndef __EMSCRIPTEN__
std::string OpenLink(const std::string& url, const std::string& program) {
    if (!IsOpenableLink(url)) return "not a web or store link: " + url;
    const std::string target = BrowserLink(url);
    std::vector<char> file(program.begin(), program.end()), link(target.begin(), target.end());
    file.push_back('\0');
    link.push_back('\0');
    char* argv[] = {file.data(), link.data(), nullptr};
    pid_t child = 0;
    if (const int error = posix_spawnp(&child, file.data(), nullptr, nullptr, argv, environ); error != 0)
        return "cannot start " + program + ": " + std::strerror(error);
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return {};
}
#endif

} // namespace desktop
