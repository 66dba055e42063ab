// Choosing a message's text by its rule.
#include "localisation/messages.h"

#include "platform/engine.h"
#include "state/settingkeys.h"

namespace localisation {

namespace {

Language ChooseLanguage(const platform::Engine& engine, Rule rule) {
    switch (rule) {
    case Rule::Player:
        return PlayerLanguage(engine.prefs, engine.device);
    case Rule::RussianOrEnglish:
        return RussianOrEnglish(engine.prefs, engine.device);
    case Rule::StoredOrRussian:
        if (auto stored = FindLanguage(engine.prefs.GetString(state::keys::Language))) return *stored;
        return engine.device.systemLanguage == "Russian" ? Language::Russian : Language::English;
    }
    // Reached only by a value cast to Rule from outside its three names.
    return Language::English;
}

} // namespace

std::string TextIn(const Message& message, Language language) {
    // A null entry means the language has no text; an empty string is a real text and is kept.
    // English is sure to be there, as Message's constructor refuses a null one.
    const char* text = message.texts[static_cast<std::size_t>(language)];
    return text ? text : message.texts[0];
}

std::string Fill(std::string text, std::initializer_list<std::string> values) {
    std::size_t number = 0;
    for (const std::string& value : values) {
        const std::string mark = "%" + std::to_string(++number);
        // Filling "%1 - %2" with 3 and 500 gives "3 - 500". The search goes on after the inserted
        // value, so a value holding its own mark cannot loop for ever; a mark used twice is filled
        // twice.
        for (std::size_t at = text.find(mark); at != std::string::npos;
             at = text.find(mark, at + value.size()))
            text.replace(at, mark.size(), value);
    }
    return text;
}

std::string Say(const platform::Engine& engine, const Message& message) {
    return TextIn(message, ChooseLanguage(engine, message.rule));
}

} // namespace localisation
