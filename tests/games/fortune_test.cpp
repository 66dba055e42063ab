// The fortune wheel: the three-hour gate by the server's clock, the drawn speeds' landing bands, the prize
// paid at the stop and the server time then saved.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "../game_fixture.h"
#include "../stub_backend.h"
#include "games/FortuneWheel.h"
#include "games/roulettebands.h"
#include "inventory/SaveWeapon.h"
#include "menu/MainMenu.h"
#include "platform/json.h"
#include "state/SaveData.h"

namespace {

using games::FortunePrize;

// Every test starts on the opened wheel screen with no spin time saved and a video marked as
// ready, so the first offer is already made. Tests that need a shut gate have to shut it
// themselves.
class FortuneTest : public testing_support::GameFixture {
protected:
    // The two prefs go in before the wheel is opened: captions are compared in English, and with
    // "precache" at 0 the gate would ask to wait for a video instead of offering a spin. The wait
    // lets the check that opening starts run to its end.
    void SetUp() override {
        GameFixture::SetUp();
        prefs().SetString("Language", "English");
        prefs().SetInt("precache", 1);
        Value("call MainMenu.Fortune");
        Value("wait 0.5");
    }
    FortuneWheel& wheel() { return *FortuneWheel::fortuneWheel; }
    MainMenu& menu() { return *MainMenu::mainMenu; }
    // Empty until a spin time has been saved. An empty time counts as no earlier spin, so the gate
    // is then open.
    std::string FortuneTime() { return prefs().GetString("FortuneTime"); }
    // Turns from rotation 0 at this speed through real physics steps until the wheel stops.
    int LandFrom(float speed) {
        // With the rotation reset, the landing depends on the speed alone. Setting isSpin by hand
        // goes round Spin(), so there is no random draw, no video and no gate. The wait must
        // outlast the slowest stop, which the isSpin check confirms before the angle is used.
        wheel().roulette->localRotation = 0;
        wheel().speed = speed;
        wheel().isSpin = true;
        Value("wait 9");
        EXPECT_FALSE(wheel().isSpin);
        return games::WheelAngle(wheel().roulette->localRotation);
    }
};

// Checks the first offer with no time saved, then a series of ages of the last spin. The two
// buttons exclude each other: one offers the spin, the other carries the caption with the time
// left.
TEST_F(FortuneTest, GateOffersASpinEveryThreeHoursByServerTime) {
    ASSERT_EQ(FortuneTime(), "");
    EXPECT_TRUE(menu().isfortune);
    EXPECT_TRUE(menu().fortunebut->activeSelf());
    EXPECT_EQ(menu().notetxt->text, "You can use the wheel of fortune");

    // Elapsed is in seconds since the saved spin time.
    struct Case {
        long long elapsed;
        const char* caption; // empty when the spin is offered
    };
    // The time left is rounded up to whole hours. After 3600 s, 10800 - 3600 = 7200 s remain,
    // shown as "less than 2 hours"; after 10740 s the last 60 s still read as 1 hour. At exactly
    // 10800 s the gate is open.
    const std::vector<Case> cases{{0, "The next chance is less than 3 hours away"},
                                  {3600, "The next chance is less than 2 hours away"},
                                  {10740, "The next chance is less than 1 hour away"},
                                  {10800, ""},
                                  {86400, ""}};
    for (const Case& c : cases) {
        // Each case saves a fresh time before the clock moves on, so elapsed counts from this save
        // and not from the start of the test or from the case before.
        Value("call FortuneWheel.CheckFortune");
        Value("wait 0.5");
        // Without a saved time the gate would be open anyway, and the offered cases would pass
        // without testing the three hours.
        ASSERT_NE(FortuneTime(), "");
        Value("server clock " + std::to_string(c.elapsed));
        Value("call MainMenu.CheckFortune");
        Value("wait 0.5");
        const bool offered = std::string(c.caption).empty();
        EXPECT_EQ(menu().isfortune, offered) << c.elapsed;
        EXPECT_EQ(menu().fortunebut->activeSelf(), offered) << c.elapsed;
        EXPECT_EQ(menu().fortunebut2->activeSelf(), !offered) << c.elapsed;
        if (!offered) {
            EXPECT_EQ(menu().fortunebut2txt->text, c.caption) << c.elapsed;
        }
    }
}

// A spin's time that the gate could not read back would keep the wheel shut for good.
TEST_F(FortuneTest, AServerTimeThatIsNoDateTimeIsNotKept) {
    // A good time is saved first, so there is something to lose. The assertion that it parses
    // matters: two empty strings would also compare equal at the end.
    Value("call FortuneWheel.CheckFortune");
    Value("wait 0.5");
    const std::string kept = FortuneTime();
    ASSERT_TRUE(platform::ParseDateTime(kept));
    testing_support::StubBackend stub;
    // The answer has status 200, so a check of the status alone would let it through; the text
    // itself has to be rejected. The stub is a local of the test and so lives until the last
    // request has been waited for.
    stub.Answer("/db/time.php", 200, "<html>busy</html>");
    config()["backend"] = stub.Start();
    Value("call FortuneWheel.CheckFortune");
    Value("wait 0.5");
    EXPECT_EQ(FortuneTime(), kept);
}

// Spin() draws a speed, but the wheel turns only once the video was watched. Closing it with false
// must therefore leave isSpin false, with both the spin button and its block hidden.
TEST_F(FortuneTest, AnAbandonedVideoPaysNothingAndTheNextOfferCanBeSpun) {
    Value("call FortuneWheel.Spin");
    menu().onRewardedVideoClosed(false);
    Value("wait 0.1");
    EXPECT_FALSE(wheel().isSpin);
    EXPECT_FALSE(wheel().spinbut->activeSelf());
    EXPECT_FALSE(wheel().spinblock->activeSelf());

    // Marks the next video as ready, without which the gate makes no offer. The spin button is
    // then checked with activeInHierarchy, which also needs its parents to be active, not just its
    // own flag.
    prefs().SetInt("precache", 1);
    Value("call MainMenu.CheckFortune");
    Value("wait 0.1");
    EXPECT_TRUE(menu().fortunebut->activeSelf());
    EXPECT_TRUE(wheel().spinbut->activeInHierarchy());
}

// An abandoned video leaves no empty button behind: the wheel says it waits for the next video, offers
// its spin again once that has loaded, and the screen under it keeps its own tabs.
TEST_F(FortuneTest, AfterAnAbandonedVideoTheWheelWaitsForTheNextAndThenOffersItsSpin) {
    // Visits an opened case and then the profile before the wheel, so that the case screen's tabs
    // have a state that a careless return from the video could change.
    Value("call MainMenu.caseandshop");
    Value("call casechoose.opencase 3");
    Value("wait 0.1");
    Value("call MainMenu.profile");
    Value("call MainMenu.Fortune");
    Value("wait 0.5");
    // The state is read instead of assumed, since the test only asks that closing the video leaves
    // it as it was.
    const bool caseTabsShown = Value("get CaseScript.upmenu.@active");
    Value("call FortuneWheel.Spin");
    menu().onRewardedVideoClosed(false);
    Value("wait 0.1");
    EXPECT_TRUE(menu().fortunebut2->activeSelf());
    EXPECT_FALSE(menu().fortunebut->activeSelf());
    EXPECT_EQ(menu().fortunebut2txt->text, "Wait for the video to load");
    EXPECT_EQ(Value("get CaseScript.upmenu.@active"), caseTabsShown);

    // Nothing here calls CheckFortune or sets "precache": the loaded event alone has to bring the
    // offer back and swap the two buttons.
    menu().onRewardedVideoLoaded(false);
    Value("wait 0.5");
    EXPECT_TRUE(menu().fortunebut->activeSelf());
    EXPECT_FALSE(menu().fortunebut2->activeSelf());
    EXPECT_TRUE(wheel().spinbut->activeInHierarchy());
}

// The wheel is checked again on every save; an offer already made is not announced again over the
// notice of what was saved.
TEST_F(FortuneTest, ASaveAnnouncesTheWheelOnlyWhenItsOfferIsNew) {
    // The offer must already stand. If it were new, announcing it after the save would be right
    // and the test would prove nothing.
    ASSERT_TRUE(menu().isfortune);
    Value("call MainMenu.FortuneOff");
    prefs().SetInt("Coins", 100000);
    Value("call MainMenu.caseandshop");
    Value("call Knifeshop.itemHolderList[2].ViewBuy");
    Value("wait 0.1");
    Value("call Buybutton.BuyKnife");
    // The purchase and the wheel write to the same notetxt. The text is taken right after the
    // purchase and compared again half a second later, when a check started by the save has had
    // time to overwrite it.
    const std::string bought = menu().notetxt->text;
    EXPECT_NE(bought.find("has bought for"), std::string::npos) << bought;
    Value("wait 0.5");
    EXPECT_EQ(menu().notetxt->text, bought);
}

// No spin time is saved here, so the three hours cannot be what shuts the gate; the missing video
// does it alone.
TEST_F(FortuneTest, NoVideoReadyAsksToWait) {
    prefs().SetInt("precache", 0);
    Value("call MainMenu.CheckFortune");
    Value("wait 0.1");
    EXPECT_FALSE(menu().isfortune);
    EXPECT_EQ(menu().fortunebut2txt->text, "Wait for the video to load");
}

// Pairs such as 45/46, 90/91 and 180/181 pin the edges: the upper edge belongs to the band below
// it. Coins own two sectors, one from 0 and one from 181. The last row shows that 359.6 is rounded
// and wraps to the coins at 0; cut down to 359 it would be Pink2.
TEST(FortuneBands, AnglesToPrizes) {
    const std::vector<std::pair<int, FortunePrize>> cases{{0, FortunePrize::Coins},
                                                          {45, FortunePrize::Coins},
                                                          {46, FortunePrize::SuperRed},
                                                          {90, FortunePrize::SuperRed},
                                                          {91, FortunePrize::Purple1},
                                                          {180, FortunePrize::Pink1},
                                                          {181, FortunePrize::Coins},
                                                          {225, FortunePrize::Coins},
                                                          {226, FortunePrize::Red},
                                                          {271, FortunePrize::Purple2},
                                                          {316, FortunePrize::Pink2},
                                                          {359, FortunePrize::Pink2},
                                                          {games::WheelAngle(359.6f), FortunePrize::Coins}};
    for (const auto& [angle, prize] : cases)
        EXPECT_EQ(games::FortuneBand(angle), prize) << angle;
}

// Both ends of every drawn range stop inside a band of the drawn category from a 0-degree start.
TEST_F(FortuneTest, DrawnSpeedsLandInTheirCategory) {
    // The value a picks the category and o varies the speed range within it. Purple and pink each
    // have two sectors with their own enumerators, so either one counts as a hit; both coin
    // sectors share one.
    struct Category {
        int a;
        std::vector<FortunePrize> prizes;
    };
    const std::vector<Category> categories{{0, {FortunePrize::Purple1, FortunePrize::Purple2}},
                                           {601, {FortunePrize::Coins}},
                                           {851, {FortunePrize::Pink1, FortunePrize::Pink2}},
                                           {951, {FortunePrize::Red}},
                                           {995, {FortunePrize::SuperRed}}};
    for (const Category& category : categories)
        for (int o = 0; o < 6; ++o) {
            const games::SpeedRange range = games::FortuneSpeedRange(category.a, o);
            for (float speed : {range.low, range.high}) {
                const FortunePrize prize = games::FortuneBand(LandFrom(speed));
                EXPECT_NE(std::find(category.prizes.begin(), category.prizes.end(), prize),
                          category.prizes.end())
                    << "a " << category.a << " o " << o << " speed " << speed;
            }
        }
}

// Two landings in a row, coins and then a knife, so that the second also shows what must stay
// unchanged from the first.
TEST_F(FortuneTest, StopPaysTheBandAndSavesTheServerTime) {
    const int coins = prefs().GetInt("Coins");
    LandFrom(games::FortuneSpeedRange(601, 0).low);
    // The saved time comes from the server, so its answer needs some frames after the stop before
    // the caption and the record can be compared.
    Value("wait 0.5");
    EXPECT_EQ(prefs().GetInt("Coins"), coins + 1000);
    EXPECT_EQ(wheel().winlose->text, "YOU WON");
    EXPECT_EQ(wheel().whatwin->text, "You won 1 000");
    EXPECT_FALSE(menu().fortunebut->activeSelf());
    EXPECT_EQ(menu().fortunebut2txt->text, "The next chance is less than 3 hours away");
    const std::string saved = FortuneTime();
    EXPECT_TRUE(platform::ParseDateTime(saved));
    SaveData record;
    // FromJsonText returns an error text, empty on success. The assertion stops the test before
    // fields of an unread record are compared.
    ASSERT_EQ(platform::FromJsonText(prefs().GetString("SaveData"), record), "");
    EXPECT_EQ(record.fortunetimedata, saved);
    ASSERT_EQ(record.history.size(), 1u);
    EXPECT_EQ(record.history[0].kind, "wheel");
    EXPECT_EQ(record.history[0].value, 1000);

    const std::size_t knives = SaveWeapon::saveWeapon->invitems.size();
    // Taken before the landing, so the knife paid must be the one the sector was already showing.
    platform::Sprite* superRed = wheel().superredim->sprite;
    // The gate has just shut for three hours, but LandFrom starts the wheel directly and is not
    // held back by it.
    LandFrom(games::FortuneSpeedRange(995, 0).low);
    ASSERT_EQ(SaveWeapon::saveWeapon->invitems.size(), knives + 1);
    EXPECT_EQ(SaveWeapon::saveWeapon->invitems.back().SpriteName, superRed->name);
    EXPECT_FALSE(SaveWeapon::saveWeapon->invitems.back().stattrack);
    EXPECT_EQ(prefs().GetInt("Coins"), coins + 1000);
    ASSERT_EQ(platform::FromJsonText(prefs().GetString("SaveData"), record), "");
    ASSERT_EQ(record.history.size(), 2u);
    // The history is newest first: the knife is now at index 0 and the coin win has moved to index
    // 1.
    EXPECT_EQ(record.history[0].SpriteName, superRed->name);
    EXPECT_TRUE(record.history[0].kept);
}

// Spins after the first start where the last one stopped; each must still pay the category it drew.
TEST_F(FortuneTest, SpinsOfOneRunPayTheDeclaredShares) {
    // Folds the sectors into the names used as keys in the declared shares; a name spelled
    // differently there would be counted as 0.
    const auto category = [](FortunePrize prize) {
        switch (prize) {
        case FortunePrize::Purple1:
        case FortunePrize::Purple2:
            return "purple";
        case FortunePrize::Pink1:
        case FortunePrize::Pink2:
            return "pink";
        case FortunePrize::Red:
            return "red";
        case FortunePrize::SuperRed:
            return "super red";
        case FortunePrize::Coins:
            break;
        }
        return "coins";
    };
    constexpr int spins = 300;
    std::map<std::string, int> paid;
    for (int i = 0; i < spins; ++i) {
        wheel().Spin();
        wheel().isSpin = true; // as a watched video does
        const float drawn = wheel().speed;
        wheel().Spin(); // a second tap while turning draws nothing
        ASSERT_EQ(wheel().speed, drawn);
        // Steps frame by frame to the stop instead of waiting a fixed time, since the 300 spins
        // differ in length.
        while (wheel().isSpin)
            Frame();
        ++paid[category(games::FortuneBand(games::WheelAngle(wheel().roulette->localRotation)))];
    }
    const std::vector<std::pair<std::string, double>> declared{
        {"purple", 0.601}, {"coins", 0.25}, {"pink", 0.1}, {"red", 0.04}, {"super red", 0.009}};
    for (const auto& [name, share] : declared) {
        const double expected = spins * share;
        // The margin is four standard deviations of a binomial count, plus 1. Purple expects 180.3
        // with a deviation of about 8.5, so about 35 either way; super red expects 2.7 with a
        // margin of about 7.5, so even no hit at all passes.
        EXPECT_NEAR(paid[name], expected, 4 * std::sqrt(expected * (1 - share)) + 1) << name;
    }
}

// The stop names the prize and lights only its sector; the next spin clears both.
TEST_F(FortuneTest, TheStopNamesThePrizeAndLightsItsSector) {
    // Collects every lit sector rather than asking for one, so comparing with a single name also
    // proves that the others are dark.
    const auto lit = [&] {
        std::vector<std::string> names;
        for (const auto& child : wheel().roulette->children())
            if (child->name.ends_with("glow") && child->activeSelf()) names.push_back(child->name);
        return names;
    };
    EXPECT_TRUE(lit().empty());
    LandFrom(games::FortuneSpeedRange(995, 0).low);
    const platform::Sprite* superRed = wheel().superredim->sprite;
    // The expected name is looked up through the sprite the sector shows, so the test does not
    // depend on which knife that is. Its type must be "red", the one the "Arcane" line belongs to.
    const auto knife = std::find_if(Knifelist().begin(), Knifelist().end(),
                                    [&](const Knifes& k) { return k.SpriteName == superRed->name; });
    ASSERT_NE(knife, Knifelist().end());
    ASSERT_EQ(knife->type, "red");
    EXPECT_EQ(wheel().prizetxt->text, knife->weapName + "\nArcane");
    EXPECT_EQ(wheel().prizeim->sprite, superRed);
    EXPECT_TRUE(wheel().prizeim->gameObject().activeSelf());
    EXPECT_EQ(lit(), std::vector<std::string>{"superredglow"});

    LandFrom(games::FortuneSpeedRange(601, 3).low); // from 0 again: the lower coin sector
    // U+200E is the left-to-right mark, an invisible character that is part of the text and so
    // must be in the expected string too.
    EXPECT_EQ(wheel().prizetxt->text, "\u200E+1 000");
    EXPECT_EQ(wheel().prizeim->sprite->name, "coin");
    EXPECT_EQ(lit(), std::vector<std::string>{"yellow2glow"});

    // Checked just after the start, so the clearing has to come from the spin beginning and not
    // from its next stop.
    wheel().speed = 300;
    wheel().isSpin = true;
    Value("wait 0.02");
    EXPECT_EQ(wheel().prizetxt->text, "");
    EXPECT_FALSE(wheel().prizeim->gameObject().activeSelf());
    EXPECT_TRUE(lit().empty());
}

} // namespace
