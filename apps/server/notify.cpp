// The service manager's notification protocol: one datagram of "KEY=VALUE" lines to a local socket,
// whose path NOTIFY_SOCKET gives ("@" at the start names an abstract socket).
#include "notify.h"

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace knifecase::server {

// Sends one datagram to the service manager's socket and counts an unset or empty NOTIFY_SOCKET as
// success, so a run outside a service manager goes on as usual.
bool NotifyServiceManager(const std::string& state, std::string* error) {
    const char* name = std::getenv("NOTIFY_SOCKET");
    if (!name || !*name) return true;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const size_t length = std::strlen(name);
    if ((name[0] != '/' && name[0] != '@') || length >= sizeof address.sun_path) {
        *error = std::string("NOTIFY_SOCKET is not a socket path: ") + name;
        return false;
    }
    std::memcpy(address.sun_path, name, length);
    // An abstract name is marked by a zero first byte, so "@abc" is sent as a zero and then "abc".
    if (name[0] == '@') address.sun_path[0] = '\0';
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("cannot make a socket for NOTIFY_SOCKET: ") + std::strerror(errno);
        return false;
    }
    // Every counted byte belongs to an abstract name, so the size stops right after it.
    const socklen_t size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + length);
    const bool sent =
        sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&address), size) ==
        static_cast<ssize_t>(state.size());
    // The message is built before close, which may change errno.
    if (!sent) *error = std::string("cannot notify ") + name + ": " + std::strerror(errno);
    close(fd);
    return sent;
}

} // namespace knifecase::server
