// Starting one game: the engine, the embedded backend unless a server is named, the scene.
#pragma once

#include <memory>
#include <string>

#include "apps/console/backend.h"
#include "apps/game/locale.h"
#include "platform/scene.h"

namespace launch {

struct LaunchOptions {
    bool headless = true;
    // Every frame waits for the backend's replies, so a script gives the same result every run.
    bool waitForReplies = true;
    std::string server;
    std::uint64_t seed = 1;
    std::string clock; // headless: the local date-time at start
    std::string deviceLanguage;
    std::string deviceId;
    std::string dataDir;
    std::string configFile; // empty: the defaults (headless) or the file at DefaultConfigPath (window)
    std::string assetsDir;
};

struct Game {
    // Out of line, so that the programs that start a game need not include the engine's header.
    ~Game();
    // First activation of everything in the scene.
    void StartScene();
    std::unique_ptr<platform::Engine> engine;
    std::unique_ptr<console::Backend> backend;
};

// The game with its scene built but not started; null with the reason when it cannot start.
std::unique_ptr<Game> LaunchGame(const LaunchOptions& options, std::string* error);

// The data folder of a desktop player: $XDG_DATA_HOME/knifecase, else ~/.local/share/knifecase.
std::string DefaultDataDir();

} // namespace launch
