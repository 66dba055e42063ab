// The daily gift against the embedded backend: today's number, reward and case count, the week's cells
// for restored records of today and of earlier days, the reward paid once per day, and the day rollover.
#include <gtest/gtest.h>

#include "online/DailyGiftController.h"
#include "online_fixture.h"

namespace {

using platform::Json;

constexpr int wednesday = 20460; // 2026-01-07; the week's cells run from Monday 20458
constexpr int monday = 20458;

// A week with known server values: Wednesday, a task of 10 cases and a reward of 50. The helpers
// read the seven cells back as status numbers, so a whole week can be compared in one line.
class DailyGiftTest : public testing_support::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        Value("server set day " + std::to_string(wednesday));
        Value("server set dailycase 10");
        Value("server set dailymoney 50");
        // As at start-up: the day is known long before the player has signed in.
        Value("call DailyGiftController.GetDayNowexp");
        Value("wait 0.2");
    }

    std::string Cell(int i) { return "DailyGiftController.items[" + std::to_string(i) + "]"; }
    // 0 upcoming, 1 current, 2 done, -1 for marks that fit no status.
    int Status(int i) {
        const bool gifted = Active(Cell(i) + ".GiftedPanel"), current = Active(Cell(i) + ".CurrentDay");
        // The done mark consists of a panel and an image that must agree, and a cell can't be done
        // and current at once. Either mismatch gives -1, which no expected list contains.
        if (gifted != Active(Cell(i) + ".GiftedImage") || (gifted && current)) return -1;
        return gifted ? 2 : current ? 1 : 0;
    }
    std::vector<int> Statuses() {
        std::vector<int> statuses;
        for (int i = 0; i < 7; ++i)
            statuses.push_back(Status(i));
        return statuses;
    }
    int Coins() { return prefs().GetInt("Coins"); }
    bool Logged(const std::vector<Json>& debug, const std::string& text) {
        for (const Json& line : debug)
            if (line["text"] == text) return true;
        return false;
    }
};

TEST_F(DailyGiftTest, TheWeekShowsDoneDaysTodaysProgressAndUpcomingDays) {
    LoadRecord(wednesday, 4);
    EXPECT_EQ(Value("get DailyGiftController.daytoday"), std::to_string(wednesday));
    EXPECT_EQ(Value("get DailyGiftController.CaseCount"), 10);
    EXPECT_EQ(Value("get DailyGiftController.MoneyCount"), 50);
    EXPECT_EQ(Text("DailyGiftController.InfoCase"),
              "Для получения своей награды, вам необходимо выполнить небольшое задание. Открыть 10 кейсов.");
    // The cells follow the calendar: Monday and Tuesday are done because they lie before today,
    // whatever the player did on them. Today is current while its task is unfinished.
    EXPECT_EQ(Statuses(), (std::vector<int>{2, 2, 1, 0, 0, 0, 0}));
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Value("get " + Cell(i) + ".id"), monday + i);
    EXPECT_EQ(Text(Cell(2) + ".numberof"), "4 of 10");
    // The bar is filled by the share of the task that is done, here 4 / 10 = 0.4.
    EXPECT_NEAR(Value("get " + Cell(2) + ".progress.@fill").get<double>(), 0.4, 1e-6);
    EXPECT_EQ(Value("get " + Cell(2) + ".day.@color"), Value("get DailyGiftController.nameday"));
    EXPECT_EQ(Value("get " + Cell(2) + ".day.@text"), "Wednesday");

    // Writing the setting redraws nothing by itself, so SetInfos is called to fill the cells again
    // in Russian.
    Value("pref set Language text Russian");
    Value("call DailyGiftController.SetInfos");
    EXPECT_EQ(Text(Cell(2) + ".numberof"), "4 из 10");
    // The expected text starts with an invisible left-to-right mark, which keeps the plus sign
    // before the number in right-to-left text. A comparison with plain "+50" would fail.
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(Text(Cell(i) + ".giftInfo"), "\u200E+50") << "every cell shows the reward";

    // The language menu redraws today's caption at once.
    Value("call LokalizationManager.German");
    EXPECT_EQ(Text(Cell(2) + ".numberof"), "4 von 10");
    Value("call LokalizationManager.Russian");
    EXPECT_EQ(Text(Cell(2) + ".numberof"), "4 из 10");
    EXPECT_EQ(Statuses(), (std::vector<int>{2, 2, 1, 0, 0, 0, 0}));
}

