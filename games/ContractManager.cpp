// The contract screen's controller.
#include "games/ContractManager.h"

#include <optional>
#include <string>
#include <string_view>

#include "game/services.h"
#include "games/contracttables.h"
#include "localisation/gradenames.h"
#include "localisation/messages.h"
#include "platform/random.h"
#include "platform/scene.h"
#include "state/SaveData.h"
#include "state/items.h"

// Trades ten inventory cards for one drawn knife. The cards are scene objects that sit in a
// candidate list or in the contract list, and the contract list's children are the sole record of
// the choice: Update counts them for the button and the counter, and GoObmen checks and uses up
// those same children. An exchange runs in a fixed order: check, use up, return the remaining
// cards, draw, add the knife, save. Both ways out of the screen return the cards to the
// inventory's container.
platform::Ref<ContractManager> ContractManager::contractManager;

void ContractManager::Describe(platform::ClassBuilder<ContractManager>& c) {
    using C = ContractManager;
    c.Slot(&C::contractManager);
    c.Field("weaplist", &C::weaplist)
        .Field("weapcontent", &C::weapcontent)
        .Field("contractlist", &C::contractlist);
    c.Field("obmen", &C::obmen).Field("back", &C::back).Field("inventorypan", &C::inventorypan);
    c.Field("anothergun", &C::anothergun).Field("contractdrop", &C::contractdrop);
    c.Field("blockimage", &C::blockimage).Field("Content", &C::Content);
    c.Field("downsmoke", &C::downsmoke).Field("upsmoke", &C::upsmoke).Field("dropim", &C::dropim);
    c.Field("counttxt", &C::counttxt).Field("resultname", &C::resultname);
    c.Field("resultgrade", &C::resultgrade).Field("resultprice", &C::resultprice);
    c.Op("viewWeap", &C::viewWeap).Op("viewAllAgain", &C::viewAllAgain).Op("OtherTrash", &C::OtherTrash);
    c.Op("GoObmen", &C::GoObmen).Op("BackInv", &C::BackInv).Op("BackParent", &C::BackParent);
    c.Op("Advert", &C::Advert);
}

namespace {

constexpr std::size_t contractSize = 10;
constexpr std::size_t blockerPlace = 8; // under the result panel, over the lists

// The whole rest of the name after the prefix must be a number in range. "medal_9" and
// "sticker_11" match, while "medal_10", "sticker_12", "medal_07" and "medal_3b" do not.
bool IsItemPicture(std::string_view name) {
    for (std::string_view prefix : {"medal_", "sticker_"}) {
        if (!name.starts_with(prefix)) continue;
        const std::string_view number = name.substr(prefix.size());
        const int last = prefix == "medal_" ? 9 : 11;
        for (int i = 0; i <= last; ++i)
            if (number == std::to_string(i)) return true;
    }
    return false;
}

} // namespace

// FillCandidates and Acceptable share this test, so what the list offers and what the exchange
// accepts cannot drift apart.
bool ContractManager::Eligible(std::string_view grade, std::string_view picture) {
    return grade != "red" && !IsItemPicture(picture);
}

void ContractManager::Start() {
    Show(obmen, false);
    Show(blockimage, false);
    Show(contractdrop, false);
    Show(anothergun, true);
    // Publishes this instance in the static slot, through which other code can reach the screen.
    contractManager = this;
    Show(weapcontent, true);
    Show(contractlist, true);
    OtherTrash();
}

void ContractManager::Update() {
    // Counting the children anew each frame means that moving a card needs no extra bookkeeping. A
    // missing list counts as 0, which keeps the exchange button hidden.
    const std::size_t chosen = contractlist ? contractlist->childCount() : 0;
    Show(obmen, chosen == contractSize);
    if (counttxt) counttxt->text = std::to_string(chosen) + " / " + std::to_string(contractSize);
}

void ContractManager::OtherTrash() {
    Show(weapcontent, true);
    Show(contractlist, true);
    Show(back, true);
}

void ContractManager::viewWeap() {
    FillCandidates();
}

void ContractManager::viewAllAgain() {
    FillCandidates();
}

void ContractManager::FillCandidates() {
    OtherTrash();
    if (!weaplist) return;
    for (const game::InventoryCard& card : game::InventoryCards()) {
        // Ineligible cards keep the parent they have, yet the next line activates them too, so
        // every card handed out by the inventory ends up active.
        if (Eligible(card.object->tag, card.picture)) card.object->SetParent(weaplist.get(), false);
        card.object->SetActive(true);
    }
}

