// A controller driven against a fake of the game's verbs: this program defines them itself, so the
// forwarding to the other controllers is never linked in and no other controller is needed.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "game/services.h"
#include "games/WheelScript.h"
#include "inventory/Buybutton.h"
#include "menu/MainMenu.h"
#include "platform/engine.h"
#include "state/SaveLoad.h"

namespace {
// Defines the verbs that controllers call as fakes, then drives Buybutton, WheelScript, SaveLoad
// and MainMenu against them. A verb that acts appends a line to `asked`; one that asks for
// something mostly answers from the variables here or with a fixed value. The tests compare
// `asked` as a whole, so an extra, missing or reordered call fails them. These variables outlive a
// single test, so each fixture's SetUp clears `asked` and resets the answers its tests change.
std::vector<std::string> asked;
bool videoReady = false;
// What the fake's inventory, main screen and daily gift hold.
std::vector<InvWeapon> inventory;
bool inventoryHasCards = false;
std::vector<promolist> redeemed;
std::vector<HistoryEntry> history;
std::optional<std::int32_t> serverDay;
bool cashbackPending = false;
} // namespace

namespace game {
// A verb with a text or number puts it in its line, so the comparison checks the argument together
// with the call.
void Notice(const std::string& text) {
    asked.push_back("notice " + text);
}
void LevelNotice(const std::string& text) {
    asked.push_back("level notice " + text);
}
void WriteNotice(const std::string& text) {
    asked.push_back("notice text " + text);
}
std::optional<std::string> AllGradesCaption() {
    return std::nullopt;
}
// Only logs: no SaveLoad runs behind it, which lets the wheel tests count saves without a record
// being written.
void SaveNow() {
    asked.push_back("save");
}
void CheckRank() {
    asked.push_back("rank");
}
void PlayClick() {
    asked.push_back("click");
}
void PlayErrorSound() {
    asked.push_back("error sound");
}
void RefreshProfile() {
    asked.push_back("profile");
}
void LoadSave() {
    asked.push_back("load");
}
void CheckPromotion() {
    asked.push_back("promotion");
}
void PlayBuySound() {
    asked.push_back("buy sound");
}
void PlayCoinSound() {
    asked.push_back("coin sound");
}
void PlayWinSound() {
    asked.push_back("win sound");
}
void PlayLoseSound() {
    asked.push_back("lose sound");
}
void PlayPointerClick() {
    asked.push_back("pointer click");
}
void PlayPointerClick2() {
    asked.push_back("pointer click 2");
}
void CheckName() {
    asked.push_back("name");
}
void MarkSubTab(SubTab active) {
    asked.push_back("sub-tab " + std::to_string(static_cast<int>(active)));
}
// One verb gives two different lines, so a test can tell showing from hiding.
void ShowBlocker(bool shown) {
    asked.push_back(shown ? "blocker" : "no blocker");
}
void ShowRatingPrompt(bool shown) {
    asked.push_back(shown ? "rating prompt" : "no rating prompt");
}
void ShowDailyPanel() {
    asked.push_back("daily panel");
}
void ShowFortuneWait(const std::string& caption) {
    asked.push_back("fortune wait " + caption);
}
void StartCountdown() {
    asked.push_back("countdown");
}
void StartAds() {
    asked.push_back("ads");
}
void RecheckRewardedVideos() {
    asked.push_back("videos");
}
// Answers without logging, so how often a controller polls for a video does not change the
// expected lists.
bool RewardedVideoReady() {
    return videoReady;
}
void ShowRewardedVideo(std::int32_t reward) {
    asked.push_back("video " + std::to_string(reward));
}

// ---- Asked by the save and the account sync ----
std::vector<InvWeapon> KnivesToSave() {
    // Bought knives are left out. With the two knives of the round-trip test, one of them bought,
    // a single knife is returned and `WeapCount` becomes 1.
    std::vector<InvWeapon> kept;
    for (const InvWeapon& knife : inventory)
        if (!knife.bought) kept.push_back(knife);
    return kept;
}
bool InventoryHasCards() {
    return inventoryHasCards;
}
void RestoreInventory(const std::vector<InvWeapon>& saved) {
    // Logs the count and also keeps the knives, so a test can check both that the call came and
    // what it carried.
    asked.push_back("restore " + std::to_string(saved.size()));
    inventory = saved;
}
void SortInventory() {
    asked.push_back("sort");
}
void ReloadInventory() {
    asked.push_back("reload inventory");
}
void ShowKnifeCount(std::int32_t count) {
    asked.push_back("knife count " + std::to_string(count));
}
void HideInventoryPanelOffItsTab() {
    asked.push_back("inventory panel");
}
std::vector<HistoryEntry> HistoryToSave() {
    return history;
}
void RestoreHistory(std::vector<HistoryEntry> saved) {
    // The size is read before the move below, which would leave `saved` without its entries.
    asked.push_back("history " + std::to_string(saved.size()));
    history = std::move(saved);
}
void RecordHistory(HistoryEntry entry) {
    asked.push_back("history line " + entry.kind);
}
std::vector<promolist> RedeemedPromos() {
    return redeemed;
}
void RestoreRedeemedPromos(std::vector<promolist> promos) {
    // Logged before the move for the same reason as in RestoreHistory.
    asked.push_back("promos " + std::to_string(promos.size()));
    redeemed = std::move(promos);
}
void CheckFortune() {
    asked.push_back("fortune");
}
void ShowRankPicture(std::int32_t rank) {
    asked.push_back("rank picture " + std::to_string(rank));
}
void RefreshPlayerName() {
    asked.push_back("player name");
}
bool GamesPlatformOffered() {
    return true;
}
void HideSignIn() {
    asked.push_back("no sign-in");
}
void SignIn(std::int32_t method) {
    asked.push_back("sign in " + std::to_string(method));
}
bool OfferSignInAgain(const std::string&, bool) {
    asked.push_back("sign-in choice");
    return true;
}
void RequestServerDay() {
    // Only notes the request; the day does not arrive through it. ServerDay() answers with
    // whatever the test put in `serverDay`, or nothing.
    asked.push_back("server day");
}
std::optional<std::int32_t> ServerDay() {
    return serverDay;
}

// ---- The main screen, the rewarded videos, the wheels and the cases ----
void BuildShopCards(platform::GameObject&) {
    asked.push_back("shop cards");
}
void LeaveContract() {
    asked.push_back("leave contract");
}
void RedrawInventory() {
    asked.push_back("inventory");
}
void GiveKnife(platform::Sprite* picture) {
    // A null picture is logged as an empty name after "knife " instead of being dereferenced.
    asked.push_back("knife " + (picture ? picture->name : std::string()));
}
void CheckDailyTask() {
    asked.push_back("daily task");
}
void ResetRouletteBet() {
    asked.push_back("roulette bet");
}
void ResetRouletteResult() {
    asked.push_back("roulette result");
}
bool PayRouletteCashback() {
    // Logs only when there is a cashback to pay. The flag is not cleared by paying, so it stays
    // pending until a test sets it again.
    if (cashbackPending) asked.push_back("cashback");
    return cashbackPending;
}
void DropRouletteCashback() {
    asked.push_back("no cashback");
}
void GrantFortuneSpin() {
    asked.push_back("fortune spin");
}
void BlockFortuneSpin() {
    asked.push_back("no fortune spin");
}
void OfferFortuneSpin() {
    asked.push_back("offer fortune spin");
}
void ChooseCase(std::int32_t caseIndex, const std::vector<platform::Sprite*>*) {
    asked.push_back("choose case " + std::to_string(caseIndex));
}
void OpenFreeCase(std::int32_t caseIndex) {
    asked.push_back("free case " + std::to_string(caseIndex));
}
void CloseCaseOpening() {
    asked.push_back("close case");
}
PendingDrop PendingDropNow() {
    // An empty drop; the call list expected from Loading() accordingly has no "resume drop" line.
    return {};
}
void ResumeDrop(const PendingDrop& drop) {
    asked.push_back("resume drop " + drop.SpriteName);
}
void RestartRewardCountdown() {
    asked.push_back("reward countdown");
}
bool RatingPutOff() {
    return false;
}
void CoverMainScreen(platform::GameObject&) {
    asked.push_back("cover");
}
void RedrawDailyProgress() {
    asked.push_back("daily progress");
}
const std::vector<platform::Sprite*>* CasePictures(std::int32_t) {
    return nullptr;
}
std::optional<ShopCardFace> ShopCardShowing(const std::string&) {
    return std::nullopt;
}
platform::GameObject* MainScreen() {
    // No main screen exists in these tests, so callers get null here and from InventoryPanel().
    return nullptr;
}
platform::GameObject* InventoryPanel() {
    return nullptr;
}
std::vector<InventoryCard> InventoryCards() {
    return {};
}
std::optional<InventoryCard> InventoryCardOn(platform::GameObject&) {
    return std::nullopt;
}
void UseUpInventoryCards(const platform::GameObject&) {
    asked.push_back("use up cards");
}
void ReturnInventoryCards(platform::GameObject&) {
    asked.push_back("return cards");
}
std::optional<InvWeapon> AddContractResult(std::int32_t shopId, std::int32_t, bool) {
    // Logs the shop id alone and returns no knife; the other two arguments are ignored.
    asked.push_back("contract result " + std::to_string(shopId));
    return std::nullopt;
}
std::optional<ContractLists> OpenContractLists() {
    return std::nullopt;
}
void ShowContractResult(platform::Sprite*) {
    asked.push_back("contract picture");
}
void ShowContractSmokes(platform::Sprite*, platform::Sprite*) {
    asked.push_back("contract smokes");
}
} // namespace game

