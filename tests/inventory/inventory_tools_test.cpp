// The inventory's tools through the console: the sort orders and the pages they give, the total value,
// and several chosen cards sold together after one confirmation that names what they bring.
#include <gtest/gtest.h>

#include "../game_fixture.h"
#include "inventory/InventoryTools.h"
#include "inventory/SaveWeapon.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "state/grades.h"

namespace {

// One owned knife as a test writes it. The price is the full one; selling pays half of it in whole
// coins, which is what the sums in the tests below build on.
struct Knife {
    std::string name;
    std::string grade;
    std::int32_t price;
};

// In the order they were got: positions 0 to 6. Two equal knives, a name in lower case, a grade word
// outside the six.
const std::vector<Knife> few = {
    {"Kestrel | Ember Fade", "red", 15000}, {"adder | Amethyst", "simple", 300},
    {"Badger | Glacier Melt", "aqua", 85},  {"Corvid | Candy Stripe", "pink", 4300},
    {"Badger | Glacier Melt", "aqua", 85},  {"Heron | Violet Scales", "purple", 150},
    {"Zed | Unknown Grade", "gold", 500},
};
// Comes to 20420. It is written out term by term so that it can be checked against the rows above,
// and the sale test expects this number in the total value label.
constexpr std::int32_t fewTotal = 15000 + 300 + 85 + 4300 + 85 + 150 + 500;

// Drives the inventory through console commands and reads the result from three places: the live
// lists, the shown texts and the stored settings. Cards are addressed by the position in which
// they were got, which a sort must not change.
class InventoryToolsTest : public testing_support::GameFixture {
protected:
    // Looks the static slot up again on each call, so a helper follows whichever inventory holds
    // the slot at that moment.
    SaveWeapon& inventory() { return *SaveWeapon::saveWeapon; }
    InventoryTools& tools() { return *InventoryTools::inventoryTools; }

    // The knives of a new player's record, on a started inventory tab, each shown by a catalogue picture.
    void Own(const std::vector<Knife>& knives) {
        // All the knives share the first catalogue picture, so cards can be told apart only by
        // name, price, grade and position.
        platform::Json list = platform::Json::array();
        for (const Knife& knife : knives)
            list.push_back({{"SpriteName", Knifelist().front().SpriteName},
                            {"knifePrice", knife.price},
                            {"type", knife.grade},
                            {"weapName", knife.name}});
        // The record must be in the settings before Destroychild runs, because the rebuild fills
        // the list from it. Opening the tab and waiting a moment then lets the inventory start.
        Value("pref set SaveData text " + platform::Json{{"shopList", list}}.dump());
        Value("call SaveWeapon.Destroychild");
        Value("call MainMenu.invent");
        Value("wait 0.05");
        // An ASSERT inside a helper leaves only the helper. The calling test runs on after a
        // mismatch here, so look at this failure first when later ones follow it.
        ASSERT_EQ(inventory().itemHolderList.size(), knives.size());
    }
    // n knives priced 10, 20, ... in the order they were got.
    void OwnRising(int n) {
        std::vector<Knife> knives;
        // Position i costs 10 * (i + 1), so with 20 knives position 0 costs 10 and position 19
        // costs 200. Sorting by value therefore gives exactly the reverse of the order got.
        for (int i = 0; i < n; ++i)
            knives.push_back({"Knife " + std::to_string(i), "blue", 10 * (i + 1)});
        Own(knives);
    }
    // The positions (as got) of the cards shown, in the order they stand.
    std::vector<int> Shown() {
        std::vector<int> positions;
        for (const auto& child : inventory().gameObject().children())
            if (auto* card = child->GetComponent<HolderItem>(); card && child->activeSelf())
                positions.push_back(card->itemID);
        return positions;
    }
    // Presses the cards themselves. While selecting is on, ViewBuy adds the card to the choice;
    // otherwise it leads to the card's own panel, as the single sale in the paging test uses it.
    // Call InventoryTools.Select first.
    void Choose(std::initializer_list<int> positions) {
        for (int position : positions)
            Value("call SaveWeapon.itemHolderList[" + std::to_string(position) + "].ViewBuy");
    }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (const InvWeapon& knife : inventory().invitems)
            names.push_back(knife.weapName);
        return names;
    }
    // The short wait comes first because texts may be brought up to date only with the next
    // frames. Visible below does not wait and reads the state as it is.
    std::string Text(const std::string& path) {
        Value("wait 0.05");
        return Value("get " + path + ".@text");
    }
    bool Visible(const std::string& path) { return Value("get " + path + ".@active"); }
    bool MenuBlocked() { return engine.scene.Find("MainMenu/leftblock")->activeSelf(); }
    // Uploads of the save record since the last look.
    int Uploads() {
        int uploads = 0;
        // The reply is kept in a named value so that the events array stays alive for the whole
        // loop.
        const platform::Json log = Value("log");
        for (const platform::Json& event : log["events"])
            if (event["kind"] == "http" && event["path"] == "/db/getdata7.php") ++uploads;
        return uploads;
    }
    // The save record as the settings store holds it.
    platform::Json Saved() { return platform::Json::parse(Value("pref get SaveData").get<std::string>()); }
};

