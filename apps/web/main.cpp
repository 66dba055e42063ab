// knifecase in a browser page: the page's query parameters come in as the game's flags, and the backend
// is the server that served the page.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <memory>
#include <random>

#include "apps/console/console.h"
#include "apps/game/config.h"
#include "apps/game/locale.h"
#include "cases/CaseScript.h"
#include "content/game.h"
#include "game/services.h"
#include "localisation/messages.h"
#include "platform/device_secret.h"
#include "platform/web/web.h"
#include "state/settingkeys.h"

namespace {

struct PageFlags {
    bool automate = false;
    std::uint64_t seed = 1;
    std::string clock = "2026-01-05 12:00:00";
    std::string deviceLanguage, deviceId;
};

// The page's address is anybody's to write: a link must not pick the visitor's account or clock. The
// console's flags hold only for the console (automate), which keeps nothing on the device.
void DropConsoleFlags(PageFlags& flags, const CLI::App& app) {
    for (const char* name : {"--seed", "--clock", "--device-language", "--device-id"})
        if (app.count(name) > 0)
            std::fprintf(stderr, "knifecase: %s is ignored without automate=1\n", name + 2);
    flags = PageFlags{};
}

// The browser's own device: an identifier and a secret drawn on the first visit and kept in its
// storage (a browser that keeps nothing gets new ones each visit).
void UseBrowserDevice(platform::Device& device) {
    platform::LocalKeeper idStore = web::BrowserStorage("knifecase.device-id");
    platform::LocalKeeper secretStore = web::BrowserStorage("knifecase.device-secret");
    std::string id = idStore.read();
    if (id.empty()) {
        id = platform::NewDeviceSecret().substr(0, 32);
        idStore.write(id);
    }
    std::string secret = secretStore.read();
    if (!platform::IsDeviceSecret(secret)) {
        secret = device.secret;
        secretStore.write(secret);
    }
    device.uniqueIdentifier = id;
    device.secret = secret;
    // An account moved here is this browser's from the next visit on.
    device.keepIdentifier = [idStore](const std::string& moved) { return idStore.write(moved); };
}

// The engine as the flags ask; seed and clock hold only on the console's virtual clock, as natively.
std::unique_ptr<platform::Engine> MakeEngine(const PageFlags& flags, std::string& error) {
    platform::EngineOptions options;
    options.assetsDir = KNIFECASE_ASSETS_DIR;
    options.virtualClock = flags.automate;
    // The page cannot block on the backend; the console's frames wait for it between frames instead.
    options.waitForReplies = false;
    // The page has no simulated providers: it offers only this device.
    options.simulatedSignIn = false;
    if (flags.automate) {
        const auto clock = platform::ParseDateTime(flags.clock);
        if (!clock) {
            error = "clock wants \"YYYY-MM-DD HH:MM:SS\", not \"" + flags.clock + "\"";
            return nullptr;
        }
        options.clockStart = *clock;
        options.seed = flags.seed;
    } else {
        options.seed = std::random_device{}();
    }
    auto engine = std::make_unique<platform::Engine>(options);
    engine->device.appVersion = KNIFECASE_VERSION;
    engine->device.systemLanguage = !flags.deviceLanguage.empty() ? flags.deviceLanguage
                                    : flags.automate              ? "English"
                                                     : launch::LanguageOfLocale(web::BrowserLanguage());
    // As natively, a console run keeps nothing on the device.
    if (flags.automate) {
        if (!flags.deviceId.empty()) engine->device.uniqueIdentifier = flags.deviceId;
    } else {
        UseBrowserDevice(engine->device);
        engine->local.Open(web::BrowserStorage("knifecase.device-settings"));
    }
    engine->device.files = web::BrowserFiles(*engine);
    engine->config.insert(launch::DefaultConfig().begin(), launch::DefaultConfig().end());
    engine->config["backend"] = web::PageOrigin();
    return engine;
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"knifecase in the browser"};
    PageFlags flags;
    app.add_flag("--automate", flags.automate, "Run on the console's virtual clock");
    app.add_option("--seed", flags.seed, "Seed of the random source (with --automate)");
    app.add_option("--clock", flags.clock,
                   "Local date-time at start, \"YYYY-MM-DD HH:MM:SS\" (with --automate)");
    app.add_option("--device-language", flags.deviceLanguage, "The device's system language");
    app.add_option("--device-id", flags.deviceId, "The device's unique identifier");
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        web::ShowStartFailure(e.what());
        return app.exit(e);
    }
    if (!flags.automate) DropConsoleFlags(flags, app);

    // They live as long as the page: the browser calls into them after main has returned.
    static std::unique_ptr<platform::Engine> engine;
    static std::unique_ptr<console::Console> console;
    std::string error;
    engine = MakeEngine(flags, error);
    if (engine) error = content::BuildGame(*engine);
    if (error.empty()) {
        console = std::make_unique<console::Console>(*engine, console::ServerControl{});
        web::WebOptions options;
        options.automate = flags.automate;
        options.begin = [](const std::string& line) { return console->Begin(line); };
        options.advance = [] { return console->Advance(); };
        // Once the player's record is loaded, a page that goes away uploads the state as it stands.
        options.hidden = [] {
            if (engine->prefs.GetInt(state::keys::GoToTimer) == 1) game::SaveNow();
        };
        options.busy = [] {
            return CaseScript::cs && CaseScript::cs->opencase && !CaseScript::cs->wasPlayedDrop;
        };
        options.turnHint = [] { return localisation::Say(*engine, localisation::messages::turnPhone); };
        options.leaveQuestion = [] {
            return localisation::Say(*engine, localisation::messages::leaveMidRoll);
        };
        error = web::RunWeb(*engine, std::move(options));
    }
    if (!error.empty()) {
        std::fprintf(stderr, "knifecase: %s\n", error.c_str());
        web::ShowStartFailure(error);
        return 1;
    }
    return 0;
}
