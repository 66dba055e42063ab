// Window set-up and the order of one frame: events, engine step, drawing, presenting.
#include "platform/desktop/window.h"

#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <cmath>

#include "platform/desktop/links.h"
#include "platform/engine.h"

namespace desktop {

namespace {

// Runs the SDL side of the game: Open builds the window, the renderer and the helpers on top of
// them, then HandleEvents, Step, Draw and Present make up a frame. Dispatch offers presses and
// keys to an active dialog before the scene's input gets them. Draw fits view_ to the current
// output, and ToScene reads that same view, so a mouse position is translated by the layout last
// drawn. Open has to succeed before frames run, because the other methods use the pointers it
// fills.
constexpr double kVideoSeconds = 15;
constexpr const char* kIconPicture = "Icons/64.png";

// A remembered place counts only while some screen still shows part of the window.
bool OnAScreen(const SDL_Rect& window) {
    // Touching edges don't count. With one 1920 x 1080 screen at 0,0, a window at x = 1919 still
    // shows one column and counts, while one at x = 1920 does not.
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i)
        if (SDL_Rect bounds; SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_HasIntersection(&bounds, &window))
            return true;
    return false;
}

} // namespace

// Nothing is opened here. The engine is kept by reference and must outlive the window, as the
// destructor still writes to it.
DesktopWindow::DesktopWindow(platform::Engine& engine, WindowOptions options)
    : engine_(engine), options_(std::move(options)) {}

void UseHeadlessClients(platform::Engine& engine) {
    engine.device.linkOpener = nullptr;
    engine.ads.play = nullptr;
    engine.ads.loadOnRequest = false;
}

