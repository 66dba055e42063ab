// The inventory controller: renumbering, the rebuild from the save record, the three ways knives are
// added, the search and grade views over the cards, and their sort.
#include "inventory/SaveWeapon.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

#include "game/services.h"
#include "inventory/InventoryManager.h"
#include "inventory/InventoryTools.h"
#include "inventory/Knifeshop.h"
#include "inventory/filters.h"
#include "inventory/purchase.h"
#include "inventory/sorting.h"
#include "platform/prefs.h"
#include "platform/resources.h"
#include "state/Catalogue.h"
#include "state/coins.h"
#include "state/numbers.h"
#include "state/settingkeys.h"

using W = SaveWeapon;

// Keeps the owned knives as two lists that run side by side, one of cards and one of records, and
// most steps here rely on equal indexes meaning the same knife. Purchases and additions by picture
// append to the lists, save, then empty both and refill them from the save; a contract result
// keeps its fresh card and is only renumbered. Search and grade views switch cards on and off,
// while sorting moves them among their siblings, so neither disturbs the index pairing. The chosen
// view and sort live in v and sortBy, from which the display can be worked out again after a
// rebuild.
platform::Ref<SaveWeapon> SaveWeapon::saveWeapon;

// The strings are written separately from the C++ identifiers, so renaming a member leaves its
// registered name as it was.
void SaveWeapon::Describe(platform::ClassBuilder<SaveWeapon>& c) {
    c.Slot(&SaveWeapon::saveWeapon);
    c.Field("itemHolderList", &SaveWeapon::itemHolderList).Field("invitems", &SaveWeapon::invitems);
    c.Field("itemHolderPrefab", &SaveWeapon::itemHolderPrefab).Field("Content", &SaveWeapon::Content);
    c.Field("IF", &SaveWeapon::IF).Field("dropLabel", &SaveWeapon::dropLabel);
    c.Field("itemStatTrack", &SaveWeapon::itemStatTrack).Field("v", &SaveWeapon::v);
    c.Field("sortLabel", &SaveWeapon::sortLabel).Field("sortBy", &SaveWeapon::sortBy);
    c.Op("SortFunc2", &SaveWeapon::SortFunc2).Op("Destroychild", &SaveWeapon::Destroychild);
    c.Op("SavingWeap", &W::SavingWeap).Op("SavingWeap2", &W::SavingWeap2).Op("SavingWeap3", &W::SavingWeap3);
    c.Op("SearchWeap", &W::SearchWeap).Op("ViewSimple", &W::ViewSimple).Op("ViewAqua", &W::ViewAqua);
    c.Op("ViewBlue", &W::ViewBlue).Op("ViewPurple", &W::ViewPurple).Op("ViewPink", &W::ViewPink);
    c.Op("ViewRed", &W::ViewRed).Op("ViewAll", &W::ViewAll).Op("ChooseView", &W::ChooseView);
    c.Op("ChooseSort", &W::ChooseSort);
}

namespace {

// The picture on display wins; the stored SpriteName serves only when the card has no image or the
// image has no sprite.
std::string KnifePicture(const ItemHolder& card) {
    return card.itemImagesec && card.itemImagesec->sprite ? card.itemImagesec->sprite->name : card.SpriteName;
}

// Gives no value when the card has no price label or its text does not parse, so callers must
// choose their own fallback.
std::optional<std::int32_t> ShopPrice(const ItemHolder& card) {
    return card.itemPrice ? state::ParseWholeNumber(card.itemPrice->text) : std::nullopt;
}

// Null until the shop has registered itself. The pointer leads to the shop's own list, not to a
// copy.
const std::vector<platform::Ref<ItemHolder>>* ShopCards() {
    return Knifeshop::knifeshop ? &Knifeshop::knifeshop->itemHolderList : nullptr;
}

void ShowPagerButtons(bool left, bool right) {
    InventoryManager* pager = InventoryManager::inventoryManager.get();
    if (!pager) return;
    if (pager->leftb) pager->leftb->SetActive(left);
    if (pager->rightb) pager->rightb->SetActive(right);
}

void FirstPage() {
    if (InventoryManager::inventoryManager) InventoryManager::inventoryManager->FirstPage();
}

// A chosen card that a new view may hide is let go, so that a sale never takes a knife out of sight.
void ForgetChoice() {
    if (InventoryTools::inventoryTools) InventoryTools::inventoryTools->ClearChoice();
}

// A new view or order is seen from its top, also when its first card is the one the last showed first.
void ScrollToTop(platform::GameObject& list) {
    list.rect.anchoredPosition = {0, 0};
}

} // namespace

