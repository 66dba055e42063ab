// The rating prompt after a pink or red knife, its stars and buttons, the version check's update panel
// against the embedded backend, and the outward links.
#include <gtest/gtest.h>

#include "menu/MainMenu.h"
#include "online_fixture.h"

namespace {

using platform::Json;

// Checks the rating prompt, the update panel and the outward links by tapping the scene and
// reading back active flags, sprites, prefs and logged link events. WinRedKnifeAndKeepIt plays a
// case up to the point where the prompt can appear, and Stars reads which stars are lit. Links
// empties the log as it reads, so a test reads the log just before a tap to count only the pages
// opened from then on.
const std::string storePage = "market://details?id=com.velmogames.knifecase";

class RatingVersionTest : public testing_support::OnlineFixture {
protected:
    // Every knife of the catalogue counts as red, so whatever the strip stops on raises the prompt.
    void WinRedKnifeAndKeepIt() {
        // The loop must take references: changing copies would leave the catalogue alone and make
        // the prompt depend on the knife drawn.
        for (Knifes& knife : Knifelist())
            knife.type = "red";
        // Both values are set on each call, since some tests win twice and the second round must
        // start from the same state as the first.
        prefs().SetInt("Coins", 1000);
        prefs().SetInt("CaseCount", 20); // a player who has opened a few cases
        Confirm(3);
        // The strip has to come to rest before the knife can be kept.
        RollToStop();
        Value("call CaseScript.SaveKnife");
    }
    std::vector<std::string> Stars() {
        std::vector<std::string> stars;
        // The index runs from the leftmost star, so a rating of 3 shows as three lit sprites
        // followed by two unlit ones.
        for (int i = 0; i < 5; ++i)
            stars.push_back(Value("get MainMenu.zvconteiner.@child[" + std::to_string(i) + "].@sprite"));
        return stars;
    }
};

TEST_F(RatingVersionTest, TheStarsLightFromTheLeftAndShowTheRateButton) {
    const std::string on = "star_on", off = "star_off";
    EXPECT_EQ(Stars(), std::vector<std::string>(5, off));
    WinRedKnifeAndKeepIt();
    ASSERT_TRUE(Active("MainMenu.fivestar"));
    EXPECT_FALSE(Active("MainMenu.zvocenitbtn"));
    Value("tap MainMenu/fivestar/zvconteiner/star3");
    EXPECT_EQ(Stars(), (std::vector<std::string>{on, on, on, off, off}));
    EXPECT_TRUE(Active("MainMenu.zvocenitbtn"));
    // Ratings outside 1 to 5 are ignored, and the three stars already lit stay as they are.
    for (const int star : {0, 6, -1}) {
        Value("call MainMenu.Zvezda " + std::to_string(star));
        EXPECT_EQ(Stars(), (std::vector<std::string>{on, on, on, off, off}));
    }
    // A lower rating also puts stars out: going from 3 to 1 leaves one lit.
    Value("call MainMenu.Zvezda 1");
    EXPECT_EQ(Stars(), (std::vector<std::string>{on, off, off, off, off}));
    Value("call MainMenu.Zvezda 5");
    EXPECT_EQ(Stars(), std::vector<std::string>(5, on));
}

TEST_F(RatingVersionTest, RatingOpensTheStorePageAndEndsThePromptForGood) {
    WinRedKnifeAndKeepIt();
    ASSERT_TRUE(Active("MainMenu.fivestar"));
    Value("log");
    Value("tap MainMenu/fivestar/zvconteiner/star4");
    Value("tap MainMenu/fivestar/zvocenitbtn");
    EXPECT_EQ(Links(), std::vector<std::string>{storePage});
    EXPECT_EQ(prefs().GetInt("Like"), 1);
    EXPECT_FALSE(Active("MainMenu.fivestar"));
    EXPECT_FALSE(Active("MainMenu.blockimage"));
    // The rating is kept twice, as the Like pref and in the save record, so both are checked.
    EXPECT_EQ(Json::parse(prefs().GetString("SaveData"))["like"], 1);
    // A second win meets the condition for the prompt again; only the recorded rating holds it
    // back.
    WinRedKnifeAndKeepIt();
    EXPECT_FALSE(Active("MainMenu.fivestar"));
}

TEST_F(RatingVersionTest, LaterPutsThePromptOffForTheRun) {
    WinRedKnifeAndKeepIt();
    Value("tap MainMenu/fivestar/pozhebut");
    EXPECT_FALSE(Active("MainMenu.fivestar"));
    EXPECT_FALSE(Active("MainMenu.blockimage"));
    EXPECT_TRUE(Value("get MainMenu.pozhe"));
    WinRedKnifeAndKeepIt();
    EXPECT_FALSE(Active("MainMenu.fivestar"));
    // Putting the prompt off sets pozhe and leaves Like at 0, so it is not mistaken for a rating.
    EXPECT_EQ(prefs().GetInt("Like"), 0);
}

TEST_F(RatingVersionTest, TheLikeButtonElsewhereRecordsAndSavesToo) {
    Value("call MainMenu.profile");
    Value("log");
    Value("tap MainMenu/Screen/profilepanel/Actions/likebut");
    EXPECT_EQ(Links(), std::vector<std::string>{storePage});
    EXPECT_EQ(prefs().GetInt("Like"), 1);
    EXPECT_EQ(Json::parse(prefs().GetString("SaveData"))["like"], 1);
}

TEST_F(RatingVersionTest, TheUpdatePanelShowsWhenTheServersVersionDiffers) {
    // No version on the server: the request fails and the panel keeps its place in the scene.
    EXPECT_FALSE(Active("MainMenu.noverspan"));
    // Versions are compared as exact text, so a trailing space or a leading v counts as different.
    // The matching row comes after a differing one to show that the panel is hidden again.
    const std::pair<const char*, bool> versions[] = {
        {"2.0", true}, {"1.0", false}, {"1.0 ", true}, {"v1.0", true}};
    for (const auto& [version, outdated] : versions) {
        SCOPED_TRACE(version);
        // Dumping the version as JSON puts it in quotes, which keeps the trailing space of "1.0 "
        // inside the command's argument.
        Value("server set version " + Json(version).dump());
        Value("call MainMenu.GetVer");
        Value("wait 0.2");
        EXPECT_EQ(Active("MainMenu.noverspan"), outdated);
    }
    // The last row left the panel open, and a failed request must not close it.
    Value("net off");
    Value("call MainMenu.GetVer");
    Value("wait 0.2");
    EXPECT_TRUE(Active("MainMenu.noverspan"));
    Value("log");
    Value("tap MainMenu/noverspan/updatebut");
    EXPECT_EQ(Links(), std::vector<std::string>{storePage});
    EXPECT_TRUE(Active("MainMenu.noverspan"));
}

TEST_F(RatingVersionTest, TheOutwardLinksOpenTheirConfiguredPages) {
    Value("call MainMenu.settings");
    Value("log");
    Value("tap MainMenu/Screen/settingspan/SettingsBox/anothergame");
    Value("tap MainMenu/Screen/settingspan/VK");
    Value("tap MainMenu/Screen/settingspan/Facebook");
    EXPECT_EQ(Links(), (std::vector<std::string>{"market://details?id=com.velmogames.casesimulator",
                                                 "https://vk.com/velmogames",
                                                 "https://www.facebook.com/groups/velmogames"}));
    // A file address and a missing entry must each open nothing. The earlier call to Links has
    // emptied the log, so the final check covers just these two calls.
    config()["link.vk"] = "file:///etc/passwd";
    config().erase("store.othergame");
    Value("call MainMenu.VK");
    Value("call MainMenu.AnotherGames");
    EXPECT_TRUE(Links().empty());
}

} // namespace