DesktopWindow::~DesktopWindow() {
    // The engine lives on, so its audio and the callbacks that capture this object are detached
    // before anything they reach is destroyed.
    engine_.audio = {};
    UseHeadlessClients(engine_);
    // Reverse of the building order: focus_ was built on input_ and scene_, and input_ on scene_.
    focus_.reset();
    input_.reset();
    scene_.reset();
    // Controllers have to be closed while their subsystem is still running.
    for (SDL_GameController* controller : controllers_)
        SDL_GameControllerClose(controller);
    if (controllersStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    // The text renderer was given both the fonts and the SDL renderer, so it goes before either;
    // the fonts go before TTF_Quit below.
    texts_.reset();
    fonts_.reset();
    sound_.reset();
    // Either pointer is still null when Open gave up early.
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (window_) SDL_DestroyWindow(window_);
    if (videoStarted_) {
        TTF_Quit();
        IMG_Quit();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
}

std::string DesktopWindow::Open() {
    // SDL reads these hints when the renderer and its textures are created, so they come before
    // both. With vsync off, presenting does not pace the frames; the caller has to.
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return std::string("cannot start video: ") + SDL_GetError();
    // Set before the remaining steps, so the destructor shuts video down even when one of them
    // fails.
    videoStarted_ = true;
    if (TTF_Init() != 0) return std::string("cannot start text: ") + TTF_GetError();
    IMG_Init(IMG_INIT_PNG | IMG_INIT_WEBP);
    const Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
                         (options_.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_Rect place{options_.x, options_.y, options_.width, options_.height};
    // The centred marker is itself a coordinate far beyond any screen, so default options fail
    // this test too and both coordinates end up centred.
    if (!OnAScreen(place)) place.x = place.y = SDL_WINDOWPOS_CENTERED;
    window_ = SDL_CreateWindow("knifecase", place.x, place.y, place.w, place.h, flags);
    if (!window_) return std::string("cannot open the window: ") + SDL_GetError();
    // Below half the reference size the texts stop being readable.
    SDL_SetWindowMinimumSize(window_, kMinimumWidth, kMinimumHeight);
    SetIcon();
    // Opened in full screen, the window keeps its windowed place for leaving it: as asked, or centred.
    windowed_ = WindowState{place.x, place.y, place.w, place.h, false};
    // The marker is replaced by real coordinates: on a 1920 x 1080 screen at 0,0 a 1280 x 720
    // window gets x = (1920 - 1280) / 2 = 320 and y = 180.
    if (SDL_Rect screen; place.x == SDL_WINDOWPOS_CENTERED && SDL_GetDisplayBounds(0, &screen) == 0)
        windowed_ = WindowState{screen.x + (screen.w - place.w) / 2, screen.y + (screen.h - place.h) / 2,
                                place.w, place.h, false};
    // Replaces the requested place with the one the window system really gave.
    if (!options_.fullscreen) RecordWindowed();
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) return std::string("cannot draw in the window: ") + SDL_GetError();
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    // Text input runs only while an input field has the focus.
    SDL_StopTextInput();

    // Each helper takes references to the ones made before it, so this order is fixed.
    fonts_ = std::make_unique<FontLibrary>(FindFonts());
    texts_ = std::make_unique<TextRenderer>(renderer_, *fonts_);
    scene_ = std::make_unique<SceneRenderer>(renderer_, *texts_);
    input_ = std::make_unique<PointerInput>(engine_, *scene_);
    focus_ = std::make_unique<KeyFocus>(*scene_, *input_);
    // Gamepads are welcome, not needed: without the subsystem the keyboard and mouse still play.
    controllersStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (options_.sound && !options_.soundOnFirstInput) OpenSound();
    // A rewarded video is a full-screen countdown with a close button.
    engine_.ads.loadOnRequest = true;
    // The callback captures this object, which is why the destructor resets it.
    engine_.ads.play = [this](std::function<void(bool finished)> done) {
        dialogs_.PlayVideo(kVideoSeconds, std::move(done));
    };
    platform::Engine& engine = engine_;
    // Captures the engine and a copy of the program name, not this object. A failed link has no
    // caller to report to, so it goes to the log.
    engine_.device.linkOpener = [&engine, program = options_.linkProgram](const std::string& url) {
        if (std::string error = OpenLink(url, program); !error.empty()) engine.Log("link: " + error);
    };
    return {};
}

void DesktopWindow::SetIcon() {
    const std::string file = engine_.resources.AssetsDir() + "/" + kIconPicture;
    SDL_Surface* icon = IMG_Load(file.c_str());
    if (!icon) {
        // A missing icon is only logged; the window opens without it.
        engine_.Log("desktop: no window icon: " + std::string(IMG_GetError()));
        return;
    }
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

void DesktopWindow::RecordWindowed() {
    // SDL_WINDOW_FULLSCREEN is one of the bits of the desktop full-screen flag, so this catches
    // both kinds. Returning early keeps the last windowed place intact.
    if (SDL_GetWindowFlags(window_) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MAXIMIZED | SDL_WINDOW_MINIMIZED))
        return;
    SDL_GetWindowPosition(window_, &windowed_.x, &windowed_.y);
    SDL_GetWindowSize(window_, &windowed_.width, &windowed_.height);
}

WindowState DesktopWindow::State() const {
    WindowState state = windowed_;
    // The desktop flag has more than one bit, so the whole mask is compared; a plain non-zero test
    // would also accept exclusive full screen.
    state.fullscreen =
        (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    return state;
}

bool DesktopWindow::HandleEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        // Events still queued behind the quit are left unhandled.
        if (event.type == SDL_QUIT) return false;
        // An exception costs only the event that raised it; the rest of the queue is still
        // handled.
        try {
            Dispatch(event);
        } catch (const std::exception& e) {
            engine_.Log(std::string("desktop: ") + e.what());
        }
    }
    return true;
}

// Pixels per window point, taken from the widths: 2560 pixels across 1280 points give 2. A zero
// width gives 1, which avoids dividing by zero.
float DesktopWindow::PixelRatio() const {
    int points = 0, pixels = 0, unused = 0;
    SDL_GetWindowSize(window_, &points, &unused);
    SDL_GetRendererOutputSize(renderer_, &pixels, &unused);
    return points > 0 ? static_cast<float>(pixels) / static_cast<float>(points) : 1.0f;
}

Vec2 DesktopWindow::ToScene(int x, int y) const {
    const float ratio = PixelRatio();
    // SDL reports the mouse in points while view_ works in pixels. At a ratio of 2, a click at
    // 100,50 is looked up at pixel 200,100.
    return view_.ToScene(static_cast<float>(x) * ratio, static_cast<float>(y) * ratio);
}

void DesktopWindow::OpenSound() {
    // sound_ stays set even when no device is available, so Dispatch does not try again at every
    // press.
    sound_ = std::make_unique<SoundOutput>();
    if (sound_->Available()) engine_.audio = sound_->Output();
}

void DesktopWindow::Dispatch(const SDL_Event& event) {
    const bool press = event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_FINGERDOWN ||
                       event.type == SDL_KEYDOWN || event.type == SDL_CONTROLLERBUTTONDOWN;
    if (press && options_.sound && options_.soundOnFirstInput && !sound_) OpenSound();
    switch (event.type) {
    case SDL_WINDOWEVENT:
        if (event.window.event == SDL_WINDOWEVENT_MOVED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)
            RecordWindowed();
        // Any window event forces the next Draw to paint, even if the scene has not changed.
        exposed_ = true;
        break;
    case SDL_KEYDOWN:
        KeyDown(event.key.keysym);
        break;
    case SDL_CONTROLLERDEVICEADDED:
        // Here `which` is a device index; in the removal event below it is an instance id, hence
        // the comparison through the joystick.
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which))
            controllers_.push_back(controller);
        break;
    case SDL_CONTROLLERDEVICEREMOVED:
        std::erase_if(controllers_, [&](SDL_GameController* controller) {
            if (SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller)) != event.cdevice.which)
                return false;
            SDL_GameControllerClose(controller);
            return true;
        });
        break;
    case SDL_CONTROLLERBUTTONDOWN:
        if (const std::optional<SDL_Keycode> key = KeyFocus::KeyOfButton(event.cbutton.button)) {
            // The button becomes a key press without modifiers and takes the same path as the
            // keyboard, dialogs included.
            SDL_Keysym keysym{};
            keysym.sym = *key;
            KeyDown(keysym);
        }
        break;
    case SDL_TEXTINPUT:
        if (!dialogs_.Active()) input_->TextTyped(event.text.text);
        break;
    case SDL_TEXTEDITING:
        if (!dialogs_.Active()) input_->Composing(event.edit.text);
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (event.button.button != SDL_BUTTON_LEFT) break;
        // The scene gets the press only if the dialogs did not take it.
        if (!dialogs_.Press(ToScene(event.button.x, event.button.y)))
            input_->Press(ToScene(event.button.x, event.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && !dialogs_.Active())
            input_->Release(ToScene(event.button.x, event.button.y));
        break;
    case SDL_MOUSEMOTION:
        if (!dialogs_.Active())
            input_->Move(
                ToScene(event.motion.x, event.motion.y),
                std::hypot(static_cast<float>(event.motion.xrel), static_cast<float>(event.motion.yrel)) *
                    PixelRatio(),
                (event.motion.state & SDL_BUTTON_LMASK) != 0);
        break;
    case SDL_MOUSEWHEEL: {
        if (dialogs_.Active()) break;
        // A flipped wheel reports its values with the opposite sign; this turns them back.
        const float flip = event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -1.0f : 1.0f;
        input_->Wheel(ToScene(event.wheel.mouseX, event.wheel.mouseY), event.wheel.preciseX * flip,
                      event.wheel.preciseY * flip);
        break;
    }
    default:
        break;
    }
}

