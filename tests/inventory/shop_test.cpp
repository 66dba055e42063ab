// The knife shop: its cards, the 19 pages, the search and grade views, the warning, the buy panel and
// the shop tab.
#include <gtest/gtest.h>

#include <set>

#include "../game_fixture.h"
#include "inventory/Knifeshop.h"
#include "inventory/ShopManager.h"
#include "inventory/Shopmenu.h"
#include "menu/MainMenu.h"
#include "state/grades.h"

namespace {

using Ranges = std::vector<std::pair<int, int>>;

// The page table, written out again from the shop's rules.
const std::vector<Ranges> pages{{{-1000000, 14}},
                                {{15, 29}},
                                {{30, 44}},
                                {{45, 59}},
                                {{60, 74}},
                                {{75, 89}},
                                {{90, 104}},
                                {{105, 105}, {117, 130}},
                                {{131, 145}},
                                {{146, 160}},
                                {{161, 175}},
                                {{176, 177}, {180, 192}},
                                {{193, 207}},
                                {{208, 222}},
                                {{223, 230}, {235, 241}},
                                {{242, 256}},
                                {{257, 271}},
                                {{272, 283}, {296, 298}},
                                {{299, 303}}};

// Both ends of a range belong to it. On page 8, {105, 105} and {117, 130} take in 105 and 117 but
// not 106.
bool Listed(const Ranges& ranges, int id) {
    for (const auto& [low, high] : ranges)
        if (id >= low && id <= high) return true;
    return false;
}

// Most tests here compare two sets of identifiers: Shown reads which cards are active, Expected
// works out which should be. Equality catches a missing card as well as one too many.
class ShopTest : public testing_support::GameFixture {
protected:
    Knifeshop& shop() { return *Knifeshop::knifeshop; }
    ShopManager& pager() { return *ShopManager::shopManager; }
    // The pointers are borrowed from the shop's list and keep its order. They hold as long as the
    // shop keeps those cards.
    std::vector<ItemHolder*> Cards() {
        std::vector<ItemHolder*> cards;
        for (const auto& card : shop().itemHolderList)
            cards.push_back(card.get());
        return cards;
    }
    // Looks a card up by identifier, which need not be its position in the list. An unknown
    // identifier throws, which ends the test as a failure instead of handing back a bad reference.
    ItemHolder& Card(int id) {
        for (ItemHolder* card : Cards())
            if (card->itemID == id) return *card;
        throw std::logic_error("no shop card " + std::to_string(id));
    }
    // Reads each card's own active flag, not its visibility in the scene, so the result doesn't
    // depend on the shop panel being open.
    std::set<int> Shown() {
        std::set<int> ids;
        for (ItemHolder* card : Cards())
            if (card->gameObject().activeSelf()) ids.insert(card->itemID);
        return ids;
    }
    // Applies the rule to the cards as they are at the time of the call, so changes a test made to
    // bought or to a price count.
    std::set<int> Expected(const std::function<bool(const ItemHolder&)>& shown) {
        std::set<int> ids;
        for (ItemHolder* card : Cards())
            if (shown(*card)) ids.insert(card->itemID);
        return ids;
    }
    bool Left() { return pager().leftb->activeSelf(); }
    bool Right() { return pager().rightb->activeSelf(); }
    // Turns a card into its list position, because console paths such as itemHolderList[n] take a
    // position and not an identifier. The match is by address; a card outside the list would give
    // the list's size.
    int Index(const ItemHolder& card) {
        const auto cards = Cards();
        return static_cast<int>(std::find(cards.begin(), cards.end(), &card) - cards.begin());
    }
};

TEST_F(ShopTest, EveryCatalogueEntryGetsACardInCatalogueOrder) {
    const std::vector<Knifes>& catalogue = Knifelist();
    const auto cards = Cards();
    ASSERT_EQ(cards.size(), catalogue.size());
    // Content must hold as many children as there are knives, so nothing besides the cards may be
    // placed there.
    ASSERT_EQ(shop().Content->childCount(), catalogue.size());
    for (std::size_t i = 0; i < cards.size(); ++i) {
        const Knifes& knife = catalogue[i];
        const ItemHolder& card = *cards[i];
        SCOPED_TRACE(knife.SpriteName);
        EXPECT_EQ(card.itemID, knife.knifeID);
        EXPECT_EQ(card.itemPrice->text, std::to_string(knife.knifePrice));
        EXPECT_EQ(card.weapNametxt->text, knife.weapName);
        EXPECT_EQ(card.weapNametxt2->text, knife.weapName);
        EXPECT_EQ(card.gameObject().tag, knife.type);
        EXPECT_EQ(card.bought, knife.bought);
        EXPECT_EQ(card.statrack, knife.statrack);
        // The two pictures come from different fields: itemImage shows the sprite named after the
        // grade, itemImagesec the one named after the knife.
        EXPECT_EQ(card.itemImage->sprite->name, knife.type);
        EXPECT_EQ(card.itemImagesec->sprite->name, knife.SpriteName);
        // Compares the object itself, so each card must point at the button inside its own
        // hierarchy and not at another card's.
        EXPECT_EQ(card.buybutton.get(), card.gameObject().Find("Buy/butbuy"));
        // Checked in one direction, since a card that isn't bought may be hidden as well when its
        // identifier is not on the current page.
        if (knife.bought) {
            EXPECT_FALSE(card.gameObject().activeSelf());
        }
    }
    EXPECT_EQ(shop().v, 0);
}

// The shop's list is the one every lookup reads: the console edits the same knives.
TEST_F(ShopTest, TheShopsCatalogueIsTheScenesOne) {
    EXPECT_EQ(Value("get Knifeshop.knifelist")["count"], Knifelist().size());
    EXPECT_EQ(Value("get Knifeshop.knifelist[3].SpriteName"), Knifelist()[3].SpriteName);
    // Writes through the console and reads through Knifelist(). If the shop held a copy, the price
    // read back would not be 7.
    Value("set Knifeshop.knifelist[3].knifePrice 7");
    EXPECT_EQ(Knifelist()[3].knifePrice, 7);
    EXPECT_EQ(Value("get MainMenu.shopSprite")["count"], Value("get Knifeshop.sprites")["count"]);
}

TEST_F(ShopTest, TheNineteenPagesShowTheirIdentifiersAndNothingElse) {
    // Bought entries are shown by their page like any other.
    Card(20).bought = true;
    // The loop checks a page and then steps right, so it relies on the shop starting on page 1.
    // The step after page 19 still happens, which leaves s at 20 for the checks that follow.
    for (std::size_t page = 1; page <= pages.size(); ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        ASSERT_EQ(pager().s, static_cast<int>(page));
        EXPECT_EQ(Shown(),
                  Expected([&](const ItemHolder& card) { return Listed(pages[page - 1], card.itemID); }));
        EXPECT_EQ(Left(), page != 1);
        EXPECT_EQ(Right(), page != pages.size());
        // Identifier 20 lies in 15 to 29, so the card marked as bought above has to turn up on
        // page two.
        if (page == 2) {
            EXPECT_TRUE(Shown().contains(20));
        }
        Value("call ShopManager.GoRight");
    }
    // Past the last page nothing changes, and back again is page 19.
    EXPECT_EQ(pager().s, 20);
    // With s at 20, the cards of page 19, index 18 in the table, stay on show.
    EXPECT_EQ(Shown(), Expected([](const ItemHolder& card) { return Listed(pages[18], card.itemID); }));
    Value("call ShopManager.GoLeft");
    EXPECT_EQ(pager().s, 19);
    // These lie in the table's gaps or beyond its end: 106 to 116 between the two ranges of page
    // 8, 178 and 179 inside page 12, 231 and 234 inside page 15, 284 and 295 inside page 18, and
    // 1012 after 303. The paging rule is asked directly, so no such card has to exist.
    for (int id : {106, 111, 116, 178, 179, 231, 234, 284, 295, 1012})
        for (int page = 1; page <= ShopManager::pageCount; ++page)
            EXPECT_FALSE(inventory::OnShopPage(page, id)) << id << " on page " << page;
}

TEST_F(ShopTest, GradeViewsShowTheirGradeOnSaleWithItsLabel) {
    Card(2).bought = true; // a "simple" knife off sale
    // Ties the console operation to the type word on the cards and to the label on screen. Purple
    // and pink share one colour, so their label text is what tells them apart.
    struct Row {
        const char* op;
        const char* word;
        const char* label;
        platform::Color colour;
    };
    const Row rows[] = {{"ViewSimple", "simple", "Common", {0.5f, 0.5f, 0.5f, 1}},
                        {"ViewAqua", "aqua", "Uncommon", {0, 1, 1, 1}},
                        {"ViewBlue", "blue", "Rare", {0, 0, 1, 1}},
                        {"ViewPurple", "purple", "Epic", {1, 0, 1, 1}},
                        {"ViewPink", "pink", "Legendary", {1, 0, 1, 1}},
                        {"ViewRed", "red", "Arcane", {1, 0, 0, 1}}};
    // Follows the order of the rows, so ViewSimple must set 1 and ViewRed 6.
    int v = 1;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.op);
        Value(std::string("call Knifeshop.") + row.op);
        EXPECT_EQ(shop().v, v++);
        EXPECT_EQ(shop().labeltxt->text, row.label);
        EXPECT_EQ(shop().labeltxt->color, row.colour);
        // A grade's cards are shown all at once, whatever page their identifiers belong to, so
        // there is nothing to turn to.
        EXPECT_FALSE(Left());
        EXPECT_FALSE(Right());
        EXPECT_EQ(Shown(),
                  Expected([&](const ItemHolder& card) { return card.type == row.word && !card.bought; }));
    }
    // Identifiers on no page are reached through their grade.
    Value("call Knifeshop.ViewRed");
    EXPECT_FALSE(Shown().contains(2));
}

