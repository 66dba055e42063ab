// Outward links: the store pages and the studio's pages, opened through the device's link opener.
#pragma once

#include <string>

#include "platform/scene.h"

namespace game {

// The platform store's page of the package identifier held by a configuration setting ("store.game"),
// or the empty text when the setting holds none.
std::string StorePage(const platform::Engine& engine, const std::string& setting);

// Opens an http, https or market address; anything else is refused with a debug line on `from`.
bool OpenLink(const platform::Component& from, const std::string& url);

} // namespace game
