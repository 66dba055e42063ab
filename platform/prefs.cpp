// Settings store lookups with the absent-key defaults the game relies on.
#include "platform/prefs.h"

namespace platform {

std::int32_t Prefs::GetInt(const std::string& key, std::int32_t absent) const {
    auto found = values_.find(key);
    if (found == values_.end()) return absent;
    // get_if gives null when the key holds a text, so a key last written by SetString yields
    // absent here instead of throwing.
    const auto* number = std::get_if<std::int32_t>(&found->second);
    return number ? *number : absent;
}

std::string Prefs::GetString(const std::string& key, const std::string& absent) const {
    auto found = values_.find(key);
    if (found == values_.end()) return absent;
    const auto* text = std::get_if<std::string>(&found->second);
    return text ? *text : absent;
}

// Keeps the kind along with the value, so a caller can tell a missing key from one of the other
// kind, which GetInt and GetString cannot.
std::optional<Prefs::Value> Prefs::Get(const std::string& key) const {
    auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

} // namespace platform
