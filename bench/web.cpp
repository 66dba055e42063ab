// The browser build beside the desktop's: the page's sizes, the time from navigation to the sign-in
// screen on loopback, and the frame time while a case's strip rolls, in headless Chromium and in the
// game's own window under Xvfb, on the same script against the same server in one run.
//
//   bench_web [--seconds S]
//
// Without a DISPLAY it starts itself again under xvfb-run.

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "apps/console/console.h"
#include "apps/game/launch.h"
#include "bench/xvfb.h"
#include "platform/desktop/window.h"
#include "tests/web/browser.h"

using namespace web_test;
using namespace knifecase::server::support;

namespace {

using Clock = std::chrono::steady_clock;

double Millis(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[std::min(at, values.size() - 1)];
}

std::vector<double> Numbers(const Json& list) {
    std::vector<double> out;
    if (list.is_array())
        for (const Json& v : list)
            out.push_back(v.get<double>());
    return out;
}

// Every file of the page and what the wire carries of it: as it is, and as its brotli and gzip forms
// beside it, which a server sends to browsers that take them.
void PrintSizes(const std::string& dir) {
    std::uintmax_t raw = 0, brotli = 0, gzip = 0;
    std::printf("page %s%s\n", dir.c_str(), "                               as is      brotli        gzip");
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && ext != ".br" && ext != ".gz") files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    for (const std::filesystem::path& file : files) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(file, ec);
        const std::uintmax_t br = std::filesystem::file_size(file.string() + ".br", ec);
        const std::uintmax_t gz = std::filesystem::file_size(file.string() + ".gz", ec);
        raw += size;
        brotli += br ? br : size;
        gzip += gz ? gz : size;
        std::printf("  %-40s %10.3f MB %8.3f MB %8.3f MB\n", file.filename().c_str(),
                    static_cast<double>(size) / 1e6, static_cast<double>(br) / 1e6,
                    static_cast<double>(gz) / 1e6);
    }
    std::printf("  %-40s %10.3f MB %8.3f MB %8.3f MB\n\n", "the whole page", static_cast<double>(raw) / 1e6,
                static_cast<double>(brotli) / 1e6, static_cast<double>(gzip) / 1e6);
}

// A first visit on a throttled mobile network with a fresh profile, then a second one of the same
// browser at 4x CPU throttling: the time to the sign-in screen, the first paint, the bytes that came
// over the network and, on the second visit, how many of the game's files still did.
struct Network {
    const char* name;
    double latencyMs, downBits, upBits;
};

bool MeasureThrottled(const std::string& url, const std::string& dir) {
    const Network networks[] = {{"Fast 4G", 40, 9e6, 1.5e6}, {"Slow 4G", 150, 1.6e6, 750e3}};
    const char* look = R"(
        const paint = performance.getEntriesByName("first-contentful-paint")[0];
        const entries = performance.getEntriesByType("resource").concat(performance.getEntriesByType("navigation"));
        let bytes = 0, fromNetwork = 0;
        for (const entry of entries) {
            bytes += entry.transferSize || 0;
            if (entry.transferSize > 0 && /knifecase\.|page\./.test(entry.name)) fromNetwork++;
        }
        done([knifecase.startedAt, paint ? paint.startTime : null, bytes, fromNetwork]);)";
    for (const Network& network : networks) {
        std::string error;
        const std::string profile = dir + "/" + network.name;
        std::filesystem::create_directories(profile);
        auto browser = Browser::Start(profile, Screen{915, 412, 2.625, true}, &error);
        if (!browser ||
            !(error = browser->Throttle(network.latencyMs, network.downBits, network.upBits, 1)).empty() ||
            !(error = browser->Open(url + "/?automate=1")).empty()) {
            std::fprintf(stderr, "bench_web: %s\n", error.c_str());
            return false;
        }
        const Json first = browser->Script(look);
        browser->Script("navigator.serviceWorker.ready.then(() => done(true));");
        if (!(error = browser->Throttle(network.latencyMs, network.downBits, network.upBits, 4)).empty() ||
            !(error = browser->Open(url + "/?automate=1")).empty()) {
            std::fprintf(stderr, "bench_web: %s\n", error.c_str());
            return false;
        }
        const Json again = browser->Script(look);
        std::printf(
            "%s (%.0f ms, %.1f Mbit/s), phone 915 x 412: first visit to the sign-in screen %.0f ms, first "
            "paint %.0f ms, %.2f MB over the network; second visit at 4x CPU %.0f ms, %d of the game's "
            "files from the network\n",
            network.name, network.latencyMs, network.downBits / 1e6, first[0].get<double>(),
            first[1].is_number() ? first[1].get<double>() : -1.0, first[2].get<double>() / 1e6,
            again[0].get<double>(), again[3].get<int>());
    }
    std::printf("\n");
    return true;
}

