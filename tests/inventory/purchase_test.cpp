// Buying knives in the shop: the quantity within 1 to 20, the total, and the purchase with and without
// enough coins.
#include <gtest/gtest.h>

#include "../game_fixture.h"
#include "content/scene_core.h"
#include "inventory/Buybutton.h"
#include "inventory/Knifeshop.h"
#include "inventory/SaveWeapon.h"
#include "menu/MainMenu.h"
#include "state/grades.h"

namespace {

// Works on one shop card and the control of its buy panel. Buttons are pressed as a player would
// press them, while the texts, coins and sounds are read directly.
class PurchaseTest : public testing_support::GameFixture {
protected:
    std::size_t index = 0;
    ItemHolder* card = nullptr;
    Buybutton* control = nullptr;
    std::int32_t price = 0;

    // Opens the buy panel of the first card on sale with a price, which starts its control.
    void SetUp() override {
        // The base set-up must run first, as the shop cards looked up below belong to the scene it
        // prepares.
        GameFixture::SetUp();
        const auto& cards = Knifeshop::knifeshop->itemHolderList;
        // A card at price 0 is passed over, because totals of 0 would look right for any quantity
        // and no purchase could be too dear.
        while (index < cards.size() && (cards[index]->bought || cards[index]->itemPrice->text == "0"))
            ++index;
        ASSERT_LT(index, cards.size());
        // Only borrowed: the shop owns the card and its control, and both must stay in place for
        // the length of the test.
        card = cards[index].get();
        control = card->buybutton->GetComponent<Buybutton>();
        ASSERT_TRUE(control);
        price = control->temp;
        Value("call Knifeshop.itemHolderList[" + std::to_string(index) + "].ViewBuy");
        // Gives the control time to start once its panel is open. Reading the log then drops the
        // events of the set-up, so that Sounds begins with an empty list.
        Value("wait 0.1");
        Value("log");
    }

    // The path is looked up inside this card's own buy panel, so other cards with the same button
    // names are not touched. It must exist, as the result is used unchecked.
    void Tap(const char* path) { content::ButtonOf(*card->buyt->Find(path)).Click(); }
    std::string Quantity() { return control->IF->text; }
    std::string Total() { return control->cost->text; }
    // Takes the sounds since the last reading, because reading the log empties it. Tests call it
    // without using the result to forget earlier clicks.
    std::vector<std::string> Sounds() {
        std::vector<std::string> clips;
        const platform::Json log = Value("log");
        for (const auto& event : log["events"])
            if (event["kind"] == "sound") clips.push_back(event["clip"]);
        return clips;
    }
    std::string Note() { return MainMenu::mainMenu->notetxt->text; }
};

// Each card has its own control, but one static slot stands for the one in use. Opening the panel
// in SetUp must have put this card's control there.
TEST_F(PurchaseTest, TheShopSetsUpEachControlAndTheShownOneTakesTheSlot) {
    EXPECT_EQ(control->KnifeId, card->itemID);
    EXPECT_EQ(price, std::stoi(card->itemPrice->text));
    EXPECT_EQ(Buybutton::buybutton.get(), control);
    EXPECT_EQ(Quantity(), "1");
    EXPECT_EQ(Total(), std::to_string(price));
    EXPECT_EQ(Value("get Knifeshop.itemHolderList[" + std::to_string(index) + "].buybutton.IF.@text"), "1");
}

TEST_F(PurchaseTest, PlusStopsAtTwentyAndMinusAtOneWithTheTotalFollowing) {
    // From 1, nineteen presses reach 20 and the last six must change neither the quantity nor the
    // total.
    for (int i = 0; i < 25; ++i)
        Tap("Quantity/plus");
    EXPECT_EQ(Quantity(), "20");
    EXPECT_EQ(Total(), std::to_string(20 * price));
    // Every press clicks, also those at the limit.
    EXPECT_EQ(Sounds(), std::vector<std::string>(25, "Click"));
    Tap("Quantity/minus");
    EXPECT_EQ(Quantity(), "19");
    EXPECT_EQ(Total(), std::to_string(19 * price));
    // From 19, eighteen presses reach 1 and the other seven stay there.
    for (int i = 0; i < 25; ++i)
        Tap("Quantity/minus");
    EXPECT_EQ(Quantity(), "1");
    EXPECT_EQ(Total(), std::to_string(price));
    // One minus before the loop and 25 in it, counted together because the log was last read after
    // the plus presses.
    EXPECT_EQ(Sounds().size(), 26u);
    Tap("Quantity/plus");
    control->MinusWeap(1);
    EXPECT_EQ(Quantity(), "1");
    EXPECT_EQ(Sounds().size(), 1u); // the silent minus of the cancel
}

TEST_F(PurchaseTest, TypedQuantitiesAreKeptWithinOneToTwentyAndLeaveTheTotal) {
    Tap("Quantity/plus");
    Tap("Quantity/plus");
    // The two presses made this three times the price. Typing changes only the quantity, so each
    // row must leave this text alone.
    const std::string total = Total();
    // Characters that are no digits are dropped before the limits apply, so "-3" becomes 3 and
    // "abc" leaves nothing. An empty field stays empty and is not raised to 1. The eleven digits
    // are more than a 32-bit number holds and must still end at 20.
    const std::pair<const char*, const char*> rows[] = {
        {"0", "1"},  {"00", "1"}, {"25", "20"},          {"21", "20"}, {"20", "20"}, {"7", "7"},
        {"-3", "3"}, {"4a", "4"}, {"99999999999", "20"}, {"abc", ""},  {"", ""}};
    for (const auto& [typed, shown] : rows) {
        control->IF->Type(typed);
        EXPECT_EQ(Quantity(), shown) << typed;
        EXPECT_EQ(Total(), total) << typed;
    }
    // An empty quantity: minus and buy do nothing, plus makes it 1 and leaves the total.
    prefs().SetInt("Coins", 1000000);
    control->MinusWeap(0);
    Tap("butbuy");
    EXPECT_EQ(Quantity(), "");
    EXPECT_EQ(prefs().GetInt("Coins"), 1000000);
    Tap("Quantity/plus");
    EXPECT_EQ(Quantity(), "1");
    EXPECT_EQ(Total(), total);
}

TEST_F(PurchaseTest, BuyingPaysAndAddsTheKnivesWithExperienceSaveAndNotice) {
    // The label on the card decides whether the knives bought are StatTrack, so the test sets it
    // instead of relying on what the shop gave this card.
    card->itemStat->text = "StatTrack*";
    // Pays for two knives with 200 left over, which shows that the charge is exactly twice the
    // price.
    prefs().SetInt("Coins", 2 * price + 200);
    prefs().SetInt("Exp", 5);
    const std::size_t owned = SaveWeapon::saveWeapon->invitems.size();
    Tap("Quantity/plus");
    control->IF->Type("2"); // the total keeps 2 x price either way; the charge follows the quantity
    // Forgets the click of the plus button before the purchase sound is looked for.
    Sounds();
    Tap("butbuy");
    const std::vector<std::string> sounds = Sounds();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "BuySom"), sounds.end());

    EXPECT_EQ(prefs().GetInt("Coins"), 200);
    const auto& items = SaveWeapon::saveWeapon->invitems;
    ASSERT_EQ(items.size(), owned + 2);
    for (std::size_t i = owned; i < items.size(); ++i) {
        EXPECT_EQ(items[i].weapName, card->weapName);
        EXPECT_EQ(items[i].knifePrice, price);
        EXPECT_TRUE(items[i].stattrack);
    }
    const int buyExp = state::FindGrade(card->type)->buyExp;
    EXPECT_EQ(prefs().GetInt("Exp"), 5 + 2 * buyExp);
    EXPECT_NE(prefs().GetString("SaveData").find(card->weapName), std::string::npos);
    EXPECT_EQ(Note(), card->weapName + " (2) has bought for " + std::to_string(2 * price));
    EXPECT_TRUE(MainMenu::mainMenu->Note->activeSelf());
    // A purchase brings the control back to one knife and the single price, ready for the next
    // one.
    EXPECT_EQ(Quantity(), "1");
    EXPECT_EQ(Total(), std::to_string(price));
}

