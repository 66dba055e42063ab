// Promo codes against the embedded backend: the slots asked in their order, a code paid once per
// player, codes that differ in case or spaces, a slot's text taken exactly ("015" is not "15").
#include <gtest/gtest.h>

#include "menu/MainMenu.h"
#include "online_fixture.h"

namespace {

using platform::Json;

// Drives the promo code entry of the settings screen through console commands and checks the
// coins, notices, panel state and saved record that result. SetUp fills four of the backend's
// slots, gives the player 100 coins and opens the settings. Send then makes one full round of
// opening, typing, sending and waiting, and returns the slots asked. Comparing that list with
// allSlots or a prefix of it pins both the order of asking and the point where the check stops.
const std::string box = "MainMenu/Screen/settingspan/SettingsBox/";

class PromoCodesTest : public testing_support::OnlineFixture {
protected:
    void SetUp() override {
        OnlineFixture::SetUp();
        // The codes are named after their places in allSlots: slot 15 is asked sixth, 24 ninth,
        // 015 tenth and 25 last of fifteen.
        Value("server set promo.15 SIXTH");
        Value("server set promo.015 TENTH");
        Value("server set promo.24 NINTH");
        Value("server set promo.25 LAST");
        prefs().SetInt("Coins", 100);
        Value("call MainMenu.settings");
    }

    // Opens the entry, types the code and sends it with the screen's buttons; returns the slots asked.
    std::vector<std::string> Send(const std::string& code) {
        Value("tap " + box + "vvestpromo");
        Value("type MainMenu.inputpromo " + Json(code).dump());
        // Reading the log empties it, so the events taken below belong to this send alone.
        Value("log");
        Value("tap " + box + "inputpromooj/sendpromo");
        // One game second has to cover the whole chain of up to fifteen requests.
        Value("wait 1");
        std::vector<std::string> slots;
        for (const Json& request : Events("http")) {
            // Requests to other paths may be logged in the same second; they are passed over so
            // that only the order of the slots is compared.
            if (request["path"] != "/db/getdata8.php") continue;
            EXPECT_EQ(request["fields"]["Idpromo"], "1");
            slots.push_back(request["fields"]["Promo"]);
        }
        return slots;
    }
    int Coins() { return prefs().GetInt("Coins"); }
    // The entry is closed again: its button shown, the field and the progress indicator hidden.
    void ExpectClosed() {
        EXPECT_TRUE(Active("MainMenu.vvestpromo"));
        EXPECT_FALSE(Active("MainMenu.inputpromooj"));
        EXPECT_FALSE(Active("MainMenu.progbar"));
        EXPECT_FALSE(Active("MainMenu.sendpromo"));
    }
};

// The full round for a code that no slot holds. The entries are texts: "15" in sixth place and
// "015" in tenth are two slots.
const std::vector<std::string> allSlots{"4",  "5",   "9",   "10",  "14",  "15",  "19", "20",
                                        "24", "015", "115", "125", "135", "145", "25"};

TEST_F(PromoCodesTest, ACodePaysItsSlotsCoinsAfterTheSlotsBeforeIt) {
    struct Row {
        const char* code;
        std::size_t asked;
        int coins;
    };
    // The count includes the matching slot: SIXTH sits in slot 15, so 4, 5, 9, 10, 14 and 15 are
    // asked and 10000 is paid.
    const Row rows[] = {{"SIXTH", 6, 10000}, {"NINTH", 9, 20000}, {"TENTH", 10, 15000}, {"LAST", 15, 30000}};
    // The rows share one player, so the total runs on: 100, 10100, 30100, 45100, 75100.
    int coins = Coins();
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const std::vector<std::string> asked = Send(row.code);
        EXPECT_EQ(asked, std::vector<std::string>(allSlots.begin(), allSlots.begin() + row.asked));
        coins += row.coins;
        EXPECT_EQ(Coins(), coins);
        EXPECT_EQ(Text("MainMenu.moneytxt"), std::to_string(coins));
        EXPECT_EQ(Text("MainMenu.notetxt"),
                  "Congratulations! You have successfully used your promotional code! + " +
                      std::to_string(row.coins));
        // An assertion that stops the test, because back() on an empty list is undefined.
        ASSERT_FALSE(MainMenu::mainMenu->promo.empty());
        EXPECT_EQ(MainMenu::mainMenu->promo.back().name, row.code);
        EXPECT_EQ(MainMenu::mainMenu->promo.back().boolean, 1);
        ExpectClosed();
    }
    const Json saved = Json::parse(prefs().GetString("SaveData"));
    EXPECT_EQ(saved["money"], coins);
    // TENTH was the third code sent, hence index 2.
    EXPECT_EQ(saved["promo"][2], (Json{{"boolean", 1}, {"name", "TENTH"}}));
}

