// Spinning: the stakes paid at the start, the deceleration, the payout with its texts and sounds, the
// history row, the cashback offer and the main menu's resets.
#include <gtest/gtest.h>

#include "games/roulettebands.h"
#include "menu/MainMenu.h"
#include "platform/json.h"
#include "roulette_fixture.h"
#include "state/SaveData.h"

namespace {

using games::RouletteColour;

constexpr float orangeAt = 10, blackAt = 40, greenAt = 180; // rotations inside each colour's band

// Starts from the trade tab with 1000 coins. The helpers read back what a spin leaves behind: the
// colours in the history row, the sounds and the saved record.
class SpinTest : public testing_support::RouletteFixture {
protected:
    // Colours come from the wheel's own fields, so the tests hold whatever shades it is set up
    // with.
    platform::Color ColourOf(RouletteColour colour) {
        return colour == RouletteColour::Orange  ? wheel().orange
               : colour == RouletteColour::Black ? wheel().black
                                                 : wheel().green;
    }
    // Entries are in child order, which is oldest first, so back() is the latest result.
    std::vector<platform::Color> History() {
        std::vector<platform::Color> entries;
        for (const auto& entry : wheel().rollhistory->children())
            entries.push_back(entry->GetComponent<platform::Image>()->color);
        return entries;
    }
    // The result sounds since the last look; the pointer's clicks are left out.
    std::vector<std::string> ResultClips() {
        std::vector<std::string> clips = Clips();
        std::erase_if(clips, [](const std::string& clip) { return clip.starts_with("rouletteclick"); });
        return clips;
    }
    // A record that does not parse fails the test but does not end it; the caller still gets the
    // record and goes on comparing.
    SaveData Saved() {
        SaveData record;
        EXPECT_EQ(platform::FromJsonText(prefs().GetString("SaveData"), record), "");
        return record;
    }
};

TEST_F(SpinTest, PayoutsLoseATenthAndShowTheNetResult) {
    // Each bet is a button and an amount. The field net is the change in coins over the whole
    // spin, while paid is the gross payout with no stakes taken off; a row can have a payout and
    // still lose.
    struct Row {
        std::vector<std::pair<const char*, const char*>> bets;
        float stopAt;
        const char* word;
        const char* result;
        platform::Color colour;
        int net, paid;
        const char* clip;
    };
    // Orange and black pay 2 x 0.9 of the stake, so 50 gives 90; green pays 14 x 0.9, so 50 gives
    // 630. The word follows the net: 50 on orange and 50 on black cost 100 and pay 90, a loss of
    // 10. Payouts round to the nearest coin: 51 gives 91.8, paid as 92. A draw plays the winning
    // sound.
    const Row rows[] = {
        {{{"Orangebtn", "50"}}, orangeAt, "WIN", "+40", games::winColour, 40, 90, "winroulet"},
        {{{"Orangebtn", "50"}, {"Blackbtn", "50"}},
         orangeAt,
         "LOSE",
         "-10",
         games::loseColour,
         -10,
         90,
         "loseroulet"},
        {{{"Orangebtn", "100"}, {"Greenbtn", "80"}},
         orangeAt,
         "DRAW",
         "0",
         games::drawColour,
         0,
         180,
         "winroulet"},
        {{{"Blackbtn", "100"}, {"Greenbtn", "50"}},
         blackAt,
         "WIN",
         "+30",
         games::winColour,
         30,
         180,
         "winroulet"},
        {{{"Greenbtn", "50"}}, greenAt, "WIN", "+580", games::winColour, 580, 630, "winroulet"},
        {{{"Orangebtn", "100"}}, greenAt, "LOSE", "-100", games::loseColour, -100, 0, "loseroulet"},
        {{{"Orangebtn", "51"}}, orangeAt, "WIN", "+41", games::winColour, 41, 92, "winroulet"},  // 91.8
        {{{"Greenbtn", "53"}}, greenAt, "WIN", "+615", games::winColour, 615, 668, "winroulet"}, // 667.8
    };
    for (const Row& row : rows) {
        // Coins and the total carry over from row to row, so each row is measured against what it
        // found, not against 1000.
        const int coins = Coins();
        const int total = prefs().GetInt("Roulette");
        for (const auto& [op, amount] : row.bets)
            Bet(amount, op);
        // Throws away the sounds made by placing the bets, so that the list read after the stop
        // holds the result's sounds alone.
        Clips();
        SpinTo(row.stopAt);
        const std::string label = row.result;
        EXPECT_EQ(wheel().winlose->text, row.word) << label;
        EXPECT_EQ(wheel().resulttext->text, row.result) << label;
        EXPECT_EQ(wheel().winlose->color, row.colour) << label;
        EXPECT_EQ(wheel().resulttext->color, row.colour) << label;
        // The stakes leave at the start and the payout arrives at the stop; the net shows only
        // once both have happened.
        EXPECT_EQ(Coins(), coins + row.net) << label;
        // The running total grows by the gross payout, so the losing two-colour row still adds 90.
        EXPECT_EQ(prefs().GetInt("Roulette"), total + row.paid) << label;
        EXPECT_EQ(MainMenu::mainMenu->roulettetxt->text, std::to_string(total + row.paid)) << label;
        EXPECT_EQ(ResultClips(), std::vector<std::string>{row.clip}) << label;
        const SaveData saved = Saved();
        EXPECT_EQ(saved.money, Coins()) << label;
        EXPECT_EQ(saved.roulette, total + row.paid) << label;
        // The spin's line in the history: what the bets cost and what the spin paid.
        int stakes = 0;
        for (const auto& [op, amount] : row.bets)
            stakes += std::stoi(amount);
        ASSERT_FALSE(saved.history.empty()) << label;
        // The newest spin comes first in the saved history, so index 0 is this row's.
        EXPECT_EQ(saved.history[0].kind, "roulette") << label;
        EXPECT_EQ(saved.history[0].price, stakes) << label;
        EXPECT_EQ(saved.history[0].value, row.paid) << label;

        // Ready for the next bets.
        EXPECT_EQ(wheel().balance, Coins()) << label;
        EXPECT_EQ(wheel().balancetxt->text, "Balance: " + std::to_string(Coins())) << label;
        // Sums left over from this spin would be added into the next row's result.
        EXPECT_EQ(wheel().totalplus, 0);
        EXPECT_EQ(wheel().totalminus, 0);
        for (const auto* text : {&wheel().orangebtntxt, &wheel().blackbtntxt, &wheel().greenbtntxt})
            EXPECT_EQ((*text)->text, "0") << label;
        EXPECT_EQ(Input(), "0") << label;
        EXPECT_FALSE(wheel().isOrange || wheel().isBlack || wheel().isGreen) << label;
        EXPECT_FALSE(wheel().isSpin) << label;
        EXPECT_TRUE(wheel().spinbut->activeSelf()) << label;
    }
}

// 50 on orange pays 90, and -500 + 90 = -410. The pref keeps the true sum; only the text stops at
// zero.
TEST_F(SpinTest, ANegativeTotalShowsAsZero) {
    prefs().SetInt("Roulette", -500);
    Bet("50", "Orangebtn");
    SpinTo(orangeAt);
    EXPECT_EQ(prefs().GetInt("Roulette"), -410);
    EXPECT_EQ(MainMenu::mainMenu->roulettetxt->text, "0");
}

// Follows one spin from start to stop with the real draw of speed, trying a second spin and
// further bets while it turns.
TEST_F(SpinTest, TheStakesArePaidWhenTheWheelStartsAndNoBetIsTakenWhileItTurns) {
    Bet("100", "Orangebtn");
    Value("call WheelScript.Spin");
    EXPECT_EQ(Coins(), 900);
    // The saved record must already hold the 900, before any result is known.
    EXPECT_EQ(Saved().money, 900);
    EXPECT_TRUE(wheel().isSpin);
    EXPECT_GE(wheel().speed, 250);
    EXPECT_LE(wheel().speed, 599);
    // The speed is a whole number, which makes the number of frames until the stop equal to it.
    EXPECT_EQ(wheel().speed, std::floor(wheel().speed));
    EXPECT_TRUE(wheel().leftblock->activeSelf());
    EXPECT_TRUE(wheel().contentblock->activeSelf());
    EXPECT_FALSE(wheel().spinbut->activeSelf());

    const float speed = wheel().speed;
    // A repeated call while turning must neither charge the 100 again nor draw a new speed.
    Value("call WheelScript.Spin");
    EXPECT_EQ(Coins(), 900);
    EXPECT_EQ(wheel().speed, speed);

    // One bet on a fresh colour and one on a colour already staked: black stays at 0, orange at
    // 100, and the balance is not touched either.
    Bet("300", "Blackbtn");
    Bet("100", "Orangebtn");
    EXPECT_EQ(wheel().blackbtntxt->text, "0");
    EXPECT_EQ(wheel().orangebtntxt->text, "100");
    EXPECT_EQ(wheel().balance, 900);

    // The highest speed of 599 lasts 599 frames of 0.01 s, about 6 s, so the limit of 10 leaves
    // room.
    Value("until WheelScript.isSpin == false 10");
    EXPECT_FALSE(wheel().leftblock->activeSelf());
    EXPECT_FALSE(wheel().contentblock->activeSelf());
    EXPECT_TRUE(wheel().spinbut->activeSelf());
    EXPECT_EQ(wheel().speed, 0);
}

// A second tap on the trade tab sets the working balance back to "Coins" with the bets still placed; the
// spin takes the stakes on the table all the same.
TEST_F(SpinTest, TheSpinTakesTheStakesOnTheTableWhateverTheBalanceSays) {
    Bet("100", "Orangebtn");
    Value("call MainMenu.tradeshow");
    // The balance reads 1000 although 100 lies on orange. This mismatch is what the test needs, so
    // it is asserted before the spin.
    ASSERT_EQ(wheel().balance, 1000);
    Value("wait 0.01");
    ASSERT_FALSE(wheel().spinblock->activeSelf());
    Value("call WheelScript.Spin");
    EXPECT_EQ(Coins(), 900);
    EXPECT_EQ(wheel().balance, 900);
    // Stops the wheel by hand, since SpinTo would call Spin again and leave no moment to check the
    // 900 in between. Orange then pays 180, giving 1080.
    wheel().speed = 1e-6f;
    wheel().roulette->localRotation = orangeAt;
    Value("wait 0.01");
    EXPECT_EQ(Coins(), 1080);
}

TEST_F(SpinTest, StakesAboveTheCoinsStopTheSpin) {
    Bet("100", "Orangebtn");
    // The bet was affordable when placed. The coins drop behind the wheel's back, so Spin itself
    // has to compare the stakes with "Coins" and refuse.
    prefs().SetInt("Coins", 60);
    Clips();
    Value("call WheelScript.Spin");
    EXPECT_FALSE(wheel().isSpin);
    EXPECT_EQ(Coins(), 60);
    EXPECT_EQ(MainMenu::mainMenu->notetxt->text, "You have not enough coins!");
    EXPECT_EQ(Clips(), std::vector<std::string>{"ErrorSound"});
    EXPECT_TRUE(wheel().spinbut->activeSelf());
    EXPECT_FALSE(wheel().leftblock->activeSelf());
}

// Spins follow one another from where the last one stopped; each lasts as many frames as its starting
// speed, and the colour shown is the one of the band where the wheel came to rest.
TEST_F(SpinTest, TheWheelSlowsByOneEveryFrameAndStopsOnTheBandOfItsAngle) {
    for (int spin = 0; spin < 6; ++spin) {
        // Green alone is bet, so WIN must appear exactly when the wheel rests on green. Six stakes
        // of 50 come to 300, which the 1000 coins cover even if every spin loses.
        Bet("50", "Greenbtn");
        const float start = wheel().roulette->localRotation;
        Value("call WheelScript.Spin");
        const int speed = static_cast<int>(wheel().speed);
        int frames = 0;
        // The cap lies above the highest speed of 599, so a wheel that does not stop fails the
        // frame count below instead of looping without end.
        while (wheel().isSpin && frames < 700) {
            Value("wait 0.01");
            ++frames;
        }
        EXPECT_EQ(frames, speed);
        const float rotation = wheel().roulette->localRotation;
        // Each frame turns the wheel by 0.01 times its speed, which falls from its start value to
        // 1, so the sum is 0.01 x s(s + 1) / 2. A speed of 300 gives 451.5 degrees, which from 0
        // comes to rest at 91.5. The tolerance covers the float error of adding up hundreds of
        // steps.
        const double travelled = 0.01 * speed * (speed + 1) / 2;
        EXPECT_NEAR(rotation, games::WrapDegrees(static_cast<float>(start + travelled)), 0.05);
        // The inner body turns against the wheel, so the two rotations cancel to a whole turn.
        // Adding 180 moves the expected value away from the wrap, where 0.01 and 359.99 would look
        // far apart.
        EXPECT_NEAR(games::WrapDegrees(rotation + wheel().vnutobod->localRotation + 180), 180, 0.05);

        const RouletteColour band = games::BandColour(games::WheelAngle(rotation));
        EXPECT_EQ(History().back(), ColourOf(band));
        EXPECT_EQ(wheel().Pointerimg->color, ColourOf(band));
        // On black the pointer itself turns black, so its outline changes to orange; on the other
        // two colours it is black.
        EXPECT_EQ(wheel().pointerout->effectColor,
                  band == RouletteColour::Black ? wheel().orange : wheel().black);
        EXPECT_EQ(wheel().winlose->text, band == RouletteColour::Green ? "WIN" : "LOSE");
    }
}

TEST_F(SpinTest, TheHistoryKeepsTheLastFiveResultsOldestFirst) {
    // Seven stops for a row of five: the first orange and black drop out, leaving green, orange,
    // black, orange, green. No bets are placed, as a spin without stakes still gives a result.
    const float stops[] = {orangeAt, blackAt, greenAt, orangeAt, blackAt, orangeAt, greenAt};
    for (float stop : stops)
        SpinTo(stop);
    const platform::Color o = wheel().orange, b = wheel().black, g = wheel().green;
    EXPECT_EQ(History(), (std::vector<platform::Color>{g, o, b, o, g}));
    for (const auto& entry : wheel().rollhistory->children())
        EXPECT_EQ(entry->localScale, (platform::Vec3{1, 1, 1}));

    // Adding an entry directly drops the oldest, the green in front. The name after it matches
    // none of the wheel's colours, and the row must still hold five.
    wheel().goparent("blackhistory");
    EXPECT_EQ(History(), (std::vector<platform::Color>{o, b, o, g, b}));
    wheel().goparent("purplehistory");
    EXPECT_EQ(History().size(), 5u);
}

// The rate is 15% up to 10000, 10% up to 100000 and 5% above, taken on the whole sum, so 10001
// earns less than 10000. 30 gives 4.5 and 50 gives 7.5; rounding halves to even makes them 4 and
// 8.
TEST(CashbackTest, TheRateFallsWithTheStakesAndHalvesRoundToEven) {
    const std::pair<int, int> rows[] = {{10000, 1500}, {10001, 1000}, {100000, 10000}, {100001, 5000},
                                        {30, 4},       {50, 8},       {0, 0},          {1000000, 50000}};
    for (const auto& [stakes, cashback] : rows)
        EXPECT_EQ(games::Cashback(stakes), cashback) << stakes;
}

TEST_F(SpinTest, AReadyVideoOffersACashbackOnTheStakes) {
    prefs().SetInt("Coins", 20000);
    // The wheel keeps a working balance of its own, which does not follow a change of the pref, so
    // both are set to cover the bets.
    wheel().SetBalance(20000);
    MainMenu::mainMenu->readyvid = true;
    Bet("5000", "Orangebtn");
    Bet("5000", "Blackbtn");
    SpinTo(orangeAt);
    EXPECT_TRUE(wheel().rewardbut->activeSelf());
    // The cashback counts everything staked, not what was lost: the two bets make 10000, and 15%
    // of that is 1500, though orange pays 9000 back.
    EXPECT_EQ(wheel().rewardcash, 1500);
    EXPECT_EQ(wheel().rewardtext->text, "Watch video Cashback 1500");

    Value("call WheelScript.rewardvidbut");
    EXPECT_FALSE(wheel().rewardbut->activeSelf());
    EXPECT_TRUE(wheel().rewvid);

    // Taking the offer has hidden the button. Another spin with stakes but no video ready must not
    // bring it back.
    MainMenu::mainMenu->readyvid = false;
    Bet("100", "Orangebtn");
    SpinTo(orangeAt);
    EXPECT_FALSE(wheel().rewardbut->activeSelf());
}

TEST_F(SpinTest, TabChangesResetTheBetsAndTheResult) {
    Bet("100", "Orangebtn");
    SpinTo(greenAt);
    ASSERT_EQ(wheel().winlose->text, "LOSE");
    // A new bet on top of the old result gives the tab change both things to deal with: a result
    // to clear and stakes to leave alone.
    Bet("200", "Blackbtn");
    Value("wait 0.01");
    ASSERT_FALSE(wheel().spinblock->activeSelf());

    // Neither 777 nor the later 555 follows from the bets, so a match shows that the balance was
    // read from the pref again.
    prefs().SetInt("Coins", 777);
    Value("call MainMenu.tradeshow");
    EXPECT_EQ(wheel().balance, 777);
    EXPECT_EQ(wheel().balancetxt->text, "Balance: 777");
    EXPECT_EQ(wheel().winlose->text, "");
    EXPECT_EQ(wheel().resulttext->text, "0");
    EXPECT_EQ(wheel().winlose->color, games::drawColour);
    EXPECT_EQ(wheel().resulttext->color, games::drawColour);
    EXPECT_TRUE(wheel().spinblock->activeSelf());
    EXPECT_FALSE(wheel().spinbut->GetComponent<platform::Outline>()->enabled);
    EXPECT_EQ(wheel().blackbtntxt->text, "200"); // the result reset leaves the bets alone

    prefs().SetInt("Coins", 555);
    // Leaving for the profile goes further than tapping the trade tab again: the bets are cleared
    // too, and the input becomes empty, where a finished spin leaves "0".
    Value("call MainMenu.profile");
    EXPECT_EQ(wheel().balance, 555);
    EXPECT_EQ(wheel().balancetxt->text, "Balance: 555");
    for (const auto* text : {&wheel().orangebtntxt, &wheel().blackbtntxt, &wheel().greenbtntxt})
        EXPECT_EQ((*text)->text, "0");
    EXPECT_EQ(Input(), "");
}

// No bare amount stands on the panel before there is a result, nor after a tab change clears the word.
TEST_F(SpinTest, TheNetAmountShowsOnlyWithAResult) {
    // A frame has to pass before the visibility is read, here and after the tab change. The object
    // itself is what must be hidden, since its text is "0" after a reset and not empty.
    Value("wait 0.01");
    EXPECT_FALSE(wheel().resulttext->gameObject().activeSelf());
    Bet("50", "Orangebtn");
    SpinTo(orangeAt);
    EXPECT_TRUE(wheel().resulttext->gameObject().activeSelf());
    EXPECT_EQ(wheel().resulttext->text, "+40");
    Value("call MainMenu.tradeshow");
    Value("wait 0.01");
    EXPECT_FALSE(wheel().resulttext->gameObject().activeSelf());
}

} // namespace
