// The whole game in a real window: what a player can reach with the mouse and the keys while a panel
// stands over the screen.
#include <string>

#include "apps/console/backend.h"
#include "apps/console/console.h"
#include "content/game.h"
#include "tests/desktop/support.h"

using namespace desktop_test;

namespace {

class GameWindowTest : public WindowTest {
protected:
    std::unique_ptr<console::Backend> backend;
    std::unique_ptr<console::Console> console;

    void SetUp() override {
        WindowTest::SetUp();
        if (IsSkipped()) return;
        std::string error;
        backend = console::Backend::Start(engine, "", console::BackendOptions{}, &error);
        ASSERT_TRUE(backend) << error;
        config()["backend"] = backend->BaseUrl();
        ASSERT_EQ(content::BuildGame(engine), "");
        console = std::make_unique<console::Console>(engine, backend->Control());
        Open();
        Value("call RankManager.Aut 3");
        for (int i = 0; i < 100 && Value("get MainMenu.dailypan.@visible") != true; ++i)
            Settle();
        Value("pref set Coins int 100000");
        Value("call MainMenu.CloseDaily");
        Settle();
    }

    platform::Json Value(const std::string& line) {
        const platform::Json reply = platform::Json::parse(console->Execute(line));
        EXPECT_EQ(reply["ok"], true) << line << " -> " << reply.dump();
        return reply.contains("value") ? reply["value"] : reply;
    }
    // Frames in the window until the backend's replies have come in and been drawn.
    void Settle() {
        for (int i = 0; i < 30; ++i) {
            Frame(0.02);
            SDL_Delay(5);
        }
    }
    platform::GameObject& Object(const std::string& path) {
        platform::GameObject* object = scene().Root().Find(path);
        EXPECT_TRUE(object) << path;
        return *object;
    }
    platform::Vec2 CentreOf(const std::string& path) {
        const platform::Quad quad = Object(path).WorldQuad();
        return {(quad[1].x + quad[3].x) / 2, (quad[1].y + quad[3].y) / 2};
    }
};

} // namespace

// Without a connection the panel's shade takes every click that misses it, over every other panel.
TEST_F(GameWindowTest, TheNoConnectionPanelStopsPlayUntilItIsAnswered) {
    Value("call MainMenu.caseandshop");
    Value("call casechoose.opencase 3");
    Value("call casechoose.podtv 3");
    Settle();
    const platform::Vec2 yes = CentreOf("MainMenu/Screen/opencasepan/caseop/confirm/Yea");
    const platform::Json coins = Value("pref get Coins");
    Value("net off");
    Value("call SaveLoad.Saving");
    Settle();
    ASSERT_EQ(Value("get DBManager.errorpan.@visible"), true);
    ASSERT_EQ(Value("get casechoose.podtvwin.@visible"), true);
    Click(yes);
    Settle();
    EXPECT_EQ(Value("pref get Coins"), coins);
    EXPECT_EQ(Value("get casechoose.podtvwin.@visible"), true);
}

// A notice over the top bar takes the click that lands on it and closes; the sub-tab under it stays.
TEST_F(GameWindowTest, ANoticeTakesTheClickOnItAndCloses) {
    Value("call MainMenu.invent");
    Value("call MainMenu.NoteApp");
    Settle();
    ASSERT_EQ(Value("get MainMenu.Note.@visible"), true);
    Click(CentreOf("MainMenu/Note"));
    Settle();
    EXPECT_EQ(Value("get MainMenu.Note.@visible"), false);
    EXPECT_EQ(Value("get MainMenu.contrpan.@visible"), false);
    EXPECT_EQ(Value("get MainMenu.inventorypanel.@visible"), true);
}

// The inventory's choice by pointer and keys: a click chooses a card, a drag across the cards scrolls
// them and chooses none, Escape answers the confirmation no, and Enter on its first control yes.
TEST_F(GameWindowTest, CardsAreChosenByClicksAndTheSaleIsAnsweredByTheKeys) {
    Value("call SaveWeapon.SavingWeap 3 20 false");
    Value("call MainMenu.invent");
    Settle();
    const auto cardAt = [&](int i) {
        const platform::Quad quad =
            Object("MainMenu/Screen/inventorypan/Scroll View/Content2").GetChild(i)->WorldQuad();
        return platform::Vec2{(quad[1].x + quad[3].x) / 2, (quad[1].y + quad[3].y) / 2};
    };
    const std::string tools = "MainMenu/Screen/inventorypan/Tools1/";
    Click(CentreOf(tools + "selectbttn"));
    Settle();
    Click(cardAt(0));
    Click(cardAt(1));
    Settle();
    ASSERT_EQ(Value("get InventoryTools.chosen"), 2);

    const platform::Vec2& scrolled =
        Object("MainMenu/Screen/inventorypan/Scroll View/Content2").rect.anchoredPosition;
    const platform::Vec2 from = cardAt(7);
    Press(from);
    MoveTo(from, from + platform::Vec2{0, 150}, true);
    Release(from + platform::Vec2{0, 150});
    Settle();
    EXPECT_NE(scrolled.y, 0) << "the drag scrolled the list";
    EXPECT_EQ(Value("get InventoryTools.chosen"), 2) << "and chose no card";

    const platform::Json coins = Value("pref get Coins");
    const int sale = Value("get InventoryTools.chosenValue");
    Click(CentreOf(tools + "sellchosen"));
    Settle();
    ASSERT_EQ(Value("get InventoryTools.confirm.@visible"), true);
    Key(SDLK_ESCAPE);
    Settle();
    EXPECT_EQ(Value("get InventoryTools.confirm.@visible"), false);
    EXPECT_EQ(Value("pref get Coins"), coins);

    Click(CentreOf(tools + "sellchosen"));
    Settle();
    Key(SDLK_TAB);
    Key(SDLK_RETURN);
    Settle();
    EXPECT_EQ(Value("pref get Coins"), coins.get<int>() + sale);
    EXPECT_EQ(Value("get SaveWeapon.invitems.@count"), 18);
}
