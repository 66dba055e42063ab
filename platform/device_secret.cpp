// getentropy reads the kernel's random source on the desktop and crypto.getRandomValues in the page.
#include "platform/device_secret.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>

namespace platform {

// Draws device secrets, checks their form, and keeps small files to their owner. NewDeviceSecret
// and IsDeviceSecret must agree on one form, so a change to the length or the digits of one has to
// be made in the other. WritePrivateFile renames its side file only after every byte is written
// and the close has succeeded.
std::string NewDeviceSecret() {
    std::array<std::uint8_t, 32> bytes{};
    if (getentropy(bytes.data(), bytes.size()) != 0) return {};
    static const char digits[] = "0123456789abcdef";
    std::string secret;
    for (std::uint8_t byte : bytes) {
        // High half first: the byte 0x3A becomes '3', then 'a'.
        secret += digits[byte >> 4];
        secret += digits[byte & 0x0F];
    }
    return secret;
}

bool IsDeviceSecret(const std::string& text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool WritePrivateFile(const std::string& path, const std::string& text) {
    const std::string next = path + ".new";
    const int fd = ::open(next.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // A file left by an older run may have been made with wider rights.
    bool written = ::fchmod(fd, 0600) == 0;
    for (std::size_t at = 0; written && at < text.size();) {
        // write may take only part of the text, so each round goes on from where the last stopped.
        const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
        if (n <= 0)
            written = false;
        else
            at += static_cast<std::size_t>(n);
    }
    written = ::close(fd) == 0 && written;
    if (written && std::rename(next.c_str(), path.c_str()) == 0) return true;
    ::unlink(next.c_str());
    return false;
}

void MakePrivate(const std::string& path) {
    ::chmod(path.c_str(), 0600);
}

} // namespace platform
