// The device the game runs on: language, identifier and secret, reachability, version, local clock,
// link opener.
#pragma once

#include <functional>
#include <string>

#include "platform/datetime.h"
#include "platform/device_secret.h"

namespace platform {

struct Device {
    std::string systemLanguage = "English"; // as the platform names it: "English", "Russian", ...
    std::string uniqueIdentifier = "knifecase-device-0001";
    // Proves the device's own account; kept beside the identifier, never shown, logged or in an address.
    std::string secret = NewDeviceSecret();
    bool reachable = true;
    std::string appVersion = "1.0";
    std::function<DateTime()> localClock;
    // Opens a link outside the game (the desktop's browser); unset in headless runs.
    std::function<void(const std::string&)> linkOpener;
};

} // namespace platform
