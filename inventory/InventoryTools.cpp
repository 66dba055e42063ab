// The inventory's tools: the total value, the sort menu's texts, and the sale of several chosen cards.
//
// Choosing, as a small table:
//   not choosing   -> Select                        -> choosing
//   choosing       -> a card's tap                  -> choosing (the card chosen or let go)
//   choosing       -> SellChosen, one card or more  -> confirming (the cards and coins named)
//   confirming     -> CancelSale                    -> choosing, nothing changed
//   confirming     -> ConfirmSale                   -> not choosing, the named cards sold for the named coins
//   choosing       -> Select, or a new view         -> not choosing / choosing, every card let go
#include "inventory/InventoryTools.h"

#include <algorithm>

#include "game/services.h"
#include "inventory/SaveWeapon.h"
#include "inventory/sorting.h"
#include "localisation/language.h"
#include "localisation/messages.h"
#include "state/coins.h"
#include "state/grades.h"
#include "state/settingkeys.h"

using T = InventoryTools;

platform::Ref<InventoryTools> InventoryTools::inventoryTools;

void InventoryTools::Describe(platform::ClassBuilder<InventoryTools>& c) {
    c.Slot(&T::inventoryTools);
    c.Field("totaltxt", &T::totaltxt).Field("sortmenu", &T::sortmenu).Field("selecttxt", &T::selecttxt);
    c.Field("sellchosen", &T::sellchosen).Field("sellchosentxt", &T::sellchosentxt);
    c.Field("choosehint", &T::choosehint).Field("confirm", &T::confirm).Field("confirmtxt", &T::confirmtxt);
    c.Field("confirmyes", &T::confirmyes).Field("confirmno", &T::confirmno);
    c.Field("selecting", &T::selecting).Field("total", &T::total).Field("chosen", &T::chosen);
    c.Field("chosenValue", &T::chosenValue).Field("offered", &T::offered);
    c.Op("Select", &T::Select).Op("SellChosen", &T::SellChosen).Op("ConfirmSale", &T::ConfirmSale);
    c.Op("CancelSale", &T::CancelSale).Op("ClearChoice", &T::ClearChoice);
}

namespace {

namespace messages = localisation::messages;

void Write(const platform::Ref<platform::Text>& label, const std::string& text) {
    if (label && label->text != text) label->text = text;
}

bool Open(const platform::Ref<platform::GameObject>& panel) {
    return panel && panel->activeSelf();
}

std::vector<HolderItem*> ChosenCards() {
    std::vector<HolderItem*> cards;
    if (SaveWeapon::saveWeapon)
        for (const auto& card : SaveWeapon::saveWeapon->itemHolderList)
            if (card && card->chosen) cards.push_back(card.get());
    return cards;
}

} // namespace

void InventoryTools::Awake() {
    inventoryTools = this;
}

// The texts are written again only when what they say has changed, so a still screen costs nothing.
void InventoryTools::Update() {
    Recount();
    WriteTexts(false);
}

void InventoryTools::Recount() {
    std::int64_t prices = 0;
    if (SaveWeapon::saveWeapon)
        for (const InvWeapon& knife : SaveWeapon::saveWeapon->invitems)
            if (!knife.bought) prices += knife.knifePrice;
    total = state::Clamp32(prices);
    const std::vector<HolderItem*> cards = ChosenCards();
    chosen = static_cast<std::int32_t>(cards.size());
    std::int64_t sales = 0;
    for (const HolderItem* card : cards)
        sales += card->SalePrice().value_or(0);
    chosenValue = state::Clamp32(sales);
}

void InventoryTools::WriteTexts(bool force) {
    const int language = static_cast<int>(localisation::PlayerLanguage(prefs(), device()));
    const std::int32_t sortBy = SaveWeapon::saveWeapon ? SaveWeapon::saveWeapon->sortBy : 0;
    const Said now{language, total, chosen, chosenValue, offered, sortBy, selecting, Open(confirm)};
    if (!force && now == said_) return;
    said_ = now;
    const platform::Engine& engine = this->engine();
    const auto say = [&](const localisation::Message& message) { return localisation::Say(engine, message); };
    Write(totaltxt, localisation::Fill(say(messages::totalValue), {std::to_string(total)}));
    Write(selecttxt, say(selecting ? messages::doneLabel : messages::selectLabel));
    Write(sellchosentxt, localisation::Fill(say(messages::sellChosen),
                                            {std::to_string(chosen), std::to_string(chosenValue)}));
    Show(sellchosen, selecting && chosen > 0);
    Show(choosehint, selecting && chosen == 0);
    if (Open(confirm))
        Write(confirmtxt,
              localisation::Fill(say(messages::confirmSellChosen),
                                 {std::to_string(offeredCards_.size()), std::to_string(offered)}));
    Write(confirmyes, say(messages::sellLabel));
    Write(confirmno, say(messages::cancelLabel));

    if (!sortmenu) return;
    sortmenu->options.clear();
    for (const localisation::Message* order : messages::sortOrders)
        sortmenu->options.push_back(say(*order));
    // The menu shows the order in force, also one chosen through the console.
    sortmenu->value = sortBy;
    if (sortBy >= 0 && static_cast<std::size_t>(sortBy) < sortmenu->options.size())
        Write(sortmenu->captionText, sortmenu->options[static_cast<std::size_t>(sortBy)]);
}

