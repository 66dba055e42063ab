// RunDesktop as the game binary uses it: a script through the console hook, then a screenshot and exit.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/desktop/desktop.h"
#include "platform/engine.h"
#include "tests/desktop/support.h"

using namespace desktop_test;
namespace fs = std::filesystem;

namespace {

constexpr platform::Color kPanel{0.2f, 0.7f, 0.3f, 1};

class RunTest : public WindowTest {
protected:
    // The process id keeps test processes that run side by side out of each other's files.
    fs::path dir = fs::temp_directory_path() / ("knifecase-desktop-run-" + std::to_string(getpid()));
    void SetUp() override {
        WindowTest::SetUp();
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

} // namespace

TEST_F(RunTest, PlaysTheScriptThenSavesTheWindowAndExits) {
    Panel("Panel", content::Place::Anchored({1, 0}, {-20, 20}, {200, 100}), kPanel);
    {
        // The inner block closes the stream, so the script is fully on disk before RunDesktop
        // reads it.
        std::ofstream script(dir / "script.txt");
        script << "tap Panel\n# a comment\nwait 1\n";
    }
    std::vector<std::string> lines;
    desktop::DesktopOptions options;
    options.screenshotFile = (dir / "shot.png").string();
    options.screenshotAfter = 0.2;
    options.scriptFile = (dir / "script.txt").string();
    // Stands in for the game's console: it notes each line and answers with success. The comment
    // line of the script arrives here like the others.
    options.runCommand = [&](const std::string& line) {
        lines.push_back(line);
        return std::string(R"({"ok":true})");
    };
    // There is no Open() in this test, as RunDesktop loads the scene and shows the window itself,
    // and returns only when it is done.
    ASSERT_EQ(desktop::RunDesktop(engine, options), 0);
    EXPECT_EQ(lines, (std::vector<std::string>{"tap Panel", "# a comment", "wait 1"}));
    EXPECT_TRUE(engine.scene.Loaded());
    EXPECT_GT(engine.time.frameCount, 2);
    const Picture shot = LoadPng(options.screenshotFile);
    ASSERT_EQ(shot.width, 1280);
    // The panel sits in the bottom right corner, 20 units in from both edges.
    EXPECT_LT(shot.At(1280 - 30, 720 - 30).Distance(ToRgb(kPanel)), 8);
    // The panel covers 1060 to 1260 across and 600 to 700 down. The pixel at 1250 is inside it,
    // while this one at 1270 falls in the margin and stays black.
    EXPECT_LT(shot.At(1280 - 10, 720 - 30).Distance({0, 0, 0}), 8);
}

TEST_F(RunTest, AScriptThatCannotRunEndsWithStatusTwo) {
    desktop::DesktopOptions options;
    options.screenshotFile = (dir / "shot.png").string();
    options.scriptFile = (dir / "missing.txt").string();
    // A hook is present here, so the missing file is the one reason for the failure.
    options.runCommand = [](const std::string&) { return std::string(); };
    EXPECT_EQ(desktop::RunDesktop(engine, options), 2);
    // The temporary stream is closed at the end of the statement, so the script exists and now
    // only the hook is absent.
    std::ofstream(dir / "script.txt") << "log\n";
    options.scriptFile = (dir / "script.txt").string();
    options.runCommand = nullptr;
    EXPECT_EQ(desktop::RunDesktop(engine, options), 2);
    EXPECT_FALSE(fs::exists(options.screenshotFile));
}

TEST_F(RunTest, TheGameOpensOnlyWebAndStoreLinks) {
    const fs::path opener = dir / "opener", record = dir / "record";
    // A small shell script takes the place of the system's link opener and appends each address it
    // is given to the record.
    std::ofstream(opener) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << record.string() << "'\n";
    fs::permissions(opener, fs::perms::owner_all);
    Open(desktop::WindowOptions{false, 1280, 720, false, opener.string()});
    // Drops the events gathered so far, so the two counted below come from the refused link.
    engine.TakeEvents();
    engine.OpenURL("file:///etc/passwd");
    const std::vector<platform::Json> events = engine.TakeEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1]["text"], "link: not a web or store link: file:///etc/passwd");
    engine.OpenURL("market://details?id=com.studio.game");
    // The shell makes the file before it writes the line: wait for the whole line.
    std::string opened;
    // The opener runs as a process of its own, so its output is polled for up to about five
    // seconds. If none comes, the string stays empty and the comparison fails.
    for (int i = 0; i < 500; ++i) {
        std::ifstream in(record);
        std::stringstream text;
        text << in.rdbuf();
        if (text.str().ends_with('\n')) {
            opened = text.str().substr(0, text.str().size() - 1);
            break;
        }
        SDL_Delay(10);
    }
    // The store link is turned into its web address. The whole record is compared, so a refused
    // link that had reached the opener would show up as an extra line.
    EXPECT_EQ(opened, "https://play.google.com/store/apps/details?id=com.studio.game");
}
