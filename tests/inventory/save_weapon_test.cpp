// The inventory's renumbering and its rebuild from the save record.
#include <gtest/gtest.h>

#include "../game_fixture.h"
#include "inventory/SaveWeapon.h"

namespace {

// Drives the inventory through console calls and compares three views of it: the records in
// invitems, the holders in itemHolderList and the card objects under Content.
class SaveWeaponTest : public testing_support::GameFixture {
protected:
    SaveWeapon& inventory() { return *SaveWeapon::saveWeapon; }
    // Counts the scene's objects rather than the holder list, so a card left behind after its
    // holder was dropped still shows up. Children without a HolderItem don't count.
    std::size_t CardObjects() {
        std::size_t cards = 0;
        for (const auto& child : inventory().Content->children())
            cards += child->GetComponent<HolderItem>() ? 1 : 0;
        return cards;
    }
};

// The identifiers 7, 3 and 9 match no position and aren't sorted, so both a missed renumbering and
// a reordering by identifier would show.
const std::string record =
    R"({"shopList":[)"
    R"({"knifeID":7,"SpriteName":"adder_amethyst_fade","knifePrice":10,"type":"blue","weapName":"A"},)"
    R"({"knifeID":3,"SpriteName":"adder_candy_stripe","knifePrice":20,"type":"red","weapName":"B"},)"
    R"({"knifeID":9,"SpriteName":"adder_amethyst_fade","knifePrice":30,"type":"blue","weapName":"C"}]})";

TEST_F(SaveWeaponTest, TheRebuildRenumbersCardsAndRecordsToTheirPositions) {
    prefs().SetString("SaveData", record);
    Value("call SaveWeapon.Destroychild");
    ASSERT_EQ(inventory().invitems.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(inventory().invitems[i].knifeID, static_cast<int>(i));
        EXPECT_EQ(inventory().itemHolderList[i]->itemID, static_cast<int>(i));
    }
    // C was stored last with identifier 9 and must still be last.
    EXPECT_EQ(inventory().invitems[2].weapName, "C");
    EXPECT_EQ(prefs().GetInt("WeapCount"), 3);
    EXPECT_EQ(CardObjects(), 3u);
}

TEST_F(SaveWeaponTest, ARebuildAfterEmptyingTheListsReplacesEveryCard) {
    prefs().SetString("SaveData", record);
    Value("call SaveLoad.Loading");
    // Marks B as bought. The rebuild must leave it out, so C moves from position 2 to 1.
    inventory().invitems[1].bought = true;
    Value("call SaveLoad.Saving");
    inventory().invitems.clear();
    inventory().itemHolderList.clear();
    Value("call SaveWeapon.Destroychild");
    Value("wait 0.1");
    ASSERT_EQ(inventory().invitems.size(), 2u);
    EXPECT_EQ(inventory().invitems[1].weapName, "C");
    EXPECT_EQ(inventory().invitems[1].knifeID, 1);
    EXPECT_EQ(CardObjects(), 2u);
    EXPECT_EQ(prefs().GetInt("WeapCount"), 2);
}

TEST_F(SaveWeaponTest, SortFunc2NumbersWhatTheListsHold) {
    prefs().SetString("SaveData", record);
    Value("call SaveLoad.Loading");
    // One record and one holder, at different positions, are put out of step, so both lists need
    // renumbering.
    inventory().invitems[0].knifeID = 40;
    inventory().itemHolderList[2]->itemID = 12;
    Value("call SaveWeapon.SortFunc2");
    EXPECT_EQ(inventory().invitems[0].knifeID, 0);
    EXPECT_EQ(Value("get SaveWeapon.itemHolderList[2].itemID"), 2);
}

} // namespace
