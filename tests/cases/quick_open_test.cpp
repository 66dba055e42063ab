// Quick open against the full roll, the won card's moment and the drop panel's grade, and Open again.
#include <gtest/gtest.h>

#include <map>

#include "case_fixture.h"
#include "cases/droptable.h"
#include "content/game.h"
#include "inventory/SaveWeapon.h"
#include "menu/MainMenu.h"
#include "platform/engine.h"

namespace {

struct Landing {
    std::string card, picture;
    double landed = -1; // game time from the confirmation until the strip rests over its card
};

// One paid opening of case 3 in a fresh game of this seed, run frame by frame to the drop panel.
Landing Open(std::uint64_t seed, bool quick) {
    platform::Engine engine{testing_support::HeadlessOptions(seed)};
    EXPECT_EQ(content::BuildGame(engine), "");
    engine.StartScene();
    engine.prefs.SetInt("Coins", 1000);
    engine.prefs.SetInt("QuickOpen", quick ? 1 : 0);
    MainMenu::mainMenu->caseandshop();
    casechoose& chooser = *casechoose::Casechoose;
    chooser.opencase(3);
    chooser.podtv(3);
    chooser.Ok();
    CaseScript& roulette = *CaseScript::cs;
    const double started = engine.time.time;
    Landing landing;
    while (!roulette.dropPan->activeSelf() && engine.time.time < started + 20) {
        engine.Frame(engine.FrameSeconds());
        if (landing.landed < 0 && roulette.winglow->activeSelf()) landing.landed = engine.time.time - started;
    }
    EXPECT_TRUE(roulette.dropPan->activeSelf());
    if (platform::GameObject* card = roulette.hit2.object()) {
        landing.card = card->name;
        landing.picture = card->GetChild(0)->GetComponent<platform::Image>()->sprite->name;
    }
    return landing;
}

TEST(QuickOpenTest, LandsQuicklyOnTheCardOfTheFullRollForEverySeed) {
    for (std::uint64_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const Landing full = Open(seed, false);
        const Landing quick = Open(seed, true);
        ASSERT_FALSE(full.card.empty());
        EXPECT_EQ(quick.card, full.card);
        EXPECT_EQ(quick.picture, full.picture);
        EXPECT_GT(full.landed, 7);
        EXPECT_GT(quick.landed, 0);
        EXPECT_LE(quick.landed, 1.5);
    }
}

class DropMomentTest : public testing_support::CaseFixture {
protected:
    platform::GameObject* UnderMarker() { return engine.Raycast({640, 360}, {0, 1}).object(); }
};

TEST_F(DropMomentTest, TheWonCardShinesBeforeThePanelNamesItsGrade) {
    engine.prefs.SetInt("Coins", 300);
    engine.prefs.SetString("Language", "French");
    Confirm(3);
    Value("until CaseScript.winglow.@active == true 20");
    EXPECT_FALSE(Value("get CaseScript.dropPan.@active"));
    const platform::GameObject* card = UnderMarker();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(roulette().winglow->position().x, card->position().x);
    Value("until CaseScript.dropPan.@active == true 2");
    EXPECT_FALSE(Value("get CaseScript.winglow.@active"));
    const std::map<std::string, std::string> french{
        {"purple", "Épique"}, {"pink", "Légendaire"}, {"red", "Arcane"}};
    EXPECT_EQ(roulette().dropgrade->text, french.at(StoppedCard().tag));
}

// Open again keeps the knife and rolls the same case at its price; short of coins it only says so.
TEST_F(DropMomentTest, OpenAgainKeepsTheKnifeAndChargesTheSameCaseOnceMore) {
    engine.prefs.SetInt("Coins", 600);
    Confirm(3);
    RollToStop();
    EXPECT_TRUE(Value("get CaseScript.openagainbttn.@visible"));
    EXPECT_EQ(Value("get CaseScript.openagainbttn.@child[2].@text"), "300");
    const std::string won = StoppedCard().GetChild(0)->GetComponent<platform::Image>()->sprite->name;
    const std::size_t owned = SaveWeapon::saveWeapon->invitems.size();
    Value("call CaseScript.OpenAgain");
    ASSERT_EQ(SaveWeapon::saveWeapon->invitems.size(), owned + 1);
    EXPECT_EQ(SaveWeapon::saveWeapon->invitems.back().SpriteName, won);
    EXPECT_EQ(engine.prefs.GetInt("Coins"), 0);
    EXPECT_EQ(engine.prefs.GetInt("CaseCount"), 2);
    EXPECT_TRUE(roulette().opencase);
    EXPECT_EQ(roulette().currentCase, 3);
    EXPECT_EQ(static_cast<int>(roulette().sp->childCount()), CaseScript::cardCount);

    Value("call CaseScript.OpenAgain"); // still rolling: nothing happens
    EXPECT_EQ(SaveWeapon::saveWeapon->invitems.size(), owned + 1);
    RollToStop();
    Value("call CaseScript.Sellknife");
    const int coins = engine.prefs.GetInt("Coins");
    ASSERT_LT(coins, 300);
    Value("log");
    Value("call CaseScript.OpenAgain"); // after the sale: the same case again, but the coins are short
    EXPECT_FALSE(roulette().opencase);
    EXPECT_EQ(engine.prefs.GetInt("Coins"), coins);
    EXPECT_EQ(MainMenu::mainMenu->notetxt->text, "You have not enough coins!");
    EXPECT_TRUE(Value("get casechoose.b[3].@visible"));
    EXPECT_EQ(Clips(), std::vector<std::string>{"ErrorSound"});
}

} // namespace
