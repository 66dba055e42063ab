// The desktop tests' X server, pictures and window fixture.
#include "tests/desktop/support.h"

#include <SDL2/SDL_image.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "platform/engine.h"

// Gives the desktop tests a private X display, ways to compare pictures, and a fixture that drives
// a real window. The first request for the display starts the server and points DISPLAY at it.
// Fixture input is turned from scene coordinates into SDL events, queued, and handled by running a
// frame; results are read back from the renderer as pictures. Text and shapes are compared as ink
// masks cropped to their bounds, so their position doesn't matter, only their form.
extern char** environ;

namespace desktop_test {

namespace {

// One Xvfb per test program, on a display number it picks itself; stopped when the program ends.
class Server {
public:
    Server() {
        // Sound, where a test opens it, goes to SDL's silent device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // Xvfb writes its display number into this pipe. The child closes the read end and
        // inherits the write end, whose descriptor number is passed to it as text.
        int fds[2];
        if (pipe(fds) != 0) {
            problem = std::string("pipe: ") + std::strerror(errno);
            return;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        std::string fd = std::to_string(fds[1]);
        // -terminate: the server ends when its last client goes, so a crashed test leaves none behind.
        std::vector<std::string> args{"Xvfb",         "-displayfd", fd,    "-screen",   "0",
                                      "1920x1080x24", "-nolisten",  "tcp", "-terminate"};
        std::vector<char*> argv;
        for (std::string& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        const int error = posix_spawnp(&pid_, "Xvfb", &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        // The parent's copy of the write end must go, or the read below would not see end of file
        // if Xvfb died without reporting.
        close(fds[1]);
        if (error != 0) {
            // Marks that there is no child, so the destructor sends no signal and waits for
            // nothing.
            pid_ = -1;
            close(fds[0]);
            problem = std::string("cannot run Xvfb: ") + std::strerror(error);
            return;
        }
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        // Reads one byte at a time up to the newline, waiting at most 10 seconds for each. "99"
        // and a newline give the display ":99"; a timeout or early exit before any digit leaves
        // the number empty.
        while (poll(&ready, 1, 10000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n')
            number.push_back(c);
        close(fds[0]);
        if (number.empty()) {
            problem = "Xvfb did not report a display";
            return;
        }
        display = ":" + number;
        // Must be set before SDL starts its video subsystem, which reads DISPLAY to find the
        // server.
        setenv("DISPLAY", display.c_str(), 1);
        // One connection held for the program's life keeps the server up between the tests' windows.
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            problem = std::string("cannot reach Xvfb: ") + SDL_GetError();
            display.clear();
        }
    }
    ~Server() {
        if (pid_ <= 0) return;
        // The display name is cleared when SDL's video start fails, so a name that is still set
        // means there is a subsystem to shut down.
        if (!display.empty()) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        kill(pid_, SIGTERM);
        waitpid(pid_, nullptr, 0);
    }

    // After construction one of the two is set: display on success, problem on failure.
    std::string display, problem;

private:
    pid_t pid_ = -1;
};

Server& TheServer() {
    // Started by the first caller and destroyed at normal program exit, so programs that never ask
    // for a display run no server.
    static Server server;
    return server;
}

// Cuts a row-by-row mask down to the smallest box holding its set pixels. Pixels at (2,1) and
// (4,3) give a 3 x 3 box starting at (2,1). The bounds start inverted, so maxX stays -1 when
// nothing is set and the default Ink is returned.
Ink Crop(const std::vector<bool>& mask, int width, int height) {
    int minX = width, minY = height, maxX = -1, maxY = -1;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (mask[static_cast<std::size_t>(y * width + x)]) {
                minX = std::min(minX, x), maxX = std::max(maxX, x);
                minY = std::min(minY, y), maxY = std::max(maxY, y);
            }
    Ink ink;
    if (maxX < 0) return ink;
    ink.width = maxX - minX + 1;
    ink.height = maxY - minY + 1;
    for (int y = minY; y <= maxY; ++y)
        for (int x = minX; x <= maxX; ++x)
            ink.on.push_back(mask[static_cast<std::size_t>(y * width + x)]);
    return ink;
}

} // namespace

const std::string& Display() {
    return TheServer().display;
}
const std::string& DisplayProblem() {
    return TheServer().problem;
}

Rgb ToRgb(platform::Color c) {
    // Clamps before scaling, so out-of-range colours stay within 0 to 255; 0.5 becomes 127.5 and
    // rounds to 128.
    const auto v = [](float f) { return static_cast<int>(std::lround(std::clamp(f, 0.0f, 1.0f) * 255)); };
    return {v(c.r), v(c.g), v(c.b)};
}

// Three bytes per pixel with no padding between rows: at width 10, pixel (2,1) starts at byte (10
// + 2) * 3 = 36. Coordinates aren't checked and must lie inside the picture.
Rgb Picture::At(int x, int y) const {
    const std::size_t i =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
}

// Copies the pixels out and leaves the given surface to its caller. A failed conversion yields the
// default picture.
Picture FromSurface(SDL_Surface* surface) {
    Picture picture;
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGB24, 0);
    if (!rgb) return picture;
    picture.width = rgb->w;
    picture.height = rgb->h;
    for (int y = 0; y < rgb->h; ++y) {
        // SDL may pad its rows, so they are stepped by pitch while only the w * 3 pixel bytes are
        // copied.
        const auto* row = static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch;
        picture.rgb.insert(picture.rgb.end(), row, row + rgb->w * 3);
    }
    SDL_FreeSurface(rgb);
    return picture;
}

Picture LoadPng(const std::string& file) {
    SDL_Surface* surface = IMG_Load(file.c_str());
    if (!surface) return {};
    Picture picture = FromSurface(surface);
    SDL_FreeSurface(surface);
    return picture;
}

int Ink::Count() const {
    return static_cast<int>(std::count(on.begin(), on.end(), true));
}

// The region must lie within the picture, because At doesn't check its coordinates. The result is
// cropped, so it no longer tells where in the region the ink was.
Ink InkOf(const Picture& picture, SDL_Rect region, Rgb background) {
    // A third of the way from the background to white counts as ink.
    const int threshold = Rgb{255, 255, 255}.Distance(background) / 3;
    std::vector<bool> mask(static_cast<std::size_t>(region.w * region.h));
    for (int y = 0; y < region.h; ++y)
        for (int x = 0; x < region.w; ++x)
            mask[static_cast<std::size_t>(y * region.w + x)] =
                picture.At(region.x + x, region.y + y).Distance(background) > threshold;
    return Crop(mask, region.w, region.h);
}

Ink InkOfCoverage(SDL_Surface* text) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(text, SDL_PIXELFORMAT_ARGB8888, 0);
    std::vector<bool> mask(static_cast<std::size_t>(argb->w * argb->h));
    for (int y = 0; y < argb->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        // ARGB8888 keeps alpha in the top eight bits. 85 is a third of 255, the same fraction that
        // InkOf uses between background and white.
        for (int x = 0; x < argb->w; ++x)
            mask[static_cast<std::size_t>(y * argb->w + x)] = (row[x] >> 24) > 85;
    }
    Ink ink = Crop(mask, argb->w, argb->h);
    SDL_FreeSurface(argb);
    return ink;
}

// Shared ink divided by all ink, with both masks aligned at their top left corners. Solid masks of
// 2 x 1 and 3 x 1 share 2 of 3 pixels and score 0.67; identical ones score 1, and two empty ones
// 0.
double Overlap(const Ink& a, const Ink& b) {
    const int width = std::max(a.width, b.width), height = std::max(a.height, b.height);
    // Points outside a mask count as blank, so a difference in size lowers the score instead of
    // reading past the end.
    const auto at = [](const Ink& ink, int x, int y) {
        return x < ink.width && y < ink.height && ink.on[static_cast<std::size_t>(y * ink.width + x)];
    };
    int both = 0, either = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            both += at(a, x, y) && at(b, x, y);
            either += at(a, x, y) || at(b, x, y);
        }
    return either ? static_cast<double>(both) / either : 0;
}

// Wired events find these methods by name; ButtonAt relies on "Hit".
void Recorder::Describe(platform::ClassBuilder<Recorder>& c) {
    c.Op("Hit", &Recorder::Hit).Op("Changed", &Recorder::Changed).Op("Ended", &Recorder::Ended);
}

// ---- Window fixture ------------------------------------------------------------------------------

platform::EngineOptions WindowTest::Options() {
    platform::EngineOptions options;
    options.assetsDir = KNIFECASE_ASSETS_DIR;
    options.waitForReplies = false;
    return options;
}

// The reference is bound to the engine that the pointer holds, so the pointer has to be
// initialised first.
WindowTest::WindowTest()
    : ownedEngine_(std::make_unique<platform::Engine>(Options())), engine(*ownedEngine_) {}
WindowTest::~WindowTest() = default;

void WindowTest::SetUp() {
    REQUIRE_DISPLAY();
    // Made before the test body runs, since ButtonAt dereferences it.
    recorder = engine.scene.Root().AddComponent<Recorder>();
}

platform::Scene& WindowTest::scene() const {
    return engine.scene;
}
std::map<std::string, std::string>& WindowTest::config() const {
    return engine.config;
}

// Needed before any frame, input or grab, as they all go through the window. A failure to open is
// thrown, which ends the test, and the closing frame gives the test a drawn scene to start from.
void WindowTest::Open(desktop::WindowOptions options) {
    window = std::make_unique<desktop::DesktopWindow>(engine, options);
    if (std::string error = window->Open(); !error.empty()) throw std::runtime_error(error);
    engine.StartScene();
    Frame();
}

// Input is handled before time advances, and drawing comes last, so one call shows the effect of
// events queued before it.
void WindowTest::Frame(double seconds) {
    window->HandleEvents();
    window->Step(seconds);
    window->Draw();
}

Picture WindowTest::Grab() const {
    int width = 0, height = 0;
    // Asks for the renderer's output size in pixels, which can differ from the window size on
    // scaled displays.
    SDL_GetRendererOutputSize(window->renderer(), &width, &height);
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, width, height, 24, SDL_PIXELFORMAT_RGB24);
    SDL_RenderReadPixels(window->renderer(), nullptr, SDL_PIXELFORMAT_RGB24, shot->pixels, shot->pitch);
    Picture picture = FromSurface(shot);
    SDL_FreeSurface(shot);
    return picture;
}

SDL_Point WindowTest::ToWindow(platform::Vec2 scene) const {
    const SDL_FPoint p = window->view().ToWindow(scene);
    return {static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))};
}

