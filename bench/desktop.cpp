// Frame times of the desktop window at 1280 x 720 while a strip of 50 cards rolls over a scene of many
// objects, the time from start to the first frame on screen, and what a paced run costs the processor.
//
//   bench_desktop [--frames N]
//
// Without a DISPLAY it starts itself again under xvfb-run.
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/desktop.h"
#include "platform/desktop/window.h"
#include "platform/engine.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCards = 50;

// Rolls the strip to the left at the case roulette's pace, wrapping round.
class StripRoller : public Component {
    KNIFECASE_COMPONENT(StripRoller)
public:
    void Update() override {
        Vec2& at = gameObject().rect.anchoredPosition;
        at.x -= 1500 * engine().time.deltaTime;
        if (at.x < -5000) at.x = 0;
    }
};

void StripRoller::Describe(ClassBuilder<StripRoller>&) {}

GameObject& Object(Engine& engine, const std::string& name, GameObject* parent, Vec2 offset, Vec2 size) {
    GameObject& o = engine.scene.Create(name, parent);
    o.rect.anchoredPosition = offset;
    o.rect.sizeDelta = size;
    return o;
}

void Label(GameObject& on, const std::string& text, int size) {
    auto* label = on.AddComponent<Text>();
    label->text = text;
    label->fontSize = size;
    label->color = {1, 1, 1, 1};
}

struct SceneSize {
    int objects = 0, texts = 0;
};

// Twenty panels of 48 tiles (half of them hidden, as inactive screens are), and the strip of cards.
SceneSize BuildScene(Engine& engine) {
    const std::vector<Sprite*> sprites = engine.resources.LoadAll("Sprites/");
    const auto sprite = [&](int i) {
        return sprites.empty() ? nullptr : sprites[static_cast<std::size_t>(i) % sprites.size()];
    };
    SceneSize size;
    GameObject& backdrop = Object(engine, "Backdrop", nullptr, {0, 0}, {1280, 720});
    backdrop.AddComponent<Image>()->color = {0.12f, 0.13f, 0.16f, 1};
    for (int p = 0; p < 20; ++p) {
        GameObject& panel = Object(engine, "Panel" + std::to_string(p), nullptr, {0, 0}, {1280, 720});
        panel.SetActive(p % 2 == 0);
        for (int i = 0; i < 48; ++i) {
            const Vec2 at{-560.0f + static_cast<float>(i % 8) * 160,
                          300.0f - static_cast<float>(i / 8) * 120};
            GameObject& tile = Object(engine, "Tile" + std::to_string(i), &panel, at, {150, 110});
            auto* image = tile.AddComponent<Image>();
            image->sprite = sprite(i + p);
            image->color = {1, 1, 1, 0.25f};
            Label(Object(engine, "Name", &tile, {0, -40}, {150, 30}), "Knife " + std::to_string(p * 48 + i),
                  18);
            size.objects += 2;
            size.texts += 1;
        }
    }
    GameObject& strip = Object(engine, "Strip", nullptr, {0, 0}, {0, 180});
    strip.AddComponent<StripRoller>();
    auto* layout = strip.AddComponent<LayoutGroup>();
    layout->spacing = {10, 0};
    for (int i = 0; i < kCards; ++i) {
        GameObject& card = Object(engine, "Card" + std::to_string(i), &strip, {0, 0}, {150, 180});
        card.AddComponent<Image>()->color = {0.3f, 0.3f, 0.8f, 1};
        GameObject& picture = Object(engine, "Picture", &card, {0, 10}, {140, 120});
        picture.AddComponent<Image>()->sprite = sprite(i);
        picture.GetComponent<Image>()->preserveAspect = true;
        GameObject& name = Object(engine, "Name", &card, {0, -70}, {150, 30});
        Label(name, "Card " + std::to_string(i), 20);
        name.AddComponent<Outline>();
        size.objects += 3;
        size.texts += 1;
    }
    return size;
}

EngineOptions Options() {
    EngineOptions options;
    options.assetsDir = KNIFECASE_ASSETS_DIR;
    options.waitForReplies = false;
    options.virtualClock = false;
    return options;
}

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    const auto index = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(index, values.size() - 1)];
}

