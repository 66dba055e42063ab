// Link opening by spawning the opener with an argument vector; the child is reaped off the main thread.
#include "platform/desktop/links.h"

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <thread>
#include <vector>

extern char** environ;

namespace desktop {

bool IsOpenableLink(const std::string& url) {
    const std::size_t colon = url.find("://");
    if (colon == std::string::npos) return false;
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    if (scheme != "http" && scheme != "https" && scheme != "market") return false;
    const bool hasRest = url.size() > colon + 3;
    const bool printable =
        std::none_of(url.begin(), url.end(), [](unsigned char c) { return c < 0x20 || c == 0x7F; });
    return hasRest && printable;
}

std::string OpenLink(const std::string& url, const std::string& program) {
    if (!IsOpenableLink(url)) return "not a web or store link: " + url;
    std::vector<char> file(program.begin(), program.end()), link(url.begin(), url.end());
    file.push_back('\0');
    link.push_back('\0');
    char* argv[] = {file.data(), link.data(), nullptr};
    pid_t child = 0;
    if (const int error = posix_spawnp(&child, file.data(), nullptr, nullptr, argv, environ); error != 0)
        return "cannot start " + program + ": " + std::strerror(error);
    std::thread([child] { waitpid(child, nullptr, 0); }).detach();
    return {};
}

} // namespace desktop