namespace {

class BuybuttonTest : public ::testing::Test {
protected:
    platform::Engine engine{platform::EngineOptions{}};
    Buybutton* control = nullptr;
    platform::InputField* field = nullptr;
    platform::Text* total = nullptr;

    void SetUp() override {
        asked.clear();
        platform::GameObject& card = engine.scene.Create("Buy");
        field = engine.scene.Create("IF", &card).AddComponent<platform::InputField>();
        total = engine.scene.Create("cost", &card).AddComponent<platform::Text>();
        control = card.AddComponent<Buybutton>();
        control->IF = field;
        control->cost = total;
        // The unit price behind the total: going from 3 to 4 pieces must show 4 x 250 = 1000.
        control->temp = 250;
        // Started only after the field, label and price are set, so the control never runs in this
        // scene without them.
        engine.StartScene();
    }
};

TEST_F(BuybuttonTest, QuantityStepsClickOnlyWhenThePlayerTapped) {
    struct Case {
        const char* typed;
        const char* step;
        const char* shown;
        std::vector<std::string> asked;
    };
    // The quantity stays within 1 to 20: plus at 20 and minus at 1 leave the number as it is but
    // still click. The "cancel" row takes 3 down to 2 in silence.
    const Case cases[] = {
        {"3", "plus", "4", {"click"}},  {"20", "plus", "20", {"click"}}, {"3", "minus", "2", {"click"}},
        {"1", "minus", "1", {"click"}}, {"3", "cancel", "2", {}},
    };
    for (const Case& c : cases) {
        asked.clear();
        field->text = c.typed;
        const std::string step = c.step;
        if (step == "plus") control->PlusWeap();
        if (step == "minus") control->MinusWeap(0);
        // The argument tells a step that is not a tap from one that is: 1 lowers the quantity
        // without the click that 0 makes.
        if (step == "cancel") control->MinusWeap(1);
        EXPECT_EQ(field->text, c.shown) << c.typed << " " << c.step;
        EXPECT_EQ(asked, c.asked) << c.typed << " " << c.step;
    }
}

TEST_F(BuybuttonTest, AStepShowsTheTotalAtTheUnitPrice) {
    field->text = "3";
    control->PlusWeap();
    EXPECT_EQ(total->text, "1000");
}

// The roulette settles through the verbs alone: the spin saves, the result rewrites the profile, saves
// and sounds, and the cashback button shows only while the verbs report a video ready.
class WheelTest : public ::testing::Test {
protected:
    // Optional so that SetUp can replace the engine, which the table test needs for a fresh wheel
    // in each row.
    std::optional<platform::Engine> engine;
    WheelScript* wheel = nullptr;

