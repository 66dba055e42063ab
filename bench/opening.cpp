// Headless case openings per second of real time: each a whole roll in the virtual clock, from the
// confirmation to the drop panel, in the real game scene. Also counts the rolls that stopped over a gap
// between cards and crept on to the next one.
#include <benchmark/benchmark.h>

#include "apps/console/backend.h"
#include "cases/CaseScript.h"
#include "cases/casechoose.h"
#include "content/game.h"
#include "platform/engine.h"

namespace {

void BM_Opening(benchmark::State& state) {
    platform::EngineOptions options;
    options.assetsDir = KNIFECASE_ASSETS_DIR;
    platform::Engine engine(options);
    std::string error;
    console::BackendOptions backendOptions;
    backendOptions.allowUnproved = true;
    const auto backend = console::Backend::Start(engine, "", backendOptions, &error);
    if (backend) engine.config["backend"] = backend->BaseUrl();
    if (!backend || !(error = content::BuildGame(engine)).empty()) {
        state.SkipWithError(error.c_str());
        return;
    }
    engine.StartScene();
    casechoose& chooser = *casechoose::Casechoose;
    chooser.opencase(3);
    CaseScript& roulette = *CaseScript::cs;
    // The creep is the one step that sets the speed from 0 to one step's worth of deceleration.
    const auto creeping = [&roulette] {
        return roulette.scrollSpeed ==
               -roulette.velocity * static_cast<float>(platform::GameTime::kFixedStep);
    };

    std::int64_t creeps = 0;
    for (auto _ : state) {
        engine.prefs.SetInt("Coins", 300);
        chooser.podtv(3);
        chooser.Ok();
        bool crept = false;
        while (!roulette.dropPan->activeSelf()) {
            engine.Frame(engine.FrameSeconds());
            crept = crept || creeping();
        }
        state.PauseTiming();
        creeps += crept ? 1 : 0;
        roulette.CLoseAll();
        chooser.opencase(3);
        engine.Frame(engine.FrameSeconds());
        state.ResumeTiming();
    }
    state.counters["openings"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["creep_share"] = static_cast<double>(creeps) / static_cast<double>(state.iterations());
}

// A thousand seeded rolls: enough for the creep's share to mean something.
BENCHMARK(BM_Opening)->Unit(benchmark::kMillisecond)->Iterations(1000);

} // namespace

BENCHMARK_MAIN();