TEST_F(ShopTest, TheGradeMenuChoosesAViewAndCloses) {
    auto* menu = scene().Find("MainMenu/Screen/Shop/Filters2/Dropdown2")->GetComponent<platform::Dropdown>();
    menu->Show();
    ASSERT_TRUE(menu->IsOpen());
    // Options count from zero while the views count from one, so option 5 gives view 6, the red
    // grade.
    ASSERT_EQ(menu->Select(5), "");
    EXPECT_EQ(shop().v, 6);
    EXPECT_FALSE(menu->IsOpen());
    // The menu has already closed here; choosing an option works without opening it again.
    ASSERT_EQ(menu->Select(6), "");
    EXPECT_EQ(shop().v, 7);
    EXPECT_EQ(shop().labeltxt->text, "Show All");
}

TEST_F(ShopTest, ShowingAllGradesPagesTheCardsOnSaleFromPageOne) {
    Value("call LokalizationManager.Russian");
    // Moves to page 2 first, so that finding page 1 below shows that ViewAll resets the page.
    Value("call ShopManager.GoRight");
    Value("call Knifeshop.ViewAll");
    EXPECT_EQ(shop().v, 7);
    EXPECT_EQ(shop().labeltxt->text, "Показать все");
    EXPECT_EQ(shop().labeltxt->color, (platform::Color{0, 0, 0, 1}));
    EXPECT_EQ(pager().s, 1);
    EXPECT_FALSE(Left());
    EXPECT_TRUE(Right());
    EXPECT_EQ(Shown(), Expected([](const ItemHolder& card) { return Listed(pages[0], card.itemID); }));
}