double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// From nothing to the first frame presented: window, fonts, scene start, every texture of the first frame.
double StartToFirstFrame() {
    const Clock::time_point start = Clock::now();
    Engine engine(Options());
    BuildScene(engine);
    desktop::DesktopWindow window(engine, desktop::WindowOptions{false, 1280, 720, false});
    if (std::string error = window.Open(); !error.empty()) {
        std::fprintf(stderr, "bench_desktop: %s\n", error.c_str());
        std::exit(1);
    }
    engine.StartScene();
    window.Draw();
    window.Present();
    return Millis(Clock::now() - start);
}

void RollingFrames(int frames) {
    Engine engine(Options());
    const SceneSize size = BuildScene(engine);
    engine.targetFrameRate = 100;
    desktop::DesktopWindow window(engine, desktop::WindowOptions{false, 1280, 720, false});
    if (std::string error = window.Open(); !error.empty()) {
        std::fprintf(stderr, "bench_desktop: %s\n", error.c_str());
        std::exit(1);
    }
    engine.StartScene();
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window.renderer(), &info);
    std::vector<double> whole, work;
    for (int i = 0; i < frames + 50; ++i) {
        const Clock::time_point start = Clock::now();
        window.HandleEvents();
        window.Step(engine.FrameSeconds());
        window.Draw();
        const Clock::time_point drawn = Clock::now();
        window.Present();
        const Clock::time_point shown = Clock::now();
        if (i < 50) continue; // the first frames fill the caches
        whole.push_back(Millis(shown - start));
        work.push_back(Millis(drawn - start));
    }
    std::printf("renderer %s, %d frames, %d objects (%d texts) in the tree, half of them on hidden panels, "
                "%d rolling cards\n\n",
                info.name, frames, size.objects, size.texts, kCards);
    std::printf("%-44s %8s %8s\n", "", "median", "p99");
    std::printf("%-44s %8.3f %8.3f ms\n", "frame: events, engine step, drawing, present",
                Percentile(whole, 0.5), Percentile(whole, 0.99));
    std::printf("%-44s %8.3f %8.3f ms\n", "  of which events, engine step and drawing", Percentile(work, 0.5),
                Percentile(work, 0.99));
    std::printf("%-44s %8.3f %8.3f ms\n", "  of which present (copy to the X server)",
                Percentile(whole, 0.5) - Percentile(work, 0.5),
                Percentile(whole, 0.99) - Percentile(work, 0.99));
}

// The real main loop for a few seconds at the game's target: frames per second and processor share.
void PacedRun(double seconds) {
    Engine engine(Options());
    BuildScene(engine);
    engine.targetFrameRate = 100;
    const std::string shot =
        (std::filesystem::temp_directory_path() / "knifecase-bench-desktop.png").string();
    desktop::DesktopOptions options;
    options.screenshotFile = shot;
    options.screenshotAfter = seconds;
    const double cpuBefore = CpuSeconds();
    const Clock::time_point start = Clock::now();
    desktop::RunDesktop(engine, options);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double cpu = CpuSeconds() - cpuBefore;
    std::filesystem::remove(shot);
    std::printf("paced at 100 frames a second for %.1f s: %.1f frames a second, %.0f%% of one core\n", wall,
                static_cast<double>(engine.time.frameCount) / wall, 100 * cpu / wall);
}

} // namespace

int main(int argc, char** argv) {
    int frames = 2000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(10, std::atoi(argv[i + 1]));
    if (!std::getenv("DISPLAY")) {
        std::vector<char*> again{const_cast<char*>("xvfb-run"), const_cast<char*>("-a"),
                                 const_cast<char*>("-s"), const_cast<char*>("-screen 0 1280x720x24")};
        for (int i = 0; i < argc; ++i)
            again.push_back(argv[i]);
        again.push_back(nullptr);
        execvp("xvfb-run", again.data());
        std::perror("bench_desktop: xvfb-run");
        return 1;
    }
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::printf("desktop window at 1280 x 720 on %s\n", std::getenv("DISPLAY"));
    RollingFrames(frames);
    std::vector<double> starts;
    for (int i = 0; i < 5; ++i)
        starts.push_back(StartToFirstFrame());
    std::printf("%-44s %8.1f ms (median of 5; slowest %.1f ms)\n", "start to the first frame shown",
                Percentile(starts, 0.5), *std::max_element(starts.begin(), starts.end()));
    PacedRun(3);
    return 0;
}
