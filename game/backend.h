// Where the game's requests to the backend go, and how their number replies are read.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http.h"
#include "platform/scene.h"

namespace game {

// The backend's address for a path of its protocol ("/db/day.php").
std::string BackendUrl(const platform::Engine& engine, std::string_view path);

// A reply that must be a decimal whole number, with surrounding white space allowed.
std::optional<std::int32_t> WholeNumberReply(const platform::HttpReply& reply);

} // namespace game
