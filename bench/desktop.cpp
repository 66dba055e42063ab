// Frame times of the desktop window at 1280 x 720 while a strip of 50 cards rolls over a scene of many
// objects, the time from start to the first frame on screen, what a paced run and a still screen cost the
// processor, and the first frame of a label of a million characters.
//
//   bench_desktop [--frames N]
//
// Without a DISPLAY it starts itself again under xvfb-run.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/xvfb.h"
#include "platform/desktop/desktop.h"
#include "platform/desktop/window.h"
#include "platform/engine.h"

using namespace platform;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kCards = 50;

// Rolls the strip to the left at the case roulette's pace, wrapping round; counts the frames it sees.
class StripRoller : public Component {
    KNIFECASE_COMPONENT(StripRoller)
public:
    int frames = 0;
    Clock::time_point first, last;
    void Update() override {
        Vec2& at = gameObject().rect.anchoredPosition;
        at.x -= 1500 * engine().time.deltaTime;
        if (at.x < -5000) at.x = 0;
        last = Clock::now();
        if (frames++ == 0) first = last;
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

// Twenty screens of 48 tiles, of which the first few are shown, and the strip of cards over them; returns
// the number of objects.
int BuildScene(Engine& engine, int shownScreens) {
    const std::vector<Sprite*> sprites = engine.resources.LoadAll("Sprites/");
    const auto sprite = [&](int i) {
        return sprites.empty() ? nullptr : sprites[static_cast<std::size_t>(i) % sprites.size()];
    };
    int objects = 2;
    GameObject& backdrop = Object(engine, "Backdrop", nullptr, {0, 0}, {1280, 720});
    backdrop.AddComponent<Image>()->color = {0.12f, 0.13f, 0.16f, 1};
    for (int p = 0; p < 20; ++p) {
        GameObject& panel = Object(engine, "Screen" + std::to_string(p), nullptr, {0, 0}, {1280, 720});
        panel.SetActive(p < shownScreens);
        for (int i = 0; i < 48; ++i) {
            const Vec2 at{-560.0f + static_cast<float>(i % 8) * 160,
                          300.0f - static_cast<float>(i / 8) * 120};
            GameObject& tile = Object(engine, "Tile" + std::to_string(i), &panel, at, {150, 110});
            auto* image = tile.AddComponent<Image>();
            image->sprite = sprite(i + p);
            image->color = {1, 1, 1, 0.25f};
            Label(Object(engine, "Name", &tile, {0, -40}, {150, 30}), "Knife " + std::to_string(p * 48 + i),
                  18);
            objects += 2;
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
        objects += 3;
    }
    return objects;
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

// Processor seconds of the whole process, or of the calling thread alone.
double CpuSeconds(int who = RUSAGE_SELF) {
    rusage usage{};
    getrusage(who, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

void OpenOrExit(desktop::DesktopWindow& window) {
    if (std::string error = window.Open(); !error.empty()) {
        std::fprintf(stderr, "bench_desktop: %s\n", error.c_str());
        std::exit(1);
    }
}

// From nothing to the first frame presented: window, fonts, scene start, every texture of the first frame.
double StartToFirstFrame() {
    const Clock::time_point start = Clock::now();
    Engine engine(Options());
    BuildScene(engine, 1);
    desktop::DesktopWindow window(engine, desktop::WindowOptions{false, 1280, 720, false});
    OpenOrExit(window);
    engine.StartScene();
    window.Draw();
    window.Present();
    return Millis(Clock::now() - start);
}

// Frames as fast as they come, each timed in two parts: the game's own work and handing the picture over.
void RollingFrames(int frames, int shownScreens) {
    Engine engine(Options());
    BuildScene(engine, shownScreens);
    engine.targetFrameRate = 100;
    desktop::DesktopWindow window(engine, desktop::WindowOptions{false, 1280, 720, false});
    OpenOrExit(window);
    engine.StartScene();
    std::vector<double> whole, work, present;
    double cpuStart = 0;
    for (int i = 0; i < frames + 50; ++i) {
        if (i == 50) cpuStart = CpuSeconds(); // the first frames fill the caches
        const Clock::time_point start = Clock::now();
        window.HandleEvents();
        window.Step(engine.FrameSeconds());
        window.Draw();
        const Clock::time_point drawn = Clock::now();
        window.Present();
        const Clock::time_point shown = Clock::now();
        if (i < 50) continue;
        whole.push_back(Millis(shown - start));
        work.push_back(Millis(drawn - start));
        present.push_back(Millis(shown - drawn));
    }
    const double cpu = 1000 * (CpuSeconds() - cpuStart) / frames;
    std::printf("%6d | %8.3f %8.3f | %8.3f %8.3f | %8.3f %8.3f | %9.3f\n", shownScreens,
                Percentile(whole, 0.5), Percentile(whole, 0.99), Percentile(work, 0.5),
                Percentile(work, 0.99), Percentile(present, 0.5), Percentile(present, 0.99), cpu);
}

// The real main loop for a few seconds at the game's target: frames per second, and the processor share
// of the main thread (the game) and of the whole process (with the software rasteriser's threads).
void PacedRun(double seconds) {
    Engine engine(Options());
    BuildScene(engine, 1);
    engine.targetFrameRate = 100;
    const std::string shot =
        (std::filesystem::temp_directory_path() / "knifecase-bench-desktop.png").string();
    desktop::DesktopOptions options;
    options.screenshotFile = shot;
    options.screenshotAfter = seconds;
    const double processBefore = CpuSeconds(), threadBefore = CpuSeconds(RUSAGE_THREAD);
    const Clock::time_point start = Clock::now();
    desktop::RunDesktop(engine, options);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    const double process = CpuSeconds() - processBefore, thread = CpuSeconds(RUSAGE_THREAD) - threadBefore;
    std::filesystem::remove(shot);
    const auto& roller = *engine.scene.Find("Strip")->GetComponent<StripRoller>();
    const double rolling = std::chrono::duration<double>(roller.last - roller.first).count();
    std::printf(
        "paced at 100 frames a second, one screen shown, %.1f s: %.1f frames a second; main thread %.0f%% "
        "of a core, whole process %.0f%%\n",
        rolling, (roller.frames - 1) / rolling, 100 * thread / wall, 100 * process / wall);
}

// The real main loop on a screen where nothing moves: the processor share it costs.
void StillRun(double seconds) {
    Engine engine(Options());
    BuildScene(engine, 1);
    engine.scene.Find("Strip")->GetComponent<StripRoller>()->enabled = false;
    const std::string shot = (std::filesystem::temp_directory_path() / "knifecase-bench-still.png").string();
    desktop::DesktopOptions options;
    options.screenshotFile = shot;
    options.screenshotAfter = seconds;
    const double before = CpuSeconds();
    const Clock::time_point start = Clock::now();
    desktop::RunDesktop(engine, options);
    const double wall = std::chrono::duration<double>(Clock::now() - start).count();
    std::filesystem::remove(shot);
    std::printf("still screen, %.1f s in the main loop: whole process %.0f%% of a core\n", wall,
                100 * (CpuSeconds() - before) / wall);
}

// One label of a million characters in words, wrapped in a box of 1000 x 600: its first frame (wrapping
// and rendering the lines) and a later one (from the text cache).
void LongLabel() {
    Engine engine(Options());
    std::string text;
    while (text.size() < 1000000)
        text += "knife" + std::to_string(text.size() % 97) + " ";
    text.resize(1000000);
    Label(Object(engine, "Long", nullptr, {0, 0}, {1000, 600}), text, 20);
    desktop::DesktopWindow window(engine, desktop::WindowOptions{false, 1280, 720, false});
    OpenOrExit(window);
    engine.StartScene();
    const Clock::time_point start = Clock::now();
    window.Draw();
    const Clock::time_point first = Clock::now();
    window.Draw();
    const Clock::time_point second = Clock::now();
    std::printf("a 1,000,000-character label: first frame %.0f ms, the next %.1f ms\n", Millis(first - start),
                Millis(second - first));
}

std::string RendererName(int& objects) {
    Engine engine(Options());
    objects = BuildScene(engine, 0);
    desktop::DesktopWindow window(engine, desktop::WindowOptions{false, 1280, 720, false});
    OpenOrExit(window);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window.renderer(), &info);
    return info.name;
}

} // namespace

int main(int argc, char** argv) {
    int frames = 2000;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--frames") == 0) frames = std::max(10, std::atoi(argv[i + 1]));
    bench::EnsureDisplay(argc, argv, "bench_desktop");
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    int objects = 0;
    const std::string renderer = RendererName(objects);
    std::printf(
        "desktop window at 1280 x 720 on %s, renderer %s, %d frames a row; %d objects in the tree on 20 "
        "screens of 48 tiles and a strip of %d cards rolling over the shown screens\n\n",
        std::getenv("DISPLAY"), renderer.c_str(), frames, objects, kCards);
    std::printf("%6s | %17s | %17s | %17s | %9s\n", "shown", "whole frame (ms)", "step + draw (ms)",
                "present (ms)", "processor");
    std::printf("%6s | %8s %8s | %8s %8s | %8s %8s | %9s\n", "", "median", "p99", "median", "p99", "median",
                "p99", "ms/frame");
    for (int shown : {0, 1, 10})
        RollingFrames(frames, shown);
    std::vector<double> starts;
    for (int i = 0; i < 5; ++i)
        starts.push_back(StartToFirstFrame());
    std::printf("\nstart to the first frame shown (one screen): %.1f ms median of 5, slowest %.1f ms\n",
                Percentile(starts, 0.5), *std::max_element(starts.begin(), starts.end()));
    PacedRun(3);
    StillRun(3);
    LongLabel();
    return 0;
}
