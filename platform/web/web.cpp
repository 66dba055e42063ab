// The page's main loop and the entry points its script calls: input inside the browser's event
// handlers (so a tap may open the phone's keyboard), console commands, the keyboard's text.
#include "platform/web/web.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <memory>

#include "platform/desktop/window.h"
#include "platform/json.h"

namespace web {

namespace {

// A stall (a hidden tab, a debugger) does not fast-forward the game.
constexpr double kLongestFrame = 0.1;
// Console frames run at most this long in one animation frame, so the page keeps drawing.
constexpr double kCommandMilliseconds = 30;

// The page's script (index.html) answers these.
EM_JS(void, ReplyToPage, (int id, const char* reply), { Module.knifecaseReply(id, UTF8ToString(reply)); });
EM_JS(void, TellPageReady, (), { Module.knifecaseReady(); });
EM_JS(void, TellPageFailed, (const char* error), { Module.knifecaseFailed(UTF8ToString(error)); });
EM_JS(void, ShowKeyboard, (const char* text, double x, double y, double width, double height, bool numeric),
      { Module.knifecaseShowKeyboard(UTF8ToString(text), x, y, width, height, numeric); });
EM_JS(void, MoveKeyboard, (double x, double y, double width, double height),
      { Module.knifecaseMoveKeyboard(x, y, width, height); });
EM_JS(void, HideKeyboard, (), { Module.knifecaseHideKeyboard(); });
EM_JS(void, SetKeyboardText, (const char* text), { Module.knifecaseSetKeyboardText(UTF8ToString(text)); });
EM_JS(void, SetPageWords, (const char* turn, const char* leave),
      { Module.knifecaseWords(UTF8ToString(turn), UTF8ToString(leave)); });
EM_JS(char*, NewPageText, (int which), {
    const text = which == 0 ? (navigator.language || "en") : window.location.origin;
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
});

EM_JS(char*, NewStoredText, (const char* key), {
    let text = "";
    try {
        text = window.localStorage.getItem(UTF8ToString(key)) || "";
    } catch (e) {
    }
    const size = lengthBytesUTF8(text) + 1;
    const pointer = _malloc(size);
    stringToUTF8(text, pointer, size);
    return pointer;
});
EM_JS(bool, StoreText, (const char* key, const char* text), {
    try {
        window.localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        return true;
    } catch (e) {
        return false;
    }
});

// A text the page made with _malloc, copied and given back.
std::string Taken(char* text) {
    std::string copy = text;
    std::free(text);
    return copy;
}

std::string PageText(int which) {
    return Taken(NewPageText(which));
}

bool Continuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

std::size_t Characters(const std::string& text, std::size_t from, std::size_t to) {
    std::size_t count = 0;
    for (std::size_t i = from; i < to; ++i)
        count += Continuation(text[i]) ? 0 : 1;
    return count;
}

SDL_Keysym KeyOf(SDL_Keycode code) {
    SDL_Keysym key{};
    key.sym = code;
    return key;
}

desktop::WindowOptions PageWindow() {
    desktop::WindowOptions options;
    options.soundOnFirstInput = true;
    return options;
}

struct CssRect {
    double x = 0, y = 0, width = 0, height = 0;
};

class Page {
public:
    Page(platform::Engine& engine, WebOptions options)
        : engine_(engine), options_(std::move(options)), window_(engine, PageWindow()) {}

    std::string Open() {
        if (std::string error = window_.Open(); !error.empty()) return error;
        // The knife pictures arrive after the start (page.js).
        window_.AwaitFiles(engine_.resources.AssetsDir() + "/Sprites/");
        if (options_.automate) {
            // As the headless console: the simulators answer what the console tells them, and nothing
            // leaves the page.
            desktop::UseHeadlessClients(engine_);
        }
        if (!engine_.scene.Loaded()) engine_.StartScene();
        window_.Draw();
        window_.Present();
        last_ = emscripten_get_now() / 1000.0;
        TellPageReady();
        return {};
    }

    void Frame() {
        const double now = emscripten_get_now() / 1000.0;
        const double elapsed = std::min(now - last_, kLongestFrame);
        last_ = now;
        Guarded([&] {
            Input();
            RunCommands();
            if (options_.automate || Busy()) {
                window_.input().Update(elapsed);
            } else {
                window_.Step(elapsed);
            }
            // A still screen is not drawn again: the canvas keeps showing it.
            if (window_.Draw(false)) window_.Present();
            SyncKeyboard();
            SyncWords();
        });
    }

    // The page's words follow the player's language as it changes.
    void SyncWords() {
        if (!options_.turnHint || !options_.leaveQuestion) return;
        std::string turn = options_.turnHint(), leave = options_.leaveQuestion();
        if (turn == turn_ && leave == leave_) return;
        turn_ = std::move(turn);
        leave_ = std::move(leave);
        SetPageWords(turn_.c_str(), leave_.c_str());
    }

