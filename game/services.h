// The verbs by which one area of the game asks another for something: a notice, a save, the rank, a
// sound, the profile, the main screen's panels and timers, the reward buttons. Callers use these
// instead of reaching into the controller that does it; each verb goes to that controller's instance
// slot and does nothing while it is absent.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The records and scene parts some verbs pass, from state/items.h, state/promolist.h and platform/.
struct HistoryEntry;
struct InvWeapon;
struct PendingDrop;
struct promolist;
namespace platform {
class GameObject;
struct Sprite;
} // namespace platform

namespace game {

// Shows the text on the main menu's notice (or level notice) for its 4.5 seconds.
void Notice(const std::string& text);
void LevelNotice(const std::string& text);
// Writes the notice's text without raising it.
void WriteNotice(const std::string& text);
// The localisation's all-grades label as it reads now, or nothing while there is none.
std::optional<std::string> AllGradesCaption();

// Packs the state into the save record, stores and uploads it.
void SaveNow();
// Writes the stored save record back into the state and rebuilds the inventory from it.
void LoadSave();
// Recalculates the rank from the experience; may raise the level notice.
void CheckRank();
// Asks the backend whether a cross-promotion banner is due.
void CheckPromotion();

void PlayClick();
void PlayErrorSound();
void PlayBuySound();
void PlayCoinSound();
void PlayWinSound();
void PlayLoseSound();
// The two clicks of a wheel's pointer, one for each kind of segment passing it.
void PlayPointerClick();
void PlayPointerClick2();

// Rewrites the profile's texts from the settings store.
void RefreshProfile();
// Writes the player's chosen or signed-in name into the name field.
void CheckName();

// The main screen's sub-tab images: the one given shows as active, the others as not.
enum class SubTab { Inventory, Cases, Shop, Contract };
void MarkSubTab(SubTab active);
// The main screen's full-screen blocker, and the rating prompt that lies above it.
void ShowBlocker(bool shown);
void ShowRatingPrompt(bool shown);
void ShowDailyPanel();
// The fortune wheel's button gives way to its waiting one, with this caption.
void ShowFortuneWait(const std::string& caption);

// Starts the free-opening countdown from now.
void StartCountdown();
// Sets up the ad client and takes its callbacks.
void StartAds();
// Starts the reward buttons' check of whether a rewarded video is ready.
void RecheckRewardedVideos();
// Whether a rewarded video is loaded, so that a reward button may show.
bool RewardedVideoReady();
// Plays a rewarded video for the reward: 55 for the fortune wheel and the roulette cashback, any other
// value a case to open for free.
void ShowRewardedVideo(std::int32_t reward);

// ---- Asked by the save and the account sync ----

// The inventory's knives that the save record keeps: all but those marked bought.
std::vector<InvWeapon> KnivesToSave();
// Whether the inventory shows cards already, so that a load leaves it alone.
bool InventoryHasCards();
// Cards and records for a save record's knives; the inventory's lists are empty before.
void RestoreInventory(const std::vector<InvWeapon>& saved);
// Identifiers equal list positions again.
void SortInventory();
// Empties the inventory and rebuilds it from the stored save record.
void ReloadInventory();
// The main screen's knife counter.
void ShowKnifeCount(std::int32_t count);
// The inventory panel closes unless the inventory's header is up.
void HideInventoryPanelOffItsTab();

// The player's history as the save record carries it, newest first, and a loaded record's lines back.
std::vector<HistoryEntry> HistoryToSave();
void RestoreHistory(std::vector<HistoryEntry> saved);
// A case opened, a contract, a roulette spin or a wheel prize goes to the top of the history, stamped
// with the device's time; the caller saves.
void RecordHistory(HistoryEntry entry);

// The promo codes the player redeemed, as the save record carries them.
std::vector<promolist> RedeemedPromos();
void RestoreRedeemedPromos(std::vector<promolist> promos);
// Shows the fortune wheel's button or its wait, from the stored time.
void CheckFortune();

// The rank icon shows this rank's picture.
void ShowRankPicture(std::int32_t rank);
// Writes the player's name again, as the language has changed.
void RefreshPlayerName();
// Whether this run offers the games platform's sign-in, its achievements and leaderboard.
bool GamesPlatformOffered();
// Closes the sign-in panel.
void HideSignIn();
// Signs in again by the method of "whatlog".
void SignIn(std::int32_t method);
// A fetch after sign-in failed: an open sign-in panel says why and offers its methods again, with a
// retry of the same method when one may help. false when no sign-in panel is open to say it.
bool OfferSignInAgain(const std::string& message, bool retry);

// Asks the server for today's day number, and that number once it has told it.
void RequestServerDay();
std::optional<std::int32_t> ServerDay();
// The daily task's progress texts are written again, in the language now chosen.
void RedrawDailyProgress();
// ---- The main screen, the rewarded videos, the wheels and the cases ----

// Builds the shop's cards from the catalogue now, on the shop object given, while its list is empty.
void BuildShopCards(platform::GameObject& shop);
// Puts the contract's chosen knives back into the inventory's list.
void LeaveContract();
// Redraws the inventory's cards from the state.
void RedrawInventory();
// Adds the catalogue knife this picture shows to the inventory, without experience.
void GiveKnife(platform::Sprite* picture);
// Counts a case opening towards the daily task; pays its reward once the task is complete.
void CheckDailyTask();

// The roulette's working balance back to the coins, with its bets or its last result cleared.
void ResetRouletteBet();
void ResetRouletteResult();
// Pays the roulette's cashback when the video that just finished was for it; false when it was not.
bool PayRouletteCashback();
// The video now playing no longer pays the roulette's cashback.
void DropRouletteCashback();

// The fortune wheel's spin paid by a watched video, or its refusal when the video was abandoned.
void GrantFortuneSpin();
void BlockFortuneSpin();
// A new offer of the wheel brings its spin button back, unless the wheel is turning.
void OfferFortuneSpin();

// The case selection shows only the view of this case index, with these pictures when given.
void ChooseCase(std::int32_t caseIndex, const std::vector<platform::Sprite*>* pictures);
// The won knife the roll in progress or on show holds, kept in the save record until Keep or Sell; an
// empty SpriteName when there is none.
PendingDrop PendingDropNow();
// A record's won knife comes back: the cases screen opens on its drop panel with Keep and Sell.
void ResumeDrop(const PendingDrop& drop);
// Opens this case for free after a watched video, or closes the opening when the video was abandoned.
void OpenFreeCase(std::int32_t caseIndex);
void CloseCaseOpening();

// The reward buttons' countdown starts again from now and the buttons hide until it ends.
void RestartRewardCountdown();
// Whether the player put off the rating prompt this run.
bool RatingPutOff();
// Puts the blocker over the main screen's panels and shows it.
void CoverMainScreen(platform::GameObject& blocker);
// The main menu's picture list of this case, or nothing for a case without one.
const std::vector<platform::Sprite*>* CasePictures(std::int32_t caseIndex);

// How the shop's cards show the knife of a picture: the grade background (when a card has one), the
// knife's name and its grade word. With several cards of one picture the last one wins.
struct ShopCardFace {
    std::optional<platform::Sprite*> background;
    std::string name;
    std::string grade;
};
// Nothing when no shop card shows this picture.
std::optional<ShopCardFace> ShopCardShowing(const std::string& pictureName);

// ---- The contract screen and the inventory's cards ----

// The main menu's own object and its inventory panel, where the inventory's cards open their panels.
platform::GameObject* MainScreen();
platform::GameObject* InventoryPanel();

// One inventory card as the contract sees it: its object (whose tag is the grade word), its StatTrack
// flag, the shop identifier it was made from and its knife picture's name.
struct InventoryCard {
    platform::GameObject* object = nullptr;
    bool statTrack = false;
    std::int32_t itemID = 0;
    std::string picture;
};
// The inventory's cards in list order.
std::vector<InventoryCard> InventoryCards();
// The inventory card on this object; nothing when the object is no inventory card.
std::optional<InventoryCard> InventoryCardOn(platform::GameObject& object);
// The cards lying in this list are used up: their records are marked bought and the cards destroyed.
void UseUpInventoryCards(const platform::GameObject& list);
// Every inventory card outside the container goes back into it, in the order of the card list.
void ReturnInventoryCards(platform::GameObject& container);
// Adds the contract's result (the knife of shop identifier shopId); the new record, or nothing when
// the inventory could not make it.
std::optional<InvWeapon> AddContractResult(std::int32_t shopId, std::int32_t inventoryId, bool statTrack);

// The contract screen's candidate and chosen lists while the main menu's contract panel is open, and
// nothing while it is closed; a list the screen lacks is null.
struct ContractLists {
    platform::GameObject* candidates = nullptr;
    platform::GameObject* chosen = nullptr;
};
std::optional<ContractLists> OpenContractLists();
// The contract result panel's knife picture, and its lower and upper smoke pictures (a smoke left
// without a picture is hidden, so it never covers the knife).
void ShowContractResult(platform::Sprite* picture);
void ShowContractSmokes(platform::Sprite* down, platform::Sprite* up);

} // namespace game