// The container is known from the first activation on: the shop hides the inventory while it builds
// its cards, which moves this controller's start to the first frame.
void SaveWeapon::Awake() {
    saveWeapon = this;
    Content = &gameObject();
}

void SaveWeapon::Start() {
    Content = &gameObject();
    // With no view chosen, an emptied search field leads back to the first page and not to a
    // grade.
    v = 0;
}

// Run this after knives were added or reloaded. The loop follows the cards: with 5 cards and 4
// records, the fifth card gets identifier 4 and no record is touched for it.
void SaveWeapon::SortFunc2() {
    for (std::size_t i = 0; i < itemHolderList.size(); ++i) {
        const auto id = static_cast<std::int32_t>(i);
        if (itemHolderList[i]) itemHolderList[i]->itemID = id;
        if (i < invitems.size()) invitems[i].knifeID = id;
    }
}

void SaveWeapon::Destroychild() {
    // The old cards must go before the load, because RemoveCards takes every card in the container
    // and would take the new ones too.
    RemoveCards();
    game::LoadSave();
    // Counted after the load, when invitems holds the restored knives again.
    prefs().SetInt(state::keys::WeapCount, static_cast<std::int32_t>(invitems.size()));
}

// Both lists are emptied first because RestoreSaved appends: 5 knives reloaded onto a full list
// would become 10 entries.
void SaveWeapon::Reload() {
    invitems.clear();
    itemHolderList.clear();
    Destroychild();
}

namespace {

// Shows one saved knife on a fresh card, as the rebuild lays it out.
void FillCard(HolderItem& card, const InvWeapon& knife, platform::Sprite* picture,
              platform::Sprite* gradePicture) {
    // The tag carries the grade word that ViewGrade compares, so a card without it would drop out
    // of its grade view.
    card.gameObject().tag = knife.type;
    card.weapName = knife.weapName;
    card.itemID = knife.knifeID;
    card.stattrack = knife.stattrack;
    card.SpriteName = knife.SpriteName;
    if (card.itemPrice) card.itemPrice->text = std::to_string(knife.knifePrice);
    if (card.weapNametxt) card.weapNametxt->text = knife.weapName;
    if (card.weapNametxt2) card.weapNametxt2->text = knife.weapName;
    if (card.itemImagesec) card.itemImagesec->sprite = picture;
    // Without a grade picture the template's own background stays.
    if (card.itemImage && gradePicture) card.itemImage->sprite = gradePicture;
    const std::string stat = knife.stattrack ? "StatTrack*" : "";
    if (card.itemStat) card.itemStat->text = stat;
    if (card.itemStat2) card.itemStat2->text = stat;
}

} // namespace

// Appends to both lists without clearing them, so they must be empty on entry. Card and record are
// added together, which keeps their indexes equal even when a knife is left out.
void SaveWeapon::RestoreSaved(const std::vector<InvWeapon>& saved) {
    const Catalogue* catalogue = state::CatalogueOf(*this);
    // The scene's catalogue supplies the pictures; without one they are loaded from the resource
    // folder.
    const std::vector<platform::Sprite*> pictures =
        catalogue ? catalogue->shopSprite : resources().LoadAll("Sprites/");
    for (const InvWeapon& knife : saved) {
        // The type becomes part of a resource path only when it names a known grade.
        platform::Sprite* gradePicture =
            state::FindGrade(knife.type) ? resources().Load("Sprites/" + knife.type) : nullptr;
        for (platform::Sprite* picture : pictures) {
            // The sprite name is the link between a saved knife and its picture, so renaming a
            // picture loses the knives saved under the old name.
            if (picture->name != knife.SpriteName) continue;
            HolderItem& card = MakeCard();
            itemHolderList.emplace_back(&card);
            invitems.emplace_back(knife.SpriteName, knife.knifeID, knife.type, knife.weapName,
                                  knife.knifePrice, knife.stattrack);
            FillCard(card, knife, picture, gradePicture);
            prefs().SetInt(state::keys::WeapCount, static_cast<std::int32_t>(saved.size()));
        }
    }
    // Cards are made in saved order, so the chosen sort is applied once at the end, when both
    // lists are complete.
    LayOutInOrder();
}