    platform::Text& Label(platform::GameObject& parent, const char* name) {
        return *engine->scene.Create(name, &parent).AddComponent<platform::Text>();
    }

    // A fresh wheel with 1000 coins and no bets.
    void SetUp() override {
        // Cleared before the scene starts, not after, so the exact lists below also require that
        // starting the wheel asks for nothing.
        asked.clear();
        videoReady = false;
        // Destroys the engine of an earlier SetUp before building the new one. `wheel` still
        // points into the old scene until it is reassigned below, so nothing may use it in
        // between.
        engine.emplace(platform::EngineOptions{});
        engine->prefs.SetInt("Coins", 1000);
        platform::GameObject& root = engine->scene.Create("Roulette");
        wheel = root.AddComponent<WheelScript>();
        wheel->roulette = &engine->scene.Create("wheel", &root);
        wheel->rewardbut = &engine->scene.Create("rewardbut", &root);
        wheel->betinput = engine->scene.Create("bet", &root).AddComponent<platform::InputField>();
        // Goes over the addresses of the wheel's three bet labels, so each new label is stored in
        // the wheel itself and not in a copy of the pointer.
        for (WheelScript::Label* bet : {&wheel->orangebtntxt, &wheel->blackbtntxt, &wheel->greenbtntxt}) {
            *bet = &Label(root, "bet");
            (*bet)->text = "0";
        }
        wheel->winlose = &Label(root, "winlose");
        wheel->resulttext = &Label(root, "result");
        wheel->rewardtext = &Label(root, "rewardtext");
        engine->StartScene();
    }