TEST_F(PurchaseTest, CoinsExactlyThePriceBuyAndThePlainLabelGivesPlainKnives) {
    card->itemStat->text = "";
    Value("call LokalizationManager.Russian");
    // The lowest amount that is enough: the comparison must accept equality and leave 0 coins.
    prefs().SetInt("Coins", price);
    Tap("butbuy");
    EXPECT_EQ(prefs().GetInt("Coins"), 0);
    EXPECT_FALSE(SaveWeapon::saveWeapon->invitems.back().stattrack);
    EXPECT_EQ(Note(), card->weapName + " (1) куплен за " + std::to_string(price));
}

TEST_F(PurchaseTest, WithoutEnoughCoinsOrAValidQuantityNothingIsBought) {
    // One coin short of three knives, though enough for two: the purchase is refused as a whole
    // and not cut down to what the coins would pay.
    prefs().SetInt("Coins", 3 * price - 1);
    const std::size_t owned = SaveWeapon::saveWeapon->invitems.size();
    const std::string save = prefs().GetString("SaveData");
    const int exp = prefs().GetInt("Exp");
    Tap("Quantity/plus");
    Tap("Quantity/plus");
    Sounds();
    Tap("butbuy");
    EXPECT_EQ(Note(), "You have not enough coins!");
    EXPECT_TRUE(MainMenu::mainMenu->Note->activeSelf());
    EXPECT_EQ(Sounds(), std::vector<std::string>{"ErrorSound"});
    // A refusal keeps the quantity, so the player can lower it and try again.
    EXPECT_EQ(Quantity(), "3");
    EXPECT_EQ(prefs().GetInt("Coins"), 3 * price - 1);

    // Quantities only code can leave in the field are not bought either.
    prefs().SetInt("Coins", 100 * price);
    for (const char* quantity : {"0", "-2", "21"}) {
        // Setting the text directly goes round the limits that typing applies. The purchase
        // therefore has to check the range itself, and with 100 times the price in hand even 21
        // knives could be paid for.
        control->IF->text = quantity;
        Tap("butbuy");
    }
    EXPECT_EQ(prefs().GetInt("Coins"), 100 * price);
    EXPECT_EQ(SaveWeapon::saveWeapon->invitems.size(), owned);
    EXPECT_EQ(prefs().GetString("SaveData"), save);
    EXPECT_EQ(prefs().GetInt("Exp"), exp);
}

TEST_F(PurchaseTest, CancellingThePanelBringsTheControlBackToOneSilently) {
    Tap("Quantity/plus");
    Tap("Quantity/plus");
    Sounds();
    Tap("cancel");
    EXPECT_EQ(Quantity(), "1");
    EXPECT_EQ(Total(), std::to_string(price));
    // The return to 1 must add no click of its own, and the cancel button makes no sound either.
    EXPECT_EQ(Sounds(), std::vector<std::string>{});
}

} // namespace
