// The language table and the language rules.
#include "localisation/language.h"

#include "state/settingkeys.h"

namespace localisation {

// One table for the whole program, made ready by the first call and handed out by reference, so
// references into it stay valid. Rows must follow the enum, because Info indexes by it.
const std::array<LanguageInfo, languageCount>& Languages() {
    static const std::array<LanguageInfo, languageCount> languages{{
        {Language::English, "English", "English", "Show All", "English", "Show All"},
        {Language::Russian, "Russian", "Русский", "Показать все", "Русский", "Показать все"},
        {Language::Chinese, "Chinese", "中国", "显示全部", "中国", "显示全部"},
        {Language::Korean, "Korean", "한국어", "모두 보이기", "한국어", "모두 보이기"},
        {Language::Japanese, "Japanese", "日本語", "すべて表示", "日本語", "すべて表示"},
        {Language::Spanish, "Spanish", "Espanhol", "Mostrar todo", "Español", "Mostrar todo"},
        {Language::Portuguese, "Portuguese", "Português", "Mostrar tudo", "Português", "Mostrar tudo"},
        {Language::French, "French", "Le français", "Montrer tout", "Le français", "Montrer tout"},
        {Language::German, "German", "Deutsch", "Alles zeigen", "Deutsch", "Alles zeigen"},
        {Language::Arabic, "Arabic", "عربى", "عرض الكل", "عربي", "اعرض الكل"},
        {Language::Turkish, "Turkish", "Türk", "Hepsini Göster ↓", "Türk", "Tümünü Göster"},
    }};
    return languages;
}

// There is no range check: the value has to be one of the enumerators, 0 to 10.
const LanguageInfo& Info(Language language) {
    return Languages()[static_cast<std::size_t>(language)];
}

// Compares whole names and letter case, so "german" or "Deutsch" finds nothing and the caller
// moves on to its next choice.
std::optional<Language> FindLanguage(std::string_view name) {
    for (const LanguageInfo& info : Languages())
        if (name == info.name) return info.language;
    return std::nullopt;
}

// A stored name wins over the device: "French" stored on a German device gives French. Stored text
// that is no language name is passed over and is not an error.
Language PlayerLanguage(const platform::Prefs& prefs, const platform::Device& device) {
    if (auto stored = FindLanguage(prefs.GetString(state::keys::Language))) return *stored;
    if (auto system = FindLanguage(device.systemLanguage)) return *system;
    return Language::English;
}

// A stored "German" counts as no choice here: on a Russian device it gives Russian, on a French
// one English.
Language RussianOrEnglish(const platform::Prefs& prefs, const platform::Device& device) {
    const std::string stored = prefs.GetString(state::keys::Language);
    if (stored == "Russian") return Language::Russian;
    if (stored == "English") return Language::English;
    return device.systemLanguage == "Russian" ? Language::Russian : Language::English;
}

} // namespace localisation
