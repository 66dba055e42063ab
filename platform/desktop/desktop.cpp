// The desktop main loop: frames paced by sleeping to the frame-rate target, never by vsync or spinning.
#include "platform/desktop/desktop.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <thread>

#include "platform/desktop/window.h"
#include "platform/engine.h"

namespace desktop {

namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

// A stall (a dragged window, a debugger) does not fast-forward the game.
constexpr double kLongestFrame = 0.1;

// Runs one console command per line. Returns 2 when the script or the console is missing, 0 when
// HandleEvents ends the run, and -1 at the end of the script, which sends RunFrames on into its
// normal loop.
int RunScript(DesktopWindow& window, const DesktopOptions& options) {
    std::ifstream script(options.scriptFile);
    if (!script) {
        std::cerr << "knifecase: cannot read the script " << options.scriptFile << "\n";
        return 2;
    }
    if (!options.runCommand) {
        std::cerr << "knifecase: no console to run the script with\n";
        return 2;
    }
    for (std::string line; std::getline(script, line);) {
        const std::string reply = options.runCommand(line);
        if (!reply.empty()) std::cout << reply << std::endl;
        // A command may have run frames that freed objects: draw anew before events are hit-tested.
        window.Draw();
        window.Present();
        if (!window.HandleEvents()) return 0;
    }
    return -1;
}

WindowOptions Placed(const DesktopOptions& options) {
    WindowOptions placed{options.fullscreen, 1280, 720, true, options.linkProgram};
    if (options.windowStateFile.empty()) return placed;
    std::string problem;
    const std::optional<WindowState> state = LoadWindowState(options.windowStateFile, &problem);
    // Only a reported problem is printed; a missing state without one falls back to the defaults
    // silently.
    if (!problem.empty()) std::cerr << "knifecase: " << problem << "; the window opens at its defaults\n";
    if (!state) return placed;
    placed.x = state->x;
    placed.y = state->y;
    placed.width = state->width;
    placed.height = state->height;
    // Either side can turn fullscreen on, so a saved windowed state does not cancel the option.
    placed.fullscreen = options.fullscreen || state->fullscreen;
    return placed;
}

int RunFrames(platform::Engine& engine, DesktopWindow& window, const DesktopOptions& options) {
    if (!engine.scene.Loaded()) engine.StartScene();
    window.Draw();
    window.Present();
    if (!options.scriptFile.empty())
        if (const int status = RunScript(window, options); status >= 0) return status;

    const bool screenshot = !options.screenshotFile.empty();
    // Taken after the script, so its running time counts neither in the first step nor in the
    // screenshot delay.
    Clock::time_point last = Clock::now();
    const Clock::time_point shotAt =
        last + std::chrono::duration_cast<Clock::duration>(Seconds(std::max(0.0, options.screenshotAfter)));
    for (;;) {
        const Clock::time_point start = Clock::now();
        // Time over the limit is dropped, not caught up later: a stall of 2 seconds advances the
        // game by 0.1.
        const double elapsed = std::min(Seconds(start - last).count(), kLongestFrame);
        last = start;
        if (!window.HandleEvents()) return 0;
        window.Step(elapsed);
        const bool shoot = screenshot && start >= shotAt;
        const bool drawn = window.Draw(shoot);
        // The first frame at or after shotAt ends the run, with status 0 when the picture was
        // saved and 1 when not.
        if (shoot) {
            const std::string error = window.SaveScreenshot(options.screenshotFile);
            if (!error.empty()) std::cerr << "knifecase: " << error << "\n";
            return error.empty() ? 0 : 1;
        }
        if (drawn) window.Present();
        // Counted from the start of the frame, so the work is part of it: with a target of 1/60
        // second and 5 ms of work, about 11.7 ms are slept. A frame already over its target does
        // not sleep.
        std::this_thread::sleep_until(
            start + std::chrono::duration_cast<Clock::duration>(Seconds(engine.FrameSeconds())));
    }
}

} // namespace

int RunDesktop(platform::Engine& engine, const DesktopOptions& options) {
    DesktopWindow window(engine, Placed(options));
    if (std::string error = window.Open(); !error.empty()) {
        std::cerr << "knifecase: " << error << "\n";
        return 1;
    }
    const int status = RunFrames(engine, window, options);
    // Reached from each way out of RunFrames, failures included, but not when the window failed to
    // open. A failed save is printed and leaves the status unchanged.
    if (!options.windowStateFile.empty())
        if (std::string error = SaveWindowState(options.windowStateFile, window.State()); !error.empty())
            std::cerr << "knifecase: " << error << "\n";
    return status;
}

} // namespace desktop
