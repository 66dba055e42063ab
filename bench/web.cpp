// The browser build beside the desktop's: the page's sizes, the time from navigation to the sign-in
// screen on loopback, and the frame time while a case's strip rolls in headless Chromium, with
// bench_desktop's figures under Xvfb from the same run.
//
//   bench_web [--seconds S]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/web/browser.h"

using namespace web_test;
using namespace knifecase::server::support;

namespace {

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

void PrintSizes(const std::string& dir) {
    std::uintmax_t total = 0;
    std::printf("page %s\n", dir.c_str());
    for (const char* file : {"index.html", "knifecase.js", "knifecase.wasm", "knifecase.data"}) {
        std::error_code ec;
        const std::uintmax_t size = std::filesystem::file_size(dir + "/" + file, ec);
        if (ec) continue;
        total += size;
        std::printf("  %-16s %10.2f MB\n", file, static_cast<double>(size) / 1e6);
    }
    std::printf("  %-16s %10.2f MB\n\n", "the whole page", static_cast<double>(total) / 1e6);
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

// Frames of the page's own clock while the strip rolls: the main loop's work (events, the engine's
// frame, drawing) and the time between animation frames, which also holds the browser's compositing.
bool MeasureRoll(Browser& browser, const std::string& url, double seconds) {
    if (std::string error = browser.Open(url + "/?device-id=bench-player"); !error.empty()) {
        std::fprintf(stderr, "bench_web: %s\n", error.c_str());
        return false;
    }
    for (const char* line :
         {"tap MainMenu/autpan/podklbut2", "wait 3", "pref set Coins int 100000", "call MainMenu.caseandshop",
          "call casechoose.opencase 3", "call casechoose.podtv 3", "call casechoose.Ok"})
        browser.Command(line);
    const std::string measure = R"(
        const work = [], between = [];
        let start = 0, last = 0;
        Module.preMainLoop = () => { start = performance.now(); };
        Module.postMainLoop = () => {
            const now = performance.now();
            work.push(now - start);
            if (last) between.push(start - last);
            last = start;
        };
        setTimeout(() => {
            Module.preMainLoop = Module.postMainLoop = null;
            knifecase.command("get CaseScript.opencase").then(rolling => done({work, between, rolling}));
        }, arguments[0] * 1000);)";
    Json result = browser.Script(measure, {seconds});
    const std::vector<double> work = Numbers(result["work"]), between = Numbers(result["between"]);
    std::printf(
        "page at 1280 x 720 in headless Chromium (WebGL in SwiftShader), the real scene with the strip "
        "rolling, %zu frames in %.1f s%s\n",
        work.size(), seconds,
        result["rolling"].get<std::string>().find("true") != std::string::npos
            ? ""
            : " (the strip had stopped before the end)");
    std::printf("  main loop work      median %7.3f ms   p99 %7.3f ms\n", Percentile(work, 0.5),
                Percentile(work, 0.99));
    std::printf("  between frames      median %7.3f ms   p99 %7.3f ms   (%.1f frames a second)\n\n",
                Percentile(between, 0.5), Percentile(between, 0.99),
                between.empty() ? 0.0 : 1000.0 / Percentile(between, 0.5));
    return true;
}

} // namespace

int main(int argc, char** argv) {
    double seconds = 3;
    for (int i = 1; i + 1 < argc; ++i)
        if (std::strcmp(argv[i], "--seconds") == 0) seconds = std::atof(argv[i + 1]);

    const std::string page = PageDir();
    if (!std::filesystem::exists(page + "/knifecase.wasm")) {
        std::fprintf(stderr, "bench_web: no page in %s (cmake --preset web && cmake --build --preset web)\n",
                     page.c_str());
        return 1;
    }
    PrintSizes(page);

    TempDir dir("knifecase-bench-web");
    std::string error;
    auto server =
        ServerProcess::Start({"--listen", "127.0.0.1:0", "--db", "sqlite:" + dir.File("knifecase.db"),
                              "--web", page, "--set", "version=1.0"},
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
    if (!MeasureStart(*browser, url) || !MeasureRoll(*browser, url, seconds)) return 1;
    browser.reset();

    // bench_desktop's last line is its paced run; the program is stopped once that is out.
    std::printf("bench_desktop, the desktop window under Xvfb on the same machine:\n");
    const std::string report = dir.File("desktop.txt");
    auto desktop =
        ChildProcess::Spawn({std::string(KNIFECASE_BINARY_DIR) + "/bench/bench_desktop"}, report, &error);
    if (!desktop) {
        std::fprintf(stderr, "bench_web: %s\n", error.c_str());
        return 1;
    }
    for (int i = 0; i < 6000 && desktop->Running(); ++i) {
        if (ReadWholeFile(report).find("whole process") != std::string::npos) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    desktop.reset();
    std::printf("%s", ReadWholeFile(report).c_str());
    return 0;
}
