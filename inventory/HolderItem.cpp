// The inventory card: its sell panel opens over the inventory on a tap, sells the knife for half its
// price, and returns into the card on close; in the contract screen the tap moves the card instead.
#include "inventory/HolderItem.h"

#include <charconv>

#include "game/services.h"
#include "inventory/InventoryTools.h"
#include "inventory/SaveWeapon.h"
#include "localisation/messages.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "state/Catalogue.h"
#include "state/coins.h"
#include "state/grades.h"
#include "state/settingkeys.h"

using H = HolderItem;

// Handles a tap on an inventory card and the sale that may follow. ViewBuy fills in the sale
// price, then offers the tap to the contract screen and to InventoryTools, and opens the sell
// panel only if neither takes it. The panel belongs to the card but is moved into the inventory
// panel while open; CancelBuy brings it back, and SellWeap destroys it along with the card. A sale
// changes the records in SaveWeapon, and the view is then rebuilt from there. Start must have run
// first, since it finds the screen objects these steps use.
void HolderItem::Describe(platform::ClassBuilder<HolderItem>& c) {
    c.Field("itemPrice", &H::itemPrice).Field("TempText1", &H::TempText1).Field("TempText2", &H::TempText2);
    c.Field("cost", &H::cost).Field("itemStat", &H::itemStat).Field("itemStat2", &H::itemStat2);
    c.Field("weapNametxt", &H::weapNametxt).Field("weapNametxt2", &H::weapNametxt2);
    c.Field("itemImage", &H::itemImage).Field("itemImagesec", &H::itemImagesec);
    c.Field("downsmoke", &H::downsmoke).Field("upsmoke", &H::upsmoke).Field("itemim2", &H::itemim2);
    c.Field("sellbutton", &H::sellbutton).Field("itemID", &H::itemID).Field("stattrack", &H::stattrack);
    c.Field("weapName", &H::weapName).Field("SpriteName", &H::SpriteName).Field("smokes", &H::smokes);
    c.Field("blockImage", &H::blockImage).Field("temp", &H::temp).Field("mainmenu", &H::mainmenu);
    c.Field("shop", &H::shop).Field("content", &H::content).Field("parent", &H::parent);
    c.Field("oldparent", &H::oldparent).Field("example", &H::example).Field("chosenmark", &H::chosenmark);
    c.Field("chosen", &H::chosen);
    c.Op("ViewBuy", &H::ViewBuy).Op("CancelBuy", &H::CancelBuy).Op("SellWeap", &H::SellWeap);
}

namespace {

// The sell panel's elements hidden when the knife sells for nothing: the price, its coin, the button
// and the price's caption.
constexpr std::size_t unsellableParts[] = {3, 4, 6, 9};
constexpr std::size_t contractSize = 10;

} // namespace

void inventory::ShowMenuBlockers(const platform::Ref<platform::GameObject>& mainmenu, bool shown) {
    if (!mainmenu) return;
    for (const char* name : {"leftblock", "upblock"})
        if (platform::GameObject* blocker = mainmenu->Find(name)) blocker->SetActive(shown);
}

using inventory::ShowMenuBlockers;

// The screen objects come from the main menu and the inventory, which are set up before any card.
void HolderItem::Start() {
    oldparent = &gameObject();
    if (platform::GameObject* menu = game::MainScreen()) {
        mainmenu = menu;
        shop = game::InventoryPanel();
    }
    if (const Catalogue* catalogue = state::CatalogueOf(*this)) smokes = catalogue->smokes;
    if (SaveWeapon::saveWeapon) content = &SaveWeapon::saveWeapon->gameObject();
    // Both parent and example follow from shop. Without a shop, OpenSellPanel neither positions
    // the panel by the example nor moves it out of the card.
    parent = shop;
    example = shop ? shop->Find("Example1") : nullptr;
}

std::optional<std::int32_t> HolderItem::SalePrice() const {
    if (!itemPrice) return std::nullopt;
    const std::string& text = itemPrice->text;
    std::int32_t price = 0;
    // The whole label has to be a number that fits 32 bits. "250 c" parses as 250 but stops before
    // the end, so it is refused, as is an empty label.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), price);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    // Integer division drops the half coin: 251 sells for 125, and a price of 1 sells for 0.
    return price / 2;
}

void HolderItem::ViewBuy() {
    game::PlayClick();
    const std::optional<std::int32_t> sale = SalePrice();
    if (!sale) Log("ViewBuy: the price label \"" + (itemPrice ? itemPrice->text : "") + "\" is no number");
    if (cost) cost->text = std::to_string(sale.value_or(0));
    // An unreadable price hides the same parts as a price of 0, so the panel does not offer a sale
    // that SellWeap would refuse.
    if (sellbutton && (!sale || *sale == 0))
        for (std::size_t part : unsellableParts)
            if (platform::GameObject* element = sellbutton->GetChild(part)) element->SetActive(false);
    // The contract screen comes first, so while it is open InventoryTools does not see the tap.
    if (MoveInContract()) return;
    if (InventoryTools::inventoryTools && InventoryTools::inventoryTools->TakeTap(*this)) return;
    OpenSellPanel();
}

void HolderItem::Choose(bool yes) {
    chosen = yes;
    Show(chosenmark, yes);
}