void DesktopWindow::KeyDown(const SDL_Keysym& key) {
    // Tested first, so full screen can be toggled while a dialog is up.
    if (key.sym == SDLK_F11) {
        ToggleFullscreen();
    } else if (dialogs_.Active()) {
        // Enter answers yes and Escape no; other keys are swallowed, so they cannot reach the
        // scene behind the dialog.
        if (key.sym == SDLK_RETURN || key.sym == SDLK_KP_ENTER || key.sym == SDLK_ESCAPE)
            dialogs_.Answer(key.sym != SDLK_ESCAPE);
    } else if (!focus_->Key(key)) {
        // Gets only the keys that the focus did not use.
        input_->Key(key);
    }
}

void DesktopWindow::Step(double realSeconds) {
    // Input and dialogs advance first, so what they change is in place when the engine runs its
    // frame.
    input_->Update(realSeconds);
    dialogs_.Update(realSeconds);
    engine_.Frame(realSeconds);
}

void DesktopWindow::DrawEverything() {
    // Painted back to front: scene, ring, dialog. Draw calls this twice for a painted frame, once
    // to measure and once to paint.
    scene_->Draw(engine_.scene, view_, input_->CurrentLook());
    if (!dialogs_.Active()) DrawFocusRing();
    dialogs_.Draw(*scene_);
}