    // Bets 100 on orange and lets the wheel stop at the angle.
    void SpinTo(float angle) {
        // The amount has to be in the field before the orange button is pressed, since the press
        // takes the bet from it.
        wheel->betinput->text = "100";
        wheel->Orangebtn();
        wheel->Spin();
        // Set after Spin(), so the result depends on the angle given here and not on how the spin
        // would have run. With the speed at 1, a single frame of 0.02 seconds is enough to stop
        // the wheel and settle the bet.
        wheel->roulette->localRotation = angle;
        wheel->speed = 1;
        engine->Frame(0.02);
    }
};

TEST_F(WheelTest, TheResultIsSavedSoundedAndOffersCashbackOnlyWithAVideo) {
    struct Case {
        float angle;
        bool videoReady;
        const char* word;
        std::vector<std::string> asked;
        bool cashbackShown;
    };
    // The same bet on orange wins at 14 degrees and loses at 42. The two losing rows differ only
    // in the video and ask for the same calls, so the button alone shows the difference. The first
    // "save" comes from the spin, the second from the result.
    const Case cases[] = {
        {14, false, "WIN", {"save", "profile", "history line roulette", "save", "win sound"}, false},
        {42, false, "LOSE", {"save", "profile", "history line roulette", "save", "lose sound"}, false},
        {42, true, "LOSE", {"save", "profile", "history line roulette", "save", "lose sound"}, true},
    };
    for (const Case& c : cases) {
        // Each row needs 1000 coins, zero bets and an empty log again. SetUp also sets
        // `videoReady` to false, so the row's value must be assigned after it.
        SetUp();
        videoReady = c.videoReady;
        SpinTo(c.angle);
        EXPECT_EQ(wheel->winlose->text, c.word) << c.angle;
        EXPECT_EQ(asked, c.asked) << c.angle;
        EXPECT_EQ(wheel->rewardbut->activeSelf(), c.cashbackShown) << c.angle << " video " << c.videoReady;
    }
}

TEST_F(WheelTest, TheCashbackButtonAsksForItsVideo) {
    wheel->rewardvidbut();
    EXPECT_EQ(asked, std::vector<std::string>{"video 55"});
    // The button goes away on the press itself; no finished video has been reported at this point.
    EXPECT_FALSE(wheel->rewardbut->activeSelf());
}

// The save goes through the verbs alone: what it packs comes from them, and a loaded record goes back
// to them in the order the screens rely on.
class SaveLoadTest : public ::testing::Test {
protected:
    platform::Engine engine{platform::EngineOptions{}};
    SaveLoad* save = nullptr;

