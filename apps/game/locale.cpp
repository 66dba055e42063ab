// The platform's language names for locale codes.
#include "apps/game/locale.h"

#include <utility>

namespace launch {

// Looks up the first two characters of a locale code in a fixed table, so "de_AT.UTF-8" gives
// "German"; the match is case-sensitive, and a code outside the table, such as "C" or an empty
// one, gives "Unknown".
std::string LanguageOfLocale(const std::string& locale) {
    static const std::pair<const char*, const char*> names[] = {
        {"en", "English"}, {"ru", "Russian"},    {"zh", "Chinese"}, {"ko", "Korean"}, {"ja", "Japanese"},
        {"es", "Spanish"}, {"pt", "Portuguese"}, {"fr", "French"},  {"de", "German"}, {"ar", "Arabic"},
        {"tr", "Turkish"}, {"it", "Italian"},    {"nl", "Dutch"},   {"pl", "Polish"}, {"uk", "Ukrainian"},
    };
    const std::string code = locale.substr(0, 2);
    for (const auto& [prefix, name] : names)
        if (code == prefix) return name;
    return "Unknown";
}

} // namespace launch
