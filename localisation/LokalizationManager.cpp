// The localisation controller: the eleven language routines, the start-up choice and the caption refill.
#include "localisation/LokalizationManager.h"

#include "game/services.h"
#include "localisation/captions.h"
#include "localisation/messages.h"
#include "platform/device.h"
#include "platform/prefs.h"
#include "state/settingkeys.h"

using localisation::Language;

// Puts the main screen's captions into one of eleven languages. Start takes the stored language or
// the device's, the language routines and SelectLanguage take the player's choice, and all of them
// end in Apply, which writes the captions, updates the menus, stores the name and has the daily
// progress and player name refreshed. WriteCaptions walks the caption table, and CaptionTexts
// finds each row's labels by field name. Update is a separate path that refills three captions
// when one is found empty.
platform::Ref<LokalizationManager> LokalizationManager::lokalizationManager;

void LokalizationManager::Describe(platform::ClassBuilder<LokalizationManager>& c) {
    using L = LokalizationManager;
    c.Slot(&L::lokalizationManager);
    // CaptionTexts finds labels by these strings, so a label left out here, or registered under
    // another name than the caption table uses, keeps its old text without any error.
    c.Field("numberofcase", &L::numberofcase).Field("weapininv", &L::weapininv).Field("mymoney", &L::mymoney);
    c.Field("rouletkakol", &L::rouletkakol).Field("shopbut", &L::shopbut).Field("casebut", &L::casebut);
    c.Field("invbut", &L::invbut).Field("contrbut", &L::contrbut).Field("contrbutfake", &L::contrbutfake);
    c.Field("showonly1", &L::showonly1).Field("showonly2", &L::showonly2);
    c.Field("dropdlabel1", &L::dropdlabel1).Field("dropdlabel2", &L::dropdlabel2);
    c.Field("showall1", &L::showall1).Field("showall2", &L::showall2);
    c.Field("search1", &L::search1).Field("search2", &L::search2);
    c.Field("contrinfo", &L::contrinfo).Field("contrinfo2", &L::contrinfo2).Field("obmenbut", &L::obmenbut);
    c.Field("contrcong", &L::contrcong).Field("okbut", &L::okbut).Field("thisguncase", &L::thisguncase);
    c.Field("caseopen", &L::caseopen).Field("savebut", &L::savebut).Field("sellbut", &L::sellbut);
    c.Field("sellfake", &L::sellfake).Field("Sure", &L::Sure).Field("Yea", &L::Yea).Field("No", &L::No);
    c.Field("free", &L::free).Field("notevid", &L::notevid).Field("watchandroll", &L::watchandroll);
    c.Field("rollopis", &L::rollopis).Field("daylitask", &L::daylitask).Field("cases", &L::cases);
    c.Field("dayweek", &L::dayweek).Field("medalbut", &L::medalbut).Field("medalinfo", &L::medalinfo);
    c.Field("bronzmed", &L::bronzmed).Field("silvermed", &L::silvermed).Field("goldmed", &L::goldmed);
    c.Field("platmed", &L::platmed).Field("brillmed", &L::brillmed).Field("leader", &L::leader);
    c.Field("achiv", &L::achiv).Field("like", &L::like).Field("ocenitepr", &L::ocenitepr);
    c.Field("textfivest", &L::textfivest).Field("ocenitbtn", &L::ocenitbtn).Field("pozhe", &L::pozhe);
    c.Field("updatevers", &L::updatevers).Field("updatebut", &L::updatebut).Field("vvodbut", &L::vvodbut);
    c.Field("sendbut", &L::sendbut).Field("sendbut2", &L::sendbut2).Field("errorinfo", &L::errorinfo);
    c.Field("errorbut", &L::errorbut).Field("connecttxt", &L::connecttxt).Field("textgoogle", &L::textgoogle);
    c.Field("anothergame", &L::anothergame)
        .Field("sound", &L::sound)
        .Field("On", &L::On)
        .Field("Off", &L::Off);
    c.Field("On2", &L::On2)
        .Field("Off2", &L::Off2)
        .Field("language", &L::language)
        .Field("dropcur", &L::dropcur);
    c.Field("languageMenu", &L::languageMenu);
    c.Op("English", &L::English)
        .Op("Russian", &L::Russian)
        .Op("Chinese", &L::Chinese)
        .Op("Korean", &L::Korean);
    c.Op("Japanese", &L::Japanese).Op("Spanish", &L::Spanish).Op("Portuguese", &L::Portuguese);
    c.Op("French", &L::French).Op("German", &L::German).Op("Arabic", &L::Arabic).Op("Turkish", &L::Turkish);
    c.Op("SelectLanguage", &L::SelectLanguage).Op("cshoose", &L::cshoose);
}

void LokalizationManager::Start() {
    lokalizationManager = this;
    platform::Prefs& prefs = this->prefs();
    if (prefs.HasKey(state::keys::Language)) {
        // A stored value outside the eleven names runs no routine at all.
        if (auto stored = localisation::FindLanguage(prefs.GetString(state::keys::Language))) Apply(*stored);
        return;
    }
    // A system language that is not in the table becomes English. Apply stores whichever is used,
    // so while the key exists a later Start takes the branch above and no longer looks at the
    // device.
    Apply(localisation::FindLanguage(device().systemLanguage).value_or(Language::English));
}