// In the contract screen a tap chooses the card, or takes it back; it never opens the sell panel.
bool HolderItem::MoveInContract() {
    // No value means that no contract is open, and false lets ViewBuy carry on with the tap.
    const std::optional<game::ContractLists> contract = game::OpenContractLists();
    if (!contract) return false;
    // The contract is open but a list is absent: the tap still counts as taken, otherwise the sell
    // panel would open over the contract.
    if (!contract->candidates || !contract->chosen) return true;
    platform::GameObject* list = gameObject().parent();
    // The parent tells which way the card moves. The filter walks itemHolderList rather than the
    // candidates' children, because SetParent changes that list of children during the loop. The
    // tapped card matches its own tag and StatTrack state, so it is not sent away.
    if (list == contract->candidates) {
        // Only cards of this grade and StatTrack state stay candidates.
        if (SaveWeapon::saveWeapon && content)
            for (const auto& card : SaveWeapon::saveWeapon->itemHolderList)
                if (card && card->gameObject().parent() == contract->candidates &&
                    (card->gameObject().tag != gameObject().tag || card->stattrack != stattrack))
                    card->gameObject().SetParent(content.get(), false);
        // With ten cards already chosen, an eleventh stays among the candidates.
        if (contract->chosen->childCount() < contractSize) gameObject().SetParent(contract->chosen, false);
    } else if (list == contract->chosen) {
        gameObject().SetParent(contract->candidates, false);
    }
    return true;
}

void HolderItem::OpenSellPanel() {
    ShowMenuBlockers(mainmenu, true);
    if (TempText1) TempText1->text = localisation::Say(engine(), localisation::messages::sellLabel);
    if (TempText2) TempText2->text = localisation::Say(engine(), localisation::messages::closeLabel);
    // The blocker copy is kept in temp because CancelBuy and SellWeap have to destroy it when the
    // panel goes.
    if (blockImage && shop) temp = &scene().Instantiate(*blockImage, shop.get());
    if (!sellbutton) return;
    sellbutton->SetActive(true);
    if (example) sellbutton->SetPosition(example->position());
    const state::Grade* grade = state::FindGrade(gameObject().tag);
    // The tag names the grade. For an unknown grade, or one without card smoke, both smoke images
    // keep the sprites they had.
    if (grade && grade->cardSmoke) {
        if (downsmoke) downsmoke->sprite = state::PictureNamed(smokes, grade->smokeDown);
        if (upsmoke) upsmoke->sprite = state::PictureNamed(smokes, grade->smokeUp);
    }
    const Catalogue* catalogue = state::CatalogueOf(*this);
    // The large picture is looked up by the name of the card's small sprite; if the catalogue has
    // none, the panel keeps its current picture.
    if (itemim2 && itemImagesec && itemImagesec->sprite && catalogue)
        if (platform::Sprite* picture = catalogue->Picture(itemImagesec->sprite->name))
            itemim2->sprite = picture;
    // Last in the inventory panel, so the panel lies above the blocker and the list.
    if (parent) sellbutton->SetParent(parent.get(), true);
    Show(temp, true);
}

void HolderItem::CancelBuy() {
    ShowMenuBlockers(mainmenu, false);
    if (shop) {
        // The panels are gathered first because SetParent takes them out of shop's children, which
        // would disturb a loop running over that list.
        std::vector<platform::GameObject*> panels;
        for (const auto& child : shop->children())
            if (child->name == "Sell") panels.push_back(child.get());
        for (platform::GameObject* panel : panels) {
            if (temp) scene().Destroy(*temp);
            panel->SetActive(false);
            panel->SetParent(&gameObject(), true);
        }
    }
    game::PlayClick();
}

void HolderItem::SellWeap() {
    SaveWeapon* inventory = SaveWeapon::saveWeapon.get();
    const std::optional<std::int32_t> sale = SalePrice();
    // A price that cannot be read keeps the knife rather than giving it away.
    if (!sale) {
        Log("SellWeap: the price label is no number; nothing was sold");
        return;
    }
    // The record is matched by identifier, not by the card's position, so with duplicates the
    // first one found is sold. The loop must stop there: PaySale erases the record, which shifts
    // the later ones, and going on would sell further copies.
    if (inventory)
        for (std::size_t i = 0; i < inventory->invitems.size(); ++i)
            if (inventory->invitems[i].knifeID == itemID) {
                PaySale(i, *sale);
                break;
            }
    // The open panel and its blockers go with the card.
    ShowMenuBlockers(mainmenu, false);
    if (temp) scene().Destroy(*temp);
    if (sellbutton) scene().Destroy(*sellbutton);
    scene().Destroy(gameObject());
    game::PlayErrorSound();
    // The save has to come after the payment and before invitems is emptied below.
    game::SaveNow();
    if (!inventory) return;
    // Both lists are emptied before the view is built again, so that no entry for the destroyed
    // card is left in itemHolderList.
    inventory->invitems.clear();
    inventory->itemHolderList.clear();
    inventory->Destroychild();
    inventory->ShowCurrentView();
}

// The caller must have checked that SaveWeapon exists and that record is a valid index; neither is
// tested here.
void HolderItem::PaySale(std::size_t record, std::int32_t paid) {
    std::vector<InvWeapon>& items = SaveWeapon::saveWeapon->invitems;
    const InvWeapon& knife = items[record];
    namespace keys = state::keys;
    // A knife whose type matches no grade still brings its coins, but no experience.
    if (const state::Grade* grade = state::FindGrade(knife.type))
        state::AddCount(prefs(), keys::Exp, grade->sellExp);
    state::AddCoins(prefs(), paid);
    game::Notice(knife.weapName + localisation::Say(engine(), localisation::messages::soldFor) +
                 std::to_string(paid));
    // The rank check follows the experience gain so that it can take this sale into account.
    game::CheckRank();
    // Erasing comes last because knife refers into this vector, and the notice above still reads
    // its name.
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(record));
}