// ---- Choosing ---------------------------------------------------------------------------------------

void InventoryTools::Select() {
    if (Open(confirm)) return;
    selecting = !selecting;
    if (!selecting) ClearChoice();
    Recount();
    WriteTexts(false);
}

// A knife that sells for nothing cannot be chosen, as its own sell panel offers no sale either.
bool InventoryTools::TakeTap(HolderItem& card) {
    if (!selecting) return false;
    if (Open(confirm)) return true;
    const std::optional<std::int32_t> sale = card.SalePrice();
    if (!sale || *sale <= 0) {
        Log("TakeTap: " + card.weapName + " sells for nothing and cannot be chosen");
        return true;
    }
    card.Choose(!card.chosen);
    Recount();
    WriteTexts(false);
    return true;
}

void InventoryTools::ClearChoice() {
    if (SaveWeapon::saveWeapon)
        for (const auto& card : SaveWeapon::saveWeapon->itemHolderList)
            if (card && card->chosen) card->Choose(false);
    Recount();
}

// ---- The sale ---------------------------------------------------------------------------------------

void InventoryTools::SellChosen() {
    if (Open(confirm)) return;
    Recount();
    if (!selecting || chosen == 0) {
        Log("SellChosen: no card is chosen");
        return;
    }
    offeredCards_.clear();
    for (HolderItem* card : ChosenCards())
        offeredCards_.emplace_back(card);
    offered = chosenValue;
    inventory::ShowMenuBlockers(game::MainScreen(), true);
    Show(confirm, true);
    WriteTexts(true);
}

void InventoryTools::CancelSale() {
    CloseConfirm();
}

void InventoryTools::CloseConfirm() {
    if (Open(confirm)) inventory::ShowMenuBlockers(game::MainScreen(), false);
    Show(confirm, false);
    offeredCards_.clear();
    offered = 0;
}

// Only while the confirmation is open, and only once: it closes before anything is paid.
void InventoryTools::ConfirmSale() {
    if (!Open(confirm) || offeredCards_.empty()) {
        Log("ConfirmSale: no sale waits for its confirmation");
        return;
    }
    std::vector<std::size_t> records;
    const bool stands = OfferStands(records);
    const std::int32_t paid = offered;
    CloseConfirm();
    if (!stands) {
        game::Notice(localisation::Say(engine(), messages::choiceChanged));
        ClearChoice();
        return;
    }
    Sell(std::move(records), paid);
}

// The cards named are still the chosen ones, each with its own record, and bring the coins named.
bool InventoryTools::OfferStands(std::vector<std::size_t>& records) const {
    const SaveWeapon* inventory = SaveWeapon::saveWeapon.get();
    if (!inventory || ChosenCards().size() != offeredCards_.size()) return false;
    std::int64_t paid = 0;
    for (const auto& offeredCard : offeredCards_) {
        const HolderItem* card = offeredCard.get();
        const std::optional<std::int32_t> sale = card ? card->SalePrice() : std::nullopt;
        if (!card || !card->chosen || !sale) return false;
        paid += *sale;
        const auto& items = inventory->invitems;
        const auto record = std::find_if(items.begin(), items.end(), [&](const InvWeapon& knife) {
            return knife.knifeID == card->itemID;
        });
        const auto position = static_cast<std::size_t>(record - items.begin());
        if (record == items.end() || std::find(records.begin(), records.end(), position) != records.end())
            return false;
        records.push_back(position);
    }
    return state::Clamp32(paid) == offered;
}

// As one card's sale, for all of them at once: each knife's sell experience, the coins, one notice and
// one save.
void InventoryTools::Sell(std::vector<std::size_t> records, std::int32_t paid) {
    SaveWeapon& inventory = *SaveWeapon::saveWeapon;
    for (std::size_t record : records)
        if (const state::Grade* grade = state::FindGrade(inventory.invitems[record].type))
            state::AddCount(prefs(), state::keys::Exp, grade->sellExp);
    state::AddCoins(prefs(), paid);
    game::Notice(localisation::Fill(localisation::Say(engine(), messages::soldChosen),
                                    {std::to_string(records.size()), std::to_string(paid)}));
    game::CheckRank();
    std::sort(records.rbegin(), records.rend());
    for (std::size_t record : records)
        inventory.invitems.erase(inventory.invitems.begin() + static_cast<std::ptrdiff_t>(record));
    selecting = false;
    game::PlayErrorSound();
    game::SaveNow();
    inventory.Reload();
    inventory.ShowCurrentView();
    Recount();
    WriteTexts(false);
}
