// Betting: placing, changing and withdrawing bets, the amount editors, bad amounts and the spin cover.
#include <gtest/gtest.h>

#include "menu/MainMenu.h"
#include "roulette_fixture.h"

namespace {

// Checks how typed amounts become bets on the wheel's colours. A test enters a text, presses a
// colour button or calls an amount editor, then compares the shown stake, the input field, the
// wheel's balance and its colour flag. The wheel's balance moves with every bet, while the saved
// coins stay as they were. Most cases are table rows: some build on the row before, others reset
// the state first.
class BetsTest : public testing_support::RouletteFixture {
protected:
    std::string Staked(const std::string& text) { return Value("get WheelScript." + text + ".@text"); }
    std::string Notice() { return MainMenu::mainMenu->notetxt->text; }
};

// One player's evening at the orange button, from 1000 coins.
TEST_F(BetsTest, BetsArePlacedChangedCutAndWithdrawn) {
    // The rows form one sequence: each starts from the bet and balance the row before it left, so
    // they cannot be reordered. After 100 the balance is 900; 300 gives the 100 back and takes
    // 300, leaving 700. After 5000 is cut to 1000 the balance is 0, and 400 then leaves 0 + 1000 -
    // 400 = 600.
    struct Step {
        const char* typed;
        const char* text; // the orange bet text afterwards
        const char* input;
        int balance;
        bool holds;
    };
    const Step steps[] = {
        {"", "0", "", 1000, false},         // nothing typed: nothing bet
        {"0", "0", "0", 1000, false},       // a zero bet is no bet
        {"100", "100", "100", 900, true},   // a new bet
        {"300", "300", "300", 700, true},   // changed: the old amount comes back
        {"300", "0", "300", 1000, false},   // the same amount again withdraws it
        {"200", "200", "200", 800, true},   //
        {"0", "0", "0", 1000, false},       // "0" withdraws too
        {"5000", "1000", "1000", 0, true},  // more than the balance: the whole balance
        {"400", "400", "400", 600, true},   //
        {"9000", "1000", "1000", 0, true},  // a changed bet is cut the same way
        {"1000", "0", "1000", 1000, false}, //
        {" 70 ", "70", " 70 ", 930, true},  // spaces around a number are fine
    };
    for (const Step& step : steps) {
        Bet(step.typed, "Orangebtn");
        EXPECT_EQ(Staked("orangebtntxt"), step.text) << "typed " << step.typed;
        EXPECT_EQ(Input(), step.input) << "typed " << step.typed;
        EXPECT_EQ(wheel().balance, step.balance) << "typed " << step.typed;
        EXPECT_EQ(Value("get WheelScript.balancetxt.@text"), "Balance: " + std::to_string(step.balance));
        EXPECT_EQ(wheel().isOrange, step.holds) << "typed " << step.typed;
    }
    EXPECT_EQ(Coins(), 1000); // bets are paid only when the wheel starts
}

TEST_F(BetsTest, EachColourHoldsItsOwnBet) {
    Bet("100", "Orangebtn");
    Bet("200", "Blackbtn");
    Bet("50", "Greenbtn");
    EXPECT_EQ(Staked("orangebtntxt"), "100");
    EXPECT_EQ(Staked("blackbtntxt"), "200");
    EXPECT_EQ(Staked("greenbtntxt"), "50");
    // The colours do not replace one another: all three flags stand and the balance pays for each,
    // 1000 - 100 - 200 - 50 = 650.
    EXPECT_TRUE(wheel().isOrange && wheel().isBlack && wheel().isGreen);
    EXPECT_EQ(wheel().balance, 650);
}

TEST_F(BetsTest, BelowFiftyNoNewBetIsPlaced) {
    prefs().SetInt("Coins", 49);
    // Comes between writing the coins and betting, so that the wheel works with 49. That is one
    // below the limit, so a bet of 40 is ignored although the balance would cover it, and no
    // notice appears.
    Value("call MainMenu.tradeshow");
    Bet("40", "Blackbtn");
    EXPECT_EQ(Staked("blackbtntxt"), "0");
    EXPECT_FALSE(wheel().isBlack);
    EXPECT_EQ(wheel().balance, 49);
    EXPECT_FALSE(MainMenu::mainMenu->Note->activeSelf());
}

TEST_F(BetsTest, AmountsThatAreNoWholeCoinsAreRefusedWithANotice) {
    struct Row {
        const char* typed;
        bool held; // a bet of 100 is already on orange
        const char* notice;
    };
    const char* notNumber = "Enter your bet as a whole number of coins";
    const char* negative = "A bet cannot be negative";
    // 99999999999 is all digits but does not fit a 32-bit int, and is refused like a word instead
    // of being cut to the balance as 5000 is above. The empty text is refused only with a bet
    // held; with none, the first step of the evening above expects it to change nothing.
    const Row rows[] = {
        {"abc", false, notNumber}, {"12.5", false, notNumber}, {"99999999999", false, notNumber},
        {"-100", false, negative}, {"abc", true, notNumber},   {"", true, notNumber},
        {"-5", true, negative}};
    for (const Row& row : rows) {
        // Each row starts from the same state. The balance stays 1000 even when 100 is held, so a
        // refund given by mistake would show as 1100.
        wheel().SetBalance(1000);
        wheel().isOrange = row.held;
        wheel().orangebtntxt->text = row.held ? "100" : "0";
        // Cleared so that the notice of an earlier row cannot satisfy this one.
        MainMenu::mainMenu->notetxt->text.clear();
        Bet(row.typed, "Orangebtn");
        EXPECT_EQ(Notice(), row.notice) << row.typed;
        EXPECT_TRUE(MainMenu::mainMenu->Note->activeSelf()) << row.typed;
        // Reading the clips empties the log, so each row sees just its own sound.
        EXPECT_EQ(Clips(), std::vector<std::string>{"ErrorSound"}) << row.typed;
        EXPECT_EQ(Staked("orangebtntxt"), row.held ? "100" : "0") << row.typed;
        EXPECT_EQ(wheel().isOrange, row.held) << row.typed;
        EXPECT_EQ(wheel().balance, 1000) << row.typed;
        EXPECT_EQ(Input(), row.typed) << row.typed;
    }
    EXPECT_EQ(Coins(), 1000);
    Value("wait 4.6");
    EXPECT_FALSE(MainMenu::mainMenu->Note->activeSelf());
}

TEST_F(BetsTest, TheRefusalSpeaksThePlayersLanguage) {
    Value("call LokalizationManager.Russian");
    Bet("-1", "Greenbtn");
    EXPECT_EQ(Notice(), "Ставка не может быть отрицательной");
}

TEST_F(BetsTest, TheAmountEditorsFollowTheirTable) {
    struct Row {
        const char* op;
        int balance;
        const char* before;
        const char* after;
        bool click;
    };
    // Amounts run from 50 to 500000. Plus on an empty field counts from 50 and gives 51, Minus
    // counts down from 500000 and gives 499999. polbet halves in whole numbers, 301 to 150, and
    // lifts 99 / 2 = 49 to 50. On an empty field it halves the balance, but gives 250000 from that
    // balance upwards. x2bet leaves 600 alone because 1200 exceeds the balance of 1000.
    const Row rows[] = {
        {"Plus", 49, "100", "100", true},
        {"Plus", 1000, "", "51", true},
        {"Plus", 1000, "0", "51", true},
        {"Plus", 1000, "500000", "500000", true},
        {"Plus", 1000, "120", "121", true},
        {"Plus", 1000, "abc", "abc", true},
        {"Minus", 50, "100", "100", false},
        {"Minus", 1000, "", "499999", true},
        {"Minus", 1000, "0", "499999", true},
        {"Minus", 1000, "50", "50", true},
        {"Minus", 1000, "120", "119", true},
        {"Minus", 1000, "x", "x", true},
        {"Minbet", 50, "7", "50", false},
        {"Minbet", 49, "7", "7", false},
        {"Minbet", 1000, "abc", "abc", false},
        {"polbet", 49, "300", "300", false},
        {"polbet", 1000, "300", "150", false},
        {"polbet", 1000, "301", "150", false},
        {"polbet", 1000, "99", "50", false},
        {"polbet", 300000, "", "250000", false},
        {"polbet", 250000, "", "250000", false},
        {"polbet", 249999, "", "124999", false},
        {"polbet", 100, "", "50", false},
        {"polbet", 99, "", "50", false},
        {"polbet", 1000, "abc", "abc", false},
        {"x2bet", 49, "20", "20", false},
        {"x2bet", 1000, "300", "600", false},
        {"x2bet", 1000, "500", "1000", false},
        {"x2bet", 1000, "600", "600", false},
        {"x2bet", 1000, "", "100", false},
        {"x2bet", 1000, "0", "100", false},
        {"x2bet", 99, "", "", false},
        {"x2bet", 1000, "abc", "abc", false},
        {"allin", 49, "5", "5", false},
        {"allin", 1000, "5", "1000", false},
        {"allin", 600000, "", "500000", false},
        {"allin", 500000, "5", "500000", false},
        {"InputCorrect", 49, "300", "0", false},
        {"InputCorrect", 1000, "10", "50", false},
        {"InputCorrect", 1000, "-5", "50", false},
        {"InputCorrect", 1000, "499999", "499999", false},
        {"InputCorrect", 1000, "500000", "500000", false},
        {"InputCorrect", 1000, "500001", "500000", false},
        {"InputCorrect", 1000, "abc", "abc", false},
        {"InputCorrect", 1000, "", "", false},
    };
    for (const Row& row : rows) {
        wheel().SetBalance(row.balance);
        // Enter has to leave the text uncorrected: with a balance of 49 a correction would turn
        // the 7 of the Minbet row into 0, and that row expects 7.
        Enter(row.before);
        Value(std::string("call WheelScript.") + row.op);
        EXPECT_EQ(Input(), row.after)
            << row.op << " balance " << row.balance << " on \"" << row.before << "\"";
        EXPECT_EQ(Clips(), row.click ? std::vector<std::string>{"Click"} : std::vector<std::string>{})
            << row.op << " balance " << row.balance << " on \"" << row.before << "\"";
    }
}

TEST_F(BetsTest, EndingAnEditCorrectsTheAmount) {
    // No editor is called here: ending the edit must itself bring the amount into the range of 50
    // to 500000.
    Value("type WheelScript.betinput 10");
    EXPECT_EQ(Input(), "50");
    Value("type WheelScript.betinput 900000");
    EXPECT_EQ(Input(), "500000");
}

TEST_F(BetsTest, TheCoverLiftsWhileABetIsPlaced) {
    platform::GameObject& cover = *wheel().spinblock;
    platform::Outline& outline = *wheel().spinbut->GetComponent<platform::Outline>();
    EXPECT_TRUE(cover.activeSelf());
    EXPECT_FALSE(outline.enabled);
    Bet("100", "Blackbtn");
    // The cover is looked at only after a short wait, which gives the screen time to follow the
    // bet.
    Value("wait 0.01");
    EXPECT_FALSE(cover.activeSelf());
    EXPECT_TRUE(outline.enabled);
    // The same amount again withdraws the bet, so the cover must return.
    Bet("100", "Blackbtn");
    Value("wait 0.01");
    EXPECT_TRUE(cover.activeSelf());
    EXPECT_FALSE(outline.enabled);
}

} // namespace
