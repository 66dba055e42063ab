// The inventory card: its sell panel, the sale and its notice, the return to page one, and the tap that
// moves cards between the contract screen's two lists.
#include <gtest/gtest.h>

#include "../game_fixture.h"
#include "games/ContractManager.h"
#include "inventory/HolderItem.h"
#include "inventory/InventoryManager.h"
#include "inventory/SaveWeapon.h"
#include "menu/MainMenu.h"
#include "platform/json.h"
#include "state/SaveData.h"

namespace {

// One run of owned knives. The fields are filled in order, so {"blue", true, 2} is two StatTrack
// blue knives at the catalogue's price.
struct Owned {
    std::string grade;
    bool statTrack = false;
    std::size_t count = 1;
    std::int32_t price = -1; // the catalogue's when negative
};

class CardTest : public testing_support::GameFixture {
protected:
    SaveWeapon& inventory() { return *SaveWeapon::saveWeapon; }
    // Counts in the order the knives were given to Own. A sale rebuilds the list, so the same
    // index can then be another card, and a reference taken before it must not be used.
    HolderItem& card(std::size_t i) { return *inventory().itemHolderList.at(i); }
    platform::GameObject& panel() { return *scene().Find("MainMenu/Screen/inventorypan"); }

    // Catalogue knives of each grade, owned in this order, shown on a started inventory tab.
    void Own(const std::vector<Owned>& groups) {
        SaveData record;
        for (const Owned& group : groups)
            for (std::size_t i = 0; i < group.count; ++i) {
                // The index starts at 0 for each group, so two groups of one grade begin with the
                // same knives.
                const Knifes& knife = OfGrade(group.grade, i);
                record.shopList.emplace_back(knife.SpriteName, 0, knife.type, knife.weapName,
                                             group.price < 0 ? knife.knifePrice : group.price,
                                             group.statTrack);
            }
        prefs().SetString("SaveData", platform::ToJsonText(record));
        // Cards of an earlier Own in the same test are dropped first. The tab is then opened on
        // the record just saved, and the short wait lets the new cards start.
        inventory().invitems.clear();
        inventory().itemHolderList.clear();
        Value("call SaveWeapon.Destroychild");
        Value("call MainMenu.invent");
        Value("wait 0.05");
    }
    // Picks among the knives of the grade not marked as bought and wraps around: with three of
    // them, nth 4 gives the second. A run may therefore be longer than the catalogue.
    const Knifes& OfGrade(const std::string& grade, std::size_t nth) {
        std::vector<const Knifes*> found;
        for (const Knifes& knife : Knifelist())
            if (knife.type == grade && !knife.bought) found.push_back(&knife);
        EXPECT_FALSE(found.empty()) << grade;
        return *found.at(nth % found.size());
    }
    SaveData Saved() {
        SaveData record;
        // FromJsonText answers with an error text, which is empty when the record could be read.
        EXPECT_EQ(platform::FromJsonText(prefs().GetString("SaveData"), record), "");
        return record;
    }
    // True only while both blockers are up.
    bool Blockers() {
        return scene().Find("MainMenu/leftblock")->activeSelf() &&
               scene().Find("MainMenu/upblock")->activeSelf();
    }
    // The log hands over each event once, so this counts the sounds since the log was last read,
    // and a second call starts from zero.
    std::size_t Sounds(const std::string& clip) {
        std::size_t n = 0;
        const platform::Json log = Value("log");
        for (const auto& event : log["events"])
            if (event["kind"] == "sound" && event["clip"] == clip) ++n;
        return n;
    }
};

TEST_F(CardTest, TheTapOpensTheSellPanelOverTheInventoryAndCloseReturnsIt) {
    Own({{"purple", true, 1, 999}});
    // Throws away the events of opening the tab, so that the next count holds the tap alone.
    Value("log");
    HolderItem& knife = card(0);
    knife.ViewBuy();
    EXPECT_EQ(Sounds("Click"), 1u);
    platform::GameObject& sell = *knife.sellbutton;
    EXPECT_TRUE(sell.activeSelf());
    EXPECT_EQ(sell.parent(), &panel());
    // The last child stands over its siblings, so the sell panel covers the rest of the inventory.
    EXPECT_EQ(panel().GetChild(panel().childCount() - 1), &sell);
    ASSERT_TRUE(knife.temp);
    EXPECT_TRUE(knife.temp->activeSelf());
    EXPECT_EQ(knife.temp->parent(), &panel());
    EXPECT_TRUE(Blockers());
    // Half the price in whole coins, rounded down: 999 gives 499.
    EXPECT_EQ(knife.cost->text, "499");
    EXPECT_EQ(knife.TempText1->text, "Sell");
    EXPECT_EQ(knife.TempText2->text, "Close");
    EXPECT_EQ(knife.itemStat2->text, "StatTrack*");
    EXPECT_EQ(knife.downsmoke->sprite->name, "downPurple");
    EXPECT_EQ(knife.upsmoke->sprite->name, "upPurple");
    EXPECT_EQ(knife.itemim2->sprite->name, knife.SpriteName);
    for (std::size_t part : {3u, 4u, 6u, 9u})
        EXPECT_TRUE(sell.GetChild(part)->activeSelf()) << part;
    // The card's number is the price; the panel's lower number is named as the sale price.
    Value("wait 0.05");
    EXPECT_EQ(sell.Find("sellsfor")->GetComponent<platform::Text>()->text, "Sells for");
    EXPECT_EQ(knife.gameObject().Find("pricecaption")->GetComponent<platform::Text>()->text, "Price");

    knife.CancelBuy();
    EXPECT_FALSE(sell.activeSelf());
    // Closing hands the panel back to its card, so the card can open it again.
    EXPECT_EQ(sell.parent(), &knife.gameObject());
    EXPECT_FALSE(knife.temp);
    EXPECT_FALSE(Blockers());
    EXPECT_EQ(Sounds("Click"), 1u);
}

TEST_F(CardTest, SellingPaysHalfThePriceAndTheGradesExperienceAndSavesWithoutTheKnife) {
    struct Row {
        std::string grade;
        std::int32_t price, paid, exp;
        std::string language, notice;
    };
    // The payment is half the price rounded down, so 999 pays 499, 601 pays 300 and 1 pays
    // nothing. The experience follows the grade, not the price: the simple knife still earns 5.
    for (const Row& row : {Row{"purple", 999, 499, 20, "English", " has sold for 499"},
                           Row{"simple", 1, 0, 5, "English", " has sold for 0"},
                           Row{"red", 601, 300, 30, "Russian", " продан за 300"}}) {
        SCOPED_TRACE(row.grade);
        // Set before Own, so the cards are built in that language.
        Value("pref set Language text " + row.language);
        // The knife to sell lies between two others, so taking away the first or the last record
        // instead would show in the saved list.
        Own({{"aqua", false, 1}, {row.grade, false, 1, row.price}, {"blue", false, 1}});
        prefs().SetInt("Coins", 1000);
        prefs().SetInt("Exp", 0);
        // A copy, because the sale takes the knife out of this list before the notice is compared.
        const std::string name = inventory().invitems[1].weapName;
        HolderItem& knife = card(1);
        knife.ViewBuy();
        EXPECT_EQ(knife.cost->text, std::to_string(row.paid));
        const bool russian = row.language == "Russian";
        EXPECT_EQ(knife.TempText1->text, russian ? "Продать" : "Sell");
        EXPECT_EQ(knife.TempText2->text, russian ? "Закрыть" : "Close");
        // These parts of the panel show only when the sale pays something; for the knife priced 1
        // they are hidden.
        for (std::size_t part : {3u, 4u, 6u, 9u})
            EXPECT_EQ(knife.sellbutton->GetChild(part)->activeSelf(), row.paid != 0) << part;
        Value("log");
        knife.SellWeap();

        EXPECT_EQ(prefs().GetInt("Coins"), 1000 + row.paid);
        EXPECT_EQ(prefs().GetInt("Exp"), row.exp);
        EXPECT_EQ(Value("get MainMenu.notetxt.@text"), name + row.notice);
        EXPECT_TRUE(Value("get MainMenu.Note.@active"));
        EXPECT_EQ(Sounds("ErrorSound"), 1u);
        ASSERT_EQ(Saved().shopList.size(), 2u);
        EXPECT_EQ(Saved().shopList[0].type, "aqua");
        EXPECT_EQ(Saved().shopList[1].type, "blue");
        ASSERT_EQ(inventory().invitems.size(), 2u);
        // The numbers close up after the sale: the blue knife was third, with index 2, and now
        // carries 1.
        EXPECT_EQ(inventory().invitems[1].knifeID, 1);
        // The open panel and its blockers go with the card.
        EXPECT_EQ(panel().Find("Sell"), nullptr);
        EXPECT_FALSE(Blockers());
    }
}

TEST_F(CardTest, ACardMatchingNoRecordSellsNothingAndTheRebuildShowsTheKnifeAgain) {
    Own({{"blue", false, 2}});
    prefs().SetInt("Coins", 50);
    // Emptied first, so that a notice of this sale could not be mistaken for an older text.
    Value("set MainMenu.notetxt.@text \"\"");
    // Two knives are owned, so no saved record answers to 7.
    card(0).itemID = 7;
    card(0).SellWeap();
    EXPECT_EQ(prefs().GetInt("Coins"), 50);
    EXPECT_EQ(Value("get MainMenu.notetxt.@text"), "");
    EXPECT_EQ(inventory().itemHolderList.size(), 2u);
    EXPECT_EQ(Saved().shopList.size(), 2u);
}

TEST_F(CardTest, SellingTheSeventeenthKnifeReturnsToPageOneWithNoNextPage) {
    Own({{"simple", false, 17}});
    Value("call SaveWeapon.ViewAll");
    Value("call InventoryManager.GoRight");
    Value("wait 0.05");
    InventoryManager& pager = *InventoryManager::inventoryManager;
    ASSERT_EQ(pager.s, 2);
    // Index 16 is the seventeenth card, the only one on page two, so its sale empties the page
    // being shown.
    card(16).SellWeap();
    EXPECT_EQ(pager.s, 1);
    EXPECT_EQ(pager.k1, 16);
    EXPECT_EQ(pager.k2, -1);
    EXPECT_FALSE(pager.leftb->activeSelf());
    EXPECT_FALSE(pager.rightb->activeSelf());
    ASSERT_EQ(inventory().itemHolderList.size(), 16u);
    // The sixteen cards left fill page one exactly, so none of them may be hidden.
    for (const auto& shown : inventory().itemHolderList)
        EXPECT_TRUE(shown->gameObject().activeSelf());
}

// A sale rebuilds the list: the search or grade view that was on still decides which cards show.
TEST_F(CardTest, SellingUnderASearchOrAGradeViewKeepsThatViewOnTheRebuiltList) {
    struct Row {
        const char* view;
        const char* search;
    };
    for (const Row row : {Row{"ViewAll", "Kestrel | "}, Row{"ViewBlue", ""}}) {
        SCOPED_TRACE(row.view);
        Own({{"blue", false, 3}, {"aqua", false, 3}, {"red", false, 3}});
        Value(std::string("call SaveWeapon.") + row.view);
        Value(std::string("type SaveWeapon.IF \"") + row.search + "\"");
        // The search row expects cards by the start of their name, the row without a search
        // expects the blue tag.
        const auto fits = [&](const HolderItem& card) {
            return *row.search ? card.weapName.starts_with(row.search) : card.gameObject().tag == "blue";
        };
        // Finds a card the view lets through, as only such a card could be tapped.
        std::size_t first = 0;
        while (!fits(card(first)))
            ++first;
        card(first).ViewBuy();
        card(first).SellWeap();
        std::size_t shown = 0;
        // Reads the cards of the rebuilt list, each against the view chosen before the sale.
        for (std::size_t i = 0; i < inventory().itemHolderList.size(); ++i) {
            EXPECT_EQ(card(i).gameObject().activeSelf(), fits(card(i))) << card(i).weapName;
            shown += card(i).gameObject().activeSelf() ? 1 : 0;
        }
        // Without this the loop would also pass on a list where no card fits and none is shown.
        EXPECT_GT(shown, 0u);
        Value("type SaveWeapon.IF \"\"");
    }
}

TEST_F(CardTest, InTheContractScreenTheTapKeepsOneGradeAndStatTrackAndMovesTheCard) {
    // Indices by group: 0 to 2 plain blue, 3 and 4 StatTrack blue, 5 and 6 aqua, 7 to 16 plain
    // blue again.
    Own({{"blue", false, 3}, {"blue", true, 2}, {"aqua", false, 2}, {"blue", false, 10}});
    Value("call MainMenu.Contract");
    Value("wait 0.05");
    ContractManager& contract = *ContractManager::contractManager;
    Value("call ContractManager.viewWeap");
    Value("wait 0.05");
    platform::GameObject* candidates = contract.weaplist.get();
    platform::GameObject* chosen = contract.contractlist.get();

    // The first card chosen fixes the grade and the StatTrack state. The other plain blue cards
    // stay candidates, while the StatTrack blue and aqua ones go back to the inventory.
    card(1).ViewBuy();
    EXPECT_FALSE(card(1).sellbutton->activeSelf());
    EXPECT_EQ(card(1).gameObject().parent(), chosen);
    for (std::size_t i = 0; i < inventory().itemHolderList.size(); ++i) {
        const bool plainBlue = !card(i).stattrack && card(i).gameObject().tag == "blue";
        if (i == 1) continue;
        EXPECT_EQ(card(i).gameObject().parent() == candidates, plainBlue) << i;
        if (!plainBlue) {
            EXPECT_EQ(card(i).gameObject().parent(), &inventory().gameObject()) << i;
        }
    }

    // Back out of the contract list, then fill it to ten: the eleventh stays a candidate.
    card(1).ViewBuy();
    EXPECT_EQ(card(1).gameObject().parent(), candidates);
    // Eleven plain blue cards are tapped. The first ten, up to index 13, fill the contract, so
    // index 14 is the one turned away.
    for (std::size_t i : {0u, 1u, 2u, 7u, 8u, 9u, 10u, 11u, 12u, 13u, 14u})
        card(i).ViewBuy();
    EXPECT_EQ(chosen->childCount(), 10u);
    EXPECT_EQ(card(14).gameObject().parent(), candidates);
    // None of the taps on this screen may have opened the sell panel.
    EXPECT_EQ(panel().Find("Sell"), nullptr);
}

} // namespace