// itemHolderPrefab must be set. A template without a HolderItem is a setup error and throws, since
// no caller could go on without the card.
HolderItem& SaveWeapon::MakeCard() {
    platform::GameObject& container = Content ? *Content : gameObject();
    platform::GameObject& card = scene().Instantiate(*itemHolderPrefab, &container);
    auto* holder = card.GetComponent<HolderItem>();
    if (!holder) throw std::logic_error("the inventory card template has no HolderItem");
    return *holder;
}

void SaveWeapon::RemoveCards() {
    platform::GameObject& container = Content ? *Content : gameObject();
    // The cards are gathered before any is destroyed, so the list of children is not walked while
    // it may be changing. Children without a HolderItem stay.
    std::vector<platform::GameObject*> cards;
    for (const auto& child : container.children())
        if (child->GetComponent<HolderItem>()) cards.push_back(child.get());
    for (platform::GameObject* card : cards)
        scene().Destroy(*card);
}

// ---- Acquisitions -------------------------------------------------------------------------------------

void SaveWeapon::SavingWeap(std::int32_t i, std::int32_t b, bool stattrack) {
    // The index comes from outside, so it is checked for a missing shop, a negative value, the end
    // of the list and an empty entry before use.
    const auto* shopCards = ShopCards();
    if (!shopCards || i < 0 || static_cast<std::size_t>(i) >= shopCards->size() ||
        !(*shopCards)[static_cast<std::size_t>(i)]) {
        Log("SavingWeap: there is no shop card " + std::to_string(i));
        return;
    }
    const ItemHolder& card = *(*shopCards)[static_cast<std::size_t>(i)];
    // The purchase control holds the unit price; without one the card's price label says the same.
    platform::Component* control = inventory::PurchaseControl(card.buybutton.get());
    std::optional<std::int32_t> price = control ? inventory::UnitPrice(*control) : std::nullopt;
    if (!price) price = ShopPrice(card);
    if (!price) Log("SavingWeap: shop card " + std::to_string(i) + " has no price; the knives are worth 0");
    const std::string picture = KnifePicture(card);
    // A quantity below zero buys nothing and must not take experience away.
    b = std::max(b, 0);
    // Each new identifier is the record count before the append: with 4 records and b = 3 the new
    // knives get 4, 5 and 6. The card is added in the same pass to keep the lists level.
    for (std::int32_t n = 0; n < b; ++n) {
        itemHolderList.emplace_back(&MakeCard());
        invitems.emplace_back(picture, static_cast<std::int32_t>(invitems.size()), card.type, card.weapName,
                              price.value_or(0), stattrack);
    }
    if (const state::Grade* grade = state::FindGrade(card.type)) AddExperience(b * grade->buyExp);
    game::CheckRank();
    // Saving must come before the reload, which drops both lists; knives not yet in the save would
    // be lost.
    game::SaveNow();
    // The new cards go with all the others: the rebuild shows the knives at the end of the list.
    Reload();
    inventory::ResetSlotPurchase();
    // Restored knives carry the identifiers they were saved with, so they are matched to their
    // list positions again.
    SortFunc2();
}

// The card is added even when no catalogue entry matches the picture, and several matches add
// several records. The lists may therefore differ in length until the closing rebuild replaces
// them with what was saved.
void SaveWeapon::SavingWeap2(platform::Sprite* sprite, bool stat) {
    HolderItem& holder = MakeCard();
    itemHolderList.emplace_back(&holder);
    if (holder.itemImagesec) holder.itemImagesec->sprite = sprite;
    // A null sprite or a scene without a catalogue adds no record.
    if (const Catalogue* catalogue = state::CatalogueOf(*this); sprite && catalogue) {
        for (const Knifes& knife : catalogue->knifelist)
            if (knife.SpriteName == sprite->name)
                invitems.emplace_back(knife.SpriteName, static_cast<std::int32_t>(invitems.size()),
                                      knife.type, knife.weapName, knife.knifePrice, stat);
    }
    game::SaveNow();
    Rebuild();
}

