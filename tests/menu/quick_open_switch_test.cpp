// The quick open switch: it sets "QuickOpen" and the device keeps it across starts, though the settings
// store is wiped at each.
#include <gtest/gtest.h>

#include <filesystem>

#include "../game_fixture.h"
#include "menu/QuickOpenSwitch.h"
#include "platform/engine.h"

namespace {

// One complete start of the game on the given device file. Destroying the object ends that run, so
// several in a row act as restarts. A build error is kept in error for the test to check, and the
// scene isn't started then.
class Launch {
public:
    explicit Launch(const std::string& file) {
        // The file is opened before the game is built and started, so the kept value is available
        // when the start restores it.
        engine.local.Open(file);
        error = content::BuildGame(engine);
        if (error.empty()) engine.StartScene();
        engine.RunFor(0.05);
    }
    platform::Engine engine{testing_support::HeadlessOptions()};
    std::string error;
};

TEST(QuickOpenSwitchTest, TheSwitchIsKeptAcrossStarts) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path() / "knifecase-quick-open";
    // Removes what an interrupted earlier run may have left, since the first start must find no
    // stored switch.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    const std::string file = (folder / "device-settings").string();
    {
        // The inner block destroys this engine before the next start opens the same file.
        Launch first(file);
        ASSERT_EQ(first.error, "");
        EXPECT_EQ(first.engine.prefs.GetInt("QuickOpen"), 0);
        QuickOpenSwitch::quickOpenSwitch->Switch();
        EXPECT_EQ(first.engine.prefs.GetInt("QuickOpen"), 1);
        EXPECT_GT(QuickOpenSwitch::quickOpenSwitch->knob->rect.anchoredPosition.x, 0);
    }
    {
        Launch second(file);
        ASSERT_EQ(second.error, "");
        EXPECT_EQ(second.engine.prefs.GetInt("QuickOpen"), 1) << "back after the start's wipe";
        EXPECT_GT(QuickOpenSwitch::quickOpenSwitch->knob->rect.anchoredPosition.x, 0);
        // Switches back off without checking it here. The third start must then read 0, which
        // shows that turning off is kept as well as turning on.
        QuickOpenSwitch::quickOpenSwitch->Switch();
    }
    Launch third(file);
    EXPECT_EQ(third.engine.prefs.GetInt("QuickOpen"), 0);
    std::filesystem::remove_all(folder);
}

} // namespace