    void SetUp() override {
        asked.clear();
        // The fake lists are globals, so knives, promos or history from one test would otherwise
        // be packed into the next one's save.
        inventory.clear();
        inventoryHasCards = false;
        redeemed.clear();
        history.clear();
        serverDay.reset();
        save = engine.scene.Create("SaveLoad").AddComponent<SaveLoad>();
        engine.StartScene();
    }
};

TEST_F(SaveLoadTest, ASavedRecordLoadsBackIntoAnEmptyGame) {
    inventory = {InvWeapon("karambit", 0, "red", "Karambit", 900, true),
                 InvWeapon("bayonet", 1, "blue", "Bayonet", 120, false)};
    // Marks the bayonet as bought, so KnivesToSave() drops it and only the karambit can come back.
    inventory[1].bought = true;
    redeemed = {promolist{1, "SPRING"}};
    history = {HistoryEntry{
        .kind = "case", .box = 3, .SpriteName = "karambit", .name = "Karambit", .value = 450, .price = 300}};
    serverDay = 40;
    engine.prefs.SetInt("Rank", 3);
    save->Saving();
    EXPECT_EQ(asked, std::vector<std::string>{"profile"});
    EXPECT_EQ(engine.prefs.GetInt("WeapCount"), 1);

    // Everything the record should bring back is emptied first, and the rank set to 0, so the
    // values checked after Loading() can come only from the save.
    inventory.clear();
    redeemed.clear();
    history.clear();
    engine.prefs.SetInt("Rank", 0);
    asked.clear();
    save->Loading();
    // The order is part of the check. "rank picture 3" shows that the rank was already back from 0
    // when the picture was drawn, and the knives and history return before the count, the sorting
    // and the panel that follow them.
    const std::vector<std::string> expected{
        "promos 1",      "fortune", "server day", "rank picture 3",  "rank",       "restore 1", "history 1",
        "knife count 1", "sort",    "profile",    "inventory panel", "no sign-in", "profile"};
    EXPECT_EQ(asked, expected);
    ASSERT_EQ(history.size(), 1u);
    EXPECT_EQ(history[0].SpriteName, "karambit");
    EXPECT_EQ(history[0].name, "") << "the catalogue names the knife by its picture, not the record";
    EXPECT_EQ(history[0].price, 300);
    ASSERT_EQ(inventory.size(), 1u);
    EXPECT_EQ(inventory[0].SpriteName, "karambit");
    EXPECT_TRUE(inventory[0].stattrack);
    ASSERT_EQ(redeemed.size(), 1u);
    EXPECT_EQ(redeemed[0].name, "SPRING");
    EXPECT_EQ(engine.prefs.GetInt("Rank"), 3);
    EXPECT_EQ(engine.prefs.GetInt("olday"), 40);
}

TEST_F(SaveLoadTest, AnInventoryThatShowsCardsIsNotLoadedTwice) {
    save->Saving();
    // A record exists by now, so it is the cards on show that stop the load: no restore call
    // appears, and only the profile is refreshed.
    inventoryHasCards = true;
    asked.clear();
    save->Loading();
    EXPECT_EQ(asked, std::vector<std::string>{"profile"});
}

// A watched video pays one reward: a pending roulette cashback before the free case, even while the
// cases panel shows, and the fortune wheel's spin only when neither applies.
class RewardRoutingTest : public ::testing::Test {
protected:
    platform::Engine engine{platform::EngineOptions{}};
    MainMenu* menu = nullptr;

    void SetUp() override {
        asked.clear();
        cashbackPending = false;
        platform::GameObject& root = engine.scene.Create("Menu");
        menu = root.AddComponent<MainMenu>();
        menu->casepan = &engine.scene.Create("casepan", &root);
        // The case a watched video opens for free; it reappears as "free case 4" in the expected
        // calls.
        engine.prefs.SetInt("TempCase", 4);
    }
};

TEST_F(RewardRoutingTest, AWatchedVideoPaysTheRewardOnScreen) {
    struct Case {
        bool cashback, casesPanel, fortune;
        std::vector<std::string> asked;
        bool fortuneStillOffered;
    };
    // From the top, each row takes away the reward that won the row before: cashback, then the
    // free case, then the spin, then nothing. `isfortune` is cleared only when the spin is what
    // gets paid, so an offer passed over in the first two rows stays open.
    const Case cases[] = {
        {true, true, true, {"cashback", "save"}, true},
        {false, true, true, {"free case 4"}, true},
        {false, false, true, {"fortune spin"}, false},
        {false, false, false, {}, false},
    };
    for (const Case& c : cases) {
        asked.clear();
        // Set for each row because the fake does not clear it when it pays.
        cashbackPending = c.cashback;
        menu->casepan->SetActive(c.casesPanel);
        menu->isfortune = c.fortune;
        menu->onRewardedVideoFinished(0, "");
        EXPECT_EQ(asked, c.asked) << c.cashback << c.casesPanel << c.fortune;
        EXPECT_EQ(menu->isfortune, c.fortuneStillOffered) << c.cashback << c.casesPanel << c.fortune;
    }
}

} // namespace