// No rebuild here: the new card keeps the template's texts until the contract screen is left.
void SaveWeapon::SavingWeap3(std::int32_t it, std::int32_t id, bool stat) {
    const auto* shopCards = ShopCards();
    if (!shopCards || shopCards->empty() || !shopCards->front()) {
        Log("SavingWeap3: the shop has no cards");
        return;
    }
    // The first shop card is the fallback when no identifier equals it; if several match, the last
    // one is taken.
    const ItemHolder* card = shopCards->front().get();
    for (const auto& candidate : *shopCards)
        if (candidate && candidate->itemID == it) card = candidate.get();

    HolderItem& holder = MakeCard();
    itemHolderList.emplace_back(&holder);
    const Catalogue* catalogue = state::CatalogueOf(*this);
    // Without a catalogue the picture is null, and the record made below then gets an empty sprite
    // name.
    platform::Sprite* picture = catalogue ? catalogue->Picture(KnifePicture(*card)) : nullptr;
    if (holder.itemImagesec) holder.itemImagesec->sprite = picture;
    game::ShowContractResult(picture);
    const std::optional<std::int32_t> price = ShopPrice(*card);
    if (!price)
        Log("SavingWeap3: the price of shop card " + std::to_string(card->itemID) + " is not a number");
    // The record takes the caller's id for now; SortFunc2 at the end replaces it with the
    // position, so a tenth knife ends up with 9.
    invitems.emplace_back(picture ? picture->name : std::string(), id, card->type, card->weapName,
                          price.value_or(0), stat);
    if (itemStatTrack) itemStatTrack->text = stat ? "StatTrack*" : "";

    const state::Grade* grade = state::FindGrade(card->type);
    // Only blue and above have contract smokes of their own; the others show the knife alone.
    if (grade && grade->index >= state::GradeIndex("blue") && catalogue)
        game::ShowContractSmokes(catalogue->Smoke(grade->smokeDown), catalogue->Smoke(grade->smokeUp));
    else
        game::ShowContractSmokes(nullptr, nullptr);
    if (grade) AddExperience(grade->contractExp);
    game::CheckRank();
    game::SaveNow();
    SortFunc2();
}

// Only cards directly under the list count, not those nested deeper. Neither list is shortened, so
// the remaining cards and records keep their indexes while the contract is worked out.
void SaveWeapon::UseUpCardsIn(const platform::GameObject& list) {
    for (std::size_t i = 0; i < itemHolderList.size(); ++i) {
        const auto& card = itemHolderList[i];
        if (!card || card->gameObject().parent() != &list) continue;
        if (i < invitems.size()) invitems[i].bought = true;
        scene().Destroy(card->gameObject());
    }
}

// A card moved back lands at the end, so the container is put in the shown order again.
void SaveWeapon::ReturnCardsTo(platform::GameObject& container) {
    // All cards are moved home first, since the numbering below covers only those already in the
    // container.
    for (const auto& card : itemHolderList)
        if (card && card->gameObject().parent() != &container)
            card->gameObject().SetParent(&container, false);
    std::size_t place = 0;
    for (HolderItem* card : CardsInOrder())
        if (card->gameObject().parent() == &container) card->gameObject().SetSiblingIndex(place++);
}

// Clears, removes and loads as Reload does, but leaves out its final write of the knife count.
void SaveWeapon::Rebuild() {
    invitems.clear();
    itemHolderList.clear();
    RemoveCards();
    game::LoadSave();
}

void SaveWeapon::AddExperience(std::int32_t amount) {
    platform::Prefs& prefs = this->prefs();
    state::AddCount(prefs, state::keys::Exp, amount);
}

// ---- Search and grade views ---------------------------------------------------------------------------

// While a text is typed the grade view is set aside and nothing is paged.
void SaveWeapon::SearchWeap() {
    ForgetChoice();
    ScrollToTop(gameObject());
    ShowPagerButtons(false, false);
    // A missing search field counts as empty text, which matches every name; all cards are
    // switched on here and the view below narrows them again.
    const std::string text = IF ? IF->text : std::string();
    for (const auto& card : itemHolderList)
        if (card) card->gameObject().SetActive(inventory::NameMatches(card->weapName, text));
    // A typed text ends the work here but leaves v alone, so clearing the field brings back the
    // earlier view.
    if (!text.empty()) {
        SayWhyEmpty("emptySearch");
        return;
    }
    if (v == 0) {
        SayWhyEmpty("emptyInventory");
        ShowPagerButtons(false, true);
        FirstPage();
    } else if (v >= 1 && v <= state::gradeCount) {
        // v is one above the grade index: v = 3 means grade 2, blue.
        ViewGrade(v - 1);
    } else if (v == 7) {
        ViewAll();
    }
}

// The six grade views pass an index into state::Grades(), lowest grade first.
void SaveWeapon::ViewSimple() {
    ViewGrade(0);
}
void SaveWeapon::ViewAqua() {
    ViewGrade(1);
}
void SaveWeapon::ViewBlue() {
    ViewGrade(2);
}
void SaveWeapon::ViewPurple() {
    ViewGrade(3);
}
void SaveWeapon::ViewPink() {
    ViewGrade(4);
}
void SaveWeapon::ViewRed() {
    ViewGrade(5);
}

