// The contract screen: which knives may go in, ten of one grade and StatTrack state traded for a knife of
// the grade above from that grade's table, the refusals that consume nothing, and leaving the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "../game_fixture.h"
#include "games/ContractManager.h"
#include "games/contracttables.h"
#include "inventory/HolderItem.h"
#include "inventory/Knifeshop.h"
#include "inventory/SaveWeapon.h"
#include "localisation/messages.h"
#include "menu/MainMenu.h"
#include "platform/json.h"
#include "state/SaveData.h"
#include "state/grades.h"

namespace {

// Drives the contract screen from saves written by the tests. Own turns groups of knives into a
// SaveData record, stores it in the prefs, drops the loaded inventory and opens the screen, which
// sorts the cards into candidates and the rest. Choose moves candidates into the contract list,
// GoObmen makes the exchange and BackInv leaves. Used knives are only marked as bought in memory
// until the inventory is rebuilt, while the save loses them at once, so the tests look at both.
struct Owned {
    std::string grade;
    bool statTrack = false;
    std::size_t count = 0;
};

class ContractTest : public testing_support::GameFixture {
protected:
    SaveWeapon& inventory() { return *SaveWeapon::saveWeapon; }
    // Use it after Own, which opens the tab and checks that the pointer is set. Here it is
    // followed without a check.
    ContractManager& contract() { return *ContractManager::contractManager; }