    // Runs inside the browser's own handler of a press or release, so that what the press does (focus
    // a field, open a link) counts as the player's gesture.
    void Input() {
        // A finger's pixels are many and unsteady: a drag starts after the same distance in the page's
        // units as the window's in its pixels.
        window_.input().dragThreshold = desktop::PointerInput::kDragThreshold * PixelRatio();
        window_.HandleEvents();
        SyncKeyboard();
    }

    // The files the page fetched after the start are in its file system.
    void FilesArrived() {
        Guarded([&] { window_.AwaitFiles({}); });
    }

    // The page is hidden or going away: whatever it still has to keep goes out now.
    void Hidden() {
        if (options_.hidden) Guarded([&] { options_.hidden(); });
    }

    // The back gesture: 1 when it closed the dialog or panel on top, 2 when a roll is under way and
    // the page should ask before leaving, 0 when there is nothing to close.
    int Back() {
        int what = 0;
        Guarded([&] {
            desktop::Dialogs& dialogs = window_.dialogs();
            if (dialogs.Active()) {
                dialogs.Answer(false);
                what = 1;
            } else if (window_.focus().Cancel()) {
                what = 1;
            } else if (options_.busy && options_.busy()) {
                what = 2;
            }
        });
        return what;
    }

    bool Underway() {
        bool underway = false;
        Guarded([&] { underway = options_.busy && options_.busy(); });
        return underway;
    }

    void Command(int id, std::string line) {
        commands_.push_back({id, std::move(line)});
        Guarded([&] { RunCommands(); });
    }

    // The page's text box holds the whole text: the field is edited to match it, through the same
    // keys and typing as a keyboard, so its limit and change handlers apply.
    void KeyboardText(const std::string& text) {
        Guarded([&] {
            desktop::PointerInput& input = window_.input();
            platform::InputField* field = input.Focused();
            if (!field) return;
            const std::string old = field->text;
            std::size_t prefix = 0;
            while (prefix < old.size() && prefix < text.size() && old[prefix] == text[prefix])
                ++prefix;
            while (prefix > 0 && ((prefix < old.size() && Continuation(old[prefix])) ||
                                  (prefix < text.size() && Continuation(text[prefix]))))
                --prefix;
            std::size_t suffix = 0;
            while (suffix < old.size() - prefix && suffix < text.size() - prefix &&
                   old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
                ++suffix;
            while (suffix > 0 && Continuation(old[old.size() - suffix]))
                --suffix;
            input.Key(KeyOf(SDLK_HOME));
            for (std::size_t i = Characters(old, 0, prefix); i > 0; --i)
                input.Key(KeyOf(SDLK_RIGHT));
            for (std::size_t i = Characters(old, prefix, old.size() - suffix); i > 0; --i)
                input.Key(KeyOf(SDLK_DELETE));
            input.TextTyped(text.substr(prefix, text.size() - suffix - prefix));
            if (input.Focused() && input.Focused()->text != text)
                SetKeyboardText(input.Focused()->text.c_str());
        });
    }

    void KeyboardDone() {
        Guarded([&] {
            window_.input().Key(KeyOf(SDLK_RETURN));
            SyncKeyboard();
        });
    }

    // Where an object is on the page, in CSS pixels, as JSON; null when it is not shown.
    std::string Locate(const std::string& path) {
        const platform::GameObject* object = engine_.scene.Find(path);
        if (!object || !object->activeInHierarchy()) return "null";
        const CssRect r = CssRectOf(*object);
        return platform::Json{{"x", r.x}, {"y", r.y}, {"width", r.width}, {"height", r.height}}.dump();
    }

private:
    template <class Work> void Guarded(Work&& work) {
        try {
            work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "knifecase: %s\n", e.what());
        }
    }

    bool Busy() const { return running_ || !commands_.empty(); }

    // Begins queued commands and runs the frames of wait and until, each frame only once the backend
    // has answered every request sent so far, as the headless console waits for it.
    void RunCommands() {
        if (inCommands_) return;
        inCommands_ = true;
        const double start = emscripten_get_now();
        while (true) {
            if (!running_) {
                if (commands_.empty()) break;
                current_ = std::move(commands_.front());
                commands_.pop_front();
                if (std::optional<std::string> reply = options_.begin(current_.line)) {
                    ReplyToPage(current_.id, reply->c_str());
                    continue;
                }
                running_ = true;
            }
            if (!engine_.http.WaitIdle({}) || emscripten_get_now() - start > kCommandMilliseconds) break;
            if (std::optional<std::string> reply = options_.advance()) {
                running_ = false;
                ReplyToPage(current_.id, reply->c_str());
            }
        }
        inCommands_ = false;
    }