// ---- Sort ----

TEST_F(InventoryToolsTest, EachSortShowsTheCardsInItsOrderAndTheListsKeepTheOrderGot) {
    Own(few);
    struct Row {
        int sort;
        const char* caption;
        std::vector<int> shown;
    };
    // Equal knives 2 and 4 keep the order got in each sort. By value, 500 at position 6 comes
    // before 300 at position 1; by grade, the unknown word "gold" goes last, after "simple"; by
    // name, "adder" comes first because case is ignored. The row for sort 0 runs last, to show
    // that the earlier sorts left the original order recoverable.
    for (const Row& row :
         {Row{1, "Value", {0, 3, 6, 1, 5, 2, 4}}, Row{2, "Grade", {0, 3, 5, 2, 4, 1, 6}},
          Row{3, "Name", {1, 2, 4, 3, 5, 0, 6}}, Row{0, "Acquired", {0, 1, 2, 3, 4, 5, 6}}}) {
        SCOPED_TRACE(row.caption);
        Value("call SaveWeapon.ChooseSort " + std::to_string(row.sort));
        EXPECT_EQ(Shown(), row.shown);
        EXPECT_EQ(Text("InventoryTools.sortmenu.captionText"), row.caption);
        // The sort is a matter of display only: the saved record must list the knives as they were
        // got after each choice.
        for (std::size_t i = 0; i < few.size(); ++i)
            EXPECT_EQ(Saved()["shopList"][i]["weapName"], few[i].name);
    }
    // A view and a search show their cards in the order chosen; an entry outside the menu changes nothing.
    Value("call SaveWeapon.ChooseSort 3");
    // The two aqua knives have the same name, so the name sort leaves them as got, 2 before 4.
    Value("call SaveWeapon.ViewAqua");
    EXPECT_EQ(Shown(), (std::vector<int>{2, 4}));
    // The search looks through all grades although the aqua view was chosen before it. "er" is
    // found in adder, both Badgers, Heron and Ember, but not in Corvid or Zed, and the hits stand
    // in name order.
    Value("type SaveWeapon.IF er");
    EXPECT_EQ(Shown(), (std::vector<int>{1, 2, 4, 5, 0}));
    // The menu has entries 0 to 3, so 4 is the first value past its end and the name sort must
    // stay.
    Value("call SaveWeapon.ChooseSort 4");
    EXPECT_EQ(inventory().sortBy, 3);
    // Changing the language must also redraw the caption of the entry already chosen.
    Value("call LokalizationManager.Japanese");
    EXPECT_EQ(Text("InventoryTools.sortmenu.captionText"), "名前順");
}