    // Catalogue knives of each grade, owned in this order, then the contract tab opened.
    void Own(const std::vector<Owned>& groups, const std::vector<std::string>& pictures = {}) {
        SaveData record;
        for (const Owned& group : groups)
            for (std::size_t i = 0; i < group.count; ++i) {
                const Knifes& knife = OfGrade(group.grade, i);
                // The StatTrack flag comes from the group and not from the catalogue, so one plain
                // entry serves for both kinds.
                record.shopList.emplace_back(knife.SpriteName, 0, knife.type, knife.weapName,
                                             knife.knifePrice, group.statTrack);
            }
        for (const std::string& picture : pictures) {
            const Knifes& item = BySprite(picture);
            record.shopList.emplace_back(item.SpriteName, 0, item.type, item.weapName, item.knifePrice,
                                         false);
        }
        // The save has to be in place before the tab is opened, because the inventory is filled
        // from it.
        prefs().SetString("SaveData", platform::ToJsonText(record));
        // Both lists and the cards on the screen are dropped first, or knives of an earlier Own
        // would be counted along with the new ones.
        inventory().invitems.clear();
        inventory().itemHolderList.clear();
        Value("call SaveWeapon.Destroychild");
        Value("call MainMenu.Contract");
        Value("wait 0.02");
        // A failure here returns from Own only; the test that called it goes on.
        ASSERT_TRUE(ContractManager::contractManager);
        Value("call ContractManager.viewWeap");
    }
    const Knifes& OfGrade(const std::string& grade, std::size_t nth) {
        std::vector<const Knifes*> found;
        // StatTrack entries and identifiers from 1000 up are passed over, which leaves the plain
        // knives of the grade.
        for (const Knifes& knife : Knifelist())
            if (knife.type == grade && !knife.statrack && knife.knifeID < 1000) found.push_back(&knife);
        EXPECT_FALSE(found.empty()) << grade;
        // Wraps round when the grade has fewer knives than asked for: with 8 found, nth 8 gives
        // the first one again. A group may therefore hold the same knife twice.
        return *found[nth % found.size()];
    }
    const Knifes& BySprite(const std::string& picture) {
        for (const Knifes& knife : Knifelist())
            if (knife.SpriteName == picture) return knife;
        // Records the failure without stopping, then returns the first knife because a reference
        // must refer to something.
        ADD_FAILURE() << picture;
        return Knifelist().front();
    }
    const Knifes* ById(int id) {
        for (const Knifes& knife : Knifelist())
            if (knife.knifeID == id) return &knife;
        // Null means that no catalogue knife has this identifier.
        return nullptr;
    }
    std::size_t In(const platform::GameObject& list) {
        // Counts inventory cards by their direct parent, so a card is in exactly one list at a
        // time. Empty entries are skipped, and children of the list that the inventory does not
        // hold are not counted.
        return static_cast<std::size_t>(
            std::count_if(inventory().itemHolderList.begin(), inventory().itemHolderList.end(),
                          [&](const auto& card) { return card && card->gameObject().parent() == &list; }));
    }
    // Moves the first n candidates into the contract list, as the cards' taps do, and lets a frame pass.
    void Choose(std::size_t n) {
        // Takes the cards in inventory order and skips those already moved, so Choose(9) followed
        // by Choose(1) makes ten. If fewer than n candidates are left, it moves what there is.
        // Changing a card's parent does not touch itemHolderList, so the loop may go on.
        for (const auto& card : inventory().itemHolderList)
            if (n > 0 && card && card->gameObject().parent() == contract().weaplist.get()) {
                card->gameObject().SetParent(contract().contractlist.get(), false);
                --n;
            }
        // The button and the counter are checked after this wait, not straight after the move.
        Value("wait 0.02");
    }
    SaveData Saved() {
        SaveData record;
        // FromJsonText returns an error text, which is empty when the record was read.
        EXPECT_EQ(platform::FromJsonText(prefs().GetString("SaveData"), record), "");
        return record;
    }
    // Used knives stay in invitems, marked as bought, until the inventory is rebuilt. After a
    // contract from 12 knives the list therefore holds 13 entries, 10 of them consumed.
    int Consumed() {
        return static_cast<int>(std::count_if(inventory().invitems.begin(), inventory().invitems.end(),
                                              [](const InvWeapon& knife) { return knife.bought; }));
    }
};

TEST_F(ContractTest, OnlyKnivesBelowRedAndNoMedalsOrStickersBecomeCandidates) {
    Own({{"blue", false, 3}, {"pink", true, 2}, {"red", false, 2}}, {"medal_0", "sticker_11"});
    // The 3 blue and 2 pink knives become candidates; the 2 red ones, the medal and the sticker
    // make up the 4 that stay.
    EXPECT_EQ(In(*contract().weaplist), 5u);
    EXPECT_EQ(In(*contract().Content), 4u);
    for (const auto& card : inventory().itemHolderList) {
        const bool candidate = card->gameObject().parent() == contract().weaplist.get();
        // Comparing each card's place with Eligible ties the screen to the rule itself, whereas
        // the counts above would miss two cards that had changed places.
        EXPECT_EQ(candidate, ContractManager::Eligible(card->gameObject().tag, card->SpriteName))
            << card->SpriteName;
        EXPECT_TRUE(card->gameObject().activeSelf());
    }
    EXPECT_TRUE(contract().back->activeSelf());
    EXPECT_FALSE(contract().obmen->activeSelf());
}

TEST_F(ContractTest, TheExchangeButtonShowsOnlyWithTenChosen) {
    Own({{"aqua", false, 11}});
    Choose(9);
    EXPECT_FALSE(contract().obmen->activeSelf());
    // The call goes past the hidden button, so GoObmen has to refuse nine knives by itself.
    Value("call ContractManager.GoObmen");
    EXPECT_EQ(Consumed(), 0);
    EXPECT_EQ(inventory().invitems.size(), 11u);
    Choose(1);
    EXPECT_TRUE(contract().obmen->activeSelf());
}

TEST_F(ContractTest, TheCounterFollowsTheChoiceAndTheResultIsNamedBesideItsPicture) {
    Own({{"purple", true, 10}});
    EXPECT_EQ(contract().counttxt->text, "0 / 10");
    Choose(3);
    EXPECT_EQ(contract().counttxt->text, "3 / 10");
    Choose(7);
    EXPECT_EQ(contract().counttxt->text, "10 / 10");
    // Set just before the exchange, so the grade beside the result has to be worded in the
    // language of that moment.
    prefs().SetString("Language", "German");
    Value("call ContractManager.GoObmen");
    // The won knife is appended, so it is the last entry. The reference holds only while invitems
    // is not changed.
    const InvWeapon& won = inventory().invitems.back();
    EXPECT_EQ(contract().resultname->text, won.weapName);
    EXPECT_EQ(contract().resultgrade->text, "Legendär");
    EXPECT_EQ(contract().resultprice->text, std::to_string(won.knifePrice));
    EXPECT_GT(won.knifePrice, 0);
    EXPECT_EQ(inventory().itemStatTrack->text, "StatTrack*");
}

// The result panel shows the won knife's own picture; a smoke without a picture of its grade is hidden
// rather than drawn as a blank square over the knife.
TEST_F(ContractTest, TheResultShowsTheKnifeAndOnlyTheSmokesItsGradeHas) {
    for (const char* grade : {"simple", "purple"}) {
        SCOPED_TRACE(grade);
        Own({{grade, false, 10}});
        Choose(10);
        Value("call ContractManager.GoObmen");
        const InvWeapon& won = inventory().invitems.back();
        EXPECT_EQ(Value("get ContractManager.dropim.@sprite"), won.SpriteName);
        // The limit is on the grade of the won knife, not of the ten given: from blue upwards both
        // smokes must have a picture and be visible, below it neither.
        const bool smoky = state::FindGrade(won.type)->index >= state::GradeIndex("blue");
        for (const char* smoke : {"downsmoke", "upsmoke"}) {
            const platform::Json picture = Value(std::string("get ContractManager.") + smoke + ".@sprite");
            EXPECT_EQ(Value(std::string("get ContractManager.") + smoke + ".@visible"), smoky) << smoke;
            EXPECT_EQ(picture.is_null(), !smoky) << smoke;
        }
        // Leaves the result panel before the next grade sets up its own inventory.
        Value("call ContractManager.BackInv");
    }
}

// The empty candidate list's hint is for a player with nothing to trade; with every card moved into the
// contract it stays away.
TEST_F(ContractTest, TheEmptyListHintShowsOnlyWithNoCardsAtAll) {
    const auto hint = [&] {
        return scene()
            .Root()
            .Find("MainMenu/Screen/contrpan/weapcontent/emptyhint")
            ->GetComponent<platform::Text>()
            ->text;
    };
    Own({});
    Value("wait 0.05");
    EXPECT_EQ(hint(), "Collect ten knives of one grade below Arcane to trade them here");
    Value("call ContractManager.BackInv");
    Own({{"blue", false, 10}});
    Choose(10);
    Value("wait 0.05");
    // Confirms that all ten cards are in the contract, so the missing hint below is tested with an
    // empty candidate list.
    EXPECT_EQ(Value("get ContractManager.obmen.@active"), true);
    EXPECT_EQ(hint(), "");
}

// With no shop card to make the result from, the panel names no knife, least of all a used-up one.
TEST_F(ContractTest, AResultThatCannotBeMadeIsNotNamed) {
    Own({{"purple", false, 10}});
    Choose(10);
    // Kept from before the exchange, since a result that is not made must leave the name as it
    // was.
    const std::string shown = contract().resultname->text;
    Knifeshop::knifeshop->itemHolderList.clear();
    Value("call ContractManager.GoObmen");
    // The size stays at 10 because no won knife is appended; used ones would still be counted
    // here.
    EXPECT_EQ(inventory().invitems.size(), 10u);
    EXPECT_EQ(contract().resultname->text, shown);
}

// Each grade and StatTrack state that has a table: ten go in, two stay, one knife of the grade above comes
// out of that table with the contract's flag and the experience of its grade.
TEST_F(ContractTest, TenKnivesGiveOneKnifeOfTheGradeAboveFromTheirTable) {
    const std::vector<Owned> contracts{{"simple", false, 12}, {"aqua", false, 12}, {"blue", false, 12},
                                       {"purple", false, 12}, {"pink", false, 12}, {"blue", true, 12},
                                       {"purple", true, 12},  {"pink", true, 12}};
    for (const Owned& c : contracts) {
        SCOPED_TRACE(c.grade + (c.statTrack ? " StatTrack" : ""));
        // Set to zero so that the experience read afterwards comes from this one contract.
        prefs().SetInt("Exp", 0);
        Own({c});
        // Twelve are owned and ten chosen, so the two left over show that only the chosen knives
        // are used.
        Choose(10);
        // Read before the exchange, because afterwards the contract list is expected to hold no
        // cards.
        const int sixthId = contract().contractlist->GetChild(5)->GetComponent<HolderItem>()->itemID;
        ASSERT_TRUE(contract().obmen->activeSelf());
        Value("call ContractManager.GoObmen");

        ASSERT_EQ(inventory().invitems.size(), 13u);
        EXPECT_EQ(Consumed(), 10);
        EXPECT_EQ(In(*contract().weaplist) + In(*contract().contractlist), 0u);
        const InvWeapon& won = inventory().invitems.back();
        // The grade above is the next entry of Grades, so this works for any grade but the last.
        const state::Grade& above = state::Grades()[state::FindGrade(c.grade)->index + 1];
        EXPECT_EQ(won.type, above.word);
        EXPECT_EQ(won.stattrack, c.statTrack);
        const std::vector<int>& column = games::ContractResults(c.statTrack).at(c.grade);
        // The table holds identifiers while the won knife is compared by its picture, so each
        // identifier is looked up in the catalogue first. One that is not there counts as no
        // match.
        EXPECT_TRUE(std::any_of(column.begin(), column.end(), [&](int id) {
            const Knifes* knife = ById(id);
            return knife && knife->SpriteName == won.SpriteName;
        })) << won.SpriteName;
        EXPECT_EQ(prefs().GetInt("Exp"), above.contractExp);

        const SaveData saved = Saved();
        // Of the 12 knives, 10 are gone and 1 is new: 12 - 10 + 1 = 3.
        ASSERT_EQ(saved.shopList.size(), 3u) << "the ten are gone from the save";
        EXPECT_EQ(saved.shopList.back().SpriteName, won.SpriteName);
        // Must stop the test here, because the lines below read the first entry.
        ASSERT_FALSE(saved.history.empty());
        EXPECT_EQ(saved.history[0].kind, "contract");
        EXPECT_EQ(saved.history[0].SpriteName, won.SpriteName);
        // Half the price in whole numbers: a price of 101 would give 50.
        EXPECT_EQ(saved.history[0].value, won.knifePrice / 2);
        EXPECT_TRUE(saved.history[0].kept);
        EXPECT_LE(sixthId, 9);
        EXPECT_TRUE(contract().contractdrop->activeSelf());
        EXPECT_TRUE(contract().blockimage->activeSelf());
        EXPECT_EQ(contract().blockimage->GetSiblingIndex(), 8u);
        EXPECT_LT(contract().blockimage->GetSiblingIndex(), contract().contractdrop->GetSiblingIndex());
        Value("call ContractManager.BackInv");
    }
}

// Repeated pink contracts reach every identifier of their column, and nothing else.
TEST_F(ContractTest, PinkContractsReachEveryKnifeOfTheirColumn) {
    for (bool statTrack : {true, false}) {
        SCOPED_TRACE(statTrack ? "StatTrack" : "plain");
        std::set<std::string> wanted;
        // Pictures are collected in a set, so identifiers that share a picture count once.
        for (int id : games::ContractResults(statTrack).at("pink"))
            wanted.insert(ById(id)->SpriteName);
        std::set<std::string> seen;
        // Ends as soon as every picture has been seen. The limit keeps an entry that is never
        // drawn from looping for ever; the comparison after the loop then fails. In a column of 20
        // drawn evenly, a given knife is missed 300 times with a chance of 0.95 to the power of
        // 300, about two in ten million.
        for (int round = 0; round < 300 && seen != wanted; ++round) {
            Own({{"pink", statTrack, 10}});
            Choose(10);
            Value("call ContractManager.GoObmen");
            // Own replaces the inventory in each round, so the count is always the ten used knives
            // and the new one.
            ASSERT_EQ(inventory().invitems.size(), 11u);
            const InvWeapon& won = inventory().invitems.back();
            EXPECT_EQ(won.stattrack, statTrack);
            EXPECT_TRUE(wanted.contains(won.SpriteName)) << won.SpriteName;
            seen.insert(won.SpriteName);
        }
        EXPECT_EQ(seen, wanted);
    }
}

TEST_F(ContractTest, EveryDrawRangeCoversExactlyItsColumn) {
    for (bool statTrack : {false, true})
        for (const auto& [grade, column] : games::ContractResults(statTrack)) {
            EXPECT_EQ(games::ContractDrawCount(grade, statTrack), static_cast<int>(column.size())) << grade;
            // Draws count from 0, so the column's size is the first number past its end and must
            // give -1.
            EXPECT_EQ(games::ContractResult(grade, statTrack, static_cast<int>(column.size())), -1);
        }
    // Two fixed entries guard the order of the columns, which the loop above does not look at:
    // draw 6 is the seventh entry, draw 19 the twentieth.
    EXPECT_EQ(games::ContractResult("pink", true, 6), 1116);
    EXPECT_EQ(games::ContractResult("pink", false, 19), 144);
    // A grade without a table has nothing to draw, which is reported as 0.
    EXPECT_EQ(games::ContractDrawCount("red", false), 0);
}

// Ten cards that the taps could not have put together, or a grade without a table, consume nothing.
TEST_F(ContractTest, ContractsThatCannotBeExchangedConsumeNothing) {
    struct Case {
        const char* name;
        std::vector<Owned> owned;
        bool notice;
    };
    // Each case has ten cards, so the count alone would let it through. Mixed cards are refused
    // silently, while ten matching cards without a table bring up a notice.
    const std::vector<Case> cases{
        {"mixed grades", {{"blue", false, 9}, {"purple", false, 1}}, false},
        {"mixed StatTrack", {{"blue", false, 9}, {"blue", true, 1}}, false},
        {"StatTrack simple has no table", {{"simple", true, 10}}, true},
        {"StatTrack aqua has no table", {{"aqua", true, 10}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, or the notice of an earlier one would still be there.
        MainMenu::mainMenu->notetxt->text = "";
        Own(c.owned);
        Choose(10);
        Value("call ContractManager.GoObmen");
        EXPECT_EQ(Consumed(), 0);
        EXPECT_EQ(inventory().invitems.size(), 10u);
        // The refused cards also stay where the player put them.
        EXPECT_EQ(In(*contract().contractlist), 10u);
        EXPECT_FALSE(contract().contractdrop->activeSelf());
        EXPECT_EQ(MainMenu::mainMenu->notetxt->text,
                  c.notice ? localisation::TextIn(localisation::messages::contractNoResult,
                                                  localisation::Language::English)
                           : "");
        Value("call ContractManager.BackInv");
    }

    // Red knives placed in the list by hand are refused as well.
    Own({{"red", false, 10}});
    // Choose takes only candidates, and red knives never become any, so every card is moved here
    // directly.
    for (const auto& card : inventory().itemHolderList)
        card->gameObject().SetParent(contract().contractlist.get(), false);
    Value("wait 0.02");
    Value("call ContractManager.GoObmen");
    EXPECT_EQ(Consumed(), 0);
}

TEST_F(ContractTest, LeavingToTheInventoryRebuildsItFromTheSave) {
    Own({{"purple", false, 12}});
    Choose(10);
    Value("call ContractManager.GoObmen");
    Value("call ContractManager.BackInv");
    EXPECT_EQ(inventory().invitems.size(), 3u);
    // Stops the test on a wrong size, since the third card is read below.
    ASSERT_EQ(inventory().itemHolderList.size(), 3u);
    EXPECT_EQ(In(*contract().Content), 3u);
    EXPECT_EQ(contract().Content->childCount(), 3u) << "no card of the old list is left behind";
    // The third place is the won knife's, after the two purple ones that were not chosen.
    EXPECT_EQ(inventory().itemHolderList[2]->weapName, inventory().invitems[2].weapName);
    EXPECT_FALSE(contract().gameObject().activeSelf());
    EXPECT_TRUE(contract().inventorypan->activeSelf());
    EXPECT_FALSE(contract().contractdrop->activeSelf());
    EXPECT_FALSE(contract().blockimage->activeSelf());
    EXPECT_EQ(MainMenu::mainMenu->InvAct->sprite, MainMenu::mainMenu->Active);
    EXPECT_EQ(MainMenu::mainMenu->ContrAct->sprite, MainMenu::mainMenu->Noactive);

    // Leaving a contract half chosen keeps every knife.
    Value("call MainMenu.Contract");
    Value("call ContractManager.viewWeap");
    Choose(2);
    Value("call ContractManager.BackInv");
    EXPECT_EQ(inventory().itemHolderList.size(), 3u);
    EXPECT_EQ(contract().Content->childCount(), 3u);
    EXPECT_EQ(contract().weaplist->childCount() + contract().contractlist->childCount(), 0u);
}

// Leaving the contract screen puts the cards back in the inventory's order, not at its end.
TEST_F(ContractTest, CardsGoBackToTheirPlacesInTheInventory) {
    // Red knives stay in the inventory while blue and purple ones leave it. With reds at places 0,
    // 1 and 5, cards simply added at the end would come back as three reds, then the blues and
    // purples, and the comparison would fail.
    Own({{"red", false, 2}, {"blue", false, 3}, {"red", false, 1}, {"purple", false, 2}});
    Choose(2);
    const auto order = [&] {
        std::vector<const platform::GameObject*> cards;
        // Addresses are compared instead of names, so two cards of the same knife cannot be taken
        // for each other.
        for (const auto& card : inventory().itemHolderList)
            cards.push_back(&card->gameObject());
        return cards;
    };
    const auto shown = [&] {
        std::vector<const platform::GameObject*> cards;
        for (const auto& child : contract().Content->children())
            cards.push_back(child.get());
        return cards;
    };
    Value("call ContractManager.BackParent");
    EXPECT_EQ(shown(), order());
}

TEST_F(ContractTest, AnotherTabPutsTheCardsBackWithoutARebuild) {
    Own({{"blue", false, 5}});
    Choose(3);
    // The address is kept to show that the same card object is still there after the change of
    // tab. A rebuild would make new cards.
    const HolderItem* first = inventory().itemHolderList.front().get();
    Value("call MainMenu.profile");
    // All five return, both the three chosen and the two still waiting as candidates.
    EXPECT_EQ(In(*contract().Content), 5u);
    EXPECT_EQ(inventory().itemHolderList.front().get(), first);
    EXPECT_FALSE(contract().gameObject().activeSelf());
    EXPECT_FALSE(contract().back->activeSelf());
    EXPECT_FALSE(contract().weapcontent->activeSelf());
}

} // namespace
