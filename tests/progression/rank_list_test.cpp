// The ranks list at the table's edges, the medals' progress, and what the achievements and leaderboard
// buttons offer where this version has no games platform.
#include <gtest/gtest.h>

#include "../game_fixture.h"

namespace {

using platform::Json;

// Tests here change preferences, let a few frames run, and then read the widgets back through
// console commands. Nothing tells the list that a preference has changed, so each expected text or
// fill depends on the game picking the new value up during the wait.
class RankListTest : public testing_support::GameFixture {
protected:
    std::string Text(const std::string& path) { return Value("get " + path + ".@text").get<std::string>(); }
    double Fill(const std::string& path) { return Value("get " + path + ".@fill").get<double>(); }
    // The rows that say "Your rank", by rank number.
    std::vector<int> Marked() {
        // Looks through states[0] to states[17] and reports index i as rank i + 1, so "Your rank"
        // in states[2] gives {3}. It compares with the English text and would find nothing in
        // another language, which is why the German check below reads the states directly.
        std::vector<int> marked;
        for (int i = 0; i < 18; ++i)
            if (Text("RankList.states[" + std::to_string(i) + "]") == "Your rank") marked.push_back(i + 1);
        return marked;
    }
};

TEST_F(RankListTest, TheListMarksThePlayersRankAndTheWayToTheNext) {
    struct Case {
        int rank, exp;
        std::vector<int> marked;
        std::string next;
        double fill;
    };
    // The remaining experience is the rank's requirement minus what is stored, and the fill is
    // their ratio. Rank 3 asks 3000: 3000 - 1500 leaves 1500, fill 0.5. Rank 17 asks 100000: 25000
    // stored leaves 75000, fill 0.25. Rank 0 is shown as rank 1.
    const std::vector<Case> cases{
        {0, 0, {1}, "1000 XP to Bronze 2", 0}, // a fresh player
        {1, 999, {1}, "1 XP to Bronze 2", 0.999},
        {3, 1500, {3}, "1500 XP to Bronze 4", 0.5},
        {16, 16000, {16}, "0 XP to Platinum 2", 1}, // the next call climbs
        {17, 25000, {17}, "75000 XP to Diamond", 0.25},
        {18, 123456, {18}, "Top rank reached: 123456 XP collected", 1},
        {25, 10, {}, "", 0}, // a rank outside the table marks nothing
    };
    // Opening the list must also raise the menu's blocking image and closing it must take that
    // image away, so both flags are checked at each end.
    Value("call RankList.ShowRanks");
    EXPECT_EQ(Value("get RankList.rankspan.@active"), true);
    EXPECT_EQ(Value("get MainMenu.blockimage.@active"), true);
    for (const Case& c : cases) {
        SCOPED_TRACE("rank " + std::to_string(c.rank) + ", exp " + std::to_string(c.exp));
        prefs().SetInt("Rank", c.rank);
        prefs().SetInt("Exp", c.exp);
        Value("wait 0.05");
        EXPECT_EQ(Marked(), c.marked);
        EXPECT_EQ(Text("RankList.nexttxt"), c.next);
        EXPECT_NEAR(Fill("RankList.nextfill"), c.fill, 1e-6);
    }
    EXPECT_EQ(Text("RankList.needs[0]"), "1000 XP");
    EXPECT_EQ(Text("RankList.needs[16]"), "100000 XP"); // Platinum 2 asks 100000, not 17000
    EXPECT_EQ(Text("RankList.needs[17]"), "Top rank");
    // With rank 5 the player's own row is index 4: the row below it reads as reached and the row
    // above it stays empty. No experience is stored, so the whole 5000 of Silver 1 is still to go.
    // The language changes while the list is open.
    prefs().SetInt("Rank", 5);
    prefs().SetInt("Exp", 0);
    prefs().SetString("Language", "German");
    Value("wait 0.05");
    EXPECT_EQ(Text("RankList.states[3]"), "Erreicht");
    EXPECT_EQ(Text("RankList.states[4]"), "Dein Rang");
    EXPECT_EQ(Text("RankList.states[5]"), "");
    EXPECT_EQ(Text("RankList.nexttxt"), "Noch 5000 Erfahrung bis Silver 2");
    Value("call RankList.CloseRanks");
    EXPECT_EQ(Value("get RankList.rankspan.@active"), false);
    EXPECT_EQ(Value("get MainMenu.blockimage.@active"), false);
}

TEST_F(RankListTest, TheRankOnTheProfileOpensTheList) {
    // The tap goes through the scene path of the rank on the profile, so this covers the button's
    // wiring, which a direct call of ShowRanks would skip.
    Value("tap MainMenu/Screen/profilepanel/PlayerCard/Rank");
    EXPECT_EQ(Value("get RankList.rankspan.@active"), true);
}

TEST_F(RankListTest, EachMedalShowsTheCasesOpenedTowardIt) {
    struct Case {
        int opened;
        std::vector<std::string> texts; // bronze to diamond
        double bronzeFill, diamondFill;
    };
    // A medal's fill is cases opened divided by its goal: 99 gives 99 / 100 = 0.99 for bronze and
    // 99 / 10000 = 0.0099 for diamond. Reaching the goal replaces the count with "Received", and
    // the fill stops at 1 even when 10000 cases stand against a goal of 100.
    const std::vector<Case> cases{
        {0, {"0 / 100", "0 / 500", "0 / 1000", "0 / 5000", "0 / 10000"}, 0, 0},
        {99, {"99 / 100", "99 / 500", "99 / 1000", "99 / 5000", "99 / 10000"}, 0.99, 0.0099},
        {100, {"Received", "100 / 500", "100 / 1000", "100 / 5000", "100 / 10000"}, 1, 0.01},
        {10000, {"Received", "Received", "Received", "Received", "Received"}, 1, 1},
    };
    Value("call MainMenu.ShowMedal");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opened);
        prefs().SetInt("CaseCount", c.opened);
        Value("wait 0.05");
        for (std::size_t i = 0; i < c.texts.size(); ++i)
            EXPECT_EQ(Text("RankList.medaltxt[" + std::to_string(i) + "]"), c.texts[i]);
        EXPECT_NEAR(Fill("RankList.medalfill[0]"), c.bronzeFill, 1e-6);
        EXPECT_NEAR(Fill("RankList.medalfill[4]"), c.diamondFill, 1e-6);
    }
}

// This version without a games platform: the achievements button shows the game's own list, the
// leaderboard says why there is none instead of blaming the network.
class NoGamesPlatformTest : public RankListTest {
protected:
    void SetUp() override {
        RankListTest::SetUp();
        config()["gpgs.appid"] = "";
    }
};

TEST_F(NoGamesPlatformTest, AchievementsShowTheRanksAndTheLeaderboardSaysItIsNotHere) {
    Value("call RankManager.AchivBut");
    EXPECT_EQ(Value("get RankList.rankspan.@active"), true);
    // The inactive note shows that the button opened the list without complaining.
    EXPECT_EQ(Value("get MainMenu.Note.@active"), false);
    Value("call RankList.CloseRanks");

    Value("call MainMenu.LeaderBut");
    EXPECT_EQ(Value("get MainMenu.Note.@active"), true);
    EXPECT_EQ(Text("MainMenu.notetxt"),
              "The leaderboard is on the games platform, which this version does not have.");
    // The wait lets the first note go before the second press. With the network off, the missing
    // connection is reported ahead of the missing games platform.
    Value("wait 5");
    Value("net off");
    Value("call MainMenu.LeaderBut");
    EXPECT_EQ(Text("MainMenu.notetxt"), "No connection to Internet");
}

} // namespace