void LokalizationManager::Update() {
    // A label that is not set counts as filled; otherwise a missing one would send Update through
    // the whole refill on each call.
    auto empty = [](const Label& label) { return label && label->text.empty(); };
    if (!empty(dropcur) && !empty(dropdlabel1) && !empty(dropdlabel2)) return;
    const platform::Prefs& prefs = this->prefs();
    // A stored name that FindLanguage does not know blocks the refill, just as it keeps Start from
    // applying a language.
    const bool storedElsewhere = prefs.HasKey(state::keys::Language) &&
                                 !localisation::FindLanguage(prefs.GetString(state::keys::Language));
    if (storedElsewhere) return;
    const localisation::LanguageInfo& info =
        localisation::Info(localisation::PlayerLanguage(prefs, device()));
    // One empty caption is enough to rewrite all three, with the refill texts and not the
    // menuCaption and showAll that Apply uses.
    if (dropcur) dropcur->text = info.refillMenu;
    if (dropdlabel1) dropdlabel1->text = info.refillShowAll;
    if (dropdlabel2) dropdlabel2->text = info.refillShowAll;
}

void LokalizationManager::English() {
    Apply(Language::English);
}
void LokalizationManager::Russian() {
    Apply(Language::Russian);
}
void LokalizationManager::Chinese() {
    Apply(Language::Chinese);
}
void LokalizationManager::Korean() {
    Apply(Language::Korean);
}
void LokalizationManager::Japanese() {
    Apply(Language::Japanese);
}
void LokalizationManager::Spanish() {
    Apply(Language::Spanish);
}
void LokalizationManager::Portuguese() {
    Apply(Language::Portuguese);
}
void LokalizationManager::French() {
    Apply(Language::French);
}
void LokalizationManager::German() {
    Apply(Language::German);
}
void LokalizationManager::Arabic() {
    Apply(Language::Arabic);
}
void LokalizationManager::Turkish() {
    Apply(Language::Turkish);
}

void LokalizationManager::SelectLanguage(std::int32_t index) {
    // With eleven languages 0 to 10 pass; -1, or 11 and above, leaves everything as it is. The
    // check also keeps the cast below from turning a negative number into a huge index.
    if (index < 0 || index >= static_cast<std::int32_t>(localisation::languageCount)) return;
    Apply(localisation::Languages()[static_cast<std::size_t>(index)].language);
}

void LokalizationManager::cshoose() {
    game::WriteNotice(localisation::Say(engine(), localisation::messages::notEnoughCoins));
}

void LokalizationManager::Apply(Language language) {
    const localisation::LanguageInfo& info = localisation::Info(language);
    // The table comes first, so the show-all labels and dropcur written below win if it names them
    // too.
    WriteCaptions(language);
    // Set on each change, not only for Arabic, so leaving Arabic turns it off again.
    scene().rightToLeft = language == Language::Arabic;
    for (Label* label : {&dropdlabel1, &dropdlabel2, &showall1, &showall2})
        if (*label) (*label)->text = info.showAll;
    // The grade menus' last entry is the all-grades one; the grades' own labels stay as they are.
    for (const Label& caption : {dropdlabel1, dropdlabel2}) {
        // The dropdown is looked for on the caption's parent object; without a caption, parent or
        // component the step is skipped.
        platform::GameObject* menuObject = caption ? caption->gameObject().parent() : nullptr;
        auto* menu = menuObject ? menuObject->GetComponent<platform::Dropdown>() : nullptr;
        if (menu && !menu->options.empty()) menu->options.back() = info.showAll;
    }
    // The name is stored, not the number: Start and Update read it back through FindLanguage.
    prefs().SetString(state::keys::Language, info.name);
    if (dropcur) dropcur->text = info.menuCaption;
    // The language's number is used directly as the menu position, while SelectLanguage goes from
    // position to language through Languages(). The two agree only while the enum, the table and
    // the menu entries share one order.
    if (languageMenu) {
        languageMenu->Hide();
        // The open list marks and shows the language in use, whichever way it was chosen.
        languageMenu->value = static_cast<std::int32_t>(language);
    }
    game::RedrawDailyProgress();
    game::RefreshPlayerName();
}

void LokalizationManager::WriteCaptions(Language language) {
    // The same number is also the column in each caption row, so the columns have to follow the
    // enum as well.
    const auto column = static_cast<std::size_t>(language);
    for (const localisation::Caption& caption : localisation::Captions())
        for (platform::Text* text : CaptionTexts(caption.field, caption.entry))
            text->text = caption.texts[column];
}

// Finds the Text objects behind a registered field, whether it is a single label or a list. An
// unknown field name gives an empty result, and WriteCaptions then writes nothing for that row.
std::vector<platform::Text*> LokalizationManager::CaptionTexts(const char* field, int entry) {
    std::vector<platform::Text*> texts;
    const platform::FieldInfo* info = StaticClass().Field(field);
    if (!info) return texts;
    const platform::TypeInfo& type = *info->type;
    void* address = info->address(this);
    // References that are unset or lead to something other than a Text are dropped here, so the
    // caller gets no null pointers.
    auto add = [&texts](const platform::TypeInfo& refType, void* ref) {
        if (auto* text = dynamic_cast<platform::Text*>(refType.target(ref))) texts.push_back(text);
    };
    if (type.kind != platform::Kind::List) {
        add(type, address);
        return texts;
    }
    const std::size_t count = type.size(address);
    // In a list of three, entry 2 gives the last label, everyEntry gives all three, and entry 5
    // gives none.
    for (std::size_t i = 0; i < count; ++i)
        if (entry == localisation::everyEntry || static_cast<std::size_t>(entry) == i)
            add(*type.element, type.at(address, i));
    return texts;
}