bool DesktopWindow::Draw(bool force) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    view_ = View::Fit(engine_.scene.ScreenSize(), width, height);
    // A still screen costs only the walk that tells it is still.
    scene_->StartMeasuring();
    DrawEverything();
    // The output size is mixed in, width in the upper 32 bits and height in the lower, so a resize
    // changes the fingerprint even if the scene measures the same.
    const std::uint64_t frame = scene_->StopMeasuring() ^ (static_cast<std::uint64_t>(width) << 32 | height);
    const bool same = frame == drawn_ && !exposed_;
    if (!same || force) {
        drawn_ = frame;
        exposed_ = false;
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        SDL_RenderClear(renderer_);
        DrawEverything();
    }
    // Runs for skipped frames too.
    texts_->EndFrame();
    // The input method's window opens under the focused field.
    if (platform::Quad quad; input_->FocusedQuad(quad)) {
        const float ratio = PixelRatio();
        const SDL_FPoint topLeft = view_.ToWindow({quad[3].x, quad[3].y});
        const SDL_FPoint bottomRight = view_.ToWindow({quad[1].x, quad[1].y});
        // SDL wants this rectangle in points, so the pixel positions are divided by the ratio, the
        // reverse of ToScene.
        SDL_Rect rect{static_cast<int>(topLeft.x / ratio), static_cast<int>(topLeft.y / ratio),
                      static_cast<int>((bottomRight.x - topLeft.x) / ratio),
                      static_cast<int>((bottomRight.y - topLeft.y) / ratio)};
        SDL_SetTextInputRect(&rect);
    }
    return !same || force;
}

// A light ring with a dark edge outside the focused control, so it shows on any background.
void DesktopWindow::DrawFocusRing() {
    focus_->FollowTopPanel();
    const std::optional<Box> ring = focus_->Ring();
    if (!ring) return;
    // In scene units, at least 3 and at least 2 / scale: a scale of 0.5 gives 4, a scale of 1
    // gives 3.
    const float line = std::max(3.0f, 2 / view_.scale);
    const auto frame = [&](float grow, float width, platform::Color color) {
        const Vec2 lo = ring->min - Vec2{grow, grow}, hi = ring->max + Vec2{grow, grow};
        scene_->FillRect(lo, {hi.x, lo.y + width}, color);
        scene_->FillRect({lo.x, hi.y - width}, hi, color);
        // The side bars run only between the top and bottom ones, so a translucent colour is not
        // blended twice at the corners.
        scene_->FillRect({lo.x, lo.y + width}, {lo.x + width, hi.y - width}, color);
        scene_->FillRect({hi.x - width, lo.y + width}, {hi.x, hi.y - width}, color);
    };
    // With a line of 3, the dark frame covers 3 to 6 units outside the control and the light one 0
    // to 3.
    frame(2 * line, line, {0.1f, 0.1f, 0.1f, 0.9f});
    frame(line, line, {1, 0.85f, 0.3f, 1});
}

void DesktopWindow::Present() {
    SDL_RenderPresent(renderer_);
}

void DesktopWindow::AwaitFiles(std::string folder) {
    scene_->AwaitFiles(std::move(folder));
}

std::string DesktopWindow::SaveScreenshot(const std::string& file) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    if (!shot) return std::string("cannot take a screenshot: ") + SDL_GetError();
    // Both failures fall through to the end, so the surface is freed on every path.
    std::string error;
    if (SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch) != 0) {
        error = std::string("cannot read the window: ") + SDL_GetError();
    } else if (IMG_SavePNG(shot, file.c_str()) != 0) {
        error = "cannot write " + file + ": " + IMG_GetError();
    }
    SDL_FreeSurface(shot);
    return error;
}

void DesktopWindow::ToggleFullscreen() {
    const bool full =
        (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
}

} // namespace desktop
