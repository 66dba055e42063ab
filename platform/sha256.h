// SHA-256 of a text, for checksums of the player's files; the same on the desktop and in the page.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// 64 lowercase hexadecimal digits.
std::string Sha256Hex(std::string_view text);

} // namespace platform