TEST_F(DailyGiftTest, ProgressOfAnEarlierDayStartsTodayAtZero) {
    struct Row {
        const char* what;
        int today;     // the record's day; 0: a player without a record
        int dailyrew;  // the record's daily state
        bool dayKnown; // the day number had arrived when the record was loaded
    };
    // Only the last row keeps its count of 7. A record of yesterday gives 0 whether it holds
    // progress or the paid mark -1, and whether the day number came before or after the record.
    const Row rows[] = {
        {"no record", 0, 0, true},
        {"yesterday's progress", wednesday - 1, 6, true},
        {"yesterday's progress, loaded before the day arrived", wednesday - 1, 6, false},
        {"yesterday's paid reward", wednesday - 1, -1, true},
        {"today's progress", wednesday, 7, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Removed so that a row doesn't start with what the previous one left there.
        prefs().DeleteKey("olday");
        Value("log");
        // An empty daytoday puts the controller back to the state before the server's day has
        // arrived.
        if (!row.dayKnown) DailyGiftController::dailyGiftController->daytoday.clear();
        if (row.today == 0) {
            prefs().SetString("SaveData", "");
            Value("call SaveLoad.Loading");
            Value("wait 0.5");
        } else {
            LoadRecord(row.today, row.dailyrew);
        }
        // The record's count is valid only if its day is today; any other day, or no record,
        // starts at 0.
        const int expected = row.today == wednesday ? row.dailyrew : 0;
        EXPECT_EQ(prefs().GetInt("Dailyrew"), expected);
        EXPECT_EQ(Text(Cell(2) + ".numberof"), std::to_string(expected) + " of 10");
        EXPECT_EQ(Statuses(), (std::vector<int>{2, 2, 1, 0, 0, 0, 0}));
        EXPECT_EQ(Logged(Events("debug"), "nekek"), row.dailyrew == -1);
    }
}

TEST_F(DailyGiftTest, TheTenthCaseOfTheDayPaysOnceAndTheEleventhChangesNothing) {
    // One case short of the task, so the next opening completes it.
    LoadRecord(wednesday, 9);
    Value("log");
    Confirm(3); // a case of 300 coins
    EXPECT_EQ(prefs().GetInt("Dailyrew"), -1);
    // The record starts with 1000 coins: 1000 - 300 for the case + 50 for the reward = 750. The
    // count becomes -1, which marks the reward as paid.
    EXPECT_EQ(Coins(), 1000 - 300 + 50);
    EXPECT_EQ(Text("MainMenu.notetxt2"), "Congratulations! You completed the task and get 50!");
    EXPECT_TRUE(Active("MainMenu.Notelvl"));
    EXPECT_TRUE(Value("get DailyGiftController.CanUserGetGift"));
    EXPECT_EQ(Json::parse(prefs().GetString("SaveData"))["dailyrew"], -1);
    // The record was written today, so today's cell is done at once.
    EXPECT_EQ(Statuses(), (std::vector<int>{2, 2, 2, 0, 0, 0, 0}));

    RollToStop();
    // The won knife is sold to end this opening before the next one. The sale changes the coins,
    // so the balance is read again afterwards and used as the new base.
    Value("call CaseScript.Sellknife");
    Value("wait 5");
    const int coins = Coins();
    Confirm(3);
    EXPECT_EQ(prefs().GetInt("Dailyrew"), -1);
    EXPECT_EQ(Coins(), coins - 300);
    EXPECT_FALSE(Active("MainMenu.Notelvl"));
    // A direct check pays nothing either, because -1 isn't a count that can reach the task.
    Value("call DailyGiftController.CheckRew");
    EXPECT_EQ(Coins(), coins - 300);
}

TEST_F(DailyGiftTest, ARewardPaidOnARecordOfAnEarlierDayStaysSettledForTheDay) {
    LoadRecord(wednesday - 1, 0);
    Value("pref set Language text Russian");
    // The count is set by hand to the full 10, while the loaded record still carries yesterday's
    // day. The reward is due all the same: 1000 + 50.
    prefs().SetInt("Dailyrew", 10);
    Value("call DailyGiftController.CheckRew");
    EXPECT_EQ(Coins(), 1050);
    EXPECT_EQ(Text("MainMenu.notetxt2"), "Поздравляем! Вы выполнили задание и получаете 50!");
    EXPECT_EQ(prefs().GetInt("Dailyrew"), -1);
    EXPECT_EQ(Statuses(), (std::vector<int>{2, 2, 2, 0, 0, 0, 0}));

    // Redrawing could take the record for an old one and set the count back to 0. It must leave
    // the -1 alone, or the same day could be paid again.
    Value("call DailyGiftController.SetInfos");
    Value("call DailyGiftController.CheckRew");
    EXPECT_EQ(prefs().GetInt("Dailyrew"), -1);
    EXPECT_EQ(Coins(), 1050);
}

TEST_F(DailyGiftTest, CasesCountedBeforeTheTaskArrivedArePaidWhenItDoes) {
    Value("server set dailycase 3");
    prefs().SetInt("Dailyrew", 3);
    // The task hasn't been fetched yet, so CaseCount is still 0. A count of 3 is then neither paid
    // nor reset, although it is above that 0.
    Value("call DailyGiftController.CheckRew");
    EXPECT_EQ(prefs().GetInt("Dailyrew"), 3);
    EXPECT_EQ(Coins(), 0);

    // Loading the record fetches the task of 3 cases, and the count that already meets it is paid
    // at once: 1000 + 50.
    LoadRecord(wednesday, 3);
    EXPECT_EQ(prefs().GetInt("Dailyrew"), -1);
    EXPECT_EQ(Coins(), 1050);
}

TEST_F(DailyGiftTest, AFailedRequestEndsTheChainWithoutRedrawing) {
    // The day number arrived during set-up, so only the requests made from here on fail. The
    // record's count of 4 is still restored, but today's caption stays empty.
    Value("net off");
    LoadRecord(wednesday, 4);
    EXPECT_EQ(Value("get DailyGiftController.CaseCount"), 0);
    EXPECT_EQ(Text(Cell(2) + ".numberof"), "");
    EXPECT_EQ(prefs().GetInt("Dailyrew"), 4);
}

TEST_F(DailyGiftTest, OnTheNextServerDayTheCountRestarts) {
    // With "auto" the server takes the day from its clock. The fixed Wednesday would not move when
    // the clock is advanced below.
    Value("server set day auto");
    Value("call DailyGiftController.GetDayNowexp");
    Value("wait 0.2");
    const int today = std::stoi(Value("get DailyGiftController.daytoday").get<std::string>());
    LoadRecord(today, 4);
    // The cell index is the distance from the first day of the week, as 20460 - 20458 = 2 is for
    // the Wednesday used elsewhere.
    const int cell = today - online::FirstDayOfWeek(today);
    EXPECT_EQ(Text(Cell(cell) + ".numberof"), "4 of 10");

    // 86400 seconds are one day. The same record loaded again now belongs to yesterday, so its 4
    // turns into 0.
    Value("server clock 86400");
    LoadRecord(today, 4);
    EXPECT_EQ(Value("get DailyGiftController.daytoday"), std::to_string(today + 1));
    EXPECT_EQ(prefs().GetInt("Dailyrew"), 0);
    // The first day is worked out again for the new date, since after the last day of a week the
    // next one is cell 0 of a new week.
    const int next = today + 1 - online::FirstDayOfWeek(today + 1);
    EXPECT_EQ(Text(Cell(next) + ".numberof"), "0 of 10");
    EXPECT_EQ(Status(next), 1);
    Value("call SaveLoad.Saving");
    // Saving writes the server's new day, so the restarted count counts as today's when it is
    // loaded again.
    EXPECT_EQ(Json::parse(prefs().GetString("SaveData"))["today"], today + 1);
}

} // namespace
