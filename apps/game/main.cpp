// knifecase: the game in a window, or headless with --automate, driven by the console on standard input.
#include <CLI/CLI.hpp>
#include <SDL2/SDL.h>
#include <iostream>

#include "apps/console/console.h"
#include "apps/game/config.h"
#include "apps/game/launch.h"
#include "content/odds_table.h"
#include "platform/desktop/desktop.h"
#include "platform/resources.h"

namespace {

int RunConsole(launch::Game& game) {
    game.StartScene();
    console::Console console(*game.engine, game.backend ? game.backend->Control() : console::ServerControl{});
    return console::RunConsole(console, std::cin, std::cout);
}

int RunWindow(launch::Game& game, desktop::DesktopOptions options) {
    console::Console console(*game.engine, game.backend ? game.backend->Control() : console::ServerControl{});
    options.runCommand = [&console](const std::string& line) { return console.Execute(line); };
    return desktop::RunDesktop(*game.engine, options);
}

// A player who started the game from the desktop's menu has no terminal to read the reason in, so the
// window's start also shows it in a message box. Headless and screenshot runs are read by scripts,
// which a box waiting for a click would hold up.
int StartFailed(const std::string& reason, bool windowed) {
    std::cerr << "knifecase: " << reason << "\n";
    if (windowed) SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "knifecase", reason.c_str(), nullptr);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"knifecase: open cases, collect knives."};
    launch::LaunchOptions launchOptions;
    launchOptions.clock = "2026-01-05 12:00:00";
    bool automate = false;
    app.add_flag("--automate", automate, "Run headless, driven by console commands on standard input");
    app.add_option("--server", launchOptions.server, "Backend base address (default: an embedded backend)");
    app.add_option("--seed", launchOptions.seed, "Seed of the random source (headless runs)");
    app.add_option("--clock", launchOptions.clock,
                   "Local date-time at start, \"YYYY-MM-DD HH:MM:SS\" (headless)");
    app.add_option("--device-language", launchOptions.deviceLanguage, "The device's system language");
    app.add_option("--device-id", launchOptions.deviceId, "The device's unique identifier");
    app.add_option("--data-dir", launchOptions.dataDir, "Folder of the embedded backend's database");
    app.add_option("--config", launchOptions.configFile, "Config file of key = value lines");

    desktop::DesktopOptions window;
    app.add_flag("--fullscreen", window.fullscreen, "Start in full screen (F11 toggles)");
    app.add_option("--screenshot", window.screenshotFile, "Save a PNG of the window and exit");
    app.add_option("--after", window.screenshotAfter, "Seconds to run before the screenshot")
        ->check(CLI::NonNegativeNumber);
    app.add_option("--script", window.scriptFile,
                   "Console commands to run in the window before the screenshot");

    bool odds = false;
    int rolls = 100000;
    app.add_flag("--odds", odds,
                 "Print every case's declared and observed grade chances and each knife's chance");
    app.add_option("--rolls", rolls, "Cards rolled per case for --odds")->check(CLI::PositiveNumber);
    app.set_version_flag("--version", "knifecase " KNIFECASE_VERSION);
    CLI11_PARSE(app, argc, argv);

    const bool windowed = !automate && !odds && window.screenshotFile.empty();
    std::string tried;
    launchOptions.assetsDir = platform::FindAssetsDir(platform::ProgramPath(argv[0]), &tried);
    if (launchOptions.assetsDir.empty())
        return StartFailed("no game data in " + tried + " (KNIFECASE_ASSETS names another folder)", windowed);
    if (odds) return content::RunOdds(launchOptions.assetsDir, rolls, launchOptions.seed, std::cout);
    launchOptions.headless = automate;
    launchOptions.waitForReplies = automate || !window.scriptFile.empty();
    std::string error;
    std::unique_ptr<launch::Game> game = launch::LaunchGame(launchOptions, &error);
    if (!game) return StartFailed(error, windowed);
    // A screenshot shows the window at its usual size and leaves the player's window where it was.
    if (window.screenshotFile.empty()) window.windowStateFile = launch::DefaultWindowStatePath();
    return automate ? RunConsole(*game) : RunWindow(*game, window);
}
