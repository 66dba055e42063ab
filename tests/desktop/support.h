// Shared by the desktop tests: a private X server, a window on a small scene, pictures of what it drew.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "content/builder.h"
#include <map>

#include "platform/desktop/window.h"
#include "platform/json.h"

namespace platform {
class Engine;
struct EngineOptions;
} // namespace platform

namespace desktop_test {

// Colours, the window's centre and a list of calls, as the input and focus tests use them.
constexpr platform::Color kBlue{0.2f, 0.6f, 0.9f, 1};
constexpr platform::Color kGrey{0.5f, 0.5f, 0.5f, 1};
constexpr platform::Vec2 kCentre{640, 360};
using Calls = std::vector<std::string>;

// DISPLAY of this program's own Xvfb, started on first use; empty when it could not start.
const std::string& Display();
const std::string& DisplayProblem();

struct Rgb {
    int r = 0, g = 0, b = 0;
    int Distance(Rgb o) const { return std::abs(r - o.r) + std::abs(g - o.g) + std::abs(b - o.b); }
};
Rgb ToRgb(platform::Color c);

struct Picture {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;
    Rgb At(int x, int y) const;
};
Picture FromSurface(SDL_Surface* surface);
Picture LoadPng(const std::string& file);

// Pixels of a region that differ clearly from its background, cropped to their bounding box.
struct Ink {
    int width = 0, height = 0;
    std::vector<bool> on;
    int Count() const;
};
Ink InkOf(const Picture& picture, SDL_Rect region, Rgb background);
// The ink of white text rendered on transparent.
Ink InkOfCoverage(SDL_Surface* text);
// Shared ink over all ink, with the two boxes laid top left on top left.
double Overlap(const Ink& a, const Ink& b);

// Records the operations that buttons and fields call.
class Recorder : public platform::Component {
    KNIFECASE_COMPONENT(Recorder)
public:
    std::vector<std::string> calls;
    void Hit(std::string what) { calls.push_back(what); }
    void Changed(std::string text) { calls.push_back("changed:" + text); }
    void Ended(std::string text) { calls.push_back("ended:" + text); }
};

// A scene built by the test in a real window under Xvfb, driven by SDL events.
class WindowTest : public ::testing::Test {
private:
    std::unique_ptr<platform::Engine> ownedEngine_;

protected:
    WindowTest();
    ~WindowTest() override;

    // Its whole type is in platform/engine.h, which only the tests that reach past scene() and config()
    // include: the others need not rebuild when the engine changes.
    platform::Engine& engine;
    content::Builder build{engine};
    Recorder* recorder = nullptr;
    std::unique_ptr<desktop::DesktopWindow> window;

    static platform::EngineOptions Options();
    void SetUp() override;
    platform::Scene& scene() const;
    std::map<std::string, std::string>& config() const;
    void Open(desktop::WindowOptions options = {});
    // One frame: events, an engine step, drawing (kept in the back buffer for Grab).
    void Frame(double seconds = 0.01);
    Picture Grab() const;
    SDL_Point ToWindow(platform::Vec2 scene) const;
    SDL_Rect WindowRect(const platform::GameObject& object) const;

    platform::GameObject& Panel(const std::string& name, const content::Place& place, platform::Color color,
                                platform::GameObject* parent = nullptr);
    platform::Button& ButtonAt(const std::string& name, const content::Place& place, platform::Color color,
                               platform::GameObject* parent = nullptr);

    void Push(SDL_Event event);
    void Press(platform::Vec2 at);
    void MoveTo(platform::Vec2 from, platform::Vec2 to, bool held);
    void Release(platform::Vec2 at);
    void Click(platform::Vec2 at);
    void Key(SDL_Keycode key);
    void Type(const std::string& text);
};

} // namespace desktop_test

#define REQUIRE_DISPLAY()                                                                                    \
    if (desktop_test::Display().empty())                                                                     \
    GTEST_SKIP() << "Xvfb could not start: " << desktop_test::DisplayProblem()