TEST_F(InventoryToolsTest, PagesFollowTheSortWhichOutlivesASaleAndARebuild) {
    OwnRising(20);
    Value("call SaveWeapon.ViewAll");
    Value("call SaveWeapon.ChooseSort 1");
    // Lists count positions downwards from the given one: dearest(19, 16) is 19 to 4, the first
    // page by value, and dearest(3, 4) is 3 to 0, the rest on page 2.
    const auto dearest = [](int from, int count) {
        std::vector<int> positions;
        for (int i = from; i > from - count; --i)
            positions.push_back(i);
        return positions;
    };
    EXPECT_EQ(Shown(), dearest(19, 16));
    Value("call InventoryManager.GoRight");
    EXPECT_EQ(Shown(), dearest(3, 4));

    // The dearest knife sold from its own panel: the sort stays, the list starts again at page 1.
    Value("call SaveWeapon.itemHolderList[19].ViewBuy");
    // Card 19 is on page 1 while page 2 is showing, so a card can be sold without being visible.
    // Afterwards 19 knives are left and page 1 runs from 18 down to 3.
    Value("call SaveWeapon.itemHolderList[19].SellWeap");
    EXPECT_EQ(inventory().sortBy, 1);
    EXPECT_EQ(Shown(), dearest(18, 16));
    // Going to another tab and back opens the inventory anew, which must not reset the sort to the
    // order got.
    Value("call MainMenu.profile");
    Value("call MainMenu.invent");
    EXPECT_EQ(Shown(), dearest(18, 16)) << "the sort outlives leaving the tab";
}

// ---- Choosing and selling together ----

TEST_F(InventoryToolsTest, ThreeChosenCardsSellTogetherForTheSumTheConfirmationNamed) {
    // This call can bring a stored record back, as the restart test shows. It therefore runs, with
    // time to finish, before Own puts the test's knives in place.
    Value("call RankManager.Aut 3");
    Value("wait 1");
    Own(few);
    Value("pref set Coins int 1000");
    Value("pref set Exp int 0");
    EXPECT_EQ(Text("InventoryTools.totaltxt"), "Total value: " + std::to_string(fewTotal));
    Value("call InventoryTools.Select");
    EXPECT_EQ(Text("InventoryTools.selecttxt"), "Done");
    EXPECT_TRUE(Visible("InventoryTools.choosehint"));
    Choose({0, 3, 5});
    // Each price is halved by itself before adding: 7500 + 2150 + 75 = 9725. The button, the
    // question, the payment and the notice must all name this same sum.
    const int sum = 15000 / 2 + 4300 / 2 + 150 / 2;
    EXPECT_EQ(tools().chosen, 3);
    EXPECT_EQ(Text("InventoryTools.sellchosentxt"), "Sell 3 for " + std::to_string(sum));
    EXPECT_FALSE(Visible("InventoryTools.choosehint"));
    // Empties the log, so that the count after the sale holds only what the sale itself sent.
    Uploads();

    Value("call InventoryTools.SellChosen");
    EXPECT_EQ(Text("InventoryTools.confirmtxt"),
              "Sell the chosen knives (3) for " + std::to_string(sum) + "?");
    EXPECT_TRUE(MenuBlocked()) << "the tab column waits for the answer";
    Value("call InventoryTools.ConfirmSale");
    // Positions 1, 2, 4 and 6 remain in the order got. Removing three cards from different places
    // must not shift the removal onto a neighbour.
    const std::vector<std::string> left = {"adder | Amethyst", "Badger | Glacier Melt",
                                           "Badger | Glacier Melt", "Zed | Unknown Grade"};
    EXPECT_EQ(Names(), left);
    EXPECT_EQ(Value("pref get Coins"), 1000 + sum);
    // Experience is given per knife by its grade, so the expected gain is looked up in the grade
    // table instead of being fixed here.
    const auto sellExp = [](const char* word) { return state::FindGrade(word)->sellExp; };
    EXPECT_EQ(Value("pref get Exp"), sellExp("red") + sellExp("pink") + sellExp("purple"));
    const platform::Json saved = Saved();
    EXPECT_EQ(saved["money"], 1000 + sum);
    ASSERT_EQ(saved["shopList"].size(), left.size());
    EXPECT_EQ(saved["shopList"].back()["weapName"], left.back());
    // Gives the upload time to appear in the log before it is counted.
    Value("wait 0.1");
    EXPECT_EQ(Uploads(), 1) << "one save for the whole sale";
    EXPECT_EQ(Text("MainMenu.notetxt"), "Knives sold: 3, for " + std::to_string(sum));
    EXPECT_FALSE(Visible("InventoryTools.confirm"));
    EXPECT_FALSE(MenuBlocked());
    EXPECT_FALSE(tools().selecting);
    EXPECT_EQ(Text("InventoryTools.totaltxt"), "Total value: " + std::to_string(300 + 85 + 85 + 500));

    // The same answer again, or a sale asked for with nothing chosen, pays nothing more.
    Value("call InventoryTools.ConfirmSale");
    // The finished sale has ended selecting and emptied the choice, so this request has nothing to
    // ask about and the ConfirmSale after it has nothing to sell.
    Value("call InventoryTools.SellChosen");
    Value("call InventoryTools.ConfirmSale");
    Value("wait 0.1");
    EXPECT_EQ(Value("pref get Coins"), 1000 + sum);
    EXPECT_EQ(Names(), left);
    EXPECT_EQ(Uploads(), 0);
}