TEST_F(ShopTest, TheSearchIgnoresCaseAndSkipsCardsNotOnSale) {
    Card(0).bought = true; // "Kestrel | Amethyst Fade", hidden as the shop hides entries off sale
    Card(0).gameObject().SetActive(false);
    Card(50).itemPrice->text = "0"; // "Kestrel | Violet Scales", free
    Card(50).gameObject().SetActive(false);
    // The names are written "Kestrel", so an exact comparison would find nothing for this text.
    Value("type Knifeshop.IF KESTREL");
    EXPECT_FALSE(Left());
    EXPECT_FALSE(Right());
    const auto kestrels = Expected([](const ItemHolder& card) {
        return card.weapName.find("Kestrel") != std::string::npos && !card.bought &&
               card.itemPrice->text != "0";
    });
    EXPECT_EQ(Shown(), kestrels);
    // Guards the comparison above: two empty sets would be equal too.
    EXPECT_GT(kestrels.size(), 10u);
    EXPECT_FALSE(Shown().contains(0));
    EXPECT_FALSE(Shown().contains(50));

    // A part of a name, in any case.
    Value("type Knifeshop.IF \"dGeR | fIe\"");
    EXPECT_EQ(Shown(),
              Expected([](const ItemHolder& card) { return card.weapName == "Badger | Field Grey"; }));

    // A free card is never found by the search but shown by its grade.
    Value("call Knifeshop.ViewPurple");
    EXPECT_TRUE(Shown().contains(50));
}

