// A whole game, headless, for controller tests: the real scene driven through the console's commands.
// The bodies live in game_fixture.cpp, compiled once for every test program that uses them.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "apps/console/backend.h"
#include "apps/console/console.h"
#include "content/game.h"
#include "platform/datetime.h"
#include "platform/json.h"
#include "platform/prefs.h"
#include "platform/random.h"
#include "progression/RankManager.h"
#include "state/Catalogue.h"

namespace platform {
class Engine;
struct EngineOptions;
} // namespace platform

namespace testing_support {

platform::EngineOptions HeadlessOptions(std::uint64_t seed = 1);

// The game with its embedded backend, as `knifecase --automate` starts it.
class GameFixture : public ::testing::Test {
protected:
    GameFixture();
    ~GameFixture() override;

private:
    std::unique_ptr<platform::Engine> ownedEngine_;

protected:
    // Its whole type is in platform/engine.h, which only the tests that reach past the calls below
    // include: the others need not rebuild when the engine changes.
    platform::Engine& engine;
    std::unique_ptr<console::Backend> backend;
    console::Console console{engine, BackendControl()};

    void SetUp() override;

    platform::Prefs& prefs() const;
    platform::Scene& scene() const;
    std::map<std::string, std::string>& config() const;
    platform::Random& random() const;
    platform::DateTime Now() const;
    // One frame at the frame-rate target.
    void Frame();

    // The knife catalogue every lookup of the game reads; a test may edit it.
    std::vector<Knifes>& Knifelist();

    // The console reaches the backend started in SetUp.
    console::ServerControl BackendControl();

    // Runs one console command and returns its parsed reply.
    platform::Json Run(const std::string& line);
    // Runs a command that must succeed and returns its "value" (or the whole reply when it has none).
    platform::Json Value(const std::string& line);
    // The clips played since the last look, in order; the log is cleared.
    std::vector<std::string> Clips();
};

} // namespace testing_support