TEST_F(InventoryToolsTest, CancellingTheConfirmationChangesNothing) {
    Value("call RankManager.Aut 3");
    Value("wait 1");
    Own(few);
    Value("pref set Coins int 1000");
    Value("call InventoryTools.Select");
    Choose({1, 2});
    // Taken after choosing and before the question, so the comparison below covers asking,
    // cancelling and the late answer.
    const std::string record = engine.prefs.GetString("SaveData");
    Uploads();
    Value("call InventoryTools.SellChosen");
    Value("call InventoryTools.CancelSale");
    // An answer that arrives after the cancel must find no open question, even though two cards
    // are still chosen.
    Value("call InventoryTools.ConfirmSale");
    Value("wait 0.1");
    EXPECT_FALSE(Visible("InventoryTools.confirm"));
    EXPECT_FALSE(MenuBlocked());
    EXPECT_EQ(Value("pref get Coins"), 1000);
    EXPECT_EQ(Names().size(), few.size());
    EXPECT_EQ(engine.prefs.GetString("SaveData"), record);
    EXPECT_EQ(Uploads(), 0);
    EXPECT_EQ(tools().chosen, 2) << "the choice is still there to change";
    EXPECT_TRUE(tools().selecting);
}

TEST_F(InventoryToolsTest, TheChoiceOutlivesPagesScrollingAndSortButNotANewView) {
    OwnRising(20);
    Value("call SaveWeapon.ViewAll");
    Value("call InventoryTools.Select");
    // Position 17 is on page 2 while page 1 is showing, so the choice spans both pages from the
    // start.
    Choose({0, 17});
    Value("call InventoryManager.GoRight");
    inventory().gameObject().parent()->GetComponent<platform::ScrollRect>()->ScrollBy({0, 200});
    Value("call InventoryManager.GoLeft");
    Value("call SaveWeapon.ChooseSort 1");
    Value("wait 0.05");
    EXPECT_EQ(tools().chosen, 2);
    // Position 0 costs 10 and position 17 costs 180, so the chosen value is 5 + 90 = 95.
    EXPECT_EQ(tools().chosenValue, 10 / 2 + 180 / 2);
    EXPECT_TRUE(Value("get SaveWeapon.itemHolderList[17].chosenmark.@active"));

    // Each step chooses again because the step before it cleared the choice. Selecting itself must
    // stay on throughout, or the next Choose would not count. Cards 3 and 4 can be chosen even
    // while the red view hides them, as they are blue.
    for (const char* view : {"call SaveWeapon.ViewRed", "type SaveWeapon.IF Knife", "type SaveWeapon.IF \"\"",
                             "call SaveWeapon.ViewAll", "call MainMenu.invent"}) {
        SCOPED_TRACE(view);
        Choose({3, 4});
        // Without this check, the zero expected below would also pass if choosing had simply
        // stopped working.
        ASSERT_GT(tools().chosen, 0);
        Value(view);
        EXPECT_EQ(tools().chosen, 0);
        EXPECT_FALSE(Value("get SaveWeapon.itemHolderList[3].chosenmark.@active"));
    }
}

