// The inventory list: knives added by purchase, by picture and by contract; the search; the grade views
// and the pages of all grades.
#include <gtest/gtest.h>

#include <set>

#include "../game_fixture.h"
#include "inventory/InventoryManager.h"
#include "inventory/Knifeshop.h"
#include "inventory/SaveWeapon.h"
#include "menu/MainMenu.h"
#include "platform/json.h"
#include "state/SaveData.h"
#include "state/grades.h"

namespace {

// Tests which cards are active in each view and on each page, and what each way of getting a knife
// leaves in the lists, the save and the experience. Here position i means index i in both invitems
// and itemHolderList, which have to stay parallel.
class InventoryViewsTest : public testing_support::GameFixture {
protected:
    SaveWeapon& inventory() { return *SaveWeapon::saveWeapon; }
    InventoryManager& pager() { return *InventoryManager::inventoryManager; }

    // n catalogue knives on sale, owned in catalogue order; half of them purple.
    void Own(std::size_t n) {
        // Writes the record straight into the settings and has the inventory rebuilt from it, so
        // no purchase, experience or coins are involved.
        SaveData record;
        std::size_t purple = 0, others = 0;
        for (const Knifes& knife : Knifelist()) {
            const bool isPurple = knife.type == "purple";
            std::size_t& taken = isPurple ? purple : others;
            // Purple gets the larger half: n = 33 gives 17 purple and 16 others, and n = 1 gives a
            // single purple knife. Entries marked as bought are passed over.
            if (knife.bought || taken >= (isPurple ? n - n / 2 : n / 2)) continue;
            ++taken;
            // Each record is given identifier 0; the tests that look at knifeID expect the
            // position in the list instead.
            record.shopList.emplace_back(knife.SpriteName, 0, knife.type, knife.weapName, knife.knifePrice,
                                         false);
        }
        prefs().SetString("SaveData", platform::ToJsonText(record));
        // Both lists are emptied first, so that calling Own again in the same test does not mix
        // the earlier knives with the new record.
        inventory().invitems.clear();
        inventory().itemHolderList.clear();
        Value("call SaveWeapon.Destroychild");
        // Fails as well when the catalogue holds too few knives of either half, since the loop
        // then ends with fewer than n.
        ASSERT_EQ(inventory().itemHolderList.size(), n);
    }
    // Collects the active cards as a set, so it tells which cards are visible but says nothing
    // about their order.
    std::set<int> Shown() {
        std::set<int> positions;
        for (std::size_t i = 0; i < inventory().itemHolderList.size(); ++i)
            if (inventory().itemHolderList[i]->gameObject().activeSelf())
                positions.insert(static_cast<int>(i));
        return positions;
    }
    // The end is not included: Positions(16, 32) is the second page, 16 to 31.
    std::set<int> Positions(int from, int to) {
        std::set<int> positions;
        for (int i = from; i < to; ++i)
            positions.insert(i);
        return positions;
    }
    // Works from the owned records and not from the cards, which gives the grade views an
    // expectation independent of what is displayed.
    std::set<int> OfGrade(const std::string& word) {
        std::set<int> positions;
        for (std::size_t i = 0; i < inventory().invitems.size(); ++i)
            if (inventory().invitems[i].type == word) positions.insert(static_cast<int>(i));
        return positions;
    }
    bool Left() { return pager().leftb->activeSelf(); }
    bool Right() { return pager().rightb->activeSelf(); }
    // FromJsonText returns an error text, empty on success. EXPECT is used because an ASSERT
    // cannot stand in a function that returns a value.
    SaveData Saved() {
        SaveData record;
        EXPECT_EQ(platform::FromJsonText(prefs().GetString("SaveData"), record), "");
        return record;
    }
    // The console addresses shop cards by index while the catalogue uses identifiers, and the two
    // need not agree. An unknown identifier throws, which ends the test instead of letting it use
    // a wrong card.
    int ShopIndex(int id) {
        const auto& cards = Knifeshop::knifeshop->itemHolderList;
        for (std::size_t i = 0; i < cards.size(); ++i)
            if (cards[i]->itemID == id) return static_cast<int>(i);
        throw std::logic_error("no shop card " + std::to_string(id));
    }
};

// ---- Views ----

// An empty inventory says how to fill it, in the player's language; the hint goes with the first card.
TEST_F(InventoryViewsTest, AnEmptyInventoryShowsAHintUntilItHoldsAKnife) {
    Value("call MainMenu.invent");
    Value("wait 0.05");
    platform::GameObject* object = scene().Find("MainMenu/Screen/inventorypan/emptyhint");
    ASSERT_NE(object, nullptr);
    // Reads the text anew on each call, because the same object shows different messages as the
    // test goes on.
    const auto hint = [&] { return object->GetComponent<platform::Text>()->text; };
    EXPECT_EQ(hint(), "No knives yet: open a case or buy one in the shop");
    Value("call LokalizationManager.Turkish");
    Value("wait 0.05");
    EXPECT_EQ(hint(), "Henüz bıçak yok: bir kasa açın ya da mağazadan satın alın");
    // The single knife is purple, as Own gives the odd one to purple. The red view further down is
    // therefore empty although the inventory is not.
    Own(1);
    Value("call SaveWeapon.ViewAll");
    Value("wait 0.05");
    EXPECT_EQ(hint(), "");
    // A view that hides every card says why, not that there are no knives.
    Value("call LokalizationManager.English");
    // The order of the steps matters: clearing the search falls back to the red view chosen before
    // it, so its message returns, and only ViewAll shows the knife and empties the hint.
    for (const auto& [command, said] : {std::pair{"call SaveWeapon.ViewRed", "No knife of this grade yet"},
                                        std::pair{"type SaveWeapon.IF zzz", "No knife matches the search"},
                                        std::pair{"type SaveWeapon.IF \"\"", "No knife of this grade yet"},
                                        std::pair{"call SaveWeapon.ViewAll", ""}}) {
        Value(command);
        Value("wait 0.05");
        EXPECT_EQ(hint(), said) << command;
    }
    // The hint for an empty grade is translated too, not only the one for an empty inventory.
    Value("call LokalizationManager.German");
    Value("call SaveWeapon.ViewRed");
    Value("wait 0.05");
    EXPECT_EQ(hint(), "Noch keine Messer dieser Stufe");
}

TEST_F(InventoryViewsTest, WithFortyKnivesAllGradesShowTheFirstPageAndAGradeShowsAllOfIt) {
    // Gives 20 purple and 20 other knives, so the purple view alone holds more than the 16 cards
    // of a page.
    Own(40);
    Value("call SaveWeapon.ViewAll");
    EXPECT_EQ(inventory().v, 7);
    EXPECT_EQ(Shown(), Positions(0, 16));
    EXPECT_FALSE(Left());
    EXPECT_TRUE(Right());
    EXPECT_EQ(inventory().dropLabel->text, "Show All");
    EXPECT_EQ(inventory().dropLabel->color, (platform::Color{0, 0, 0, 1}));

    Value("call SaveWeapon.ViewPurple");
    EXPECT_EQ(inventory().v, 4);
    EXPECT_EQ(inventory().dropLabel->text, "Epic");
    EXPECT_EQ(OfGrade("purple").size(), 20u);
    // All twenty cards show at once: pages apply to the view of all grades, and a single grade is
    // scrolled, which is why both arrows are gone.
    EXPECT_EQ(Shown(), OfGrade("purple"));
    EXPECT_FALSE(Left());
    EXPECT_FALSE(Right());

    auto* menu =
        scene().Find("MainMenu/Screen/inventorypan/Filters1/Dropdown1")->GetComponent<platform::Dropdown>();
    // The menu is opened first and then picked from as a player would. Select returns an error
    // text, so the empty string means that the entry was accepted.
    menu->Show();
    ASSERT_EQ(menu->Select(5), "");
    EXPECT_EQ(Shown(), OfGrade("red"));
    EXPECT_EQ(inventory().dropLabel->text, "Arcane");
    EXPECT_FALSE(menu->IsOpen());
}

// A list scrolled down starts again at its top when another view fills it, and a shorter list never
// leaves its cards above the view.
TEST_F(InventoryViewsTest, AnotherViewStartsAtTheTopOfTheList) {
    Own(40);
    Value("call MainMenu.invent");
    Value("call SaveWeapon.ViewPurple");
    Value("wait 0.05");
    auto* scroll = inventory().gameObject().parent()->GetComponent<platform::ScrollRect>();
    ASSERT_NE(scroll, nullptr);
    // A reference to the live position, so each check below sees where the list stands at that
    // moment.
    platform::Vec2& at = inventory().gameObject().rect.anchoredPosition;
    scroll->ScrollBy({0, 200});
    ASSERT_GT(at.y, 100) << "twenty cards overflow the view";
    // Frames pass without a change of view here. The jump to the top must come from a new view and
    // not from the ordinary updates.
    Value("wait 0.05");
    EXPECT_GT(at.y, 100) << "the same view keeps its place";
    Value("call SaveWeapon.ViewAll");
    Value("wait 0.05");
    EXPECT_EQ(at.y, 0);
    // The second round goes from one grade to another, with no view of all grades in between to
    // reset the place.
    Value("call SaveWeapon.ViewPurple");
    Value("wait 0.05");
    scroll->ScrollBy({0, 200});
    Value("call SaveWeapon.ViewBlue");
    Value("wait 0.05");
    EXPECT_EQ(at.y, 0);
}

TEST_F(InventoryViewsTest, TheSearchFindsPartsOfNamesInAnyCaseAcrossGrades) {
    Own(40);
    // A grade view is chosen first, so that the test can show the search ignoring it and coming
    // back to it afterwards.
    Value("call SaveWeapon.ViewRed");
    // The case is turned round on purpose, and the bar with its trailing space checks that the
    // typed text is matched as it stands.
    Value("type SaveWeapon.IF \"kESTREL | \"");
    std::set<int> kestrels;
    for (std::size_t i = 0; i < inventory().invitems.size(); ++i)
        if (inventory().invitems[i].weapName.starts_with("Kestrel | ")) kestrels.insert(static_cast<int>(i));
    // Makes sure that there is something to find; two empty sets would otherwise count as equal.
    EXPECT_GT(kestrels.size(), 3u);
    EXPECT_EQ(Shown(), kestrels);
    EXPECT_FALSE(Left());
    EXPECT_FALSE(Right());
    // Clearing the text brings the grade view back.
    Value("type SaveWeapon.IF \"\"");
    EXPECT_EQ(Shown(), OfGrade("red"));
}

TEST_F(InventoryViewsTest, ClearingTheSearchBeforeAnyViewReturnsToPageOne) {
    // No view is chosen after this, so clearing the search has no grade to return to and must fall
    // back to the first page of all knives.
    Own(20);
    Value("type SaveWeapon.IF zzz");
    EXPECT_EQ(Shown(), std::set<int>{});
    Value("type SaveWeapon.IF \"\"");
    EXPECT_EQ(inventory().v, 0);
    EXPECT_EQ(pager().s, 1);
    // Sixteen of the twenty knives are shown, which leaves a second page and so the right arrow.
    EXPECT_EQ(Shown(), Positions(0, 16));
    EXPECT_FALSE(Left());
    EXPECT_TRUE(Right());
}

TEST_F(InventoryViewsTest, ThePagerShowsSixteenCardsToAPage) {
    struct Row {
        std::size_t knives;
        int page;
        int from, to;
        bool left, right;
    };
    // The rows sit on the page borders: the 33rd knife opens a third page with one card, 32 knives
    // end exactly at page 2 without an empty third, and 16 fill one page with no arrows at all.
    for (const Row& row : {Row{33, 2, 16, 32, true, true}, Row{33, 3, 32, 33, true, false},
                           Row{32, 2, 16, 32, true, false}, Row{16, 1, 0, 16, false, false}}) {
        SCOPED_TRACE(std::to_string(row.knives) + " knives, page " + std::to_string(row.page));
        Own(row.knives);
        Value("call SaveWeapon.ViewAll");
        // ViewAll starts at page 1, so reaching page 3 takes two presses.
        for (int page = 1; page < row.page; ++page)
            Value("call InventoryManager.GoRight");
        EXPECT_EQ(pager().s, row.page);
        EXPECT_EQ(Shown(), Positions(row.from, row.to));
        EXPECT_EQ(Left(), row.left);
        EXPECT_EQ(Right(), row.right);
    }
}

// ---- Acquisitions ----

TEST_F(InventoryViewsTest, BuyingThreeAddsThreeAtTheEndWithThreeTimesTheExperience) {
    Own(5);
    const int shopIndex = ShopIndex(18); // "Kestrel | Ember Fade", red
    // The shop card is the source the new records are compared with, including its price, which is
    // read back from the text shown.
    const ItemHolder& card = *Knifeshop::knifeshop->itemHolderList[static_cast<std::size_t>(shopIndex)];
    // The arguments are the index of the shop card, the quantity and whether the knives are
    // StatTrack.
    Value("call SaveWeapon.SavingWeap " + std::to_string(shopIndex) + " 3 true");
    ASSERT_EQ(inventory().invitems.size(), 8u);
    for (std::size_t i = 5; i < 8; ++i) {
        const InvWeapon& knife = inventory().invitems[i];
        EXPECT_EQ(knife.SpriteName, card.SpriteName);
        // New knives are numbered by their place in the list, here 5, 6 and 7, and not by the
        // identifier 18 of the catalogue entry.
        EXPECT_EQ(knife.knifeID, static_cast<int>(i));
        EXPECT_EQ(knife.knifePrice, std::stoi(card.itemPrice->text));
        EXPECT_EQ(knife.type, "red");
        EXPECT_TRUE(knife.stattrack);
        EXPECT_EQ(inventory().itemHolderList[i]->itemStat->text, "StatTrack*");
    }
    EXPECT_EQ(inventory().itemHolderList.size(), 8u);
    // Own gives no experience, so the whole amount comes from this purchase: the grade's buyExp
    // once for each of the three knives.
    EXPECT_EQ(prefs().GetInt("Exp"), 3 * state::FindGrade("red")->buyExp);
    EXPECT_EQ(prefs().GetInt("WeapCount"), 8);
    EXPECT_EQ(Saved().shopList.size(), 8u);

    // A quantity below zero buys nothing and takes no experience away.
    Value("call SaveWeapon.SavingWeap " + std::to_string(shopIndex) + " -2 false");
    EXPECT_EQ(inventory().invitems.size(), 8u);
    EXPECT_EQ(prefs().GetInt("Exp"), 3 * state::FindGrade("red")->buyExp);
}

TEST_F(InventoryViewsTest, AddingByPictureAddsOneRecordPerMatchingEntryAndSavesEvenWithoutOne) {
    Own(2);
    std::vector<Knifes>& catalogue = Knifelist();
    // A copy and not a reference, because push_back may move the catalogue's entries and leave a
    // reference pointing at nothing.
    Knifes twin = catalogue[18];
    twin.knifeID = 999;
    twin.weapName = "Twin";
    catalogue.push_back(twin);
    Value("call SaveWeapon.SavingWeap2 sprite:" + twin.SpriteName + " false");
    ASSERT_EQ(inventory().invitems.size(), 4u);
    // Both entries share one picture, so one call adds two records, in catalogue order: the
    // original first and the twin after it.
    EXPECT_EQ(inventory().invitems[2].weapName, catalogue[18].weapName);
    EXPECT_EQ(inventory().invitems[3].weapName, "Twin");
    // The catalogue identifier 999 is not carried over; the record is numbered by its position.
    EXPECT_EQ(inventory().invitems[3].knifeID, 3);
    // Unlike a purchase, adding by picture gives no experience.
    EXPECT_EQ(prefs().GetInt("Exp"), 0);

    // A picture that is no catalogue knife adds nothing, yet the save and the rebuild run.
    prefs().SetInt("Coins", 77);
    Value("call SaveWeapon.SavingWeap2 sprite:red false");
    EXPECT_EQ(inventory().invitems.size(), 4u);
    EXPECT_EQ(inventory().itemHolderList.size(), 4u);
    // The coins were changed just before the call, so finding 77 in the record proves that a save
    // ran although no knife was added.
    EXPECT_EQ(Saved().money, 77);
}

TEST_F(InventoryViewsTest, AContractResultJoinsUnderItsIdentifierWithTheContractExperience) {
    Own(3);
    // The arguments are the catalogue identifier 19, the identifier 7 for the new record and the
    // StatTrack mark.
    Value("call SaveWeapon.SavingWeap3 19 7 true"); // "red"
    ASSERT_EQ(inventory().invitems.size(), 4u);
    const InvWeapon& won = inventory().invitems[3];
    // Looks the entry up by identifier, since the place of a knife in the catalogue need not match
    // its number.
    const Knifes* knife = nullptr;
    for (const Knifes& entry : Knifelist())
        if (entry.knifeID == 19) knife = &entry;
    ASSERT_TRUE(knife);
    EXPECT_EQ(won.SpriteName, knife->SpriteName);
    EXPECT_EQ(won.knifePrice, knife->knifePrice);
    EXPECT_TRUE(won.stattrack);
    EXPECT_EQ(won.knifeID, 3) << "renumbered after the save";
    // The save is written while the record still carries 7, and the numbering by position comes
    // after it. The stored and the live record therefore differ here, and swapping the two steps
    // would break this check.
    EXPECT_EQ(Saved().shopList.back().knifeID, 7);
    EXPECT_EQ(inventory().itemStatTrack->text, "StatTrack*");
    // A contract pays the grade's contractExp, a separate value from the buyExp of a purchase.
    EXPECT_EQ(prefs().GetInt("Exp"), state::FindGrade("red")->contractExp);
    // No rebuild: the new card keeps the template's texts until the contract screen is left.
    EXPECT_EQ(inventory().itemHolderList[3]->weapNametxt->text, "");
    EXPECT_EQ(inventory().itemHolderList[3]->itemImagesec->sprite->name, knife->SpriteName);

    // An identifier the shop does not have takes the first shop card.
    Value("call SaveWeapon.SavingWeap3 5000 9 false");
    EXPECT_EQ(inventory().invitems.back().SpriteName, Knifelist().front().SpriteName);
    // This result is not StatTrack, so the label must be emptied and not keep the text of the
    // contract before.
    EXPECT_EQ(inventory().itemStatTrack->text, "");
}

} // namespace