// Navigation to the sign-in screen: the first visit with a fresh profile, then visits with the files
// in the browser's cache.
bool MeasureStart(Browser& browser, const std::string& url) {
    std::vector<double> visits;
    for (int i = 0; i < 6; ++i) {
        if (std::string error = browser.Open(url + "/?automate=1"); !error.empty()) {
            std::fprintf(stderr, "bench_web: %s\n", error.c_str());
            return false;
        }
        visits.push_back(browser.Script("done(knifecase.startedAt);").get<double>());
    }
    const double first = visits.front();
    visits.erase(visits.begin());
    std::printf("navigation to the sign-in screen on loopback: first visit %.0f ms; again with the files "
                "cached %.0f ms median of %zu\n\n",
                first, Percentile(visits, 0.5), visits.size());
    return true;
}

// From the main menu to a case's strip rolling: the device's sign-in, coins, the case screen, an opening.
const std::vector<std::string> kToRolling{"tap MainMenu/autpan/podklbut2",
                                          "wait 3",
                                          "pref set Coins int 100000",
                                          "call MainMenu.caseandshop",
                                          "call casechoose.opencase 3",
                                          "call casechoose.podtv 3",
                                          "call casechoose.Ok"};
constexpr const char* kSpeed = "get CaseScript.scrollSpeed";

// The reply to kSpeed while the strip still moves.
bool Rolling(const std::string& reply) {
    return reply.find("\"value\":-") != std::string::npos;
}

// Milliseconds of each frame: the main loop's work (events, the engine's frame, drawing commands), the
// same until the picture is drawn, and the time from one frame's start to the next.
struct Frames {
    std::vector<double> work, drawn, between;
    bool rolling = false;
};

void PrintFrames(const char* heading, const Frames& f, double seconds) {
    std::printf("%s, the real scene with the strip rolling, %zu frames in %.1f s%s\n", heading, f.work.size(),
                seconds, f.rolling ? "" : " (the strip had stopped before the end)");
    std::printf("  main loop work      median %7.3f ms   p99 %7.3f ms\n", Percentile(f.work, 0.5),
                Percentile(f.work, 0.99));
    std::printf("  until drawn         median %7.3f ms   p99 %7.3f ms\n", Percentile(f.drawn, 0.5),
                Percentile(f.drawn, 0.99));
    std::printf("  between frames      median %7.3f ms   p99 %7.3f ms   (%.1f frames a second)\n\n",
                Percentile(f.between, 0.5), Percentile(f.between, 0.99),
                f.between.empty() ? 0.0 : 1000.0 / Percentile(f.between, 0.5));
}

// Frames of the page's own clock while the strip rolls, twice: as the page runs, where the time between
// animation frames also holds the browser's compositing and is never below the display's refresh; then
// with the drawing finished inside each frame (a pixel read back), what a frame costs whatever the refresh.
std::optional<Frames> MeasureRoll(Browser& browser, const std::string& url, double seconds) {
    if (std::string error = browser.Open(url + "/?device-id=bench-player"); !error.empty()) {
        std::fprintf(stderr, "bench_web: %s\n", error.c_str());
        return std::nullopt;
    }
    for (const std::string& line : kToRolling)
        browser.Command(line);
    const std::string measure = R"(
        const canvas = document.getElementById("canvas");
        const gl = canvas.getContext("webgl2") || canvas.getContext("webgl");
        const pixel = new Uint8Array(4);
        const phase = finish => new Promise(resolve => {
            const work = [], between = [];
            let start = 0, last = 0;
            Module.preMainLoop = () => { start = performance.now(); };
            Module.postMainLoop = () => {
                if (finish) gl.readPixels(0, 0, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
                work.push(performance.now() - start);
                if (last) between.push(start - last);
                last = start;
            };
            setTimeout(() => {
                Module.preMainLoop = Module.postMainLoop = null;
                resolve({work, between});
            }, arguments[0] * 1000);
        });
        phase(false).then(plain => phase(true).then(finished =>
            knifecase.command(arguments[1]).then(speed =>
                done({work: plain.work, between: plain.between, drawn: finished.work, speed}))));)";
    Json result = browser.Script(measure, {seconds, kSpeed});
    Frames frames;
    frames.work = Numbers(result["work"]);
    frames.between = Numbers(result["between"]);
    frames.drawn = Numbers(result["drawn"]);
    frames.rolling = result["speed"].is_string() && Rolling(result["speed"].get<std::string>());
    PrintFrames("page at 1280 x 720 in headless Chromium (WebGL in SwiftShader)", frames, seconds);
    return frames;
}

