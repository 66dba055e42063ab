// A whole game, headless, for controller tests: the real scene driven through the console's commands.
#pragma once

#include <gtest/gtest.h>

#include "apps/console/console.h"
#include "content/game.h"

namespace testing_support {

inline platform::EngineOptions HeadlessOptions(std::uint64_t seed = 1) {
    platform::EngineOptions options;
    options.assetsDir = KNIFECASE_ASSETS_DIR;
    options.seed = seed;
    return options;
}

class GameFixture : public ::testing::Test {
protected:
    platform::Engine engine{HeadlessOptions()};
    console::Console console{engine, console::ServerControl{}};

    void SetUp() override {
        const std::string error = content::BuildGame(engine);
        ASSERT_EQ(error, "");
        engine.StartScene();
    }

    // Runs one console command and returns its parsed reply.
    platform::Json Run(const std::string& line) { return platform::Json::parse(console.Execute(line)); }
    // Runs a command that must succeed and returns its "value" (or the whole reply when it has none).
    platform::Json Value(const std::string& line) {
        platform::Json reply = Run(line);
        EXPECT_EQ(reply["ok"], true) << line << " -> " << reply.dump();
        return reply.contains("value") ? reply["value"] : reply;
    }
};

} // namespace testing_support
