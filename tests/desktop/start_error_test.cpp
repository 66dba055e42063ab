// The game started from the desktop's menu: a start-up error shows in a message box besides stderr.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

#include "tests/desktop/support.h"
#include "tests/desktop/window_names.h"

// Starts the real game binary with broken input and checks that it reports the fault in a window
// and on stderr, then waits. Each case spawns the game in its own process group with stderr sent
// to a log, polls the X server for the box, kills the group and reads the log. Cases run one after
// another on the same display, so each box must be gone before the next case starts.
extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Case {
    const char* what;
    std::vector<std::string> flags;
    std::string says;
};

TEST(StartError, ShowsInAMessageBoxAndOnStderr) {
    REQUIRE_DISPLAY();
    const fs::path dir = fs::temp_directory_path() / ("knifecase-start-error-" + std::to_string(getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "bad.conf") << "no equals sign here\n";
    // The no-assets folder is never created, which is what makes the first case fail.
    const Case cases[] = {
        {"missing game data", {}, "cannot be read from " + (dir / "no-assets").string()},
        {"bad config", {"--config", (dir / "bad.conf").string()}, (dir / "bad.conf").string()},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = {KNIFECASE_BINARY_DIR "/knifecase", "--data-dir", dir.string()};
        args.insert(args.end(), c.flags.begin(), c.flags.end());
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must not change from this point
        // until the spawn.
        for (auto& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        const std::string log = (dir / "stderr.log").string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 2, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child copies the environment when spawned, so the variable is needed only around
        // that call and is removed before the next case.
        if (c.flags.empty()) setenv("KNIFECASE_ASSETS", (dir / "no-assets").c_str(), 1);
        // A group of its own: SDL shows the box from a child process, which must go with the game.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 makes the child's own pid its group id, which is what kill(-pid) relies on.
        posix_spawnattr_setpgroup(&attributes, 0);
        pid_t pid = -1;
        ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ), 0);
        posix_spawnattr_destroy(&attributes);
        unsetenv("KNIFECASE_ASSETS");
        posix_spawn_file_actions_destroy(&actions);

        const auto boxShown = [] {
            const auto names = desktop_test::TopLevelWindowNames(desktop_test::Display());
            return std::find(names.begin(), names.end(), "knifecase") != names.end();
        };
        bool shown = false;
        // Polls for up to 200 x 50 ms = 10 seconds and stops as soon as the box is seen.
        for (int i = 0; i < 200 && !(shown = boxShown()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        int status = 0;
        // With WNOHANG, waitpid returns 0 while the child is still running. This has to be asked
        // before the kill, which would end it anyway.
        const bool stillWaiting = waitpid(pid, &status, WNOHANG) == 0;
        kill(-pid, SIGKILL);
        waitpid(pid, &status, 0);
        // A box left over from this case would be taken for the next one's.
        for (int i = 0; i < 200 && boxShown(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(shown) << c.what << ": no message box";
        EXPECT_TRUE(stillWaiting) << c.what << ": the game ended without waiting for the player";
        std::ifstream in(log);
        const std::string output{std::istreambuf_iterator<char>(in), {}};
        EXPECT_NE(output.find(c.says), std::string::npos) << c.what << ": " << output;
    }
    fs::remove_all(dir);
}

} // namespace
