// The game's SDL window: opens it, turns events into scene input, steps the engine and draws each frame.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop/dialogs.h"
#include "platform/desktop/draw.h"
#include "platform/desktop/focus.h"
#include "platform/desktop/fonts.h"
#include "platform/desktop/input.h"
#include "platform/desktop/sound.h"
#include "platform/desktop/textrender.h"
#include "platform/desktop/windowstate.h"

namespace desktop {

struct WindowOptions {
    bool fullscreen = false;
    int width = 1280, height = 720;
    bool sound = true;
    std::string linkProgram = "xdg-open";
    // Where the window opens; centred unless a remembered place is on a screen.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    // The sound device opens with the first press or key instead of with the window: a browser starts
    // its sound only after a gesture, and opening it costs the page's start its time.
    bool soundOnFirstInput = false;
};

// Leaves the outside clients as a headless run has them: answered by the console, nothing shown or
// opened outside the game.
void UseHeadlessClients(platform::Engine& engine);

class DesktopWindow {
public:
    static constexpr int kMinimumWidth = 640, kMinimumHeight = 360;

    DesktopWindow(platform::Engine& engine, WindowOptions options);
    DesktopWindow(const DesktopWindow&) = delete;
    DesktopWindow& operator=(const DesktopWindow&) = delete;
    ~DesktopWindow();

    // Opens the window and attaches sound and the link opener to the engine; returns an error text.
    std::string Open();
    // Handles waiting events; false once the player closed the window.
    bool HandleEvents();
    // One engine frame of the given real duration.
    void Step(double realSeconds);
    // Draws the scene and any dialog into the back buffer; Present shows it. A frame that would put the
    // same pixels on screen as the last one drawn is skipped unless forced: false when nothing was drawn.
    bool Draw(bool force = true);
    void Present();
    // While the page still fetches the pictures below `folder` (the knives'), they are left out; an
    // empty folder: they are in.
    void AwaitFiles(std::string folder);
    // Saves what Draw drew, before Present, as a PNG.
    std::string SaveScreenshot(const std::string& file);
    void ToggleFullscreen();
    // The last windowed size and place, and whether the window is in full screen now.
    WindowState State() const;

    Dialogs& dialogs() { return dialogs_; }
    TextRenderer& texts() { return *texts_; }
    PointerInput& input() { return *input_; }
    KeyFocus& focus() { return *focus_; }
    const View& view() const { return view_; }
    SDL_Window* window() const { return window_; }
    SDL_Renderer* renderer() const { return renderer_; }

private:
    void Dispatch(const SDL_Event& event);
    Vec2 ToScene(int x, int y) const;
    void SetIcon();
    void OpenSound();
    void RecordWindowed();
    void KeyDown(const SDL_Keysym& key);
    void DrawFocusRing();
    void DrawEverything();
    float PixelRatio() const;

    platform::Engine& engine_;
    WindowOptions options_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool videoStarted_ = false;
    std::unique_ptr<SoundOutput> sound_;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<TextRenderer> texts_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<PointerInput> input_;
    std::unique_ptr<KeyFocus> focus_;
    std::vector<SDL_GameController*> controllers_;
    bool controllersStarted_ = false;
    Dialogs dialogs_;
    View view_;
    WindowState windowed_;
    std::uint64_t drawn_ = 0; // the fingerprint of the frame last drawn
    bool exposed_ = true;     // the window system needs a new frame (shown, resized, uncovered)
};

} // namespace desktop
