// knifecase: the game. With --automate it runs headless and is driven by the console on standard input.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "apps/console/backend.h"
#include "apps/console/console.h"
#include "content/game.h"
#include "content/odds.h"
#include "platform/datetime.h"

namespace {

struct AutomateOptions {
    std::string server;
    std::uint64_t seed = 1;
    std::string clock = "2026-01-05 12:00:00";
    std::string deviceLanguage = "English";
    std::string deviceId;
    std::string dataDir;
};

std::string AssetsDir() {
    const char* overridden = std::getenv("KNIFECASE_ASSETS");
    return overridden && *overridden ? overridden : KNIFECASE_ASSETS_DIR;
}

int RunAutomation(const AutomateOptions& options) {
    const auto clock = platform::ParseDateTime(options.clock);
    if (!clock) {
        std::cerr << "knifecase: --clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" << options.clock << "\"\n";
        return 2;
    }
    platform::EngineOptions engineOptions;
    engineOptions.assetsDir = AssetsDir();
    engineOptions.seed = options.seed;
    engineOptions.clockStart = *clock;
    platform::Engine engine(engineOptions);
    engine.device.systemLanguage = options.deviceLanguage;
    if (!options.deviceId.empty()) engine.device.uniqueIdentifier = options.deviceId;
    std::string error;
    std::unique_ptr<console::Backend> backend;
    if (options.server.empty()) {
        backend = console::Backend::Start(engine, options.dataDir, &error);
        if (!backend) {
            std::cerr << "knifecase: the embedded backend did not start: " << error << "\n";
            return 1;
        }
        engine.config["backend"] = backend->BaseUrl();
    } else {
        engine.config["backend"] = options.server;
    }
    error = content::BuildGame(engine);
    if (!error.empty()) {
        std::cerr << "knifecase: " << error << "\n";
        return 1;
    }
    engine.StartScene();
    console::Console console(engine, backend ? backend->Control() : console::ServerControl{});
    return console::RunConsole(console, std::cin, std::cout);
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"knifecase: open cases, collect knives."};
    AutomateOptions automate;
    bool automateMode = false;
    app.add_flag("--automate", automateMode, "Run headless, driven by console commands on standard input");
    app.add_option("--server", automate.server, "Backend base address (default: an embedded backend)");
    app.add_option("--seed", automate.seed, "Seed of the random source");
    app.add_option("--clock", automate.clock, "Local date-time at start, \"YYYY-MM-DD HH:MM:SS\"");
    app.add_option("--device-language", automate.deviceLanguage, "The device's system language");
    app.add_option("--device-id", automate.deviceId, "The device's unique identifier");
    app.add_option("--data-dir", automate.dataDir, "Folder of the embedded backend's database");
    bool odds = false;
    int rolls = 100000;
    app.add_flag("--odds", odds,
                 "Print every case's declared and observed grade chances and each knife's chance");
    app.add_option("--rolls", rolls, "Cards rolled per case for --odds")->check(CLI::PositiveNumber);
    CLI11_PARSE(app, argc, argv);

    if (odds) return content::RunOdds(AssetsDir(), rolls, automate.seed, std::cout);

    if (!automateMode)
        std::cerr << "knifecase: the game window is not built yet; starting the automation console.\n";
    return RunAutomation(automate);
}
