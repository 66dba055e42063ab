// The desktop game: a real window that draws and plays whatever the scene holds.
#pragma once

#include <functional>
#include <string>

namespace platform {
class Engine;
}

namespace desktop {

struct DesktopOptions {
    bool fullscreen = false;
    // When set: run until screenshotAfter seconds have passed (after the script), save a PNG, exit.
    std::string screenshotFile;
    double screenshotAfter = 0;
    // Console commands, one a line, run in the open window before the screenshot wait.
    std::string scriptFile;
    // Runs one console command line and returns its reply.
    std::function<std::string(const std::string& line)> runCommand;
    // The program that opens links; it gets the link as its one argument.
    std::string linkProgram = "xdg-open";
    // When set: the window opens where this file says it was and writes its state there on closing.
    std::string windowStateFile;
};

// Opens the window, starts the scene if it has not started, and runs frames at the engine's frame-rate
// target until the window is closed or the screenshot is saved. Returns the process exit status.
int RunDesktop(platform::Engine& engine, const DesktopOptions& options);

} // namespace desktop
