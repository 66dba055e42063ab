// A whole game, headless, for controller tests: the real scene driven through the console's commands.
#pragma once

#include <gtest/gtest.h>

#include "apps/console/backend.h"
#include "apps/console/console.h"
#include "content/game.h"
#include "platform/engine.h"
#include "platform/json.h"
#include "progression/RankManager.h"
#include "state/Catalogue.h"

namespace testing_support {

inline platform::EngineOptions HeadlessOptions(std::uint64_t seed = 1) {
    platform::EngineOptions options;
    options.assetsDir = KNIFECASE_ASSETS_DIR;
    options.seed = seed;
    return options;
}

// The game with its embedded backend, as `knifecase --automate` starts it.
class GameFixture : public ::testing::Test {
protected:
    platform::Engine engine{HeadlessOptions()};
    std::unique_ptr<console::Backend> backend;
    console::Console console{engine, BackendControl()};

    void SetUp() override {
        std::string error;
        backend = console::Backend::Start(engine, "", console::BackendOptions{}, &error);
        ASSERT_TRUE(backend) << error;
        engine.config["backend"] = backend->BaseUrl();
        // As in the console, the simulators stand in for configured sign-in providers.
        for (const char* provider : RankManager::providerKeys)
            engine.config[provider] = "simulated";
        error = content::BuildGame(engine);
        ASSERT_EQ(error, "");
        engine.StartScene();
    }

    // The knife catalogue every lookup of the game reads; a test may edit it.
    std::vector<Knifes>& Knifelist() { return engine.scene.Root().GetComponent<Catalogue>()->knifelist; }

    // The console reaches the backend started in SetUp.
    console::ServerControl BackendControl() {
        console::ServerControl control;
        control.set = [this](const std::string& name, const std::string& value) {
            return backend->Control().set(name, value);
        };
        control.moveClock = [this](long long seconds) { backend->Control().moveClock(seconds); };
        control.record = [this](const std::string& id) { return backend->Control().record(id); };
        return control;
    }

    // Runs one console command and returns its parsed reply.
    platform::Json Run(const std::string& line) { return platform::Json::parse(console.Execute(line)); }
    // Runs a command that must succeed and returns its "value" (or the whole reply when it has none).
    platform::Json Value(const std::string& line) {
        platform::Json reply = Run(line);
        EXPECT_EQ(reply["ok"], true) << line << " -> " << reply.dump();
        return reply.contains("value") ? reply["value"] : reply;
    }
    // The clips played since the last look, in order; the log is cleared.
    std::vector<std::string> Clips() {
        std::vector<std::string> clips;
        const platform::Json reply = Value("log");
        for (const platform::Json& event : reply["events"])
            if (event["kind"] == "sound") clips.push_back(event["clip"].get<std::string>());
        return clips;
    }
};

} // namespace testing_support