// The same game in its window on the same script and server, its frames back to back as fast as they
// come; presenting finishes the drawing.
std::optional<Frames> MeasureNativeRoll(const std::string& url, const std::string& dataDir, double seconds) {
    launch::LaunchOptions options;
    options.headless = false;
    options.waitForReplies = false;
    options.server = url;
    options.deviceId = "bench-player-native";
    options.dataDir = dataDir;
    options.assetsDir = KNIFECASE_ASSETS_DIR;
    std::string error;
    std::unique_ptr<launch::Game> game = launch::LaunchGame(options, &error);
    if (!game) {
        std::fprintf(stderr, "bench_web: %s\n", error.c_str());
        return std::nullopt;
    }
    platform::Engine& engine = *game->engine;
    // On the heap, as the page keeps it.
    auto window =
        std::make_unique<desktop::DesktopWindow>(engine, desktop::WindowOptions{false, 1280, 720, false});
    if (error = window->Open(); !error.empty()) {
        std::fprintf(stderr, "bench_web: %s\n", error.c_str());
        return std::nullopt;
    }
    game->StartScene();
    console::Console console(engine, console::ServerControl{});
    for (const std::string& line : kToRolling) {
        console.Execute(line);
        window->Draw();
        window->Present();
        window->HandleEvents();
    }
    Frames frames;
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    for (Clock::time_point last = Clock::now(); last < end;) {
        const Clock::time_point start = Clock::now();
        window->HandleEvents();
        window->Step(std::chrono::duration<double>(start - last).count());
        window->Draw();
        frames.work.push_back(Millis(Clock::now() - start));
        window->Present();
        frames.drawn.push_back(Millis(Clock::now() - start));
        frames.between.push_back(Millis(start - last));
        last = start;
    }
    frames.rolling = Rolling(console.Execute(kSpeed));
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(window->renderer(), &info);
    const std::string heading =
        std::string("the game's window at 1280 x 720 under Xvfb (renderer ") + info.name + ")";
    PrintFrames(heading.c_str(), frames, seconds);
    return frames;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);
    bench::EnsureDisplay(argc, argv, "bench_web");
    setenv("SDL_AUDIODRIVER", "dummy", 0);

    const std::string page = PageDir();
    if (!std::filesystem::exists(page + "/index.html")) {
        std::fprintf(stderr, "bench_web: no page in %s (cmake --preset web && cmake --build --preset web)\n",
                     page.c_str());
        return 1;
    }
    PrintSizes(page);

    TempDir dir("knifecase-bench-web");
    std::string error;
    auto server =
        ServerProcess::Start({"--listen", "127.0.0.1:0", "--db", "sqlite:" + dir.File("knifecase.db"),
                              "--web", page, "--set", "version=1.0", "--allow-unproved"},
                             dir.File("server.log"), &error);
    if (!server || server->Urls().empty()) {
        std::fprintf(stderr, "bench_web: %s\n", error.c_str());
        return 1;
    }
    auto browser = Browser::Start(dir.Path(), Screen{1280, 720, 1, false}, &error);
    if (!browser) {
        std::fprintf(stderr, "bench_web: %s\n", error.c_str());
        return 1;
    }
    const std::string url = server->Urls().front();
    if (!MeasureThrottled(url, dir.File("throttled"))) return 1;
    if (!MeasureStart(*browser, url)) return 1;
    const std::optional<Frames> paged = MeasureRoll(*browser, url, seconds);
    browser.reset();
    const std::optional<Frames> native =
        paged ? MeasureNativeRoll(url, dir.File("native"), seconds) : std::nullopt;
    if (!native) return 1;
    std::printf("page / window, medians: until drawn %.1fx, between frames %.1fx\n",
                Percentile(paged->drawn, 0.5) / Percentile(native->drawn, 0.5),
                Percentile(paged->between, 0.5) / Percentile(native->between, 0.5));
    return 0;
}