TEST_F(PromoCodesTest, ACodeIsPaidOncePerPlayerAlsoAfterTheRecordIsLoaded) {
    // The extra text lands in the middle of the record, so it must end with its own comma.
    LoadRecord(1, 0, R"("promo":[{"boolean":1,"name":"TENTH"}],)");
    const int coins = Coins();
    // A used code still goes through ten requests: it is refused when its slot matches, not before
    // asking.
    EXPECT_EQ(Send("TENTH").size(), 10u);
    EXPECT_EQ(Text("MainMenu.notetxt"), "You have already used this promotional code.");
    EXPECT_EQ(Coins(), coins);
    EXPECT_EQ(MainMenu::mainMenu->promo.size(), 1u);
    ExpectClosed();

    Send("SIXTH");
    // The first SIXTH pays 10000 and joins TENTH in the list; the repeat only changes the notice,
    // now in the other language.
    Value("pref set Language text Russian");
    Send("SIXTH");
    EXPECT_EQ(Text("MainMenu.notetxt"), "Вы уже использовали данный промокод");
    EXPECT_EQ(Coins(), coins + 10000);
    EXPECT_EQ(MainMenu::mainMenu->promo.size(), 2u);
}

// A refused code is not kept for the next one to be typed onto; one refused only for the spaces around
// it says so.
TEST_F(PromoCodesTest, ACodeMustMatchExactly) {
    const std::string unknown = "There is no such promotional code.";
    const std::string spaced =
        "There is no such promotional code. Type it without spaces before or after it.";
    const std::pair<const char*, const std::string*> rows[] = {{"sixth", &unknown}, {" SIXTH", &spaced},
                                                               {"SIXTH ", &spaced}, {"15", &unknown},
                                                               {"", &unknown},      {"NOSUCH", &unknown}};
    for (const auto& [code, notice] : rows) {
        SCOPED_TRACE(std::string("\"") + code + "\"");
        EXPECT_EQ(Send(code), allSlots);
        EXPECT_EQ(Text("MainMenu.notetxt"), *notice);
        EXPECT_EQ(Text("MainMenu.inputpromo"), "");
        EXPECT_EQ(Coins(), 100);
        ExpectClosed();
    }
    EXPECT_TRUE(MainMenu::mainMenu->promo.empty());
}

TEST_F(PromoCodesTest, ARewardOnAFullPurseStopsAtTheLimit) {
    // 2147480000 + 10000 would pass the largest 32-bit int, so only 3647 of the reward fits.
    prefs().SetInt("Coins", 2147480000);
    Send("SIXTH");
    EXPECT_EQ(Coins(), 2147483647);
    EXPECT_EQ(Text("MainMenu.moneytxt"), "2147483647");
    EXPECT_EQ(Json::parse(prefs().GetString("SaveData"))["money"], 2147483647);
}

// Any slot's failure ends the check with the entry open again; the same code can then be sent.
TEST_F(PromoCodesTest, AFailedRequestEndsTheCheckAndTheCodeCanBeSentAgain) {
    // The steps of Send are written out because the second attempt must neither reopen the entry
    // nor type again; that it pays shows the text stayed in the field.
    Value("tap " + box + "vvestpromo");
    Value("type MainMenu.inputpromo SIXTH");
    Value("net off");
    Value("tap " + box + "inputpromooj/sendpromo");
    Value("wait 1");
    EXPECT_FALSE(Active("MainMenu.progbar"));
    EXPECT_TRUE(Active("MainMenu.inputpromooj"));
    EXPECT_TRUE(Active("MainMenu.sendpromo"));
    EXPECT_TRUE(Active("MainMenu.vvestpromo"));
    EXPECT_EQ(Text("MainMenu.notetxt"), "The promotional code could not be checked. Please try again.");
    EXPECT_EQ(Coins(), 100);

    Value("net on");
    Value("tap " + box + "inputpromooj/sendpromo");
    Value("wait 1");
    EXPECT_EQ(Coins(), 10100);
    ExpectClosed();
}

} // namespace