// Between the question and the answer the list was rebuilt (a knife arrived): the cards named are gone,
// so nothing is sold. A knife that sells for nothing cannot be chosen at all.
TEST_F(InventoryToolsTest, AConfirmationWhoseCardsChangedSellsNothing) {
    std::vector<Knife> knives = few;
    // Takes position 7 and sells for 1 / 2, which is 0 in whole coins.
    knives.push_back({"Bent Spoon", "simple", 1});
    Own(knives);
    Value("pref set Coins int 1000");
    Value("call InventoryTools.Select");
    Choose({7});
    EXPECT_EQ(tools().chosen, 0);
    Choose({0, 1});
    Value("call InventoryTools.SellChosen");
    // Adding a knife between question and answer rebuilds the cards, so the ones the question was
    // about no longer exist even though knives 0 and 1 are still owned.
    Value("call SaveWeapon.SavingWeap2 sprite:" + Knifelist().front().SpriteName + " false");
    Value("call InventoryTools.ConfirmSale");
    EXPECT_EQ(Value("pref get Coins"), 1000);
    // Eight knives were owned and one arrived, so nine are expected: none sold, and the new one
    // kept.
    EXPECT_EQ(Names().size(), knives.size() + 1);
    EXPECT_EQ(Text("MainMenu.notetxt"), "The chosen knives have changed: nothing was sold");
    EXPECT_FALSE(Visible("InventoryTools.confirm"));
}

// The game started again on the same device finds the sale done: coins paid once, the sold knives gone.
TEST_F(InventoryToolsTest, TheSaleOutlivesARestart) {
    Value("call RankManager.Aut 3");
    Value("wait 1");
    Own(few);
    Value("pref set Coins int 1000");
    Value("call InventoryTools.Select");
    Choose({0, 2, 6});
    Value("call InventoryTools.SellChosen");
    Value("call InventoryTools.ConfirmSale");
    // Waits longer than the other sale tests, so that the save is through before a second game
    // asks for it.
    Value("wait 1");
    const platform::Json coins = Value("pref get Coins");
    const std::vector<std::string> left = Names();
    ASSERT_EQ(left.size(), 4u);

    platform::Engine next{testing_support::HeadlessOptions()};
    // The second game takes over the device and the configuration, but not the settings, so coins
    // and knives can only come back through the stored record. Both must be set before the game is
    // built.
    next.device = engine.device;
    next.config = engine.config;
    // BuildGame answers with an error text, and an empty one means success. Without a built game
    // the scene cannot be started.
    ASSERT_EQ(content::BuildGame(next), "");
    next.StartScene();
    console::Console again{next, BackendControl()};
    // Does for the second console what Value does for the fixture's: it checks the reply and hands
    // back its value, or the whole reply when it has none.
    const auto run = [&](const std::string& line) {
        const platform::Json reply = platform::Json::parse(again.Execute(line));
        EXPECT_EQ(reply["ok"], true) << line << " -> " << reply.dump();
        return reply.contains("value") ? reply["value"] : reply;
    };
    EXPECT_EQ(run("pref get Coins"), nullptr) << "a new start begins with nothing";
    run("call RankManager.Aut 3");
    run("wait 1");
    EXPECT_EQ(run("pref get Coins"), coins);
    // Names reads through the static SaveWeapon slot and not through the second console, so it
    // shows the list of whichever game holds that slot.
    EXPECT_EQ(Names(), left);
}

} // namespace