// The view behind the search decides what comes back. Without a chosen grade it is page 1 with its
// right arrow; with pink chosen it is the pink cards on sale.
TEST_F(ShopTest, ClearingTheSearchReturnsToTheView) {
    Value("type Knifeshop.IF Kestrel");
    Value("type Knifeshop.IF \"\"");
    EXPECT_EQ(pager().s, 1);
    EXPECT_FALSE(Left());
    EXPECT_TRUE(Right());
    EXPECT_EQ(Shown(), Expected([](const ItemHolder& card) { return Listed(pages[0], card.itemID); }));

    // Chosen before the search is typed, so the search has to leave the view number alone for the
    // clearing to find it again.
    Value("call Knifeshop.ViewPink");
    Value("type Knifeshop.IF Kestrel");
    Value("type Knifeshop.IF \"\"");
    EXPECT_EQ(Shown(), Expected([](const ItemHolder& card) { return card.type == "pink" && !card.bought; }));
}

TEST_F(ShopTest, TheWarningShowsOnceForSevenTenthsOfASecond) {
    auto shown = [&] { return shop().warningImage->gameObject().activeSelf(); };
    Value("call Knifeshop.showWarning");
    EXPECT_TRUE(shown());
    Value("wait 0.4");
    // Called again 0.4 seconds in, while the warning is up. Were the time restarted here, the
    // warning would last until 1.1 seconds; instead it is still there at 0.6 and gone at 0.75.
    Value("call Knifeshop.showWarning");
    Value("wait 0.2");
    EXPECT_TRUE(shown());
    Value("wait 0.15");
    EXPECT_FALSE(shown());
    // The flag has to drop together with the picture, since it tells whether a warning is running.
    EXPECT_FALSE(shop().warningActive);
}

