// Reading the numbers players type and cards show.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace state {

// Reads a whole number written in decimal, with surrounding white space allowed; nothing otherwise.
std::optional<std::int32_t> ParseWholeNumber(std::string_view text);

} // namespace state
