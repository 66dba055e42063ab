// Ranks: the table's edges one rank-up at a time, the notice and achievement of each rank-up, the bar
// and percentage, the achievements button, and the identifiers from the configuration.
#include <gtest/gtest.h>

#include "../game_fixture.h"
#include "progression/RankManager.h"

namespace {

using platform::Json;

// The stored Rank and Exp are the state under test. A test sets them, calls a RankManager method
// by name, and then checks the new preferences, the widgets and the events that the call logged.
class RanksTest : public testing_support::GameFixture {
protected:
    // Both values are written together because experience has a meaning only beside its rank: 1000
    // is enough to leave rank 1 but only half of what rank 2 asks.
    void SetRank(int rank, int exp) {
        prefs().SetInt("Rank", rank);
        prefs().SetInt("Exp", exp);
    }
    int Rank() { return prefs().GetInt("Rank"); }
    int Exp() { return prefs().GetInt("Exp"); }
    std::string Text(const std::string& path) { return Value("get " + path + ".@text").get<std::string>(); }

    // The events of one kind logged since the last call.
    std::vector<Json> Events(const std::string& kind) {
        // The "log" command hands over the events since its last call, so asking for one kind also
        // uses up the events of the other kinds. Two calls in a row for different kinds would
        // leave the second with nothing from before the first.
        std::vector<Json> found;
        const Json reply = Run("log");
        for (const Json& event : reply["events"])
            if (event["kind"] == kind) found.push_back(event);
        return found;
    }
    std::vector<std::string> Achievements() {
        std::vector<std::string> ids;
        for (const Json& event : Events("achievement"))
            ids.push_back(event["id"]);
        return ids;
    }
};

TEST_F(RanksTest, EachCallClimbsAtMostOneRowOfTheTable) {
    struct Case {
        int rank, exp;                     // before
        int wantRank, wantExp;             // after one call
        std::string wantName, achievement; // achievement empty: no rank-up
    };
    // A climb subtracts the old rank's requirement and keeps the rest: rank 4 asks 4000, so 4500
    // becomes rank 5 with 500. An exact match climbs with 0 left, one point less changes nothing,
    // and rank 18 is the top, so its experience stays as it is.
    const std::vector<Case> cases = {
        {1, 999, 1, 999, "Bronze 1", ""},
        {1, 1000, 2, 0, "Bronze 2", "achievement_bronze_2"},
        {4, 4500, 5, 500, "Silver 1", "achievement_silver_1"},
        {16, 16000, 17, 0, "Platinum 2", "achievement_platinum_2"},
        // Platinum 2 asks 100000, not 17000.
        {17, 99999, 17, 99999, "Platinum 2", ""},
        {17, 100000, 18, 0, "Diamond", "achievement_diamond"},
        {18, 500000, 18, 500000, "Diamond", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rank " + std::to_string(c.rank) + ", exp " + std::to_string(c.exp));
        SetRank(c.rank, c.exp);
        // Empties the log, so that the achievements read below come from this call of Levels
        // alone.
        Run("log");
        Value("call RankManager.Levels");
        EXPECT_EQ(Rank(), c.wantRank);
        EXPECT_EQ(Exp(), c.wantExp);
        EXPECT_EQ(Text("RankManager.rank"), c.wantName);
        if (c.achievement.empty()) {
            EXPECT_TRUE(Achievements().empty());
            continue;
        }
        // raznica holds the surplus carried into the new rank, 500 in the 4500 case, and the rank
        // picture's sprite is named by the rank number.
        EXPECT_EQ(Value("get RankManager.raznica"), c.wantExp);
        EXPECT_EQ(Value("get RankManager.rankim.@sprite"), std::to_string(c.wantRank));
        EXPECT_EQ(Text("MainMenu.notetxt2"), "Congratulations! Your rank has gone up! " + c.wantName + "!");
        EXPECT_EQ(Value("get MainMenu.Notelvl.@active"), true);
        EXPECT_EQ(Achievements(), std::vector<std::string>{c.achievement});
        Value("wait 5"); // the level notice goes before the next case
    }
}

TEST_F(RanksTest, StoredSurplusClimbsOneRankPerCall) {
    // From 5000, rank 1 takes 1000 and leaves 4000, then rank 2 takes 2000 and leaves 2000. Rank 3
    // asks 3000, so the third call changes nothing and reports no achievement.
    SetRank(1, 5000);
    Value("call RankManager.Levels");
    EXPECT_EQ(Rank(), 2);
    EXPECT_EQ(Exp(), 4000);
    Value("call RankManager.Levels");
    EXPECT_EQ(Rank(), 3);
    EXPECT_EQ(Exp(), 2000);
    Value("call RankManager.Levels");
    EXPECT_EQ(Rank(), 3);
    EXPECT_EQ(Exp(), 2000);
    EXPECT_EQ(Achievements(), (std::vector<std::string>{"achievement_bronze_2", "achievement_bronze_3"}));
}

TEST_F(RanksTest, AFreshPlayerStartsAtBronzeOneWithoutANotice) {
    // Levels itself brings a new player to rank 1. That first step is not a rank-up, so neither
    // the notice nor an achievement may appear.
    Value("call RankManager.Levels");
    EXPECT_EQ(Rank(), 1);
    EXPECT_EQ(Text("RankManager.rank"), "Bronze 1");
    EXPECT_EQ(Value("get MainMenu.Notelvl.@active"), false);
    EXPECT_TRUE(Achievements().empty());
}

TEST_F(RanksTest, ARankOutsideTheTableKeepsTheShownName) {
    // UpdateName first puts "Bronze 3" on the screen, so there is a name to keep. Rank 25 has no
    // row in the table, so even 999999 experience neither climbs nor changes that name.
    SetRank(3, 0);
    Value("call RankManager.UpdateName");
    SetRank(25, 999999);
    Value("call RankManager.Levels");
    EXPECT_EQ(Rank(), 25);
    EXPECT_EQ(Text("RankManager.rank"), "Bronze 3");
}

TEST_F(RanksTest, TheRankUpNoticeFollowsThePlayersLanguage) {
    Value("pref set Language text Russian");
    SetRank(4, 4000);
    Value("call RankManager.Levels");
    // The sentence is translated, while the rank's name stays "Silver 1" in the Russian notice
    // too.
    EXPECT_EQ(Text("MainMenu.notetxt2"), "Поздравляем! Ваш ранг повысился! Silver 1!");
}

TEST_F(RanksTest, TheBarAndPercentageFollowRankAndExperienceEveryFrame) {
    struct Case {
        int rank, exp;
        double fill;
        std::string text;
    };
    // The percentage has at most two decimals and drops trailing zeros: 1 of 2000 is 0.0005, shown
    // as 0.05%, and 1000 of 3000 is shown as 33.33%. Rank 0 shows an empty bar whatever its
    // experience, a negative amount counts as 0, and the top rank is full.
    const std::vector<Case> cases = {
        {0, 500, 0, "0%"},        {3, 1500, 0.5, "50%"},        {17, 25000, 0.25, "25%"},
        {1, 455, 0.455, "45.5%"}, {2, 1, 0.0005, "0.05%"},      {18, 40000, 1, "100%"},
        {1, -20, 0, "0%"},        {3, 1000, 1.0 / 3, "33.33%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("rank " + std::to_string(c.rank) + ", exp " + std::to_string(c.exp));
        SetRank(c.rank, c.exp);
        Value("wait 0.05");
        EXPECT_NEAR(Value("get RankManager.progressim.@fill").get<double>(), c.fill, 1e-6);
        EXPECT_EQ(Text("RankManager.process"), c.text);
    }
}

TEST_F(RanksTest, AnAchievementIsLoggedOnlyWhenThePlatformTakesIt) {
    auto debugLines = [this] {
        std::vector<std::string> lines;
        for (const Json& event : Events("debug"))
            lines.push_back(event["text"]);
        return lines;
    };
    // Nobody is signed in to the games platform yet, so the report must leave no debug line.
    RankManager::rankManager->GetTheAchiv("achievement_gold_1");
    Value("wait 0.1");
    EXPECT_EQ(debugLines(), std::vector<std::string>{});

    Value("platform signin ok Alice P1");
    Value("call RankManager.Aut 0");
    Value("wait 0.1");
    // Drops whatever the sign-in logged, because the comparison below expects exactly one debug
    // line.
    Run("log");
    RankManager::rankManager->GetTheAchiv("achievement_gold_1");
    Value("wait 0.1");
    EXPECT_EQ(debugLines(), std::vector<std::string>{"Получено достижение: achievement_gold_1"});
}

TEST_F(RanksTest, TheAchievementsButtonComplainsWithoutASignedInPlatformUser) {
    Value("call RankManager.AchivBut");
    // The platform's screen is asked for once even without a signed-in user, and the complaint
    // appears beside that request.
    EXPECT_EQ(Events("screen").size(), 1u);
    EXPECT_EQ(Text("MainMenu.notetxt"), "No connection to Google Play Services");
    EXPECT_EQ(Value("get MainMenu.Note.@active"), true);
    // Lets the first note go, so that the inactive note after the signed-in press really means
    // that no new complaint was made.
    Value("wait 5");

    Value("platform signin ok Alice P1");
    Value("call RankManager.Aut 0");
    Value("wait 0.1");
    Run("log");
    Value("call RankManager.AchivBut");
    EXPECT_EQ(Events("screen").size(), 1u);
    EXPECT_EQ(Value("get MainMenu.Note.@active"), false);

    // The user is still signed in here, so the note and the error sound come from the lost
    // connection alone.
    Value("net off");
    Value("call RankManager.AchivBut");
    EXPECT_EQ(Value("get MainMenu.Note.@active"), true);
    bool errorSound = false;
    for (const Json& event : Events("sound"))
        errorSound = errorSound || event["clip"] == "ErrorSound";
    EXPECT_TRUE(errorSound);
}

TEST(PercentText, TwoPlacesHalvesToEvenThenPercent) {
    // The argument is a fraction of 1, and rounding is done on the percentage: 0.123456 is 12.3456
    // percent, shown as 12.35%.
    EXPECT_EQ(RankManager::PercentText(0.455f), "45.5%");
    EXPECT_EQ(RankManager::PercentText(1.0f), "100%");
    EXPECT_EQ(RankManager::PercentText(0.0f), "0%");
    EXPECT_EQ(RankManager::PercentText(0.123456f), "12.35%");
    EXPECT_EQ(RankManager::PercentText(0.00125f), "0.12%"); // exactly 0.125 percent: the even neighbour
}

// The identifiers the games platform assigned come from the configuration.
class ConfiguredRanksTest : public RanksTest {
protected:
    // The identifier is written before the base set-up runs, so it is already in the configuration
    // when that set-up needs it.
    void SetUp() override {
        config()["gpgs.achievement_bronze_2"] = "CgkI4tLx8YgSEAIQAQ";
        RanksTest::SetUp();
    }
};

TEST_F(ConfiguredRanksTest, TheConfiguredIdentifierIsReported) {
    // achiv1 belongs to the climb from rank 1 to rank 2 and achiv17 to the climb into Diamond.
    // Only the first has a configured identifier, so the other keeps its built-in name.
    EXPECT_EQ(Value("get RankManager.achiv1"), "CgkI4tLx8YgSEAIQAQ");
    EXPECT_EQ(Value("get RankManager.achiv17"), "achievement_diamond");
    SetRank(1, 1000);
    Value("call RankManager.Levels");
    EXPECT_EQ(Achievements(), std::vector<std::string>{"CgkI4tLx8YgSEAIQAQ"});
}

} // namespace
