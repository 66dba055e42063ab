// The main menu: start-up, the tab table, the per-frame step with its countdown, names, profile texts,
// notices, panels and the spinners.
#include <gtest/gtest.h>

#include <set>

#include "menu/LoadingCircle.h"
#include "menu/MainMenu.h"
#include "platform/engine.h"
#include "sound_fixture.h"

namespace {

// Shorthand for reading the menu through console commands. menu() dereferences the static
// instance, so it is usable only after the scene has started. Active() compares the reply with
// true, so a reply that isn't the boolean true counts as inactive.
class MainMenuTest : public testing_support::SoundFixture {
protected:
    MainMenu& menu() { return *MainMenu::mainMenu; }
    bool Active(const std::string& field) { return Value("get MainMenu." + field + ".@active") == true; }
    std::string Text(const std::string& path) { return Value("get " + path + ".@text").get<std::string>(); }
};

// The full set of screens that the tab tests walk. Each one is checked whether it should be shown
// or hidden, so a tab that forgets to hide a screen fails too.
const char* screens[] = {"profilepanel", "casepan",   "inventorypanel", "contrpan", "tradepan",   "chatpan",
                         "settingspan",  "shoppanel", "upcase",         "upinv",    "opencasepan"};
const char* underlines[] = {"lineprof", "linecase", "lineinv", "linetrade", "linechat", "lineset"};

// The settings are planted before the game is built, which the shared fixture can't do. Coins must
// disappear altogether, while Language must come back as "English" rather than stay "French", so
// the wipe has to come before the defaults are written.
TEST(MainMenuStartTest, TheFirstActivationWipesTheStoreAndPreparesTheGame) {
    platform::Engine engine(testing_support::HeadlessOptions());
    engine.prefs.SetInt("Coins", 999);
    engine.prefs.SetString("Language", "French");
    ASSERT_EQ(content::BuildGame(engine), "");
    engine.StartScene();
    EXPECT_FALSE(engine.prefs.HasKey("Coins"));
    EXPECT_EQ(engine.prefs.GetString("Language"), "English");
    EXPECT_EQ(engine.targetFrameRate, 100);
    EXPECT_EQ(engine.prefs.GetInt("cache2"), 0);
    EXPECT_EQ(engine.prefs.GetString("LastRewardAd"), "2026-01-05 12:00:00");
    MainMenu& menu = *MainMenu::mainMenu;
    // Compared with what the loader finds instead of a fixed number, so adding a sprite doesn't
    // break the test.
    EXPECT_EQ(menu.shopSprite.size(), engine.resources.LoadAll("Sprites/").size());
    EXPECT_EQ(menu.smokes.size(), 12u);
    EXPECT_EQ(menu.versionapp->text, engine.device.appVersion);
    EXPECT_FALSE(menu.weaps5.empty());
}

TEST_F(MainMenuTest, TheGameOpensOnTheProfileTab) {
    // Two screens are expected to be visible at the start: the profile and the inventory. The
    // scale check that follows explains the second one: it is switched on but shrunk to zero until
    // the inventory tab scales it up.
    for (const char* screen : screens)
        EXPECT_EQ(Value(std::string("get MainMenu.") + screen + ".@visible"),
                  std::string(screen) == "profilepanel" || std::string(screen) == "inventorypanel")
            << screen;
    EXPECT_EQ(Value("get MainMenu.inventorypanel.@scale"), platform::Json::parse("[0.0,0.0,0.0]"));
    for (const char* line : underlines)
        EXPECT_EQ(Active(line), std::string(line) == "lineprof") << line;
    for (const char* hidden :
         {"MoneyFrame", "moneytext", "Note", "Notelvl", "fortune", "drop1", "caseop", "fivestar",
          "zvocenitbtn", "policy", "dailypan", "progbar", "rewardbut1", "myid"})
        EXPECT_FALSE(Active(hidden)) << hidden;
    EXPECT_TRUE(Active("myidbut"));
    EXPECT_TRUE(Active("shop"));
    // A picture name ending in "pres" belongs to the pressed tab, so here the profile is pressed
    // and the cases tab isn't.
    EXPECT_EQ(Value("get MainMenu.profileim.@sprite"), "profilesppres");
    EXPECT_EQ(Value("get MainMenu.caseim.@sprite"), "casesp");
    EXPECT_EQ(Value("get MainMenu.InvAct.@sprite"), "Noactive");
    EXPECT_EQ(prefs().GetInt("GoToTimer"), 0);
    EXPECT_EQ(Text("MainMenu.IF"), "Player");
}

// The complete state expected after one tab handler. Screens missing from shown must be hidden,
// underline and pressed name the single indicator that is on, and money covers the frame, the
// picture and the text together.
struct TabCase {
    const char* handler;
    std::set<std::string> shown;
    const char* underline;
    bool money;
    const char* activeSubTab; // "" for none
    const char* pressed;
};

TEST_F(MainMenuTest, EachTabHandlerShowsItsScreenAndSetsItsIndicators) {
    const TabCase cases[] = {
        {"profile", {"profilepanel"}, "lineprof", false, "", "profileim"},
        {"caseandshop", {"casepan", "upcase"}, "linecase", true, "CaseAct", "caseim"},
        {"invent", {"inventorypanel", "upinv"}, "lineinv", true, "InvAct", "inventim"},
        {"tradeshow", {"tradepan"}, "linetrade", false, "", "tradeimg"},
        {"chatshow", {"chatpan"}, "linechat", false, "", "chatimg"},
        {"settings", {"settingspan"}, "lineset", false, "", "settimg"},
    };
    const char* subTabs[] = {"InvAct", "CaseAct", "ShopAct", "ContrAct"};
    const char* images[] = {"profileim", "caseim", "inventim", "tradeimg", "chatimg", "settimg"};
    // The handlers run one after another in the same game, so each row also checks the clean-up
    // after the one before. For example, invent must hide casepan and upcase, which caseandshop
    // has just shown.
    for (const TabCase& tab : cases) {
        SCOPED_TRACE(tab.handler);
        Value(std::string("call MainMenu.") + tab.handler);
        for (const char* screen : screens)
            EXPECT_EQ(Active(screen), tab.shown.count(screen) == 1) << screen;
        for (const char* line : underlines)
            EXPECT_EQ(Active(line), std::string(line) == tab.underline) << line;
        EXPECT_EQ(Active("MoneyFrame"), tab.money);
        EXPECT_EQ(Active("moneyim"), tab.money);
        EXPECT_EQ(Active("moneytext"), tab.money);
        for (const char* sub : subTabs) {
            // The settings tab doesn't touch the sub-tab sprites, so they still show what an
            // earlier tab left and the table has no value to compare them with.
            if (std::string(tab.handler) == "settings") break;
            // An empty activeSubTab equals none of the names, so for such a row all four sub-tabs
            // must be "Noactive".
            EXPECT_EQ(Value(std::string("get MainMenu.") + sub + ".@sprite"),
                      std::string(sub) == tab.activeSubTab ? "Active" : "Noactive")
                << sub;
        }
        for (const char* image : images) {
            const std::string sprite = Value(std::string("get MainMenu.") + image + ".@sprite");
            // Only the suffix is compared, so exactly one of the six pictures may be the pressed
            // one, whatever the rest of its sprite name is.
            EXPECT_EQ(sprite.ends_with("pres"), std::string(image) == tab.pressed) << image;
        }
    }
}

TEST_F(MainMenuTest, TheContractTabKeepsWhatItDoesNotOwn) {
    Value("call MainMenu.invent");
    Value("call MainMenu.tradeshow");
    Value("call MainMenu.invent");
    // Coming from the inventory, Contract swaps inventorypanel for contrpan and marks its own
    // sub-tab. The upper bar, the underline, the money frame and the pressed picture remain as
    // invent set them.
    Value("call MainMenu.Contract");
    EXPECT_TRUE(Active("contrpan"));
    EXPECT_TRUE(Active("upinv"));
    EXPECT_FALSE(Active("inventorypanel"));
    EXPECT_TRUE(Active("lineinv"));
    EXPECT_TRUE(Active("MoneyFrame"));
    EXPECT_EQ(Value("get MainMenu.ContrAct.@sprite"), "Active");
    EXPECT_EQ(Value("get MainMenu.inventim.@sprite"), "inventsppres");

    // Coming from the profile, the same call brings in neither the money frame nor another
    // underline. The profile tab hides moneyim, so its being active afterwards is the work of
    // Contract itself.
    Value("call MainMenu.profile");
    Value("call MainMenu.Contract");
    EXPECT_FALSE(Active("MoneyFrame"));
    EXPECT_TRUE(Active("moneyim"));
    EXPECT_TRUE(Active("lineprof"));
}

TEST_F(MainMenuTest, SettingsLeavesTheSubTabsAndTabsResetThePlayerId) {
    Value("call MainMenu.caseandshop");
    // Copy reveals the player id, which gives the following tab something to undo. The settings
    // tab must then hide it and bring back the button, while CaseAct keeps the mark that
    // caseandshop gave it.
    Value("call MainMenu.Copy");
    EXPECT_TRUE(Active("myid"));
    Value("call MainMenu.settings");
    EXPECT_EQ(Value("get MainMenu.CaseAct.@sprite"), "Active");
    EXPECT_FALSE(Active("myid"));
    EXPECT_TRUE(Active("myidbut"));
}

TEST_F(MainMenuTest, TheInventoryTabScalesTheListUpAndAnOpenDropdownListGoes) {
    Value("call LokalizationManager.languageMenu.Show");
    // The list has to exist first, otherwise finding nothing after the tab change would prove
    // nothing.
    ASSERT_NE(engine.scene.Find("MainMenu/Screen/settingspan/SettingsBox/LanguageMenu/Dropdown List"),
              nullptr);
    Value("call MainMenu.invent");
    EXPECT_EQ(engine.scene.Find("MainMenu/Screen/settingspan/SettingsBox/LanguageMenu/Dropdown List"),
              nullptr);
    // The panel starts with scale zero, so switching it on alone wouldn't make the list visible.
    // The tab handler has to set the scale to one as well.
    EXPECT_EQ(Value("get MainMenu.inventorypanel.@scale"), platform::Json::parse("[1.0,1.0,1.0]"));
}

TEST_F(MainMenuTest, ShopShowsTheShopOverTheCaseScreens) {
    Value("call MainMenu.caseandshop");
    // Time is stopped by hand, so the 1 checked after the call can only come from Shop.
    engine.time.timeScale = 0;
    Value("call MainMenu.Shop");
    EXPECT_EQ(engine.time.timeScale, 1);
    EXPECT_TRUE(Active("shop"));
    for (const char* hidden : {"casepan", "casedrop", "casefinal", "blockimage"})
        EXPECT_FALSE(Active(hidden)) << hidden;
}

// Each call takes at most one copy from a list and skips a list that is switched off. With two
// copies in each, the first call leaves 1 and 1. After the inventory panel is deactivated, the
// second leaves 1 and 0.
TEST_F(MainMenuTest, DestroyBlockRemovesOneBlockerCopyFromEachShownList) {
    for (platform::GameObject* list : {menu().inventorypanel.get(), menu().shop.get()})
        for (int i = 0; i < 2; ++i)
            engine.scene.Create("blockimage(Clone)", list);
    // Counts direct children with exactly this name. Each comparison adds 0 or 1, so copies nested
    // deeper wouldn't be seen.
    auto count = [](platform::GameObject& list) {
        int n = 0;
        for (const auto& child : list.children())
            n += child->name == "blockimage(Clone)";
        return n;
    };
    Value("call MainMenu.DestroyBlock");
    EXPECT_EQ(count(*menu().inventorypanel), 1);
    EXPECT_EQ(count(*menu().shop), 1);
    menu().inventorypanel->SetActive(false);
    Value("call MainMenu.DestroyBlock");
    EXPECT_EQ(count(*menu().inventorypanel), 1);
    EXPECT_EQ(count(*menu().shop), 0);
}

TEST_F(MainMenuTest, ModalPanelsOpenAndCloseWithTheBlocker) {
    const std::pair<const char*, const char*> panels[] = {
        {"ShowDaily", "dailypan"}, {"ShowMedal", "medalpan"}, {"PolicyOn", "policy"}};
    // Paired with panels by index: closer i must close the panel that opener i has shown. The
    // blocker is shared by all three, so it has to be gone again before the next pass.
    const char* closers[] = {"CloseDaily", "CloseMedal", "PolicyOff"};
    for (std::size_t i = 0; i < 3; ++i) {
        Value(std::string("call MainMenu.") + panels[i].first);
        EXPECT_TRUE(Active(panels[i].second));
        EXPECT_TRUE(Active("blockimage"));
        Value(std::string("call MainMenu.") + closers[i]);
        EXPECT_FALSE(Active(panels[i].second));
        EXPECT_FALSE(Active("blockimage"));
    }
}

TEST_F(MainMenuTest, TheLeaderboardWithoutSignInComplainsWithTheErrorSound) {
    Value("log");
    Value("call MainMenu.LeaderBut");
    const platform::Json events = Value("log")["events"];
    // At least two events are needed because the first two are indexed below. Later events are
    // allowed, but the "screen" event must come before the error sound.
    ASSERT_GE(events.size(), 2u);
    EXPECT_EQ(events[0]["kind"], "screen");
    EXPECT_EQ(events[1]["clip"], "ErrorSound");
    EXPECT_EQ(events[1]["source"], "as7");
    EXPECT_EQ(Text("MainMenu.notetxt"), "No connection to Internet");
    EXPECT_TRUE(Active("Note"));
    // The language is read when the notice is made, so changing the setting alone is enough for
    // the second call to use the Russian text.
    prefs().SetString("Language", "Russian");
    Value("call MainMenu.LeaderBut");
    EXPECT_EQ(Text("MainMenu.notetxt"), "Отсутствует подключение к Интернету");
}

TEST_F(MainMenuTest, CopyRevealsTheIdEverywhere) {
    prefs().SetString("googleid", "PLAYER-42");
    Value("call MainMenu.Copy");
    // The id is shown in four places whose fields differ only by suffix, the first having none. In
    // each place the text field replaces its button.
    for (const char* n : {"", "2", "3", "4"}) {
        EXPECT_EQ(Text(std::string("MainMenu.myidinput") + n), "PLAYER-42");
        EXPECT_TRUE(Active(std::string("myid") + n));
        EXPECT_FALSE(Active(std::string("myidbut") + n));
    }
}

TEST_F(MainMenuTest, NameCheckPrefersTheChosenName) {
    // An absent key and a stored empty text are different inputs here, which is why the names are
    // pointers. The values "unchanged" and "scene" in the last two columns mean that NameCheck
    // must leave that text alone.
    struct Case {
        const char* anotherName; // nullptr: key absent
        const char* username;
        const char* field;
        const char* shown;
    };
    // A non-empty AnotherName wins, and an empty or absent one falls back to username. Without a
    // username the two cases part: with no keys at all the field gets "Player", while an empty
    // AnotherName leaves it as it was. Neither case touches the shown names.
    const Case cases[] = {
        {nullptr, nullptr, "Player", "scene"},
        {"Blade", "Ann", "Blade", "Blade"},
        {"", "Ann", "Ann", "Ann"},
        {nullptr, "Ann", "Ann", "Ann"},
        {"Solo", nullptr, "Solo", "Solo"},
        {"", nullptr, "unchanged", "scene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.anotherName ? c.anotherName : "-") + "/" +
                     (c.username ? c.username : "-"));
        // Both keys are removed first, since a null entry must mean absent and not the value left
        // by the previous case.
        prefs().DeleteKey("AnotherName");
        prefs().DeleteKey("username");
        if (c.anotherName) prefs().SetString("AnotherName", c.anotherName);
        if (c.username) prefs().SetString("username", c.username);
        // Marker texts are put in before the call, so a text that NameCheck doesn't write can be
        // told from one that it does.
        menu().IF->text = "unchanged";
        menu().playername->text = "scene";
        menu().playername2->text = "scene";
        Value("call MainMenu.NameCheck");
        EXPECT_EQ(menu().IF->text, c.field);
        EXPECT_EQ(menu().playername->text, c.shown);
        EXPECT_EQ(menu().playername2->text, c.shown);
    }
}

// The game's own default names follow the language; the stored name stays the sign-in's.
TEST_F(MainMenuTest, TheDefaultNamesReadInThePlayersLanguage) {
    // This is the game's default name stored as if it were a sign-in name. It is the stored text
    // that is recognised and translated for display.
    prefs().SetString("username", "Your name");
    const std::pair<const char*, const char*> languages[] = {
        {"German", "Dein Name"}, {"Japanese", "あなたの名前"}, {"Arabic", "اسمك"}, {"English", "Your name"}};
    for (const auto& [language, shown] : languages) {
        // The language method alone has to refresh the names. The test makes no separate NameCheck
        // call.
        Value(std::string("call LokalizationManager.") + language);
        EXPECT_EQ(menu().playername2->text, shown) << language;
        EXPECT_EQ(menu().IF->text, shown) << language;
    }
    // Four languages later the stored value is still the English default, so only the display is
    // translated. Storing a translation would keep the next language from recognising the default.
    EXPECT_EQ(prefs().GetString("username"), "Your name");
    // With no username the field falls back to its other default, "Player" in English, which must
    // be translated too.
    prefs().DeleteKey("username");
    Value("call LokalizationManager.Russian");
    EXPECT_EQ(menu().IF->text, "Игрок");
}

TEST_F(MainMenuTest, ChangeNameAcceptsAnyTextAndAnEmptyOneGivesBackTheSignInName) {
    prefs().SetString("username", "Ann");
    Value("type MainMenu.IF \"Night Owl\"");
    Value("call MainMenu.ChangeName");
    EXPECT_EQ(prefs().GetString("AnotherName"), "Night Owl");
    EXPECT_EQ(Text("MainMenu.playername2"), "Night Owl");
    // An empty name is stored as an empty text, not removed, and the shown name goes blank
    // straight away. The sign-in name "Ann" returns only when NameCheck runs and treats the empty
    // entry as no choice.
    Value("type MainMenu.IF \"\"");
    Value("call MainMenu.ChangeName");
    EXPECT_TRUE(prefs().HasKey("AnotherName"));
    EXPECT_EQ(Text("MainMenu.playername"), "");
    Value("call MainMenu.NameCheck");
    EXPECT_EQ(Text("MainMenu.playername"), "Ann");
}

TEST_F(MainMenuTest, UpdateProfileShowsTheCountersAndNoNegativeRouletteTotal) {
    prefs().SetInt("Coins", 1234);
    prefs().SetInt("CaseCount", 8);
    prefs().SetInt("WeapCount", 3);
    // A negative total is shown as 0, as the zero case below is, while a positive 75 is shown
    // unchanged. The counters are plain copies of their settings.
    prefs().SetInt("Roulette", -40);
    Value("call MainMenu.UpdateProfile");
    EXPECT_EQ(Text("MainMenu.moneytxt"), "1234");
    EXPECT_EQ(Text("MainMenu.MoneyCount"), "1234");
    EXPECT_EQ(Text("MainMenu.CaseCount"), "8");
    EXPECT_EQ(Text("MainMenu.WeapCount"), "3");
    EXPECT_EQ(Text("MainMenu.roulettetxt"), "0");
    prefs().SetInt("Roulette", 0);
    Value("call MainMenu.UpdateProfile");
    EXPECT_EQ(Text("MainMenu.roulettetxt"), "0");
    prefs().SetInt("Roulette", 75);
    Value("call MainMenu.UpdateProfile");
    EXPECT_EQ(Text("MainMenu.roulettetxt"), "75");
}

// The second notice replaces the text but doesn't extend the time. The first starts at 0 s and the
// second at 2 s; the note is still up at 4.4 s and gone at 4.6 s, where a restarted wait would
// have kept it beyond 6 s.
TEST_F(MainMenuTest, TwoNoticesShareTheFirstOnesEnd) {
    menu().notetxt->text = "first";
    Value("call MainMenu.NoteApp");
    EXPECT_TRUE(Active("Note"));
    Value("wait 2");
    menu().notetxt->text = "second";
    Value("call MainMenu.NoteApp");
    EXPECT_EQ(Text("MainMenu.notetxt"), "second");
    Value("wait 2.4");
    EXPECT_TRUE(Active("Note"));
    Value("wait 0.2");
    EXPECT_FALSE(Active("Note"));
    // This runs to 7.1 s, past the time at which a separate wait for the second notice would have
    // ended, to show that nothing brings the note back.
    Value("wait 2.5");
    EXPECT_FALSE(Active("Note"));
}

TEST_F(MainMenuTest, TheLevelNoticePlaysTheCoinSoundAndHidesAfterItsWait) {
    Value("log");
    Value("call MainMenu.NoteAppLvl");
    const auto sounds = Sounds();
    ASSERT_EQ(sounds.size(), 1u);
    EXPECT_EQ(sounds[0]["clip"], "coinUp");
    EXPECT_EQ(sounds[0]["source"], "as4");
    EXPECT_TRUE(Active("Notelvl"));
    Value("wait 4.6");
    EXPECT_FALSE(Active("Notelvl"));
}

// While GoToTimer is 0 the frame step must leave the texts alone, even with 77 coins in the
// settings. Once it is 1, the same half second updates the coins and all three timer texts.
TEST_F(MainMenuTest, TheFrameStepWaitsForTheLoadedState) {
    prefs().SetInt("Coins", 77);
    menu().timeto1->text = "before";
    Value("wait 0.5");
    EXPECT_EQ(Text("MainMenu.moneytxt"), "0");
    EXPECT_EQ(Text("MainMenu.timeto1"), "before");

    Value("log");
    prefs().SetInt("GoToTimer", 1);
    Value("wait 0.5");
    EXPECT_EQ(Text("MainMenu.moneytxt"), "77");
    for (const char* timer : {"timeto1", "timeto2", "timeto3"})
        EXPECT_EQ(Text(std::string("MainMenu.") + timer), "Wait for the video to load");
    // Many frames pass in half a second, but only one request may go out. cache2 changes to 1
    // along with it, which keeps later frames from asking again.
    int requests = 0;
    const platform::Json events = Value("log")["events"];
    for (const platform::Json& event : events)
        requests += event["kind"] == "ad" && event["action"] == "request";
    EXPECT_EQ(requests, 1);
    EXPECT_EQ(prefs().GetInt("cache2"), 1);
}

// The figures follow from the end time: 90 - 1.5 leaves 88.5 s, shown as 01:28, with no request
// yet. Another 23.1 s leaves 65.4 s, shown as 01:05, which is inside the last 70 seconds, so
// cache2 is now 1. Parts of a second are cut off, not rounded.
TEST_F(MainMenuTest, TheCountdownRunsToTheEndAndAsksForTheVideoInItsLast70Seconds) {
    prefs().SetInt("GoToTimer", 1);
    menu().timerEnd = engine.Now().AddSeconds(90);
    Value("wait 1.5");
    EXPECT_EQ(Text("MainMenu.timeto2"), "Time to free open: 01:28");
    EXPECT_EQ(prefs().GetInt("cache2"), 0);
    Value("wait 23.1");
    EXPECT_EQ(Text("MainMenu.timeto2"), "Time to free open: 01:05");
    EXPECT_EQ(prefs().GetInt("cache2"), 1);
}

TEST_F(MainMenuTest, AReadyVideoShowsTheRewardButtonsAndFreezesTheCoinText) {
    prefs().SetInt("GoToTimer", 1);
    // 69 s is already inside the span in which the video is requested. After 0.2 s, 68.8 s remain,
    // which reads 01:08.
    menu().timerEnd = engine.Now().AddSeconds(69);
    Value("wait 0.2");
    ASSERT_EQ(Text("MainMenu.timeto1"), "Time to free open: 01:08");
    // Once the video is ready the countdown under the free buttons is gone, not frozen.
    prefs().SetInt("Coins", 0);
    // This wait lets a frame write "0" to the coin text before the video is ready. Only then does
    // the later 500 show that the text has stopped following the setting.
    Value("wait 0.1");
    prefs().SetInt("precache", 1);
    prefs().SetInt("Coins", 500);
    Value("wait 0.2");
    EXPECT_EQ(Text("MainMenu.moneytxt"), "0");
    EXPECT_TRUE(menu().readyvid);
    for (const char* button : {"rewardbut1", "rewardbut2", "rewardbut3"})
        EXPECT_TRUE(Active(button)) << button;
    for (const char* timer : {"timeto1", "timeto2", "timeto3"})
        EXPECT_EQ(Text(std::string("MainMenu.") + timer), "") << timer;
}

TEST_F(MainMenuTest, CountdownTextsByLanguage) {
    // The inputs of CountdownText: the chosen language, the device's language and the seconds
    // left. The text depends on all three, so each row sets both languages.
    struct Case {
        const char* language; // nullptr: not chosen
        const char* device;
        double remaining;
        const char* text;
    };
    // Above zero the seconds are cut down, so 65.4 gives 01:05 and even 0.4 still counts as 00:00.
    // From zero down the waiting text takes over. The countdown follows the chosen language, but
    // Korean on a Russian device waits in Russian. With nothing chosen, a Russian device gets
    // Russian and a Turkish one English, though a Turkish countdown exists.
    const Case cases[] = {
        {"English", "English", 65.4, "Time to free open: 01:05"},
        {"English", "English", 0.4, "Time to free open: 00:00"},
        {"English", "English", 0, "Wait for the video to load"},
        {"English", "English", -3, "Wait for the video to load"},
        {"Russian", "English", 65.4, "Время до бесплатного открытия: 01:05"},
        {"Turkish", "English", 90, "Serbest açılma zamanı: 01:30"},
        {"Arabic", "English", 5, "الوقت لفتح الحرة: 00:05"},
        {"Korean", "Russian", 5, "무료 열기까지: 00:05"},
        {"German", "English", 69, "Kostenlos öffnen in: 01:09"},
        {"Korean", "Russian", 0, "Подождите пока видео загрузится"},
        {"Japanese", "English", 0, "Wait for the video to load"},
        {nullptr, "Russian", 5, "Время до бесплатного открытия: 00:05"},
        {nullptr, "Turkish", 5, "Time to free open: 00:05"},
        {"Klingon", "Russian", 0, "Подождите пока видео загрузится"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.language ? c.language : "-") + "/" + c.device + "/" +
                     std::to_string(c.remaining));
        if (c.language) {
            prefs().SetString("Language", c.language);
        } else {
            // The key has to be absent, not empty, to stand for a player who hasn't chosen a
            // language.
            prefs().DeleteKey("Language");
        }
        engine.device.systemLanguage = c.device;
        EXPECT_EQ(menu::CountdownText(c.remaining, engine), c.text);
    }
}

TEST_F(MainMenuTest, TheSpinnersTurn) {
    platform::GameObject& circle = *engine.scene.Find("MainMenu/autpan/progressbar/spinner");
    platform::GameObject& dots = *engine.scene.Find("MainMenu/Screen/settingspan/SettingsBox/progbar");
    // progbar and the settings screen start hidden, so everything above both spinners is switched
    // on before their angles are read.
    circle.parent()->parent()->SetActive(true);
    circle.parent()->SetActive(true);
    Value("call MainMenu.settings");
    dots.SetActive(true);
    Value("wait 0.01");
    const float circleStart = circle.localRotation, dotsStart = dots.localRotation;
    engine.Frame(0.1);
    // Adding 360 before the remainder keeps the difference positive when the angle wraps: from 350
    // to 10 gives -340 + 360 = 20. In 0.1 s each spinner turns 20 degrees, that is 200 a second,
    // and the swapped subtraction in the next check shows that they turn in opposite directions.
    EXPECT_NEAR(std::fmod(circle.localRotation - circleStart + 360.0f, 360.0f), 20.0f, 0.01f);
    EXPECT_NEAR(std::fmod(dotsStart - dots.localRotation + 360.0f, 360.0f), 20.0f, 0.01f);
}

} // namespace
