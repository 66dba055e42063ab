// The language rule at start, the eleven routines, the refill of emptied menu captions, the lack-of-coins
// message and the rules that pick a message's language.
#include <gtest/gtest.h>

#include "../game_fixture.h"
#include <map>
#include <set>

#include "inventory/Knifeshop.h"
#include "localisation/LokalizationManager.h"
#include "localisation/messages.h"
#include "menu/MainMenu.h"
#include "platform/engine.h"

namespace {

// The whole game started on a device with this language.
class StartedOn {
public:
    // The device language has to be set before the game is built and started, since the rule is
    // applied at start. A build error is kept for the test to report, and the scene is then not
    // started. The engine and error members are ready before this body runs, although they stand
    // below it.
    explicit StartedOn(const std::string& deviceLanguage) {
        engine.device.systemLanguage = deviceLanguage;
        error = content::BuildGame(engine);
        if (error.empty()) engine.StartScene();
    }
    // Goes through the controller's static pointer, not through this object's engine, so it suits
    // one started game at a time.
    LokalizationManager& words() { return *LokalizationManager::lokalizationManager; }

    platform::Engine engine{testing_support::HeadlessOptions()};
    std::string error;
};

// Each row gives the device's language and what the game should store and show for it. A name
// without a routine falls back to English: Italian does, and so do ChineseSimplified and
// ChineseTraditional, because the plain name "Chinese" is the one that matches.
TEST(LanguageStartTest, TheDeviceLanguageChoosesTheRoutine) {
    struct Case {
        const char* device;
        const char* stored;
        const char* menuCaption;
        const char* invbut;
    };
    const Case cases[] = {
        {"Turkish", "Turkish", "Türk", "Envanter"},
        {"Italian", "English", "English", "Inventory"},
        {"Chinese", "Chinese", "中国", "盘点"},
        {"ChineseSimplified", "English", "English", "Inventory"},
        {"ChineseTraditional", "English", "English", "Inventory"},
        {"Russian", "Russian", "Русский", "Инвентарь"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // Builds a fresh game for each row and drops it at the end of the turn, so no stored
        // language carries over to the next.
        StartedOn game(c.device);
        ASSERT_EQ(game.error, "");
        EXPECT_EQ(game.engine.prefs.GetString("Language"), c.stored);
        EXPECT_EQ(game.words().dropcur->text, c.menuCaption);
        EXPECT_EQ(game.words().invbut->text, c.invbut);
    }
}

// Runs in one started game and switches its language, where StartedOn builds a game for each
// device.
class LanguageTest : public testing_support::GameFixture {
protected:
    LokalizationManager& words() { return *LokalizationManager::lokalizationManager; }
};

TEST_F(LanguageTest, ARoutineWritesEveryCaptionAndRemembersItsLanguage) {
    Value("call LokalizationManager.Portuguese");
    EXPECT_EQ(engine.prefs.GetString("Language"), "Portuguese");
    EXPECT_EQ(words().dropcur->text, "Português");
    EXPECT_EQ(words().dropdlabel1->text, "Mostrar tudo");
    EXPECT_EQ(words().showall2->text, "Mostrar tudo");
    // The open grade menu offers all grades in the language too; the grades keep their fixed labels.
    const auto& options =
        words().dropdlabel1->gameObject().parent()->GetComponent<platform::Dropdown>()->options;
    // The last option is the one that shows all grades and is translated. The first stays "Common"
    // although the language is Portuguese.
    EXPECT_EQ(options.back(), "Mostrar tudo");
    EXPECT_EQ(options.front(), "Common");
    EXPECT_EQ(words().sellbut->text, "Vender para ");
    // Stops the test if the list is short, as the next lines read its first and last element. The
    // week starts on Monday.
    ASSERT_EQ(words().dayweek.size(), 7u);
    EXPECT_EQ(words().dayweek[0]->text, "Segunda-feira");
    EXPECT_EQ(words().dayweek[6]->text, "Domingo");
    // One caption row fills each label of this list, unlike the weekdays with a row apiece.
    for (const auto& label : words().connecttxt)
        EXPECT_EQ(label->text, "Conectando...");
    Value("call LokalizationManager.Arabic");
    // The empty Arabic text must be written as well; skipping it would leave the Portuguese
    // caption standing.
    EXPECT_EQ(words().contrbutfake->text, "");
    EXPECT_EQ(words().dropcur->text, "عربى");
}

// Arabic screens read from right to left; switching away turns them back.
TEST_F(LanguageTest, OnlyArabicReadsFromRightToLeft) {
    // Goes through all languages in one running game, so the direction also has to turn back for
    // the language that follows Arabic.
    for (const localisation::LanguageInfo& info : localisation::Languages()) {
        Value(std::string("call LokalizationManager.") + info.name);
        EXPECT_EQ(engine.scene.rightToLeft, info.language == localisation::Language::Arabic) << info.name;
    }
    // Option 9, counted from zero, is Arabic. The menu has to turn the screen just as the direct
    // call does.
    Value("call LokalizationManager.languageMenu.Select 9");
    EXPECT_TRUE(engine.scene.rightToLeft);
    // The profile's rows read from the right: the number moves from the row's right end to its left.
    const auto x = [&] { return Value("get MainMenu.CaseCount.@position")[0].get<double>(); };
    // Kept before the switch to English, because x reads the position anew at each call. The
    // English position must lie more than 300 further right.
    const double arabic = x();
    Value("call LokalizationManager.English");
    EXPECT_FALSE(engine.scene.rightToLeft);
    EXPECT_LT(arabic, x() - 300);
}

TEST_F(LanguageTest, TheLanguageMenuChoosesARoutineAndCloses) {
    auto& menuObject = words().languageMenu->gameObject();
    Value("call LokalizationManager.languageMenu.Show");
    ASSERT_NE(menuObject.Find("Dropdown List"), nullptr);
    Value("call LokalizationManager.languageMenu.Select 8");
    EXPECT_EQ(engine.prefs.GetString("Language"), "German");
    EXPECT_EQ(words().dropcur->text, "Deutsch");
    // The open list is an object of its own below the menu, so closing shows in its absence and
    // not in a flag.
    EXPECT_EQ(menuObject.Find("Dropdown List"), nullptr);
}

// Each option in turn is scrolled into the open list, and the list stays on the screen.
TEST_F(LanguageTest, EveryLanguageOfTheOpenMenuCanBeBroughtIntoTheWindow) {
    auto& menuObject = words().languageMenu->gameObject();
    Value("call MainMenu.settings");
    Value("call LokalizationManager.languageMenu.Show");
    platform::GameObject& list = *menuObject.Find("Dropdown List");
    auto* scroll = list.GetComponent<platform::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // Compares all four corners, so an item that is partly cut off at the list's edge doesn't
    // count as inside.
    const auto within = [](const platform::Quad& inner, const platform::Quad& outer) {
        for (const platform::Vec2& corner : inner)
            if (!platform::QuadContains(outer, corner)) return false;
        return true;
    };
    const platform::Vec2 screen = engine.scene.ScreenSize();
    // The screen's rectangle widened by half a unit on each side, so that rounding doesn't fail a
    // list that ends exactly at the edge. A corner at -0.3 still passes.
    const platform::Quad window{platform::Vec2{-0.5f, -0.5f}, platform::Vec2{screen.x + 0.5f, -0.5f},
                                platform::Vec2{screen.x + 0.5f, screen.y + 0.5f},
                                platform::Vec2{-0.5f, screen.y + 0.5f}};
    EXPECT_TRUE(within(list.WorldQuad(), window));
    platform::GameObject& items = *scroll->content;
    ASSERT_EQ(items.childCount(), 11u);
    std::size_t reached = 0;
    for (std::size_t i = 0; i < items.childCount(); ++i) {
        const float itemHeight = items.GetChild(i)->Size().y;
        // Returns to one end before each option, so every search starts from the same place. The
        // distance is far larger than the list and relies on the scrolling stopping at the end.
        scroll->ScrollBy({0, -10000});
        for (int step = 0; step < 20 && !within(items.GetChild(i)->WorldQuad(), list.WorldQuad()); ++step)
            scroll->ScrollBy({0, itemHeight / 2});
        // Counts instead of failing at once, so the final comparison with 11 tells how many
        // options could be reached.
        reached += within(items.GetChild(i)->WorldQuad(), list.WorldQuad()) ? 1 : 0;
    }
    EXPECT_EQ(reached, 11u);

    // Opened in Arabic, the list shows Arabic, marked, without any scrolling.
    Value("call LokalizationManager.Arabic");
    Value("call LokalizationManager.languageMenu.Show");
    // Looked up again after the menu is shown a second time, so the check doesn't lean on the
    // object found earlier.
    platform::GameObject& again = *menuObject.Find("Dropdown List");
    platform::GameObject& arabic = *again.GetComponent<platform::ScrollRect>()->content->GetChild(9);
    // The open list names its items with the refill form of the language's name, which can differ
    // from the caption the routine writes.
    EXPECT_EQ(arabic.name,
              "Item 9: " + std::string(localisation::Info(localisation::Language::Arabic).refillMenu));
    EXPECT_TRUE(within(arabic.WorldQuad(), again.WorldQuad()));
    // The mark on the current language is the item's picture: with an alpha of zero it would be
    // invisible.
    EXPECT_NE(arabic.GetComponent<platform::Image>()->color.a, 0);
}

// A shop card names its grade in each language, and follows a change of language on the next frame.
TEST_F(LanguageTest, CardsNameTheirGradeInEveryLanguage) {
    // The search below accepts only a card that is active together with its parents, so the shop
    // must be open first.
    Value("call MainMenu.Shop");
    platform::GameObject* caption = nullptr;
    for (const auto& card : Knifeshop::knifeshop->itemHolderList)
        if (card->gameObject().tag == "pink" && card->gameObject().activeInHierarchy()) {
            caption = card->gameObject().Find("gradecaption");
            break;
        }
    ASSERT_NE(caption, nullptr);
    const auto shown = [&] { return caption->GetComponent<platform::Text>()->text; };
    // Languages whose word is fixed here. The others just have to show some text and add to the
    // count of different names.
    const std::map<std::string, std::string> known{
        {"English", "Legendary"}, {"Russian", "Легендарный"}, {"Arabic", "أسطوري"}, {"Turkish", "Efsanevi"}};
    std::set<std::string> names;
    for (const localisation::LanguageInfo& info : localisation::Languages()) {
        Value(std::string("call LokalizationManager.") + info.name);
        // The card updates its caption in a frame and not during the call, so a frame has to pass
        // before reading it.
        Value("wait 0.02");
        EXPECT_FALSE(shown().empty()) << info.name;
        names.insert(shown());
        if (auto it = known.find(info.name); it != known.end()) {
            EXPECT_EQ(shown(), it->second);
        }
    }
    // With eleven languages this leaves room for two repeated words, yet fails if many languages
    // fall back to a shared one.
    EXPECT_GE(names.size(), 9u) << "most languages have a word of their own";
}

TEST_F(LanguageTest, EmptiedMenuCaptionsAreRefilledInTheCurrentLanguage) {
    Value("call LokalizationManager.Spanish");
    // The routine and the refill use different texts for Spanish: "Espanhol" here, "Español" after
    // the emptied caption is filled again. The change shows that the refill wrote it and not the
    // routine.
    EXPECT_EQ(words().dropcur->text, "Espanhol");
    words().dropcur->text.clear();
    Value("wait 0.05");
    EXPECT_EQ(words().dropcur->text, "Español");
    EXPECT_EQ(words().dropdlabel1->text, "Mostrar todo");

    Value("call LokalizationManager.Turkish");
    // This time another caption is emptied, and the two checks that follow read those that were
    // not: they must still be in Turkish.
    words().dropdlabel2->text.clear();
    Value("wait 0.05");
    EXPECT_EQ(words().dropcur->text, "Türk");
    EXPECT_EQ(words().dropdlabel1->text, "Tümünü Göster");

    // No language has this name, so there is nothing to refill from and the emptied caption stays
    // empty.
    engine.prefs.SetString("Language", "Klingon");
    words().dropcur->text.clear();
    Value("wait 0.05");
    EXPECT_EQ(words().dropcur->text, "");
}

// The stored language comes first. If it is not known, the device's language decides, and if that
// has no text either, the message is English: Klingon with Turkish gives Turkish, Klingon with
// Italian gives English.
TEST_F(LanguageTest, TheLackOfCoinsMessageFollowsTheLanguageRule) {
    struct Case {
        const char* stored;
        const char* device;
        const char* message;
    };
    const Case cases[] = {
        {"French", "English", "Vous n'avez pas assez de pièces!"},
        {"Korean", "English", "당신은 동전이 충분하지 않습니다!"},
        {"Klingon", "Turkish", "Yeterli para yok!"},
        {"Klingon", "Italian", "You have not enough coins!"},
        {"Russian", "English", "У вас нехватает монет!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored);
        // Writes the setting directly instead of calling a routine, which makes it possible to
        // store a name the game doesn't know.
        engine.prefs.SetString("Language", c.stored);
        engine.device.systemLanguage = c.device;
        Value("call LokalizationManager.cshoose");
        EXPECT_EQ(MainMenu::mainMenu->notetxt->text, c.message);
    }
}

TEST_F(LanguageTest, MessagesFallBackToEnglishAndShortMessagesToTheDevice) {
    using localisation::messages::noConnection;
    using localisation::messages::waitForVideo;
    // The two messages differ in the languages they have. With Korean stored on a Russian device,
    // noConnection is in Korean, while waitForVideo has no Korean text and takes the device's
    // Russian. Stored English still wins over the device.
    struct Case {
        const char* stored;
        const char* device;
        const localisation::Message* message;
        const char* text;
    };
    const Case cases[] = {
        {"Korean", "English", &waitForVideo, "Wait for the video to load"},
        {"Korean", "Russian", &waitForVideo, "Подождите пока видео загрузится"},
        {"English", "Russian", &waitForVideo, "Wait for the video to load"},
        {"Korean", "Russian", &noConnection, "인터넷에 연결되어 있지 않습니다"},
        {"Portuguese", "Russian", &noConnection, "Sem conexão com a Internet"},
        {"Klingon", "Russian", &noConnection, "Отсутствует подключение к Интернету"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.stored) + "/" + c.device);
        engine.prefs.SetString("Language", c.stored);
        engine.device.systemLanguage = c.device;
        EXPECT_EQ(localisation::Say(engine, *c.message), c.text);
    }
}

} // namespace

namespace {

// The screen's fixed captions and the roulette's own texts follow the chosen language.
TEST_F(LanguageTest, FixedCaptionsAndRouletteTextsFollowTheLanguage) {
    // Captions are found by object path, since these labels are checked where they stand on the
    // screen and not through a controller field.
    struct Row {
        const char* object; // a button whose caption is meant, or a label
        const char* english;
        const char* german;
        const char* japanese;
    };
    const Row rows[] = {
        {"MainMenu/Screen/tradepan/ResultColumn/spinbut", "SPIN", "DREHEN", "スピン"},
        {"MainMenu/Screen/tradepan/BetColumn/allin", "ALL IN", "ALLES", "全部"},
        {"MainMenu/Screen/profilepanel/fortuneopen", "WHEEL OF FORTUNE", "GLÜCKSRAD", "幸運のホイール"},
        {"MainMenu/Screen/tradepan/BetColumn/balancetxt", "Balance: 0", "Guthaben: 0", "残高: 0"},
    };
    // One game goes through the three languages in turn, so a caption that misses a change still
    // shows the previous language and fails.
    for (const char* language : {"English", "German", "Japanese"}) {
        SCOPED_TRACE(language);
        Value(std::string("call LokalizationManager.") + language);
        // Fixes the number in the balance row, which would otherwise depend on the coins the game
        // starts with.
        engine.prefs.SetInt("Coins", 0);
        for (const Row& row : rows) {
            // A caption follows the language while it is on screen.
            Value(std::string("call MainMenu.") +
                  (std::string(row.object).find("tradepan") != std::string::npos ? "tradeshow" : "profile"));
            // Gives the panel that was just opened time to write its captions. Rows with tradepan
            // in their path open the roulette, the remaining one opens the profile.
            Value("wait 0.05");
            // The std::string on the right makes this compare the letters; two const char pointers
            // would compare addresses.
            const std::string want = language == std::string("English")  ? row.english
                                     : language == std::string("German") ? row.german
                                                                         : row.japanese;
            platform::GameObject* object = engine.scene.Root().Find(row.object);
            ASSERT_TRUE(object) << row.object;
            // Searching the children too lets one lookup serve a button, whose text sits on an
            // object below it, and a plain label.
            EXPECT_EQ(object->GetComponentInChildren<platform::Text>()->text, want) << row.object;
        }
    }
}

} // namespace
