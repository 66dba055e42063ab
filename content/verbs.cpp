// The game's verbs declared in game/services.h, each forwarded to the instance slot of the
// controller that does it; here above the controllers, so no controller includes another for one.
#include "game/services.h"

#include <utility>

#include "cases/CaseScript.h"
#include "cases/casechoose.h"
#include "games/ContractManager.h"
#include "games/FortuneWheel.h"
#include "games/WheelScript.h"
#include "inventory/HolderItem.h"
#include "inventory/ItemHolder.h"
#include "inventory/Knifeshop.h"
#include "inventory/SaveWeapon.h"
#include "localisation/LokalizationManager.h"
#include "menu/ButtonsAudio.h"
#include "menu/MainMenu.h"
#include "online/DailyGiftController.h"
#include "platform/scene.h"
#include "progression/OpeningHistory.h"
#include "progression/RankManager.h"
#include "state/SaveLoad.h"
#include "state/items.h"

namespace game {

// The text goes into the label before NoteApp starts, so the routine raises the notice with the
// new words already in place. A missing label doesn't stop the routine; only a missing main menu
// does, and then the text is dropped rather than kept for later.
void Notice(const std::string& text) {
    MainMenu* menu = MainMenu::mainMenu.get();
    if (!menu) return;
    if (menu->notetxt) menu->notetxt->text = text;
    menu->StartRoutine(menu->NoteApp());
}

// Works as Notice does but with its own label and its own routine, so a level notice doesn't
// overwrite the text of an ordinary one.
void LevelNotice(const std::string& text) {
    MainMenu* menu = MainMenu::mainMenu.get();
    if (!menu) return;
    if (menu->notetxt2) menu->notetxt2->text = text;
    menu->StartRoutine(menu->NoteAppLvl());
}

void WriteNotice(const std::string& text) {
    MainMenu* menu = MainMenu::mainMenu.get();
    if (menu && menu->notetxt) menu->notetxt->text = text;
}

std::optional<std::string> AllGradesCaption() {
    const LokalizationManager* words = LokalizationManager::lokalizationManager.get();
    // Nothing means that there is no label to read; a label that is present but blank comes back
    // as an empty string, so callers can tell the two apart.
    if (!words || !words->showall1) return std::nullopt;
    return words->showall1->text;
}

void SaveNow() {
    if (SaveLoad::saveload) SaveLoad::saveload->Saving();
}

void LoadSave() {
    if (SaveLoad::saveload) SaveLoad::saveload->Loading();
}

void CheckPromotion() {
    // Reklgamecheck is a routine, so it is handed to StartRoutine on the same SaveLoad object
    // instead of being called like Saving and Loading.
    if (SaveLoad::saveload) SaveLoad::saveload->StartRoutine(SaveLoad::saveload->Reklgamecheck());
}

void CheckRank() {
    if (RankManager::rankManager) RankManager::rankManager->Levels();
}

void PlayClick() {
    if (ButtonsAudio::buttonsAudio) ButtonsAudio::buttonsAudio->Sound();
}

void PlayErrorSound() {
    if (ButtonsAudio::buttonsAudio) ButtonsAudio::buttonsAudio->SoundError();
}

void PlayBuySound() {
    if (ButtonsAudio::buttonsAudio) ButtonsAudio::buttonsAudio->BuyS();
}

void PlayCoinSound() {
    if (ButtonsAudio::buttonsAudio) ButtonsAudio::buttonsAudio->upcoin();
}

void PlayWinSound() {
    if (ButtonsAudio::buttonsAudio) ButtonsAudio::buttonsAudio->winrouletka();
}

void PlayLoseSound() {
    if (ButtonsAudio::buttonsAudio) ButtonsAudio::buttonsAudio->loserouletka();
}

void PlayPointerClick() {
    if (ButtonsAudio::buttonsAudio) ButtonsAudio::buttonsAudio->Roulette();
}

void PlayPointerClick2() {
    if (ButtonsAudio::buttonsAudio) ButtonsAudio::buttonsAudio->Roulette2();
}

void RefreshProfile() {
    if (MainMenu::mainMenu) MainMenu::mainMenu->UpdateProfile();
}

void CheckName() {
    if (MainMenu::mainMenu) MainMenu::mainMenu->NameCheck();
}

// Turns the enum into a pointer to the matching MainMenu member, and SetSubTab receives that one
// member to mark. The switch has no default, so a new SubTab value changes nothing on screen until
// it gets its own case here.
void MarkSubTab(SubTab active) {
    MainMenu* menu = MainMenu::mainMenu.get();
    if (!menu) return;
    switch (active) {
    case SubTab::Inventory:
        menu->SetSubTab(&MainMenu::InvAct);
        break;
    case SubTab::Cases:
        menu->SetSubTab(&MainMenu::CaseAct);
        break;
    case SubTab::Shop:
        menu->SetSubTab(&MainMenu::ShopAct);
        break;
    case SubTab::Contract:
        menu->SetSubTab(&MainMenu::ContrAct);
        break;
    }
}

void ShowBlocker(bool shown) {
    if (MainMenu::mainMenu) Show(MainMenu::mainMenu->blockimage, shown);
}

// The prompt and the blocker are switched together. Hiding the prompt therefore also takes down a
// blocker that ShowBlocker had raised for another reason.
void ShowRatingPrompt(bool shown) {
    MainMenu* menu = MainMenu::mainMenu.get();
    if (!menu) return;
    Show(menu->fivestar, shown);
    Show(menu->blockimage, shown);
}

void ShowDailyPanel() {
    if (MainMenu::mainMenu) MainMenu::mainMenu->ShowDaily();
}

// The two buttons swap places even when the waiting button has no caption label; only the text is
// then skipped.
void ShowFortuneWait(const std::string& caption) {
    MainMenu* menu = MainMenu::mainMenu.get();
    if (!menu) return;
    Show(menu->fortunebut, false);
    Show(menu->fortunebut2, true);
    if (menu->fortunebut2txt) menu->fortunebut2txt->text = caption;
}

void StartCountdown() {
    if (MainMenu::mainMenu) MainMenu::mainMenu->TimerGo();
}

void StartAds() {
    if (MainMenu::mainMenu) MainMenu::mainMenu->AdsInit();
}

void RecheckRewardedVideos() {
    if (MainMenu::mainMenu) MainMenu::mainMenu->StartRoutine(MainMenu::mainMenu->RewardedVideoBut());
}

// Reads as not ready while there is no main menu, so a caller can use the answer without checking
// for the menu first.
bool RewardedVideoReady() {
    return MainMenu::mainMenu && MainMenu::mainMenu->readyvid;
}

void ShowRewardedVideo(std::int32_t reward) {
    if (MainMenu::mainMenu) MainMenu::mainMenu->RewardVideo(reward);
}

// ---- Asked by the save and the account sync ----

std::vector<InvWeapon> KnivesToSave() {
    // Builds a fresh list of copies in inventory order and leaves the inventory itself untouched.
    // With three records of which the second is marked bought, the result holds the first and the
    // third.
    std::vector<InvWeapon> kept;
    if (!SaveWeapon::saveWeapon) return kept;
    for (const InvWeapon& knife : SaveWeapon::saveWeapon->invitems)
        if (!knife.bought) kept.push_back(knife);
    return kept;
}

bool InventoryHasCards() {
    // Looks at the cards, not at the records in invitems. A missing inventory gives the same false
    // as one without cards.
    return SaveWeapon::saveWeapon && !SaveWeapon::saveWeapon->itemHolderList.empty();
}

void RestoreInventory(const std::vector<InvWeapon>& saved) {
    if (SaveWeapon::saveWeapon) SaveWeapon::saveWeapon->RestoreSaved(saved);
}

void SortInventory() {
    if (SaveWeapon::saveWeapon) SaveWeapon::saveWeapon->SortFunc2();
}

void ReloadInventory() {
    if (SaveWeapon::saveWeapon) SaveWeapon::saveWeapon->Reload();
}

void ShowKnifeCount(std::int32_t count) {
    MainMenu* menu = MainMenu::mainMenu.get();
    if (menu && menu->WeapCount) menu->WeapCount->text = std::to_string(count);
}

void HideInventoryPanelOffItsTab() {
    MainMenu* menu = MainMenu::mainMenu.get();
    // Acts only when the header exists and its own active flag is off. Without a header there is
    // nothing to judge by, so the panel is left as it is.
    if (menu && menu->upinv && !menu->upinv->activeSelf()) Show(menu->inventorypanel, false);
}

std::vector<promolist> RedeemedPromos() {
    // Hands out a copy, so changes a caller makes to it don't reach the menu;
    // RestoreRedeemedPromos is the way back in.
    return MainMenu::mainMenu ? MainMenu::mainMenu->promo : std::vector<promolist>{};
}

void RestoreRedeemedPromos(std::vector<promolist> promos) {
    // Replaces the menu's whole list instead of adding to it, so codes held before the call are
    // gone unless the given list has them too.
    if (MainMenu::mainMenu) MainMenu::mainMenu->promo = std::move(promos);
}

void CheckFortune() {
    if (MainMenu::mainMenu) MainMenu::mainMenu->StartRoutine(MainMenu::mainMenu->CheckFortune());
}

void ShowRankPicture(std::int32_t rank) {
    if (RankManager::rankManager) RankManager::rankManager->ShowRankPicture(rank);
}

void RefreshPlayerName() {
    if (MainMenu::mainMenu) MainMenu::mainMenu->NameCheck();
}

bool GamesPlatformOffered() {
    return RankManager::rankManager && RankManager::rankManager->MethodOffered(0);
}

void HideSignIn() {
    if (RankManager::rankManager) Show(RankManager::rankManager->autpan, false);
}

void SignIn(std::int32_t method) {
    if (RankManager::rankManager) RankManager::rankManager->Aut(method);
}

bool OfferSignInAgain(const std::string& message, bool retry) {
    // False covers both a missing rank controller and a controller that declines, so the caller
    // has one case to handle when the message was not shown.
    return RankManager::rankManager && RankManager::rankManager->OfferChoiceAgain(message, retry);
}

void RequestServerDay() {
    if (DailyGiftController* daily = DailyGiftController::dailyGiftController.get())
        daily->StartRoutine(daily->GetDayNow());
}

std::optional<std::int32_t> ServerDay() {
    DailyGiftController* daily = DailyGiftController::dailyGiftController.get();
    // Nothing can mean that the controller is absent or that it has no day yet. RequestServerDay
    // only starts the fetch, so a call straight after it shouldn't count on a number.
    return daily ? daily->Today() : std::nullopt;
}

void RedrawDailyProgress() {
    if (DailyGiftController::dailyGiftController) DailyGiftController::dailyGiftController->RedrawProgress();
}

// ---- The main screen, the rewarded videos, the wheels and the cases ----

void BuildShopCards(platform::GameObject& shop) {
    // The component is looked up on the object passed in, not through Knifeshop's instance slot,
    // so this doesn't depend on the slot being filled.
    if (auto* knifeshop = shop.GetComponent<Knifeshop>()) knifeshop->Start();
}

void LeaveContract() {
    if (ContractManager::contractManager) ContractManager::contractManager->BackParent();
}

void RedrawInventory() {
    if (SaveWeapon::saveWeapon) SaveWeapon::saveWeapon->ViewAll();
}

std::vector<HistoryEntry> HistoryToSave() {
    return OpeningHistory::openingHistory ? OpeningHistory::openingHistory->entries
                                          : std::vector<HistoryEntry>{};
}

void RestoreHistory(std::vector<HistoryEntry> saved) {
    if (OpeningHistory::openingHistory) OpeningHistory::openingHistory->Restore(std::move(saved));
}

void RecordHistory(HistoryEntry entry) {
    if (OpeningHistory::openingHistory) OpeningHistory::openingHistory->Add(std::move(entry));
}

void GiveKnife(platform::Sprite* picture) {
    if (SaveWeapon::saveWeapon) SaveWeapon::saveWeapon->SavingWeap2(picture, false);
}

void CheckDailyTask() {
    if (DailyGiftController::dailyGiftController) DailyGiftController::dailyGiftController->CheckRew();
}

void ResetRouletteBet() {
    if (WheelScript::wheelScript) WheelScript::wheelScript->ClearBets();
}

void ResetRouletteResult() {
    if (WheelScript::wheelScript) WheelScript::wheelScript->ClearResult();
}

bool PayRouletteCashback() {
    // The order of the test matters: PayCashback is called only when the wheel exists, and its own
    // answer is what the caller gets.
    return WheelScript::wheelScript && WheelScript::wheelScript->PayCashback();
}

void DropRouletteCashback() {
    if (WheelScript::wheelScript) WheelScript::wheelScript->rewvid = false;
}

void GrantFortuneSpin() {
    if (FortuneWheel::fortuneWheel) FortuneWheel::fortuneWheel->GrantSpin();
}

void BlockFortuneSpin() {
    if (FortuneWheel::fortuneWheel) FortuneWheel::fortuneWheel->BlockSpin();
}

void OfferFortuneSpin() {
    if (FortuneWheel::fortuneWheel) FortuneWheel::fortuneWheel->OfferSpin();
}

void ChooseCase(std::int32_t caseIndex, const std::vector<platform::Sprite*>* pictures) {
    if (casechoose::Casechoose) casechoose::Casechoose->ShowOnly(caseIndex, pictures);
}

PendingDrop PendingDropNow() {
    // Without a roulette the result is a default PendingDrop, which has the same form as no won
    // knife, so the save needs no special case.
    return CaseScript::cs ? CaseScript::cs->pending : PendingDrop{};
}

// The roulette lives on the opening view and takes its slot when the view first shows.
void ResumeDrop(const PendingDrop& drop) {
    // A roulette whose opencase is set keeps what it has, and the given drop is ignored. An empty
    // slot passes this test, since the view may simply not have been shown yet.
    if (CaseScript::cs && CaseScript::cs->opencase) return;
    // The order is needed: the cases screen comes up first, then the opening view for the drop's
    // box.
    if (MainMenu::mainMenu) MainMenu::mainMenu->caseandshop();
    if (casechoose::Casechoose) casechoose::Casechoose->opencase(drop.box);
    // The slot is read afresh here because the two steps above may just have filled it. A pointer
    // taken at the top would still be null on the first showing, and the drop would not be
    // resumed.
    if (CaseScript::cs) CaseScript::cs->ResumeDrop(drop);
}

void OpenFreeCase(std::int32_t caseIndex) {
    if (CaseScript::cs) CaseScript::cs->caseBttnRew(caseIndex);
}

// The case screen's sub-tabs come back with it; closed from another screen they stay as they were.
void CloseCaseOpening() {
    CaseScript* roulette = CaseScript::cs.get();
    if (!roulette) return;
    const MainMenu* menu = MainMenu::mainMenu.get();
    // Asks whether the panel is really visible, parents included, whereas the tabs below are asked
    // only for their own flag, which is the value written back later.
    const bool casesShown = menu && menu->casepan && menu->casepan->activeInHierarchy();
    // Has to be read before CloseKeepingDrop, which can change the flag; afterwards the earlier
    // state would be lost.
    const bool tabsShown = roulette->upmenu && roulette->upmenu->activeSelf();
    roulette->CloseKeepingDrop();
    // If the opening is closed from another screen while the tabs were hidden, tabsShown is false
    // and hides them again. With the cases panel visible, the state left by the closing stands.
    if (!casesShown) Show(roulette->upmenu, tabsShown);
}

void RestartRewardCountdown() {
    if (MainMenu::mainMenu) MainMenu::mainMenu->TempTime();
}

bool RatingPutOff() {
    return MainMenu::mainMenu && MainMenu::mainMenu->pozhe;
}

// The child position under the main screen that the blocker takes while a won knife is shown.
constexpr std::size_t mainScreenCoverPlace = 13;

void CoverMainScreen(platform::GameObject& blocker) {
    MainMenu* menu = MainMenu::mainMenu.get();
    if (!menu) return;
    // The parent comes first because the sibling index is a place among the children of the
    // current parent; set earlier, it would apply to the old one. The blocker is shown last, once
    // it is in position.
    blocker.SetParent(&menu->gameObject());
    blocker.SetSiblingIndex(mainScreenCoverPlace);
    blocker.SetActive(true);
}

const std::vector<platform::Sprite*>* CasePictures(std::int32_t caseIndex) {
    // The pointer leads to a list that the caller doesn't own, and it is null when the main menu
    // is absent, so it must be tested before use.
    return MainMenu::mainMenu ? MainMenu::mainMenu->CaseSprites(caseIndex) : nullptr;
}

std::optional<ShopCardFace> ShopCardShowing(const std::string& pictureName) {
    if (!Knifeshop::knifeshop) return std::nullopt;
    std::optional<ShopCardFace> face;
    for (const auto& card : Knifeshop::knifeshop->itemHolderList) {
        // Empty entries and other pictures are skipped, and the loop runs on after a match so that
        // later cards can overwrite earlier ones.
        if (!card || card->SpriteName != pictureName) continue;
        if (!face) face.emplace();
        // A card without an image leaves the background alone. If the first match has an image and
        // the second has none, the result combines the first card's background with the second
        // card's name and grade.
        if (card->itemImage) face->background = card->itemImage->sprite;
        face->name = card->weapName;
        face->grade = card->type;
    }
    return face;
}

// ---- The contract screen and the inventory's cards ----

platform::GameObject* MainScreen() {
    return MainMenu::mainMenu ? &MainMenu::mainMenu->gameObject() : nullptr;
}

platform::GameObject* InventoryPanel() {
    return MainMenu::mainMenu ? MainMenu::mainMenu->inventorypanel.get() : nullptr;
}

namespace {

InventoryCard AsInventoryCard(const HolderItem& card) {
    // The values are filled in by position, so they must follow the field order of InventoryCard.
    // The object pointer is borrowed from the card and is no longer valid once that card is
    // destroyed.
    return {&card.gameObject(), card.stattrack, card.itemID, card.SpriteName};
}

} // namespace

std::vector<InventoryCard> InventoryCards() {
    std::vector<InventoryCard> cards;
    if (!SaveWeapon::saveWeapon) return cards;
    // Empty entries are left out, so a position in the result needn't match the position in
    // itemHolderList.
    for (const auto& card : SaveWeapon::saveWeapon->itemHolderList)
        if (card) cards.push_back(AsInventoryCard(*card));
    return cards;
}

std::optional<InventoryCard> InventoryCardOn(platform::GameObject& object) {
    HolderItem* card = object.GetComponent<HolderItem>();
    return card ? std::optional(AsInventoryCard(*card)) : std::nullopt;
}

void UseUpInventoryCards(const platform::GameObject& list) {
    if (SaveWeapon::saveWeapon) SaveWeapon::saveWeapon->UseUpCardsIn(list);
}

void ReturnInventoryCards(platform::GameObject& container) {
    if (SaveWeapon::saveWeapon) SaveWeapon::saveWeapon->ReturnCardsTo(container);
}

std::optional<InvWeapon> AddContractResult(std::int32_t shopId, std::int32_t inventoryId, bool statTrack) {
    SaveWeapon* inventory = SaveWeapon::saveWeapon.get();
    if (!inventory) return std::nullopt;
    // SavingWeap3's outcome is judged by the size of the list. With 7 records before, 7 afterwards
    // means that nothing was added, while 8 means the last one is the new knife. This relies on
    // new records going to the end.
    const std::size_t before = inventory->invitems.size();
    inventory->SavingWeap3(shopId, inventoryId, statTrack);
    if (inventory->invitems.size() == before) return std::nullopt;
    // The caller gets a copy, so later changes to the stored record don't show in it.
    return inventory->invitems.back();
}

std::optional<ContractLists> OpenContractLists() {
    MainMenu* menu = MainMenu::mainMenu.get();
    // A missing or closed panel gives nothing, while an open panel without a contract controller
    // gives a value with two null lists. Callers therefore have to check both the optional and
    // each pointer.
    if (!menu || !menu->contrpan || !menu->contrpan->activeSelf()) return std::nullopt;
    ContractManager* contract = ContractManager::contractManager.get();
    if (!contract) return ContractLists{};
    return ContractLists{contract->weaplist.get(), contract->contractlist.get()};
}

void ShowContractResult(platform::Sprite* picture) {
    ContractManager* contract = ContractManager::contractManager.get();
    if (contract && contract->dropim) contract->dropim->sprite = picture;
}

void ShowContractSmokes(platform::Sprite* down, platform::Sprite* up) {
    ContractManager* contract = ContractManager::contractManager.get();
    if (!contract) return;
    // Each smoke is paired with its own picture and handled alone, so a missing lower smoke
    // doesn't keep the upper one from being set. Given a lower picture and a null upper one, the
    // lower smoke shows and the upper is cleared and hidden.
    for (auto [smoke, picture] :
         {std::pair{contract->downsmoke.get(), down}, std::pair{contract->upsmoke.get(), up}}) {
        if (!smoke) continue;
        smoke->sprite = picture;
        smoke->gameObject().SetActive(picture != nullptr);
    }
}

} // namespace game
