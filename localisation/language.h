// The eleven languages of the game and the rules that choose one for a player.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "platform/device.h"
#include "platform/prefs.h"

namespace localisation {

// In the order of every text table of the game.
enum class Language {
    English,
    Russian,
    Chinese,
    Korean,
    Japanese,
    Spanish,
    Portuguese,
    French,
    German,
    Arabic,
    Turkish
};
inline constexpr std::size_t languageCount = 11;

struct LanguageInfo {
    Language language;
    const char* name;          // the routine's name, the stored "Language" value and the device's name
    const char* menuCaption;   // the language menu's caption the routine writes
    const char* showAll;       // the grade menus' all-grades caption the routine writes
    const char* refillMenu;    // what the per-frame refill writes into an emptied language caption
    const char* refillShowAll; // and into an emptied grade menu caption
};

const std::array<LanguageInfo, languageCount>& Languages();
const LanguageInfo& Info(Language language);

// The language of this exact name ("English" ... "Turkish"); nothing for any other text.
std::optional<Language> FindLanguage(std::string_view name);

// The language rule: the stored "Language" when it is one of the eleven, else the device's language
// when it is, else English.
Language PlayerLanguage(const platform::Prefs& prefs, const platform::Device& device);

// The shorter rule of the messages that exist in Russian and English only: Russian when "Language" is
// "Russian", English when it is "English", otherwise Russian exactly when the device's language is.
Language RussianOrEnglish(const platform::Prefs& prefs, const platform::Device& device);

} // namespace localisation
