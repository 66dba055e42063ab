// The engine's own cost per headless frame: 2,000 objects (half hidden), 50 moving trigger areas, a ray
// cast on every physics step.
#include <benchmark/benchmark.h>

#include "platform/engine.h"

using namespace platform;

namespace {

// Slides the strip of trigger areas and looks for the one under the screen centre, as the case strip does.
class StripMover : public Component {
    KNIFECASE_COMPONENT(StripMover)
public:
    int hits = 0;
    void FixedUpdate() override {
        GameObject& strip = gameObject();
        strip.rect.anchoredPosition.x -= 5;
        if (strip.rect.anchoredPosition.x < -2000) strip.rect.anchoredPosition.x = 0;
        if (engine().Raycast({640, 360}, {0, 1})) hits++;
    }
};

void StripMover::Describe(ClassBuilder<StripMover>&) {}

class Idle : public Component {
    KNIFECASE_COMPONENT(Idle)
public:
    int frames = 0;
    void Update() override { frames++; }
};

void Idle::Describe(ClassBuilder<Idle>&) {}

void BuildScene(Engine& engine) {
    Scene& scene = engine.scene;
    for (int panel = 0; panel < 20; ++panel) {
        GameObject& p = scene.Create("panel" + std::to_string(panel));
        p.SetActive(panel % 2 == 0);
        for (int i = 0; i < 97; ++i) {
            GameObject& o = scene.Create("item" + std::to_string(i), &p);
            o.rect.sizeDelta = {40, 40};
            o.AddComponent<Image>();
            if (i % 10 == 0) o.AddComponent<Idle>();
        }
    }
    GameObject& strip = scene.Create("strip");
    strip.rect.sizeDelta = {0, 150};
    strip.AddComponent<StripMover>();
    auto* layout = strip.AddComponent<LayoutGroup>();
    layout->spacing = {10, 0};
    for (int i = 0; i < 50; ++i) {
        GameObject& card = scene.Create("card" + std::to_string(i), &strip);
        card.rect.sizeDelta = {120, 150};
        card.AddComponent<BoxCollider2D>();
        card.AddComponent<Image>();
    }
}

void BM_HeadlessFrame(benchmark::State& state) {
    EngineOptions options;
    options.assetsDir = KNIFECASE_ASSETS_DIR;
    Engine engine(options);
    BuildScene(engine);
    engine.StartScene();
    engine.targetFrameRate = 100;
    for (auto _ : state)
        engine.Frame(engine.FrameSeconds());
    state.counters["objects"] = 2000;
}

BENCHMARK(BM_HeadlessFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