// Built from two opposite corners of the quad, so it fits objects that aren't rotated. Both
// corners are rounded first and the size is their difference, which keeps the edges on whole
// pixels.
SDL_Rect WindowTest::WindowRect(const platform::GameObject& object) const {
    const platform::Quad quad = object.WorldQuad();
    const SDL_Point topLeft = ToWindow({quad[3].x, quad[3].y});
    const SDL_Point bottomRight = ToWindow({quad[1].x, quad[1].y});
    return {topLeft.x, topLeft.y, bottomRight.x - topLeft.x, bottomRight.y - topLeft.y};
}

platform::GameObject& WindowTest::Panel(const std::string& name, const content::Place& place,
                                        platform::Color color, platform::GameObject* parent) {
    platform::GameObject& object = build.Object(name, parent, place);
    build.Image(object, color);
    return object;
}

// A click calls the recorder's Hit with the button's name as its argument, so a test can tell
// which button was pressed.
platform::Button& WindowTest::ButtonAt(const std::string& name, const content::Place& place,
                                       platform::Color color, platform::GameObject* parent) {
    platform::Button& button = build.Button(Panel(name, place, color, parent));
    build.Wire(button.onClick, *recorder, "Hit", platform::Arguments(std::vector<platform::Json>{name}));
    return button;
}