TEST_F(ShopTest, TheBuyPanelOpensOverTheShopAndReturnsIntoItsCard) {
    ItemHolder& card = Card(18); // red
    platform::GameObject& shopPanel = *MainMenu::mainMenu->shop;
    // Reads the log before the call, so that event 0 of the next reading is the first one ViewBuy
    // causes.
    Value("log");
    Value("call Knifeshop.itemHolderList[" + std::to_string(Index(card)) + "].ViewBuy");
    EXPECT_EQ(Value("log")["events"][0]["clip"], "Click");
    EXPECT_TRUE(scene().Find("MainMenu/leftblock")->activeSelf());
    EXPECT_TRUE(scene().Find("MainMenu/upblock")->activeSelf());
    EXPECT_EQ(card.TempText->text, "Buy");
    EXPECT_EQ(card.TempText2->text, "Cancel");
    // The panel leaves its card and becomes a child of the shop panel. As the last sibling it is
    // drawn over the other children, which it would not be from inside the card.
    EXPECT_EQ(card.buyt->parent(), &shopPanel);
    EXPECT_EQ(card.buyt->GetSiblingIndex(), shopPanel.childCount() - 1);
    EXPECT_TRUE(card.buyt->activeSelf());
    EXPECT_EQ(card.buyt->position(), card.example->position());
    // Stops the test here if there is no blocker, because the next lines read through the pointer.
    ASSERT_TRUE(card.temp);
    EXPECT_EQ(card.temp->name, "blockimage(Clone)");
    EXPECT_EQ(card.temp->parent(), &shopPanel);
    EXPECT_TRUE(card.temp->activeSelf());
    // The smoke pictures are picked by grade; for this red card they are the pair ending in Red.
    EXPECT_EQ(card.smokedown->sprite->name, "downRed");
    EXPECT_EQ(card.smokeup->sprite->name, "upRed");
    EXPECT_EQ(card.itemim2->sprite->name, card.SpriteName);

    // Cancelling has to undo each step of opening: the panel goes back under its card and is
    // hidden, the side and top blocks are switched off and the blocker goes away.
    Value("call Knifeshop.itemHolderList[" + std::to_string(Index(card)) + "].CancelBuy");
    EXPECT_EQ(card.buyt->parent(), &card.gameObject());
    EXPECT_FALSE(card.buyt->activeSelf());
    EXPECT_FALSE(card.temp);
    EXPECT_FALSE(scene().Find("MainMenu/leftblock")->activeSelf());
    EXPECT_FALSE(scene().Find("MainMenu/upblock")->activeSelf());
    // Looks in the scene as well as at card.temp, since clearing the pointer alone would leave the
    // blocker over the shop.
    EXPECT_EQ(shopPanel.Find("blockimage(Clone)"), nullptr);
}

TEST_F(ShopTest, AnAquaCardKeepsItsSmokesAndTheLabelsFollowTheLanguage) {
    Value("call Knifeshop.ViewAqua");
    ItemHolder& card = Card(4);
    // The language changes before the panel opens, and both button labels must then be in Russian.
    Value("call LokalizationManager.Russian");
    Value("call Knifeshop.itemHolderList[" + std::to_string(Index(card)) + "].ViewBuy");
    EXPECT_EQ(card.smokedown->sprite, nullptr);
    EXPECT_EQ(card.smokeup->sprite, nullptr);
    EXPECT_EQ(card.TempText->text, "Купить");
    EXPECT_EQ(card.TempText2->text, "Отмена");
    // The main menu's clean-up finds the blocker by its name.
    Value("call MainMenu.DestroyBlock");
    // The card's own CancelBuy never ran, yet temp must read as empty once the menu has removed
    // the blocker, so later code on the card can't reach an object that is gone.
    EXPECT_FALSE(card.temp);
}

TEST_F(ShopTest, TheShopTabShowsTheShopAndItsCards) {
    Value("call MainMenu.caseandshop");
    auto* menu = scene().Find("MainMenu/Screen/Shop/Filters2/Dropdown2")->GetComponent<platform::Dropdown>();
    // Opened on purpose, so that the check for a closed menu below has something to prove.
    menu->Show();
    Shopmenu& tab = *Shopmenu::shopmenu;
    // Emptied first, so finding cont1 here afterwards shows that the tap assigned it.
    tab.pm->content = nullptr;
    Value("tap MainMenu/TopBar/upcase/ShopAct");
    EXPECT_FALSE(Value("get MainMenu.casepan.@active"));
    EXPECT_TRUE(Value("get MainMenu.shop.@visible"));
    EXPECT_TRUE(tab.content1->activeSelf());
    EXPECT_FALSE(Value("get MainMenu.inventorypanel.@active"));
    EXPECT_EQ(tab.pm->content, tab.cont1);
    EXPECT_FALSE(menu->IsOpen());
    EXPECT_EQ(Value("get MainMenu.ShopAct.@sprite"), "Active");
    // Just one tab may look chosen, so the other three have to change back along with ShopAct
    // lighting up.
    for (const char* other : {"InvAct", "CaseAct", "ContrAct"})
        EXPECT_EQ(Value(std::string("get MainMenu.") + other + ".@sprite"), "Noactive") << other;
}

} // namespace
