// Start-up of a game for the window or the console: clocks, device, backend, content.
#include "apps/game/launch.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>

#include "apps/game/config.h"
#include "content/game.h"
#include "platform/device_secret.h"
#include "platform/engine.h"

namespace launch {

namespace fs = std::filesystem;

namespace {

std::string EnvOr(const char* name, const std::string& absent) {
    const char* value = std::getenv(name);
    return value && *value ? value : absent;
}

std::string FirstWord(const fs::path& file) {
    std::ifstream in(file);
    std::string word;
    in >> word;
    return word;
}

// A desktop has no device identifier of its own: the first start draws one and keeps it in the data
// folder, readable by its owner alone.
std::string DesktopDeviceId(const fs::path& dataDir) {
    const fs::path file = dataDir / "device-id";
    if (std::string id = FirstWord(file); !id.empty()) {
        platform::MakePrivate(file.string());
        return id;
    }
    // 128 bits, so that no two desktops ever meet on one identifier.
    const std::string id = platform::NewDeviceSecret().substr(0, 32);
    platform::WritePrivateFile(file.string(), id + '\n');
    return id;
}

// The device secret lies beside the identifier. A folder that keeps nothing leaves the run's fresh
// secret, which then proves this run's account only.
std::string DeviceSecret(const fs::path& dataDir, std::string fresh, platform::Engine& engine) {
    const fs::path file = dataDir / "device-secret";
    if (std::string kept = FirstWord(file); platform::IsDeviceSecret(kept)) {
        platform::MakePrivate(file.string());
        return kept;
    }
    if (!platform::WritePrivateFile(file.string(), fresh + '\n'))
        engine.Log("the device secret cannot be kept in " + dataDir.string() +
                   ": it holds for this run only");
    return fresh;
}

} // namespace

std::string DefaultDataDir() {
    const std::string xdg = EnvOr("XDG_DATA_HOME", "");
    if (!xdg.empty()) return (fs::path(xdg) / "knifecase").string();
    return (fs::path(EnvOr("HOME", ".")) / ".local" / "share" / "knifecase").string();
}

Game::~Game() = default;

void Game::StartScene() {
    engine->StartScene();
}

std::unique_ptr<Game> LaunchGame(const LaunchOptions& options, std::string* error) {
    platform::EngineOptions engineOptions;
    engineOptions.assetsDir = options.assetsDir;
    engineOptions.seed = options.seed;
    engineOptions.virtualClock = options.headless;
    engineOptions.waitForReplies = options.waitForReplies;
    engineOptions.simulatedSignIn = options.headless;
    if (options.headless) {
        const auto clock = platform::ParseDateTime(options.clock);
        if (!clock) {
            *error = "--clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" + options.clock + "\"";
            return nullptr;
        }
        engineOptions.clockStart = *clock;
    } else {
        engineOptions.seed = std::random_device{}();
    }
    auto game = std::make_unique<Game>();
    game->engine = std::make_unique<platform::Engine>(engineOptions);
    platform::Engine& engine = *game->engine;

    std::string dataDir = options.dataDir;
    if (dataDir.empty() && !options.headless) dataDir = DefaultDataDir();
    std::error_code ec;
    if (!dataDir.empty()) fs::create_directories(dataDir, ec);
    if (!dataDir.empty()) engine.local.Open((fs::path(dataDir) / "device-settings").string());

    engine.device.appVersion = KNIFECASE_VERSION;
    engine.device.systemLanguage =
        options.deviceLanguage.empty()
            ? (options.headless ? "English" : LanguageOfLocale(EnvOr("LANG", "en")))
            : options.deviceLanguage;
    if (!options.deviceId.empty()) {
        engine.device.uniqueIdentifier = options.deviceId;
    } else if (!options.headless) {
        engine.device.uniqueIdentifier = DesktopDeviceId(dataDir);
        // An account moved here is this desktop's from the next start on.
        engine.device.keepIdentifier =
            [file = (fs::path(dataDir) / "device-id").string()](const std::string& id) {
                return platform::WritePrivateFile(file, id + '\n');
            };
    }
    engine.device.files.folder = dataDir;
    if (!dataDir.empty()) engine.device.secret = DeviceSecret(dataDir, engine.device.secret, engine);

    std::string configPath = options.configFile;
    if (configPath.empty() && !options.headless) configPath = DefaultConfigPath();
    auto config = LoadConfig(configPath, !options.configFile.empty(), error,
                             options.headless ? SimulatedConfig() : DefaultConfig());
    if (!config) return nullptr;
    engine.config = std::move(*config);
    const std::string server = options.server.empty() ? engine.config["backend"] : options.server;
    if (server.empty()) {
        // Only the console drives the sign-in simulators; a player's backend believes no test key.
        console::BackendOptions backendOptions;
        backendOptions.trustSimulatedSignIn = options.headless;
        game->backend = console::Backend::Start(engine, dataDir, backendOptions, error);
        if (!game->backend) {
            *error = "the embedded backend did not start: " + *error;
            return nullptr;
        }
        engine.config["backend"] = game->backend->BaseUrl();
    } else {
        engine.config["backend"] = server;
    }
    if (std::string problem = content::BuildGame(engine); !problem.empty()) {
        *error = problem;
        return nullptr;
    }
    return game;
}

} // namespace launch
