// The screen-text table: every caption in all eleven languages, bound to a field of the localisation
// controller, and the rows the game's authors fixed.
#include <gtest/gtest.h>

#include <set>

#include "localisation/LokalizationManager.h"
#include "localisation/captions.h"

namespace {

using localisation::Language;

// Walks the caption table cell by cell, then the language table, whose five texts per language are
// kept apart from the captions.
TEST(CaptionTableTest, EveryCaptionHasAllElevenLanguages) {
    for (const localisation::Caption& caption : localisation::Captions()) {
        for (std::size_t language = 0; language < localisation::languageCount; ++language) {
            const char* text = caption.texts[language];
            // Must come before the text is made into a std::string, which may not be built from a
            // null pointer.
            ASSERT_NE(text, nullptr) << caption.field << " in language " << language;
            // The table's one permitted empty cell. The comparison below works both ways: an empty
            // text elsewhere fails, and so does a text filled in here.
            const bool arabicContractCopy = std::string(caption.field) == "contrbutfake" &&
                                            language == static_cast<std::size_t>(Language::Arabic);
            EXPECT_EQ(std::string(text).empty(), arabicContractCopy)
                << caption.field << " in language " << language;
        }
    }
    for (const localisation::LanguageInfo& info : localisation::Languages())
        for (const char* text :
             {info.name, info.menuCaption, info.showAll, info.refillMenu, info.refillShowAll})
            EXPECT_FALSE(std::string(text).empty()) << info.name;
}

// Checks both directions: each table row must name a real field of the controller, and each field,
// apart from the language menu and its captions, must have a row.
TEST(CaptionTableTest, EveryCaptionFieldOfTheControllerIsInTheTableOnce) {
    const platform::ClassInfo& info = LokalizationManager::StaticClass();
    // Written from the language table by every routine.
    const std::set<std::string> menuCaptions{"dropcur", "dropdlabel1", "dropdlabel2", "showall1", "showall2"};
    // Keys join field and entry, such as "invbut#-1" for a row that covers the whole field and
    // "dayweek#0" for the first weekday. Two rows with the same key would write the same label
    // twice.
    std::set<std::string> inTable;
    for (const localisation::Caption& caption : localisation::Captions()) {
        const platform::FieldInfo* field = info.Field(caption.field);
        ASSERT_NE(field, nullptr) << caption.field;
        const bool list = field->type->kind == platform::Kind::List;
        // The weekdays are the one field whose labels differ from each other, so their rows carry
        // an entry number and no other row does.
        EXPECT_EQ(caption.entry != localisation::everyEntry, std::string(caption.field) == "dayweek")
            << caption.field;
        const std::string key = std::string(caption.field) + "#" + std::to_string(caption.entry);
        EXPECT_TRUE(inTable.insert(key).second) << "twice: " << key;
        // An entry number picks one element, which makes sense for a list field alone.
        EXPECT_TRUE(list || caption.entry == localisation::everyEntry) << caption.field;
        EXPECT_FALSE(menuCaptions.count(caption.field)) << caption.field;
    }
    for (const platform::FieldInfo& field : info.fields) {
        if (field.name == "languageMenu" || menuCaptions.count(field.name)) continue;
        // Finding entry 0 is enough for a list at this point; the loop below asks for all seven
        // weekdays.
        const bool listed = inTable.count(field.name + "#-1") || inTable.count(field.name + "#0");
        EXPECT_TRUE(listed) << field.name << " has no caption";
    }
    for (int day = 0; day < 7; ++day)
        EXPECT_TRUE(inTable.count("dayweek#" + std::to_string(day))) << day;
}

TEST(CaptionTableTest, TheFixedRowsReadAsWritten) {
    // Takes the first row with the field's name. An unknown name gives "missing", so the
    // comparison fails with a readable text.
    auto text = [](const char* field, Language language) -> std::string {
        for (const localisation::Caption& caption : localisation::Captions())
            if (std::string(caption.field) == field) return caption.texts[static_cast<std::size_t>(language)];
        return "missing";
    };
    // Compared to the last character, so the space after the colon counts as part of the caption.
    EXPECT_EQ(text("numberofcase", Language::English), "Total cases open: ");
    EXPECT_EQ(text("numberofcase", Language::Russian), "Всего кейсов открыто: ");
    EXPECT_EQ(text("goldmed", Language::English), "Gold medal.Issued for opening 1000 cases.");
    EXPECT_EQ(text("casebut", Language::Chinese), "例");
    EXPECT_EQ(text("sellbut", Language::Japanese), "で売る ");
    EXPECT_EQ(text("caseopen", Language::Spanish), "Abierto");
    EXPECT_EQ(text("contrbut", Language::Turkish), "sözleşme");
    EXPECT_EQ(text("language", Language::Korean), "언어:");
    EXPECT_EQ(text("shopbut", Language::German), "Der Laden");
    EXPECT_EQ(text("invbut", Language::Arabic), "المخزون");
}

} // namespace
