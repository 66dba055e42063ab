// Headless Chromium driven through chromedriver on loopback, for the page's test and benchmark: one
// session with a fresh profile, the page's console, touch taps and screenshots.
#pragma once

#include <httplib.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "tests/server/support.h"

namespace web_test {

using Json = nlohmann::json;
using knifecase::server::support::ChildProcess;

// The page as the web preset builds it; KNIFECASE_WEB_DIR names another.
inline std::string PageDir() {
    const char* dir = std::getenv("KNIFECASE_WEB_DIR");
    return dir && *dir ? dir : std::string(KNIFECASE_SOURCE_DIR) + "/build-web/web";
}

// A phone's screen, as the browser emulates it: its size in CSS pixels and its pixel ratio.
struct Screen {
    int width = 1280, height = 720;
    double pixelRatio = 1;
    bool touch = false;
};

inline std::string DecodeBase64(const std::string& text) {
    static const std::string digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    unsigned bits = 0;
    int count = 0;
    for (char c : text) {
        const std::size_t value = digits.find(c);
        if (value == std::string::npos) continue;
        bits = (bits << 6) | static_cast<unsigned>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

class Browser {
public:
    // Starts chromedriver and a headless Chromium that reaches nothing but loopback; null with the
    // reason when it cannot.
    static std::unique_ptr<Browser> Start(const std::string& workDir, const Screen& screen,
                                          std::string* error) {
        std::unique_ptr<Browser> browser(new Browser());
        const int port = knifecase::server::support::FreePort();
        browser->driver_ = ChildProcess::Spawn({"/usr/bin/chromedriver", "--port=" + std::to_string(port)},
                                               workDir + "/chromedriver.log", error);
        if (!browser->driver_) return nullptr;
        browser->client_ = std::make_unique<httplib::Client>("127.0.0.1", port);
        browser->client_->set_read_timeout(std::chrono::minutes(5));
        if (!browser->WaitForDriver()) {
            *error = "chromedriver did not answer; see " + workDir + "/chromedriver.log";
            return nullptr;
        }
        Json reply = browser->Call("POST", "/session", Capabilities(workDir, screen));
        if (!reply.contains("sessionId")) {
            *error = "no browser session: " + reply.dump();
            return nullptr;
        }
        browser->session_ = "/session/" + reply["sessionId"].get<std::string>();
        browser->Call("POST", browser->session_ + "/timeouts", {{"script", 300000}, {"pageLoad", 60000}});
        return browser;
    }

    ~Browser() {
        if (!session_.empty()) Call("DELETE", session_, nullptr);
    }

    // Loads the page and waits until the game has started; the error text, or empty.
    std::string Open(const std::string& url) {
        Json reply = Call("POST", session_ + "/url", {{"url", url}});
        if (reply.is_object() && reply.contains("error")) return reply.dump();
        Json ready = Script("knifecase.ready.then(() => done('ready'), e => done(String(e)));");
        return ready == "ready" ? "" : "the page did not start: " + ready.dump();
    }

    // Throttles the browser as a slower phone on a mobile network: latency in milliseconds, throughput in
    // bits a second each way, the CPU slowed by a factor (1: not). The error text, or empty.
    std::string Throttle(double latencyMs, double downBits, double upBits, double cpuFactor) {
        const Json network = {{"offline", false},
                              {"latency", latencyMs},
                              {"download_throughput", downBits / 8},
                              {"upload_throughput", upBits / 8}};
        Json reply =
            Call("POST", session_ + "/chromium/network_conditions", {{"network_conditions", network}});
        if (reply.is_object() && reply.contains("error")) return reply.dump();
        reply = Call("POST", session_ + "/goog/cdp/execute",
                     {{"cmd", "Emulation.setCPUThrottlingRate"}, {"params", {{"rate", cpuFactor}}}});
        return reply.is_object() && reply.contains("error") ? reply.dump() : "";
    }

    // Runs a script that ends by calling done(result); gives the result.
    Json Script(const std::string& body, Json args = Json::array()) {
        const std::string script = "const done = arguments[arguments.length - 1];\n" + body;
        Json reply = Call("POST", session_ + "/execute/async", {{"script", script}, {"args", args}});
        return reply;
    }

    // One line of the page's console and its reply line.
    std::string Command(const std::string& line) {
        Json reply = Script("knifecase.command(arguments[0]).then(done, e => done('failed: ' + e));", {line});
        return reply.is_string() ? reply.get<std::string>() : reply.dump();
    }

    // The centre of a scene object on the page, in CSS pixels; nothing when it is not shown.
    std::optional<std::pair<int, int>> Centre(const std::string& objectPath) {
        Json r = Script("knifecase.locate(arguments[0]).then(done);", {objectPath});
        if (!r.is_object() || !r.contains("x")) return std::nullopt;
        return std::pair{static_cast<int>(r["x"].get<double>() + r["width"].get<double>() / 2),
                         static_cast<int>(r["y"].get<double>() + r["height"].get<double>() / 2)};
    }

    // A finger's tap at a point of the page, in CSS pixels.
    std::string Tap(int x, int y) { return Drag(x, y, x, y, 0); }

    // A finger put down at one point, moved to another in steps and lifted; an error text or empty.
    std::string Drag(int fromX, int fromY, int toX, int toY, int steps) {
        Json moves = {Move(fromX, fromY),
                      {{"type", "pointerDown"}, {"button", 0}},
                      {{"type", "pause"}, {"duration", 60}}};
        for (int i = 1; i <= steps; ++i)
            moves.push_back(Move(fromX + (toX - fromX) * i / steps, fromY + (toY - fromY) * i / steps));
        moves.push_back({{"type", "pointerUp"}, {"button", 0}});
        Json finger = {{"type", "pointer"},
                       {"id", "finger"},
                       {"parameters", {{"pointerType", "touch"}}},
                       {"actions", moves}};
        Json reply = Call("POST", session_ + "/actions", {{"actions", {finger}}});
        return reply.is_object() && reply.contains("error") ? reply.dump() : "";
    }

    // Types into whatever has the keyboard's focus, as the phone's keyboard does.
    std::string TypeIntoFocus(const std::string& text) {
        Json active = Call("GET", session_ + "/element/active", nullptr);
        if (!active.is_object() || active.empty()) return "nothing has the focus";
        const std::string element = active.begin().value().get<std::string>();
        Json reply = Call("POST", session_ + "/element/" + element + "/value", {{"text", text}});
        return reply.is_object() && reply.contains("error") ? reply.dump() : "";
    }

    // What the page shows, as PNG bytes.
    std::string Screenshot() {
        Json reply = Call("GET", session_ + "/screenshot", nullptr);
        return reply.is_string() ? DecodeBase64(reply.get<std::string>()) : "";
    }

private:
    Browser() = default;

    static Json Move(int x, int y) {
        return {{"type", "pointerMove"}, {"duration", 16}, {"x", x}, {"y", y}, {"origin", "viewport"}};
    }

    static Json Capabilities(const std::string& workDir, const Screen& screen) {
        Json args = {"--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                     "--user-data-dir=" + workDir + "/profile",
                     // Nothing but loopback: every other host name fails to resolve.
                     "--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1",
                     // WebGL drawn in software, since there is no GPU.
                     "--enable-unsafe-swiftshader",
                     "--window-size=" + std::to_string(screen.width) + "," + std::to_string(screen.height)};
        if (geteuid() == 0) args.push_back("--no-sandbox");
        // The page's size and pixels exactly, whatever the headless window's frame takes.
        Json metrics = {{"width", screen.width},
                        {"height", screen.height},
                        {"pixelRatio", screen.pixelRatio},
                        {"touch", screen.touch}};
        Json options = {{"binary", "/usr/bin/chromium"},
                        {"args", args},
                        {"mobileEmulation", {{"deviceMetrics", metrics}}}};
        return {{"capabilities",
                 {{"alwaysMatch", {{"browserName", "chrome"}, {"goog:chromeOptions", options}}}}}};
    }

    bool WaitForDriver() {
        for (int i = 0; i < 200; ++i) {
            if (auto result = client_->Get("/status"); result && result->status == 200) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    // A WebDriver call: the "value" of its reply, or {"error": ...}.
    Json Call(const std::string& method, const std::string& path, const Json& body) {
        httplib::Result result = method == "GET"      ? client_->Get(path)
                                 : method == "DELETE" ? client_->Delete(path)
                                                      : client_->Post(path, body.dump(), "application/json");
        if (!result) return {{"error", "no reply from chromedriver to " + path}};
        Json reply = Json::parse(result->body, nullptr, false);
        if (reply.is_discarded() || !reply.contains("value")) return {{"error", result->body}};
        return reply["value"];
    }

    std::unique_ptr<ChildProcess> driver_;
    std::unique_ptr<httplib::Client> client_;
    std::string session_;
};

} // namespace web_test
