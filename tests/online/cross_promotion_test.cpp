// The cross-promotion banner against the embedded backend: shown once per promotion number to players
// with at least 50 cases, its play button and its close control, and links it refuses to open.
#include <gtest/gtest.h>

#include "online_fixture.h"

namespace {

using platform::Json;

class CrossPromotionTest : public testing_support::OnlineFixture {
protected:
    // The base class must set up first, because the server commands go through the running game.
    // The image comes from the game's own assets folder.
    void SetUp() override {
        OnlineFixture::SetUp();
        Value("server set promotion.url https://play.google.com/store/apps/details?id=com.velmogames.other");
        Value("server set promotion.image " + std::string(KNIFECASE_ASSETS_DIR) + "/UI/coin.png");
    }

    // The check as keeping or selling a won knife starts it; returns the paths it asked for.
    std::vector<std::string> Check(int cases, int promotion, int lastrekl) {
        // Both sides of the comparison are set on each call: the player's cases and last seen
        // number in the settings, and the current promotion number on the server.
        prefs().SetInt("CaseCount", cases);
        prefs().SetInt("Lastrekl", lastrekl);
        Value("server set promotion " + std::to_string(promotion));
        // Clears the log, so that only requests made by this check are counted.
        Value("log");
        Value("call SaveLoad.Reklgamecheck");
        Value("wait 0.5");
        std::vector<std::string> paths;
        // Other requests may be logged in the same half second, so only paths under the promotion
        // folder are kept.
        for (const Json& request : Events("http"))
            if (std::string(request["path"]).starts_with("/db/reklgame/")) paths.push_back(request["path"]);
        return paths;
    }
    bool BannerUp() { return Active("SaveLoad.rekl"); }
};

TEST_F(CrossPromotionTest, TheBannerShowsForANewPromotionToPlayersWithFiftyCases) {
    struct Row {
        const char* what;
        int cases, promotion, lastrekl;
        bool shown;
    };
    // The first three rows each stop the banner: 49 is one case short, 0 means no promotion, and 3
    // equals the number already seen. The last row shows that the numbers are compared for being
    // different, not for being higher, since 2 after 4 is shown again.
    const Row rows[] = {
        {"49 cases", 49, 4, 0, false},
        {"no promotion", 50, 0, 0, false},
        {"promotion already shown", 50, 3, 3, false},
        {"a new promotion", 50, 4, 3, true},
        {"an earlier promotion again", 120, 2, 4, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::vector<std::string> asked = Check(row.cases, row.promotion, row.lastrekl);
        ASSERT_FALSE(asked.empty());
        EXPECT_EQ(asked.front(), "/db/reklgame/reklvklvexa.php");
        // The number is always asked for first. A check that shows nothing ends there with one
        // request, while showing the banner takes two more.
        EXPECT_EQ(asked.size(), row.shown ? 3u : 1u);
        EXPECT_EQ(BannerUp(), row.shown);
        EXPECT_EQ(Active("MainMenu.blockimage"), row.shown);
        // The number is recorded as soon as the banner is shown, before it is played or closed. If
        // nothing is shown, it stays as it was.
        EXPECT_EQ(prefs().GetInt("Lastrekl"), row.shown ? row.promotion : row.lastrekl);
        if (!row.shown) continue;
        EXPECT_TRUE(Active("SaveLoad.playnow"));
        EXPECT_EQ(Value("get SaveLoad.reklimage.@sprite"), "vexaimage");
        // Closes the banner and its blocker, so the next row starts without them.
        Value("call SaveLoad.CloseRekl");
    }
}

TEST_F(CrossPromotionTest, PlayOpensTheLinkAndTheSavedNumberKeepsTheBannerAway) {
    Check(60, 4, 0);
    ASSERT_TRUE(BannerUp());
    Value("tap MainMenu/rekl/playnow");
    EXPECT_EQ(Links(),
              std::vector<std::string>{"https://play.google.com/store/apps/details?id=com.velmogames.other"});
    EXPECT_FALSE(BannerUp());
    EXPECT_FALSE(Active("MainMenu.blockimage"));
    // The tap also has to save the record: the number is read from the saved text here, not from
    // the setting.
    EXPECT_EQ(Json::parse(prefs().GetString("SaveData"))["lastrekl"], 4);
    // The check is given the number that the first showing stored, so 4 meets 4. The single
    // request shows that it stopped after asking for the number.
    EXPECT_EQ(Check(60, 4, prefs().GetInt("Lastrekl")).size(), 1u);
    EXPECT_FALSE(BannerUp());
}

TEST_F(CrossPromotionTest, ClosingSavesAndOpensNothing) {
    Check(60, 5, 4);
    Value("tap MainMenu/rekl/CloseRekl");
    EXPECT_FALSE(BannerUp());
    EXPECT_TRUE(Links().empty());
    // Closing alone writes the new number 5 over the earlier 4 into the saved record, so no visit
    // to the link is needed.
    EXPECT_EQ(Json::parse(prefs().GetString("SaveData"))["lastrekl"], 5);
}

TEST_F(CrossPromotionTest, OnlyWebAndStoreLinksAreOpened) {
    // The scheme decides, and its letter case doesn't matter: "HTTP" is accepted and the link is
    // passed on exactly as written. Other schemes and an empty link open nothing.
    const std::pair<const char*, bool> links[] = {{"market://details?id=com.velmogames.other", true},
                                                  {"HTTP://example.com/game", true},
                                                  {"file:///etc/passwd", false},
                                                  {"javascript:alert(1)", false},
                                                  {"", false}};
    int promotion = 10;
    for (const auto& [link, opened] : links) {
        SCOPED_TRACE(link);
        // Dumping as JSON puts the link in quotes, so the empty one still reaches the command as
        // an argument.
        Value("server set promotion.url " + Json(link).dump());
        // The number runs from 11 to 15 against a last seen 0, so the banner is due on every pass.
        Check(60, ++promotion, 0);
        Value("call SaveLoad.DownloadGameRekl");
        EXPECT_EQ(Links(), opened ? std::vector<std::string>{link} : std::vector<std::string>{});
        // The banner goes away even when its link was refused.
        EXPECT_FALSE(BannerUp());
    }
}

} // namespace
