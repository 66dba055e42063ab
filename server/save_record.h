// Checks that an uploaded text is a save record the game can load.
#pragma once

#include <string>
#include <string_view>

namespace knifecase::server {

// A save record is one JSON object. Every field the record declares that is present must have its
// declared type (32-bit integers, flags, texts, lists of knife or promo-code objects); missing
// fields and fields the record does not declare are allowed, as the game's loader allows them.
bool IsSaveRecord(std::string_view text, std::string* error);

} // namespace knifecase::server