    // The page's text box lies over the focused field, also when the page shrinks under the keyboard.
    void SyncKeyboard() {
        platform::InputField* focused = window_.input().Focused();
        if (focused && focused == keyboardFor_.get()) {
            const CssRect r = CssRectOf(focused->gameObject());
            if (r.x == keyboardAt_.x && r.y == keyboardAt_.y && r.width == keyboardAt_.width &&
                r.height == keyboardAt_.height)
                return;
            keyboardAt_ = r;
            MoveKeyboard(r.x, r.y, r.width, r.height);
            return;
        }
        if (focused == keyboardFor_.get()) return;
        keyboardFor_ = focused;
        if (!focused) {
            HideKeyboard();
            return;
        }
        keyboardAt_ = CssRectOf(focused->gameObject());
        const CssRect& r = keyboardAt_;
        ShowKeyboard(focused->text.c_str(), r.x, r.y, r.width, r.height, focused->numeric);
    }

    float PixelRatio() const {
        int points = 0, pixels = 0, unused = 0;
        SDL_GetWindowSize(window_.window(), &points, &unused);
        SDL_GetRendererOutputSize(window_.renderer(), &pixels, &unused);
        return points > 0 ? static_cast<float>(pixels) / static_cast<float>(points) : 1.0f;
    }

    CssRect CssRectOf(const platform::GameObject& object) const {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(window_.renderer(), &width, &height);
        const desktop::View view = desktop::View::Fit(engine_.scene.ScreenSize(), width, height);
        const platform::Quad quad = object.WorldQuad();
        float left = 1e30f, top = 1e30f, right = -1e30f, bottom = -1e30f;
        for (const platform::Vec2& corner : quad) {
            const SDL_FPoint at = view.ToWindow(corner);
            left = std::min(left, at.x);
            right = std::max(right, at.x);
            top = std::min(top, at.y);
            bottom = std::max(bottom, at.y);
        }
        const double ratio = PixelRatio();
        return {left / ratio, top / ratio, (right - left) / ratio, (bottom - top) / ratio};
    }

    struct Pending {
        int id = 0;
        std::string line;
    };

    platform::Engine& engine_;
    WebOptions options_;
    desktop::DesktopWindow window_;
    std::deque<Pending> commands_;
    Pending current_;
    bool running_ = false, inCommands_ = false;
    std::string turn_, leave_; // the page's words as last told
    double last_ = 0;
    platform::Ref<platform::InputField> keyboardFor_;
    CssRect keyboardAt_; // where the text box was put
};

// The one game of the page, for the entry points below; it lives as long as the page.
Page* thePage = nullptr;

void FrameOfPage(void*) {
    thePage->Frame();
}

} // namespace

std::string RunWeb(platform::Engine& engine, WebOptions options) {
    auto page = std::make_unique<Page>(engine, std::move(options));
    if (std::string error = page->Open(); !error.empty()) return error;
    thePage = page.release();
    emscripten_set_main_loop_arg(FrameOfPage, nullptr, 0, 0);
    return {};
}

void ShowStartFailure(const std::string& error) {
    TellPageFailed(error.c_str());
}

std::string BrowserLanguage() {
    return PageText(0);
}

std::string PageOrigin() {
    return PageText(1);
}

platform::LocalKeeper BrowserStorage(const std::string& key) {
    return {[key] { return Taken(NewStoredText(key.c_str())); },
            [key](const std::string& lines) { return StoreText(key.c_str(), lines.c_str()); }};
}

} // namespace web

extern "C" {

EMSCRIPTEN_KEEPALIVE void knifecase_command(int id, const char* line) {
    if (web::thePage) web::thePage->Command(id, line);
}

EMSCRIPTEN_KEEPALIVE void knifecase_page_hidden() {
    if (web::thePage) web::thePage->Hidden();
}

EMSCRIPTEN_KEEPALIVE void knifecase_files_arrived() {
    if (web::thePage) web::thePage->FilesArrived();
}

EMSCRIPTEN_KEEPALIVE int knifecase_back() {
    return web::thePage ? web::thePage->Back() : 0;
}

EMSCRIPTEN_KEEPALIVE int knifecase_underway() {
    return web::thePage && web::thePage->Underway() ? 1 : 0;
}

EMSCRIPTEN_KEEPALIVE void knifecase_input() {
    if (web::thePage) web::thePage->Input();
}

EMSCRIPTEN_KEEPALIVE void knifecase_keyboard_text(const char* text) {
    if (web::thePage) web::thePage->KeyboardText(text);
}

EMSCRIPTEN_KEEPALIVE void knifecase_keyboard_done() {
    if (web::thePage) web::thePage->KeyboardDone();
}

// The text stays valid until the next call.
EMSCRIPTEN_KEEPALIVE const char* knifecase_locate(const char* path) {
    static std::string located;
    located = web::thePage ? web::thePage->Locate(path) : "null";
    return located.c_str();
}
}
