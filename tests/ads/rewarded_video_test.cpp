// Rewarded videos: the countdown's request, the loaded video's buttons and notice, the free case opening,
// an abandoned video, the roulette cashback, a failed load and the free-opening buttons' refresh.
#include <gtest/gtest.h>

#include "../game_fixture.h"
#include "cases/CaseScript.h"
#include "cases/casechoose.h"
#include "games/WheelScript.h"
#include "menu/MainMenu.h"

namespace {

// Drives the game through console commands given to Value, then checks the settings store, the ad
// events in the log and the controllers' own state. Most tests start from LoadVideo, which signs
// in, waits for the countdown's request and reports a loaded video; a tap or a call then shows it,
// and "ads finish" or "ads abandon" ends it. The short waits after the ad commands give the game
// time to act on them before the checks.
class RewardedVideoTest : public testing_support::GameFixture {
protected:
    MainMenu& menu() { return *MainMenu::mainMenu; }

    void SignIn() {
        Value("call RankManager.Aut 3");
        Value("wait 1");
        ASSERT_EQ(prefs().GetInt("GoToTimer"), 1);
    }
    // Reading the log also empties it, so each call counts only the events since the previous
    // read. A bare Value("log") in a test therefore serves as a reset.
    int AdEvents(const std::string& action) {
        int count = 0;
        const platform::Json events = Value("log")["events"];
        for (const platform::Json& event : events)
            if (event["kind"] == "ad" && event["action"] == action) ++count;
        return count;
    }
    bool ButtonsShown() {
        return menu().rewardbut1->activeSelf() && menu().rewardbut2->activeSelf() &&
               menu().rewardbut3->activeSelf();
    }
    // Not the negation of ButtonsShown: with only one or two buttons active both are false, so a
    // partly updated set fails either check.
    bool ButtonsHidden() {
        return !menu().rewardbut1->activeSelf() && !menu().rewardbut2->activeSelf() &&
               !menu().rewardbut3->activeSelf();
    }
    // Signed in, the countdown past its request and the video loaded.
    void LoadVideo() {
        SignIn();
        // With the second spent in SignIn this makes 22 s, past the request, which the first test
        // places between 19 s and 22 s after sign-in.
        Value("wait 21");
        Value("ads load");
        Value("wait 0.1");
        // A failed ASSERT leaves only this helper, and the calling test still runs on.
        ASSERT_EQ(prefs().GetInt("precache"), 1);
    }
    void Tap(const MainMenu::Object& button) { button->GetComponent<platform::Button>()->Click(); }
};

TEST_F(RewardedVideoTest, TheCountdownRequestsAVideoOnceAndItsLoadShowsTheButtonsAndTheNotice) {
    // Drops the events logged before sign-in, so that the count below covers the sign-in alone.
    Value("log");
    SignIn();
    EXPECT_EQ(AdEvents("init"), 1);
    Value("call MainMenu.AdsInit");
    EXPECT_EQ(AdEvents("init"), 0) << "the client is initialised once per run";

    Value("wait 18");
    EXPECT_EQ(AdEvents("request"), 0);
    Value("wait 3");
    EXPECT_EQ(AdEvents("request"), 1);
    EXPECT_EQ(prefs().GetInt("cache2"), 1);
    // The countdown is still running here, and cache2 at 1 marks its request as made, so five more
    // seconds must add none.
    Value("wait 5");
    EXPECT_EQ(AdEvents("request"), 0);
    EXPECT_TRUE(ButtonsHidden());

    Value("ads load");
    Value("wait 0.1");
    EXPECT_EQ(prefs().GetInt("precache"), 1);
    EXPECT_TRUE(ButtonsShown());
    EXPECT_TRUE(menu().readyvid);
    EXPECT_TRUE(menu().noteVideo->activeSelf());
    // The notice goes away by itself within about 10 s, while the loaded video stays available.
    Value("wait 10.1");
    EXPECT_FALSE(menu().noteVideo->activeSelf());
    // A second report in the same countdown shows no second notice.
    menu().onRewardedVideoLoaded(false);
    EXPECT_FALSE(menu().noteVideo->activeSelf());
}

TEST_F(RewardedVideoTest, AFinishedVideoOpensTheStoredCaseWithoutTakingCoins) {
    LoadVideo();
    Value("call MainMenu.caseandshop");
    // A known balance, so that any charge for the opening would show in the check for 1000 below.
    prefs().SetInt("Coins", 1000);
    const int cases = prefs().GetInt("CaseCount");
    Value("log");
    Tap(menu().rewardbut2);
    EXPECT_EQ(AdEvents("show"), 1);
    // The second button stores case 4; the later tests show the first storing 3 and the third 5.
    EXPECT_EQ(prefs().GetInt("TempCase"), 4);
    const casechoose& chooser = *casechoose::Casechoose;
    // Exactly one entry of b may be active, the one at the stored case's index.
    for (std::size_t k = 0; k < chooser.b.size(); ++k)
        EXPECT_EQ(chooser.b[k]->activeSelf(), k == 4) << k;
    EXPECT_EQ(chooser.tempsp, menu().weaps4);
    EXPECT_TRUE(menu().caseop->activeSelf());
    EXPECT_FALSE(menu().caseslist->activeSelf());
    // The request mark is cleared as soon as the video is shown, whereas precache and readyvid are
    // checked as cleared only after it ends.
    EXPECT_EQ(prefs().GetInt("cache2"), 0);
    EXPECT_TRUE(ButtonsShown()) << "the buttons stay while the video plays";

    Value("ads finish");
    Value("wait 0.1");
    EXPECT_EQ(prefs().GetInt("CaseCount"), cases + 1);
    EXPECT_EQ(prefs().GetInt("Coins"), 1000);
    EXPECT_TRUE(CaseScript::cs->opencase);
    EXPECT_EQ(CaseScript::cs->currentCase, 4);
    EXPECT_EQ(prefs().GetInt("precache"), 0);
    EXPECT_FALSE(menu().readyvid);
    EXPECT_TRUE(ButtonsHidden());
    // Finishing the video restarts the countdown: the stored time must be at most a second old and
    // the new end about 90 s ahead.
    const auto lastRestart = platform::ParseDateTime(prefs().GetString("LastRewardAd"));
    ASSERT_TRUE(lastRestart);
    EXPECT_LE(platform::SecondsBetween(Now(), *lastRestart), 1);
    EXPECT_EQ(menu().timer, 90);
    EXPECT_NEAR(static_cast<double>(platform::SecondsBetween(menu().timerEnd, Now())), 90, 1);
}

TEST_F(RewardedVideoTest, AnAbandonedVideoPaysNothingAndClosesTheCaseView) {
    LoadVideo();
    Value("call MainMenu.caseandshop");
    // Taken before the tap, so that the check after the abandoned video would catch a case counted
    // at either step.
    const int cases = prefs().GetInt("CaseCount");
    Tap(menu().rewardbut1);
    EXPECT_TRUE(menu().opencasepan->activeSelf());
    Value("ads abandon");
    Value("wait 0.1");
    EXPECT_EQ(prefs().GetInt("CaseCount"), cases);
    EXPECT_FALSE(menu().opencasepan->activeSelf());
    EXPECT_FALSE(CaseScript::cs->opencase);
    // An abandoned video is used up just like a finished one, so the flags and buttons must be
    // reset although nothing was paid.
    EXPECT_EQ(prefs().GetInt("precache"), 0);
    EXPECT_EQ(prefs().GetInt("cache2"), 0);
    EXPECT_FALSE(menu().readyvid);
    EXPECT_TRUE(ButtonsHidden());
}

TEST_F(RewardedVideoTest, TheRouletteCashbackIsPaidAndTheBalanceRefreshed) {
    LoadVideo();
    Value("call MainMenu.tradeshow");
    prefs().SetInt("Coins", 500);
    WheelScript& roulette = *WheelScript::wheelScript;
    // Sets the cashback directly instead of playing a spin, so the expected sum is fixed: 500 + 75
    // = 575.
    roulette.rewardcash = 75;
    Value("call WheelScript.rewardvidbut");
    EXPECT_TRUE(roulette.rewvid);
    Value("ads finish");
    Value("wait 0.1");
    EXPECT_EQ(prefs().GetInt("Coins"), 575);
    // Looks for the new balance in the stored record text, which holds it only if the record was
    // packed after the payment.
    EXPECT_NE(prefs().GetString("SaveData").find("575"), std::string::npos) << "the coins are saved";
    EXPECT_EQ(roulette.balance, 575);
    EXPECT_EQ(roulette.balancetxt->text, "Balance: 575");
    EXPECT_FALSE(roulette.rewvid);
    EXPECT_EQ(prefs().GetInt("precache"), 0);
    EXPECT_FALSE(menu().readyvid);
    EXPECT_TRUE(ButtonsHidden());
}

TEST_F(RewardedVideoTest, AnAbandonedCashbackLeavesTheNextVideoItsOwnReward) {
    LoadVideo();
    Value("call MainMenu.tradeshow");
    prefs().SetInt("Coins", 500);
    WheelScript::wheelScript->rewardcash = 75;
    Value("call WheelScript.rewardvidbut");
    Value("ads abandon");
    Value("wait 0.1");
    // If rewvid stayed set, the next finished video could be taken for a cashback and pay the 75
    // still in rewardcash.
    EXPECT_FALSE(WheelScript::wheelScript->rewvid);

    // Abandoning cleared the request mark, so a new countdown has to reach its own request before
    // another video can load.
    Value("wait 21");
    Value("ads load");
    Value("wait 0.1");
    Value("call MainMenu.caseandshop");
    const int cases = prefs().GetInt("CaseCount");
    Tap(menu().rewardbut3);
    Value("ads finish");
    Value("wait 0.1");
    // Still 500 and not 575: the second video opened case 5 and left the old cashback unpaid.
    EXPECT_EQ(prefs().GetInt("Coins"), 500);
    EXPECT_EQ(prefs().GetInt("CaseCount"), cases + 1);
    EXPECT_EQ(CaseScript::cs->currentCase, 5);
}

TEST_F(RewardedVideoTest, AFortuneVideoFinishedOnTheCasesPanelOpensTheStoredCase) {
    LoadVideo();
    Value("call MainMenu.caseandshop");
    // This first video is there only to store case 3; abandoning it leaves that choice in place
    // for the second one.
    Tap(menu().rewardbut1);
    Value("ads abandon");
    Value("wait 21");
    Value("ads load");
    Value("wait 0.1");
    menu().isfortune = true;
    const int cases = prefs().GetInt("CaseCount");
    Value("call MainMenu.RewardVideo 55");
    Value("ads finish");
    Value("wait 0.1");
    EXPECT_EQ(prefs().GetInt("CaseCount"), cases + 1);
    // The case chosen by the earlier tap opens, even though the second video was started with
    // isfortune set and without a case button.
    EXPECT_EQ(CaseScript::cs->currentCase, 3);
    EXPECT_TRUE(menu().isfortune) << "the wheel's offer is not used up";
}

TEST_F(RewardedVideoTest, AFailedLoadIsNotRequestedAgainAndTheWaitingTextShows) {
    SignIn();
    Value("wait 21");
    // Clears the log after the countdown's request, so that any event counted below would be a
    // repeat.
    Value("log");
    Value("ads fail");
    Value("wait 80");
    EXPECT_EQ(AdEvents("request"), 0);
    // The mark outlives the failed load, and this is what keeps the same countdown from asking
    // again.
    EXPECT_EQ(prefs().GetInt("cache2"), 1);
    EXPECT_EQ(prefs().GetInt("precache"), 0);
    EXPECT_EQ(menu().timeto1->text, "Wait for the video to load");
    EXPECT_TRUE(ButtonsHidden());
}

// The refresh counts only the minutes part of the time since the last restart.
TEST_F(RewardedVideoTest, TheButtonRefreshFollowsTheMinutesSinceTheLastRestart) {
    struct Row {
        int secondsAgo, cache2, precache;
        bool shownBefore, shownAfter;
    };
    // The hour rows tell the minutes part from the total: 3660 s is 61 minutes in all, but its
    // minutes part is 1, so the buttons hide as they do at 90 s. At 3720 s the part is 2 and they
    // show.
    const Row rows[] = {
        {90, 1, 1, true, false},   // minutes part 1
        {150, 1, 1, false, true},  // minutes part 2 with a loaded video
        {150, 0, 1, false, false}, // not requested this countdown: unchanged
        {150, 1, 0, true, true},   // no loaded video: unchanged
        {3660, 1, 1, true, false}, // 1 hour 1 minute
        {3720, 1, 1, false, true}, // 1 hour 2 minutes
    };
    for (const Row& row : rows) {
        prefs().SetInt("GoToTimer", 0); // keeps the per-frame step out of the way
        prefs().SetString("LastRewardAd", Now().AddSeconds(-row.secondsAgo).ToText());
        prefs().SetInt("cache2", row.cache2);
        prefs().SetInt("precache", row.precache);
        for (const auto& button : {menu().rewardbut1, menu().rewardbut2, menu().rewardbut3})
            button->SetActive(row.shownBefore);
        // Starts readyvid in step with the buttons, so that a row expecting no change can check
        // both against the same value.
        menu().readyvid = row.shownBefore;
        Value("call MainMenu.RewardedVideoBut");
        EXPECT_EQ(ButtonsShown(), row.shownBefore) << "nothing changes before 0.1 s";
        // Together with the check before it, this brackets the delay: the old state holds right
        // after the call, and the new one is in place 0.15 s later.
        Value("wait 0.15");
        EXPECT_EQ(ButtonsShown(), row.shownAfter) << row.secondsAgo << " " << row.cache2 << row.precache;
        EXPECT_EQ(menu().readyvid, row.shownAfter) << row.secondsAgo;
    }
}

} // namespace
