// Tells systemd how the service is doing (Type=notify): ready once it listens, stopping when asked to.
#pragma once

#include <string>

namespace knifecase::server {

// Sends one state ("READY=1", "STOPPING=1") to the socket NOTIFY_SOCKET names; nothing without it.
// False with the reason when the socket is named but cannot take the message.
bool NotifyServiceManager(const std::string& state, std::string* error);

} // namespace knifecase::server