// The ten cards must share one eligible grade and StatTrack state that has a result table; nothing is
// consumed otherwise.
bool ContractManager::Acceptable(std::string& grade, bool& statTrack, int& resultId) {
    if (!contractlist || contractlist->childCount() != contractSize) {
        Log("GoObmen: the contract needs exactly ten cards");
        return false;
    }
    // The sixth card, index 5, is the reference for the other nine. For grade and StatTrack state
    // the choice makes no difference, since all ten must agree; for the item ID it does, because
    // this card's ID is the one passed on with the result.
    const std::optional<game::InventoryCard> sixth = game::InventoryCardOn(*contractlist->GetChild(5));
    if (!sixth) {
        Log("GoObmen: the contract holds something that is no knife");
        return false;
    }
    // The three outputs are filled before the remaining checks run, so a caller may rely on them
    // only when the method returns true.
    grade = sixth->object->tag;
    statTrack = sixth->statTrack;
    resultId = sixth->itemID;
    for (const auto& child : contractlist->children()) {
        const std::optional<game::InventoryCard> card = game::InventoryCardOn(*child);
        if (!card || !Eligible(card->object->tag, card->picture) || card->object->tag != grade ||
            card->statTrack != statTrack) {
            Log("GoObmen: the contract mixes grades or StatTrack states, or holds an excluded item");
            return false;
        }
    }
    // A grade without a result table is turned down with a sound and a notice to the player; the
    // refusals above are just logged.
    if (!games::ContractResults(statTrack).contains(grade)) {
        game::PlayErrorSound();
        game::Notice(localisation::Say(engine(), localisation::messages::contractNoResult));
        return false;
    }
    return true;
}

void ContractManager::GoObmen() {
    std::string grade;
    bool statTrack = false;
    int inventoryId = 0;
    if (!Acceptable(grade, statTrack, inventoryId)) return;
    // The contract's cards are used up before ReturnCards runs. The other way round, they would
    // already have left the contract list and there would be nothing in it to use up.
    game::UseUpInventoryCards(*contractlist);
    ReturnCards();

    // The upper end is excluded, so with a draw count of 7 b runs from 0 to 6.
    const int b = random().Range(0, games::ContractDrawCount(grade, statTrack));
    const int result = games::ContractResult(grade, statTrack, b);
    const std::optional<InvWeapon> won =
        result >= 0 ? game::AddContractResult(result, inventoryId, statTrack) : std::nullopt;
    // The texts and the history line depend on a knife that was really added, so they describe
    // what the inventory holds.
    if (won) {
        DescribeResult(*won);
        game::RecordHistory(KeptKnifeLine("contract", *won));
    }

    Show(contractdrop, true);
    if (blockimage) {
        // The sibling index counts among the children of the current parent, so the cover has to
        // be moved under this screen before it is given its place there.
        blockimage->SetParent(&gameObject(), false);
        blockimage->SetSiblingIndex(blockerPlace);
        blockimage->SetActive(true);
    }
    // Saving comes last so that it covers the used cards, the new knife and the history line
    // together.
    game::SaveNow();
}

// The result's name, grade and price beside its picture; the StatTrack mark is the inventory's own label.
void ContractManager::DescribeResult(const InvWeapon& knife) {
    if (resultname) resultname->text = knife.weapName;
    if (resultgrade) {
        resultgrade->text = localisation::GradeNameOf(engine(), knife.type);
        resultgrade->color = localisation::GradeInk(knife.type);
    }
    if (resultprice) resultprice->text = std::to_string(knife.knifePrice);
}

void ContractManager::HideScreenParts() {
    // The inventory panel is not in this list because the two ways back show it themselves.
    for (const Object* part : {&weapcontent, &contractlist, &contractdrop, &blockimage, &obmen, &back})
        Show(*part, false);
}

// Cards left in the candidate or contract list go back to the inventory's container, each in its place.
void ContractManager::ReturnCards() {
    if (Content) game::ReturnInventoryCards(*Content);
}

void ContractManager::ResetSubTabs() {
    game::MarkSubTab(game::SubTab::Inventory);
}

// The rebuild also drops the cards of a contract left unfinished, so they are returned first.
void ContractManager::BackInv() {
    Show(inventorypan, true);
    HideScreenParts();
    ResetSubTabs();
    ReturnCards();
    game::ReloadInventory();
    game::RedrawInventory();
    gameObject().SetActive(false);
}

// Returning the cards and hiding the parts happen even if the screen is already closed. The
// inventory panel is brought back just when this screen was open, so a call on a closed screen
// opens nothing. Unlike BackInv, this does not rebuild the inventory.
void ContractManager::BackParent() {
    ReturnCards();
    ResetSubTabs();
    HideScreenParts();
    if (gameObject().activeSelf()) {
        Show(inventorypan, true);
        gameObject().SetActive(false);
    }
}

void ContractManager::Advert() {
    game::RecheckRewardedVideos();
}
