// Draws the scene tree with SDL: images, texts, input fields, outlines, scroll view clipping, open lists.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/desktop/textrender.h"
#include "platform/geometry.h"
#include "platform/scene.h"
#include "platform/ui.h"

namespace desktop {

using platform::Vec2;

// Scene units (origin bottom left, y up) to window pixels, scaled to fit with the aspect kept.
struct View {
    float scale = 1, offsetX = 0, offsetY = 0;
    Vec2 scene{1280, 720};

    static View Fit(Vec2 scene, int pixelWidth, int pixelHeight);
    SDL_FPoint ToWindow(Vec2 p) const { return {offsetX + p.x * scale, offsetY + (scene.y - p.y) * scale}; }
    Vec2 ToScene(float x, float y) const { return {(x - offsetX) / scale, scene.y - (y - offsetY) / scale}; }
};

// An axis-aligned clipping rectangle in scene units.
struct Clip {
    bool on = false;
    Vec2 min, max;
    bool Contains(Vec2 p) const {
        return !on || (p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y);
    }
    Clip Intersect(const platform::Quad& quad) const;
    // Whether a quad, grown by a margin, can show inside.
    bool Touches(const platform::Quad& quad, float margin) const;
};

// Something that takes pointer input, in drawing order.
struct HitEntry {
    platform::Ref<platform::GameObject> object; // goes null if a handler destroys it
    platform::Quad quad;
    Clip clip;
    bool overlay = false; // part of an open dropdown list, drawn over everything
};

// What the pointer and keyboard do to the looks of elements.
struct Look {
    const platform::Button* pressed = nullptr;
    const platform::Button* hovered = nullptr;
    const platform::InputField* focused = nullptr;
    std::size_t caret = 0;  // byte offset into the focused field's text
    std::size_t anchor = 0; // the other end of the selection, at the caret when nothing is selected
    std::string composition;
    bool caretShown = false;
};

class SceneRenderer {
public:
    SceneRenderer(SDL_Renderer* renderer, TextRenderer& texts);
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;
    ~SceneRenderer();

    // Draws the whole scene and records what can be hit.
    void Draw(platform::Scene& scene, const View& view, const Look& look);
    // While measuring, drawings are not rendered but folded into a fingerprint of the frame: two frames
    // with one fingerprint put the same pixels on screen.
    void StartMeasuring();
    std::uint64_t StopMeasuring();
    // The topmost object that takes pointer input at a scene point, or null.
    platform::GameObject* HitTest(Vec2 point) const;
    bool HitsOverlay(Vec2 point) const;
    // Dropdowns whose list was open in the last frame.
    std::vector<platform::Dropdown*> OpenDropdowns() const;
    // What took pointer input in the last frame, bottom first.
    const std::vector<HitEntry>& Hits() const { return hits_; }

    // Plain drawing in scene units, for dialogs over the scene.
    void FillRect(Vec2 min, Vec2 max, platform::Color color);
    void Label(const std::string& text, Vec2 min, Vec2 max, int fontSize, platform::Color color,
               platform::TextAnchor alignment = platform::TextAnchor::MiddleCenter, bool bold = false);
    const View& CurrentView() const { return view_; }
    // The pictures below `folder` are still on their way (the page's knife pictures): they are left out,
    // without a try to load them, until the folder is empty again; then each loads when first drawn.
    void AwaitFiles(std::string folder);
    // Font size in scene units that an input field of this height uses.
    static int InputFontSize(float height);
    static constexpr float kInputPadding = 8;

private:
    struct Geometry {
        std::vector<SDL_Vertex> vertices;
        std::vector<int> indices;
    };

    void Walk(platform::GameObject& object, Clip clip, bool overlay);
    void DrawGraphics(platform::GameObject& object, const platform::Affine& m, const Clip& clip);
    void DrawImage(platform::GameObject& object, const platform::Image& image, const platform::Affine& m,
                   platform::Color tint, const Clip& clip);
    void DrawText(const platform::Text& text, const platform::Affine& m, Vec2 size, Vec2 pivot,
                  const Clip& clip);
    void DrawInput(platform::GameObject& object, const platform::InputField& field, const platform::Affine& m,
                   const Clip& clip);
    // A best-fit text's size and, as a last resort, its shortened text.
    void Fit(std::string& text, int& fontSize, int minSize, bool bold, Vec2 size);
    bool Fits(const std::string& text, int fontSize, bool bold, Vec2 size);
    void DrawTextBlock(const std::string& text, int fontSize, bool bold, platform::TextAnchor alignment,
                       const platform::Affine& m, Vec2 lo, Vec2 hi, platform::Color color,
                       const platform::Outline* outline, bool wrap, bool rtl = false);
    // A drawing waiting for Flush, with the window pixels it may touch.
    struct Queued {
        Geometry geometry;
        SDL_Texture* texture = nullptr;
        Clip clip;
        SDL_FRect bounds{};
        bool opaque = false; // every pixel within bounds ends up its own colour
        bool solid = false;  // one untextured upright rectangle in one colour
    };

    // Queues a drawing under the current clip; opaque when its texture and colour hide what lies beneath.
    void Submit(Geometry g, SDL_Texture* texture, bool opaque = false);
    // Draws what is queued, leaving out what falls outside its clip or under a later opaque drawing.
    void Flush();
    // Cuts out of a solid rectangle the part under the later opaque drawing that hides most of it.
    static void Uncover(Queued& q, const std::vector<SDL_FRect>& covers);
    void SetClip(const Clip& clip);
    SDL_Rect ClipPixels(const Clip& clip) const;
    void Quad(Geometry& g, const platform::Affine& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi,
              SDL_Color color) const;
    void RadialFill(Geometry& g, const platform::Affine& m, Vec2 lo, Vec2 hi, float amount,
                    SDL_Color color) const;
    struct SpriteTextureInfo {
        SDL_Texture* texture = nullptr;
        bool opaque = false; // no pixel lets anything through
    };
    const SpriteTextureInfo& SpriteTexture(const platform::Sprite* sprite);

    SDL_Renderer* renderer_;
    TextRenderer& texts_;
    View view_;
    Look look_;
    bool rtl_ = false; // the scene's texts read right to left
    Clip currentClip_, queueClip_;
    std::vector<Queued> queue_;
    bool measuring_ = false;
    std::uint64_t fingerprint_ = 0;
    std::vector<HitEntry> hits_;
    std::vector<platform::Ref<platform::GameObject>> deferred_;
    std::unordered_map<const platform::Sprite*, SpriteTextureInfo> sprites_;
    std::string awaitedFolder_;
};

} // namespace desktop