// The index is used unchecked, so callers must pass 0 to gradeCount - 1. All cards of the grade
// are shown at once, which is why both pager buttons are hidden.
void SaveWeapon::ViewGrade(int grade) {
    const state::Grade& chosen = state::Grades()[static_cast<std::size_t>(grade)];
    v = grade + 1;
    ForgetChoice();
    ScrollToTop(gameObject());
    SayWhyEmpty("emptyGrade");
    inventory::ShowGradeLabel(dropLabel, chosen);
    ShowPagerButtons(false, false);
    for (const auto& card : itemHolderList)
        if (card) card->gameObject().SetActive(card->gameObject().tag == chosen.word);
    inventory::CloseMenuOf(dropLabel);
}

// Every card is switched on before the pager is asked for its first page, so cards hidden by an
// earlier grade view are back in play.
void SaveWeapon::ViewAll() {
    v = 7;
    ForgetChoice();
    ScrollToTop(gameObject());
    SayWhyEmpty("emptyInventory");
    inventory::ShowAllGradesLabel(dropLabel);
    ShowPagerButtons(false, true);
    for (const auto& card : itemHolderList)
        if (card) card->gameObject().SetActive(true);
    FirstPage();
    inventory::CloseMenuOf(dropLabel);
}

// An index outside the menu matches neither test and leaves the view as it was.
void SaveWeapon::ChooseView(std::int32_t index) {
    if (index >= 0 && index < state::gradeCount) ViewGrade(index);
    if (index == state::gradeCount) ViewAll();
}

// SearchWeap also serves the grade views: with no text and v = 3 it ends in ViewGrade(2). Views 0
// and 7 without a search need only the first page.
void SaveWeapon::ShowCurrentView() {
    const bool searching = IF && !IF->text.empty();
    if (searching || (v >= 1 && v <= state::gradeCount)) {
        SearchWeap();
        return;
    }
    if (InventoryManager::inventoryManager) InventoryManager::inventoryManager->FirstPage();
}

// ---- Sort ----------------------------------------------------------------------------------------------

// The shown cards stay as they are; only their places change, and a paged list starts again at page 1.
void SaveWeapon::ChooseSort(std::int32_t index) {
    // The menu closes even when the choice turns out to be invalid.
    inventory::CloseMenuOf(sortLabel);
    if (!inventory::SortOrderAt(index)) {
        Log("ChooseSort: there is no sort " + std::to_string(index));
        return;
    }
    // Stored only after the check and before the layout, because CardsInOrder reads it.
    sortBy = index;
    LayOutInOrder();
    ScrollToTop(gameObject());
    const bool searching = IF && !IF->text.empty();
    // Searches and grade views are not paged, so only the full list goes back to its first page.
    if (!searching && (v == 0 || v == 7)) FirstPage();
}

// Sorts positions, not the lists themselves, so card i still belongs to record i. An unknown
// sortBy falls back to the order of acquisition.
std::vector<HolderItem*> SaveWeapon::CardsInOrder() const {
    const inventory::SortOrder order =
        inventory::SortOrderAt(sortBy).value_or(inventory::SortOrder::Acquired);
    std::vector<std::size_t> positions = inventory::ShownOrder(invitems, order);
    // A card whose record is not there yet (a contract's result) follows the others.
    for (std::size_t i = invitems.size(); i < itemHolderList.size(); ++i)
        positions.push_back(i);
    std::vector<HolderItem*> cards;
    // Positions without a card, or whose card reference is empty, are passed over.
    for (std::size_t i : positions)
        if (i < itemHolderList.size() && itemHolderList[i]) cards.push_back(itemHolderList[i].get());
    return cards;
}

// Places are counted only for cards in the container: for the order 2, 0, 1 with card 0 lying
// elsewhere, card 2 gets place 0 and card 1 place 1.
void SaveWeapon::LayOutInOrder() {
    const platform::GameObject* container = Content ? Content.get() : &gameObject();
    std::size_t place = 0;
    for (HolderItem* card : CardsInOrder())
        if (card->gameObject().parent() == container) card->gameObject().SetSiblingIndex(place++);
}

// Sets the reason whether or not the list is really empty, so callers need not count cards.
void SaveWeapon::SayWhyEmpty(const char* key) {
    if (emptyHint) emptyHint->key = key;
}
