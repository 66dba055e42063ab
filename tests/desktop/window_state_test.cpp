// The window opens where it was left: size, place and full screen, read from and written to its state file.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/desktop/desktop.h"
#include "platform/desktop/windowstate.h"
#include "tests/desktop/support.h"

using namespace desktop_test;
namespace fs = std::filesystem;

namespace {

// Runs the real desktop window against a state file in a temporary folder and checks what it reads
// and writes there. Remember() plants a state before a run, Run() opens the window from it and
// returns the final screenshot, and Saved() loads what that run wrote, so the tests call them in
// that order. The F11 test skips the file and asks a window for its state, and the last test gives
// the loader bad text without a window.
class WindowStateTest : public WindowTest {
protected:
    fs::path dir = fs::temp_directory_path() / ("knifecase-window-state-" + std::to_string(getpid()));
    // SetUp makes `dir` but not `config` below it, so the first-run test also needs the run itself
    // to create the missing folder before it can save.
    std::string stateFile = (dir / "config" / "window-state").string();
    void SetUp() override {
        WindowTest::SetUp();
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }

    // One run of the window as the game makes it, ended by a screenshot; the shot shows the size.
    Picture Run() {
        desktop::DesktopOptions options;
        options.screenshotFile = (dir / "shot.png").string();
        options.windowStateFile = stateFile;
        EXPECT_EQ(desktop::RunDesktop(engine, options), 0);
        return LoadPng(options.screenshotFile);
    }
    void Remember(const std::string& text) {
        fs::create_directories(fs::path(stateFile).parent_path());
        // The temporary stream closes at the end of this statement, so the text is completely on
        // disk before a following Run() reads it.
        std::ofstream(stateFile) << text;
    }
    desktop::WindowState Saved() {
        std::string problem;
        const auto state = desktop::LoadWindowState(stateFile, &problem);
        EXPECT_EQ(problem, "");
        // A missing file gives no state and no problem text, so the check above would pass; the -1
        // values then make the size and place comparisons fail instead of reading an empty
        // optional.
        return state.value_or(desktop::WindowState{-1, -1, -1, -1, false});
    }
};

} // namespace

TEST_F(WindowStateTest, AFirstRunOpensAtTheDefaultSizeAndRemembersIt) {
    const Picture shot = Run();
    EXPECT_EQ(shot.width, 1280);
    EXPECT_EQ(shot.height, 720);
    const desktop::WindowState saved = Saved();
    EXPECT_EQ(saved.width, 1280);
    EXPECT_EQ(saved.height, 720);
    EXPECT_FALSE(saved.fullscreen);
}

TEST_F(WindowStateTest, TheRememberedSizePlaceAndFullScreenComeBack) {
    Remember("x = 40\ny = 30\nwidth = 900\nheight = 500\nfullscreen = 0\n");
    Picture shot = Run();
    EXPECT_EQ(shot.width, 900);
    EXPECT_EQ(shot.height, 500);
    desktop::WindowState saved = Saved();
    EXPECT_EQ(saved.x, 40);
    EXPECT_EQ(saved.y, 30);

    Remember("x = 40\ny = 30\nwidth = 900\nheight = 500\nfullscreen = 1\n");
    shot = Run();
    EXPECT_EQ(shot.width, 1920) << "full screen covers the whole screen";
    saved = Saved();
    EXPECT_TRUE(saved.fullscreen);
    EXPECT_EQ(saved.width, 900) << "the windowed size and place are kept for leaving full screen";
    EXPECT_EQ(saved.height, 500);
    EXPECT_EQ(saved.x, 40);
    EXPECT_EQ(saved.y, 30);
}

TEST_F(WindowStateTest, APlaceNoScreenShowsIsCentred) {
    Remember("x = 50000\ny = 50000\nwidth = 800\nheight = 600\nfullscreen = 0\n");
    EXPECT_EQ(Run().width, 800);
    const desktop::WindowState saved = Saved();
    // On the 1920 x 1080 screen an 800 x 600 window has its corner at 560, 240; only the place is
    // replaced, the remembered size stays.
    EXPECT_EQ(saved.x, (1920 - 800) / 2);
    EXPECT_EQ(saved.y, (1080 - 600) / 2);
}

TEST_F(WindowStateTest, F11LeavesTheWindowedSizeForLater) {
    Open(desktop::WindowOptions{false, 1000, 600, false});
    window->ToggleFullscreen();
    Frame();
    const desktop::WindowState state = window->State();
    EXPECT_TRUE(state.fullscreen);
    EXPECT_EQ(state.width, 1000);
    EXPECT_EQ(state.height, 600);
}

TEST(WindowStateFile, AFileThatIsNoStateIsReportedAndIgnored) {
    const fs::path file = fs::temp_directory_path() / ("knifecase-bad-state-" + std::to_string(getpid()));
    const struct {
        const char* text;
        const char* problem;
    } cases[] = {
        {"garbage\n", "is not a window state"},
        {"x = 1\ny = 2\nwidth = 800\nheight = 600\n", "is not a window state"},
        {"x = 1\ny = 2\nwidth = 800\nheight = 600\nfullscreen = 2\n", "is not a window state"},
        {"x = 1\ny = 2\nwidth = 80O\nheight = 600\nfullscreen = 0\n", "is not a window state"},
        {"x = 1\ny = 2\nwidth = 10\nheight = 600\nfullscreen = 0\n", "a window of 10 x 600 is not kept"},
        {"x = 1\ny = 2\nwidth = 800\nheight = 99999999\nfullscreen = 0\n", "is not kept"},
    };
    // The first four texts fail as a format: no fields, no `fullscreen` line, a flag of 2, and a
    // width ending in the letter O. The last two parse but hold a size outside the accepted range,
    // which gets a different message.
    for (const auto& c : cases) {
        std::ofstream(file) << c.text;
        std::string problem;
        EXPECT_FALSE(desktop::LoadWindowState(file.string(), &problem)) << c.text;
        EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << " -> " << problem;
    }
    fs::remove(file);
    // A fresh string, since the one in the loop held messages; empty here means the loader
    // reported nothing for the removed file.
    std::string problem;
    EXPECT_FALSE(desktop::LoadWindowState(file.string(), &problem));
    EXPECT_EQ(problem, "") << "a first start has no state and nothing to report";
}