// SDL copies the event into its queue, and the frame that follows handles it before this returns.
void WindowTest::Push(SDL_Event event) {
    SDL_PushEvent(&event);
    Frame();
}

namespace {
SDL_Event MouseButton(Uint32 type, SDL_Point p) {
    SDL_Event event{};
    event.type = type;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.button.clicks = 1;
    event.button.x = p.x;
    event.button.y = p.y;
    return event;
}
} // namespace

void WindowTest::Press(platform::Vec2 at) {
    Push(MouseButton(SDL_MOUSEBUTTONDOWN, ToWindow(at)));
}

void WindowTest::Release(platform::Vec2 at) {
    Push(MouseButton(SDL_MOUSEBUTTONUP, ToWindow(at)));
}

// Press and release each run their own frame, so the button is seen held for one frame before it
// is let go.
void WindowTest::Click(platform::Vec2 at) {
    Press(at);
    Release(at);
}

// Queues five moves and then runs a single frame, so they are all handled together. The starting
// point gets no event of its own: going from x = 0 to 100 in window pixels sends 20, 40, 60, 80
// and 100.
void WindowTest::MoveTo(platform::Vec2 from, platform::Vec2 to, bool held) {
    constexpr int kSteps = 5;
    SDL_Point last = ToWindow(from);
    for (int i = 1; i <= kSteps; ++i) {
        const float t = static_cast<float>(i) / kSteps;
        const SDL_Point p = ToWindow(from + (to - from) * t);
        SDL_Event event{};
        event.type = SDL_MOUSEMOTION;
        event.motion.state = held ? SDL_BUTTON_LMASK : 0;
        event.motion.x = p.x;
        event.motion.y = p.y;
        // Taken between rounded positions, so the relative moves add up exactly to the whole
        // distance.
        event.motion.xrel = p.x - last.x;
        event.motion.yrel = p.y - last.y;
        last = p;
        SDL_PushEvent(&event);
    }
    Frame();
}

// Sends only the key press; no release follows.
void WindowTest::Key(SDL_Keycode key) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    Push(event);
}

void WindowTest::Type(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    // SDL's text field holds 32 bytes, so longer text is cut to 31. The zeroed event supplies the
    // terminator that strncpy leaves out when it cuts.
    std::strncpy(event.text.text, text.c_str(), sizeof(event.text.text) - 1);
    Push(event);
}

} // namespace desktop_test
