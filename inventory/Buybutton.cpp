// The purchase control: quantity editing within 1 to 20, and the purchase of that many knives.
#include "inventory/Buybutton.h"

#include <algorithm>
#include <string>

#include "game/services.h"
#include "inventory/ItemHolder.h"
#include "inventory/Knifeshop.h"
#include "inventory/SaveWeapon.h"
#include "localisation/messages.h"
#include "state/coins.h"
#include "state/numbers.h"
#include "state/settingkeys.h"

using B = Buybutton;

// Keeps a purchase quantity as text in the input field and turns it into a purchase. The buttons
// and BuyKnife parse that text afresh through Quantity, while SetQuantity writes it back together
// with the total. BuyKnife looks the knife up by KnifeId in the shop's card list; Buy then prices
// the card, checks and takes the coins, and hands the card's list position to SaveWeapon.
platform::Ref<Buybutton> Buybutton::buybutton;

void Buybutton::Describe(platform::ClassBuilder<Buybutton>& c) {
    c.Slot(&B::buybutton).Field("KnifeId", &B::KnifeId).Field("IF", &B::IF).Field("cost", &B::cost);
    c.Field("temp", &B::temp);
    c.Op("PlusWeap", &B::PlusWeap).Op("MinusWeap", &B::MinusWeap).Op("DelNull", &B::DelNull);
    c.Op("BuyKnife", &B::BuyKnife);
}

namespace {

// The card's unit price: its purchase control's, else its price label's.
std::optional<std::int32_t> UnitPriceOf(const ItemHolder& card) {
    // A control's temp is used even when it is 0; the label is read only where no Buybutton
    // component is found.
    if (card.buybutton)
        if (const auto* control = card.buybutton->GetComponent<Buybutton>()) return control->temp;
    return card.itemPrice ? state::ParseWholeNumber(card.itemPrice->text) : std::nullopt;
}

} // namespace

void Buybutton::Start() {
    buybutton = this;
    if (IF) IF->text = "1";
}

std::optional<std::int32_t> Buybutton::Quantity() const {
    return IF ? state::ParseWholeNumber(IF->text) : std::nullopt;
}

void Buybutton::SetQuantity(std::int32_t quantity) {
    if (IF) IF->text = std::to_string(quantity);
    // The product is widened first: 20 knives at 200000000 cost 4000000000, more than 32 bits
    // hold.
    if (cost) cost->text = std::to_string(std::int64_t{temp} * quantity);
}

void Buybutton::Reset() {
    SetQuantity(1);
}

// A quantity below 1 (only code can leave one there) comes back to 1.
void Buybutton::PlusWeap() {
    // An empty field has no number to add to, so it starts at 1 and the total is not rewritten.
    if (IF && IF->text.empty()) {
        IF->text = "1";
    } else if (const auto quantity = Quantity(); quantity && *quantity < maxQuantity) {
        SetQuantity(std::max(*quantity + 1, 1));
    }
    game::PlayClick();
}

void Buybutton::MinusWeap(std::int32_t k) {
    if (const auto quantity = Quantity(); quantity && *quantity > 1) SetQuantity(*quantity - 1);
    if (k == 0) game::PlayClick();
}

// The field takes digits only: anything else typed is dropped before the limits apply. The total is
// left as it was.
void Buybutton::DelNull() {
    if (!IF) return;
    std::string digits;
    // Signs and letters go too, so "-1a2" becomes "12".
    std::copy_if(IF->text.begin(), IF->text.end(), std::back_inserter(digits),
                 [](char c) { return c >= '0' && c <= '9'; });
    // A cleared field stays empty so that a new number can be typed; PlusWeap would turn it into
    // 1.
    if (digits.empty()) {
        IF->text = digits;
        return;
    }
    const auto quantity = state::ParseWholeNumber(digits);
    // With only digits left, a failed parse is treated like a number that is too large: it ends at
    // 20, just as 25 does.
    if (!quantity || *quantity >= maxQuantity) {
        IF->text = std::to_string(maxQuantity);
    } else if (*quantity == 0) {
        IF->text = "1";
    } else {
        IF->text = digits;
    }
}

void Buybutton::BuyKnife() {
    const auto quantity = Quantity();
    if (!quantity) return;
    // Only the control's own range is bought: a quantity of 0 or below would pay the player.
    if (*quantity < 1 || *quantity > maxQuantity) {
        Log("BuyKnife: quantity " + std::to_string(*quantity) + " is outside 1 to 20");
        return;
    }
    if (!Knifeshop::knifeshop) return;
    const auto& cards = Knifeshop::knifeshop->itemHolderList;
    // The index is passed along with the card because SavingWeap takes the position in this list,
    // not the identifier.
    for (std::size_t i = 0; i < cards.size(); ++i)
        if (cards[i] && cards[i]->itemID == KnifeId) Buy(i, *cards[i], *quantity);
}

void Buybutton::Buy(std::size_t position, const ItemHolder& card, std::int32_t quantity) {
    const auto unitPrice = UnitPriceOf(card);
    if (!unitPrice) {
        Log("BuyKnife: shop card " + std::to_string(card.itemID) + " has no price");
        return;
    }
    const std::int64_t price = std::int64_t{*unitPrice} * quantity;
    platform::Prefs& prefs = this->prefs();
    const std::int32_t coins = prefs.GetInt(state::keys::Coins);
    // Having exactly the price is enough. This return precedes every change, so a refused purchase
    // leaves the coins and the inventory alone.
    if (coins < price) {
        game::Notice(localisation::Say(engine(), localisation::messages::notEnoughCoins));
        game::PlayErrorSound();
        return;
    }
    state::AddCoins(prefs, -price);
    game::PlayBuySound();
    game::Notice(card.weapName + " (" + std::to_string(quantity) +
                 localisation::Say(engine(), localisation::messages::boughtFor) + std::to_string(price));
    // The StatTrack state is read from the card's label: any text in it means the knife has
    // StatTrack.
    const bool stattrack = card.itemStat && !card.itemStat->text.empty();
    if (SaveWeapon::saveWeapon)
        SaveWeapon::saveWeapon->SavingWeap(static_cast<std::int32_t>(position), quantity, stattrack);
}
