// The device the game runs on: language, identifier and secret, reachability, version, local clock,
// link opener.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/datetime.h"
#include "platform/device_secret.h"

namespace platform {

// The player's own files, such as a backup: on the desktop a folder (any path the player names works
// too); in the page a download and the browser's file picker instead.
struct PlayerFiles {
    std::string folder; // where they go unless the player names another place; empty: none
    // Offers the text as a download under the name; an error text when it could not.
    std::function<std::string(const std::string& name, const std::string& text)> download;
    // Asks the player for a file; its text, or nullopt when none was chosen, comes later on the main loop.
    std::function<void(std::function<void(std::optional<std::string>)> chosen)> choose;
};

struct Device {
    std::string systemLanguage = "English"; // as the platform names it: "English", "Russian", ...
    std::string uniqueIdentifier = "knifecase-device-0001";
    // Proves the device's own account; kept beside the identifier, never shown, logged or in an address.
    std::string secret = NewDeviceSecret();
    // Keeps a new identifier for the next starts (an account moved here); unset where nothing lasts.
    std::function<bool(const std::string& identifier)> keepIdentifier;
    PlayerFiles files;
    bool reachable = true;
    std::string appVersion = "1.0";
    std::function<DateTime()> localClock;
    // Opens a link outside the game (the desktop's browser); unset in headless runs.
    std::function<void(const std::string&)> linkOpener;
};

} // namespace platform
