// Scene drawing: every visible object in tree order as textured triangles, open dropdown lists last.
#include "platform/desktop/draw.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>

namespace desktop {

using platform::Affine;
using platform::Color;
using platform::GameObject;
using platform::TextAnchor;

namespace {

constexpr float kPi = 3.14159265358979f;
// The tints of a button's picture, as a stock UI toolkit draws them.
constexpr Color kPressedTint{0.78f, 0.78f, 0.78f, 1};
constexpr Color kHoveredTint{0.96f, 0.96f, 0.96f, 1};
// The half alpha also keeps a disabled picture from counting as opaque in DrawImage, so what lies
// beneath it is still drawn.
constexpr Color kDisabledTint{0.78f, 0.78f, 0.78f, 0.5f};

// Clamping comes before scaling so that a value above 1 cannot wrap round in the byte; 0.5 becomes
// 128.
Uint8 Channel(float v) {
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255));
}
SDL_Color ToSdl(Color c) {
    return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}
Color Multiply(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Gives null both for a missing component and for a disabled one, so callers need a single test.
template <class T> const T* Enabled(const GameObject& object) {
    const T* c = object.GetComponent<T>();
    return c && c->enabled ? c : nullptr;
}

// A picture counts only when it is a raycast target, while the controls count even without a
// picture. A button's interactable flag is not looked at, so a disabled button still stops a press
// from reaching what is behind it.
bool TakesPointer(const GameObject& object) {
    for (const auto& c : object.components()) {
        if (!c->enabled) continue;
        if (auto* image = dynamic_cast<const platform::Image*>(c.get()); image && image->raycastTarget)
            return true;
        if (dynamic_cast<const platform::Button*>(c.get()) ||
            dynamic_cast<const platform::InputField*>(c.get()) ||
            dynamic_cast<const platform::Dropdown*>(c.get()) ||
            dynamic_cast<const platform::ScrollRect*>(c.get()))
            return true;
    }
    return false;
}

// The corners go lower left, lower right, upper right, upper left in the object's own space, then
// through its transform, so a turned object gives a turned quad.
platform::Quad QuadOf(const Affine& m, Vec2 lo, Vec2 hi) {
    return {m.Apply(lo), m.Apply({hi.x, lo.y}), m.Apply(hi), m.Apply({lo.x, hi.y})};
}

HAlign Horizontal(TextAnchor a) {
    switch (a) {
    case TextAnchor::UpperLeft:
    case TextAnchor::MiddleLeft:
    case TextAnchor::LowerLeft:
        return HAlign::Left;
    case TextAnchor::UpperRight:
    case TextAnchor::MiddleRight:
    case TextAnchor::LowerRight:
        return HAlign::Right;
    default:
        return HAlign::Center;
    }
}

// Left and right swapped, for a language read from right to left.
TextAnchor Mirrored(TextAnchor a) {
    // This relies on the anchors being numbered row by row, three to a row. Value 3 is row 1,
    // column 0, and becomes 3 + 2 - 0 = 5; the middle column maps to itself. Vertical depends on
    // the same numbering.
    const int row = static_cast<int>(a) / 3, column = static_cast<int>(a) % 3;
    return static_cast<TextAnchor>(row * 3 + 2 - column);
}

// 0 for the top, 1 for the middle, 2 for the bottom.
int Vertical(TextAnchor a) {
    return static_cast<int>(a) / 3;
}

// The angle from the bottom, clockwise, of a direction from the centre.
float ClockwiseFromBottom(Vec2 d) {
    // Both parts are negated so that straight down gives 0, left a quarter turn, up a half and
    // right three quarters. Negative results move up by a full turn, which keeps the range from 0
    // to 2 pi for sorting in RadialFill.
    const float angle = std::atan2(-d.x, -d.y);
    return angle < 0 ? angle + 2 * kPi : angle;
}

// The weights add up to 1, so white gives 1 and black 0; DrawInput uses this to choose an ink that
// stands out from the background.
float Luminance(Color c) {
    return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// An outline is the graphic drawn four times in the effect colour, shifted diagonally, beneath it.
template <class Shape> void Outlined(const platform::Outline* outline, Color color, const Shape& shape) {
    if (outline) {
        Color effect = outline->effectColor;
        // The outline fades together with its graphic instead of staying behind at full strength.
        effect.a *= color.a;
        const Vec2 d = outline->effectDistance;
        for (Vec2 shift : {d, Vec2{d.x, -d.y}, Vec2{-d.x, d.y}, Vec2{-d.x, -d.y}})
            shape(shift, ToSdl(effect));
    }
    // The graphic itself comes last so that it lies over its four shifted copies.
    shape(Vec2{0, 0}, ToSdl(color));
}

} // namespace

View View::Fit(Vec2 scene, int pixelWidth, int pixelHeight) {
    View v;
    v.scene = scene;
    v.scale = std::max(
        1e-3f, std::min(static_cast<float>(pixelWidth) / scene.x, static_cast<float>(pixelHeight) / scene.y));
    v.offsetX = (static_cast<float>(pixelWidth) - scene.x * v.scale) / 2;
    v.offsetY = (static_cast<float>(pixelHeight) - scene.y * v.scale) / 2;
    return v;
}

// The result is the upright box around the quad, so a turned scroll area clips to its bounding box
// and not to its slanted edges. Areas that do not meet leave min beyond max, which ClipPixels
// turns into a width or height of zero.
Clip Clip::Intersect(const platform::Quad& quad) const {
    Clip c;
    c.on = true;
    c.min = c.max = quad[0];
    for (const Vec2& p : quad) {
        c.min = {std::min(c.min.x, p.x), std::min(c.min.y, p.y)};
        c.max = {std::max(c.max.x, p.x), std::max(c.max.y, p.y)};
    }
    if (on) {
        c.min = {std::max(c.min.x, min.x), std::max(c.min.y, min.y)};
        c.max = {std::min(c.max.x, max.x), std::min(c.max.y, max.y)};
    }
    return c;
}

// Compares bounding boxes only, so a turned quad may pass although nothing of it shows; that costs
// some drawing but loses no picture. The margin widens the quad's box for outlines that reach past
// it.
bool Clip::Touches(const platform::Quad& quad, float margin) const {
    if (!on) return true;
    const Clip box = Clip{}.Intersect(quad);
    return box.max.x + margin >= min.x && box.min.x - margin <= max.x && box.max.y + margin >= min.y &&
           box.min.y - margin <= max.y;
}

SceneRenderer::SceneRenderer(SDL_Renderer* renderer, TextRenderer& texts)
    : renderer_(renderer), texts_(texts) {}

SceneRenderer::~SceneRenderer() {
    // The cache owns these textures, and they must go while the renderer still exists, because
    // destroying an SDL renderer frees its textures too. Entries for pictures that failed to load
    // hold null.
    for (auto& [sprite, info] : sprites_)
        if (info.texture) SDL_DestroyTexture(info.texture);
}

// Half the field's height, within limits: a height of 40 gives 20, and a height of 100 gives 36.
int SceneRenderer::InputFontSize(float height) {
    return std::clamp(static_cast<int>(std::lround(height * 0.5f)), 12, 36);
}

// ---- The walk ------------------------------------------------------------------------------------

void SceneRenderer::Draw(platform::Scene& scene, const View& view, const Look& look) {
    view_ = view;
    look_ = look;
    rtl_ = scene.rightToLeft;
    // Hits and deferred lists are rebuilt by each Draw, so HitTest, HitsOverlay and OpenDropdowns
    // answer for the scene as it was last walked.
    hits_.clear();
    deferred_.clear();
    // SetClip skips a clip equal to the remembered one, so the remembered clip and the renderer's
    // real one have to be reset together.
    currentClip_ = queueClip_ = Clip{};
    SDL_RenderSetClipRect(renderer_, nullptr);
    // Nothing spills into the bars beside the scene.
    const Clip sceneArea =
        Clip{}.Intersect({Vec2{0, 0}, Vec2{view.scene.x, 0}, view.scene, Vec2{0, view.scene.y}});
    // The walk only queues drawings. The open lists are queued after it and so end up on top, with
    // the clip of the whole scene instead of that of a scroll area they sit in.
    Walk(scene.Root(), sceneArea, false);
    for (std::size_t i = 0; i < deferred_.size(); ++i)
        if (GameObject* list = deferred_[i].get()) Walk(*list, sceneArea, true);
    // One flush for the whole scene lets a drawing near the end hide those queued long before it,
    // lists included.
    Flush();
    SetClip(Clip{});
}

// Goes depth first, parent before children, so children lie over their parent. The clip is passed
// by value: narrowing it here affects this object's descendants and not its siblings.
void SceneRenderer::Walk(GameObject& object, Clip clip, bool overlay) {
    // An object's own flag is enough, since the walk never gets below an inactive parent.
    if (!object.activeSelf()) return;
    const Affine m = object.LocalToWorld();
    // An object scaled to nothing hides its whole subtree.
    if (std::fabs(m.a * m.d - m.b * m.c) < 1e-9f) return;
    DrawGraphics(object, m, clip);
    const Vec2 size = object.Size();
    // Local coordinates have their origin at the pivot: a size of 100 x 40 with the pivot at 0.5,
    // 0.5 puts the lower left corner at -50, -20.
    const Vec2 lo{-object.rect.pivot.x * size.x, -object.rect.pivot.y * size.y};
    const platform::Quad quad = QuadOf(m, lo, lo + size);
    // Entries are added in drawing order, which HitTest relies on to find the topmost object by
    // searching backwards.
    if (TakesPointer(object))
        hits_.push_back(HitEntry{platform::Ref<GameObject>(&object), quad, clip, overlay});
    // This comes after the object's own graphics and hit entry, so a scroll area cuts its children
    // but not its own background.
    if (Enabled<platform::ScrollRect>(object)) clip = clip.Intersect(quad);
    const bool dropdown = object.GetComponent<platform::Dropdown>() != nullptr;
    for (const auto& child : object.children()) {
        // An open list is drawn over everything else, as a pop-up.
        if (dropdown && !overlay && child->name == "Dropdown List") {
            deferred_.emplace_back(child.get());
            continue;
        }
        Walk(*child, clip, overlay);
    }
}

void SceneRenderer::DrawGraphics(GameObject& object, const Affine& m, const Clip& clip) {
    // Submit reads the clip from this field, so it has to be set before anything of this object is
    // drawn.
    queueClip_ = clip;
    Color tint{};
    if (const auto* button = object.GetComponent<platform::Button>()) {
        // Disabled wins over pressed, and pressed over hovered. The tint goes to the object's
        // images; its texts keep their own colour.
        if (!button->interactable) {
            tint = kDisabledTint;
        } else if (look_.pressed == button) {
            tint = kPressedTint;
        } else if (look_.hovered == button) {
            tint = kHoveredTint;
        }
    }
    const Vec2 size = object.Size();
    for (const auto& c : object.components()) {
        if (!c->enabled) continue;
        if (auto* image = dynamic_cast<const platform::Image*>(c.get())) {
            DrawImage(object, *image, m, tint, clip);
        } else if (auto* text = dynamic_cast<const platform::Text*>(c.get())) {
            DrawText(*text, m, size, object.rect.pivot, clip);
        }
    }
    // The field's content comes after the components so that it lies over the background picture.
    if (const auto* field = Enabled<platform::InputField>(object)) DrawInput(object, *field, m, clip);
}

// ---- Images --------------------------------------------------------------------------------------

void SceneRenderer::DrawImage(GameObject& object, const platform::Image& image, const Affine& m, Color tint,
                              const Clip& clip) {
    const Color color = Multiply(image.color, tint);
    if (color.a <= 0) return;
    const Vec2 size = object.Size();
    const Vec2 pivot = object.rect.pivot;
    Vec2 lo{-pivot.x * size.x, -pivot.y * size.y};
    Vec2 hi = lo + size;
    const auto* outline = Enabled<platform::Outline>(object);
    // Pictures wholly outside the visible area (the far cards of a strip) cost nothing.
    const float reach =
        outline ? std::fabs(outline->effectDistance.x) + std::fabs(outline->effectDistance.y) : 0;
    // This test comes before SpriteTexture, which loads a picture on first use, so pictures that
    // have not come into view are not loaded either.
    if (!clip.Touches(QuadOf(m, lo, hi), reach)) return;
    const SpriteTextureInfo picture =
        image.sprite ? SpriteTexture(image.sprite) : SpriteTextureInfo{nullptr, true};
    // The picture shrinks in one direction, and the pivot shares out the spare room. A 200 x 100
    // picture in a 100 x 100 box has aspect 2, so it becomes 100 x 50; with the pivot at 0.5 it
    // starts 25 above the lower edge. The size checks keep the divisions valid.
    if (image.preserveAspect && image.sprite && image.sprite->width > 0 && image.sprite->height > 0 &&
        size.y > 0) {
        const float aspect =
            static_cast<float>(image.sprite->width) / static_cast<float>(image.sprite->height);
        Vec2 fit = size;
        if (aspect > size.x / size.y) {
            fit.y = size.x / aspect;
        } else {
            fit.x = size.y * aspect;
        }
        lo = {lo.x + (size.x - fit.x) * pivot.x, lo.y + (size.y - fit.y) * pivot.y};
        hi = lo + fit;
    }
    const float amount = image.filled ? std::clamp(image.fillAmount, 0.0f, 1.0f) : 1.0f;
    if (amount <= 0) return;
    // A bar in a mirrored panel fills the way its language reads.
    const bool fromRight = rtl_ && object.mirrored;
    Geometry g;
    Outlined(outline, color, [&](Vec2 shift, SDL_Color c) {
        const Vec2 a = lo + shift, b = hi + shift;
        // Texture rows run downward while scene y runs upward, so the lower corner takes v = 1. A
        // partial fill cuts the texture along with the rectangle, revealing the picture instead of
        // squeezing it: at 0.25 from the right, the right quarter is drawn with u from 0.75 to 1.
        if (!image.filled || amount >= 1) {
            Quad(g, m, a, b, {0, 1}, {1, 0}, c);
        } else if (image.fillMethod == platform::FillMethod::Horizontal && fromRight) {
            Quad(g, m, {b.x - (b.x - a.x) * amount, a.y}, b, {1 - amount, 1}, {1, 0}, c);
        } else if (image.fillMethod == platform::FillMethod::Horizontal) {
            Quad(g, m, a, {a.x + (b.x - a.x) * amount, b.y}, {0, 1}, {amount, 0}, c);
        } else if (image.fillMethod == platform::FillMethod::Vertical) {
            Quad(g, m, a, {b.x, a.y + (b.y - a.y) * amount}, {0, 1}, {1, 1 - amount}, c);
        } else {
            RadialFill(g, m, a, b, amount, c);
        }
    });
    // One unturned rectangle of an opaque picture in a solid colour hides whatever it covers.
    const bool opaque = picture.opaque && ToSdl(color).a == 255 && !outline && amount >= 1 && m.b == 0 &&
                        m.c == 0 && (!image.sprite || picture.texture);
    // A sprite without a texture is still drawn, as a plain coloured shape, but is not marked
    // opaque, so it does not remove what is beneath it.
    Submit(std::move(g), picture.texture, opaque);
}

void SceneRenderer::Quad(Geometry& g, const Affine& m, Vec2 lo, Vec2 hi, Vec2 uvLo, Vec2 uvHi,
                         SDL_Color color) const {
    // An outlined shape puts several rectangles into one geometry, so the indices must start from
    // the vertices already there.
    const int base = static_cast<int>(g.vertices.size());
    // Submit recognises an upright rectangle by this corner order; changing it here means changing
    // the test there.
    const std::array<Vec2, 4> corners{lo, Vec2{hi.x, lo.y}, hi, Vec2{lo.x, hi.y}};
    const std::array<Vec2, 4> uvs{uvLo, Vec2{uvHi.x, uvLo.y}, uvHi, Vec2{uvLo.x, uvHi.y}};
    for (std::size_t i = 0; i < 4; ++i)
        g.vertices.push_back(
            SDL_Vertex{view_.ToWindow(m.Apply(corners[i])), color, SDL_FPoint{uvs[i].x, uvs[i].y}});
    // Two triangles share the diagonal from corner 0 to corner 2.
    for (int i : {0, 1, 2, 0, 2, 3})
        g.indices.push_back(base + i);
}

// A pie from the bottom centre line, clockwise; the rectangle's corners are vertices so edges stay straight.
void SceneRenderer::RadialFill(Geometry& g, const Affine& m, Vec2 lo, Vec2 hi, float amount,
                               SDL_Color color) const {
    const Vec2 centre = (lo + hi) * 0.5f;
    const Vec2 half = (hi - lo) * 0.5f;
    // A rectangle without width or height would lead to divisions by zero below.
    if (half.x <= 0 || half.y <= 0) return;
    // An amount of 0.25 sweeps a quarter turn, from the bottom to the left. In a square, the lower
    // left corner at 45 degrees falls inside it, so the rim has points at 0, 45 and 90 degrees and
    // the pie is two triangles.
    const float sweep = 2 * kPi * amount;
    std::vector<float> angles{0, sweep};
    for (Vec2 corner :
         {Vec2{-half.x, -half.y}, Vec2{-half.x, half.y}, Vec2{half.x, half.y}, Vec2{half.x, -half.y}})
        if (float a = ClockwiseFromBottom(corner); a < sweep) angles.push_back(a);
    // The end of the sweep was added before the corners, and the triangles need their rim points
    // in order.
    std::sort(angles.begin(), angles.end());
    const auto vertex = [&](Vec2 p) {
        const Vec2 uv{(p.x - lo.x) / (hi.x - lo.x), 1 - (p.y - lo.y) / (hi.y - lo.y)};
        g.vertices.push_back(SDL_Vertex{view_.ToWindow(m.Apply(p)), color, SDL_FPoint{uv.x, uv.y}});
    };
    const int base = static_cast<int>(g.vertices.size());
    vertex(centre);
    for (float a : angles) {
        // The inverse of ClockwiseFromBottom: angle 0 points down, a quarter turn points left.
        const Vec2 dir{-std::sin(a), -std::cos(a)};
        // The larger ratio belongs to the side the ray meets first, so the point lands exactly on
        // the rectangle's edge. With halves of 50 and 20, a ray to the left gets a reach of 50.
        const float reach = 1 / std::max(std::fabs(dir.x) / half.x, std::fabs(dir.y) / half.y);
        vertex(centre + dir * reach);
    }
    // A fan around the centre: vertex 0 is the centre and the rim starts at 1, so n angles give n
    // - 1 triangles.
    for (int i = 1; i + 1 < static_cast<int>(angles.size()) + 1; ++i) {
        g.indices.push_back(base);
        g.indices.push_back(base + i);
        g.indices.push_back(base + i + 1);
    }
}

// Whether no pixel of a picture is even partly transparent.
bool Opaque(SDL_Surface* surface) {
    // A palette may hold transparent entries although its format reports no alpha, so those
    // pictures go through the pixel check as well.
    if (!SDL_ISPIXELFORMAT_ALPHA(surface->format->format) && !surface->format->palette) return true;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ARGB8888, 0);
    // Not opaque is the harmless answer on failure: it costs extra drawing, while a wrong yes
    // would make things beneath vanish.
    if (!argb) return false;
    bool opaque = true;
    SDL_LockSurface(argb);
    // Rows are found by the pitch, which is in bytes and may be larger than the width times four.
    for (int y = 0; y < argb->h && opaque; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        opaque = std::all_of(row, row + argb->w, [](Uint32 pixel) { return (pixel >> 24) == 0xFF; });
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return opaque;
}

const SceneRenderer::SpriteTextureInfo& SceneRenderer::SpriteTexture(const platform::Sprite* sprite) {
    // The key is the sprite's address, so a sprite has to outlive its use here, and changes to its
    // path or bytes after the first load have no effect.
    if (auto found = sprites_.find(sprite); found != sprites_.end()) return found->second;
    static const SpriteTextureInfo awaited;
    // The placeholder is not put in the cache, so the picture is loaded normally once its folder
    // is no longer awaited.
    if (!awaitedFolder_.empty() && sprite->path.starts_with(awaitedFolder_)) return awaited;
    SDL_Surface* surface = nullptr;
    if (!sprite->path.empty()) {
        surface = IMG_Load(sprite->path.c_str());
    } else if (!sprite->bytes.empty()) {
        // The final 1 makes SDL_image close the stream, whether or not loading succeeds.
        surface =
            IMG_Load_RW(SDL_RWFromConstMem(sprite->bytes.data(), static_cast<int>(sprite->bytes.size())), 1);
    }
    SDL_Texture* texture = surface ? SDL_CreateTextureFromSurface(renderer_, surface) : nullptr;
    // Both the texture and this check need the surface, so it is freed only afterwards.
    const bool opaque = surface && Opaque(surface);
    if (surface) SDL_FreeSurface(surface);
    if (texture) {
        // Needed even for pictures without alpha, since the vertex colours may be partly
        // transparent.
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    } else {
        std::fprintf(stderr, "knifecase: cannot draw picture %s: %s\n", sprite->name.c_str(), SDL_GetError());
    }
    // Failures are cached too, with a null texture, so a broken picture is reported once and not
    // reloaded on every frame.
    return sprites_.emplace(sprite, SpriteTextureInfo{texture, opaque}).first->second;
}

void SceneRenderer::AwaitFiles(std::string folder) {
    // The folder is matched as a plain prefix of the sprite's path; an empty one ends the waiting.
    awaitedFolder_ = std::move(folder);
}

// ---- Texts ---------------------------------------------------------------------------------------

void SceneRenderer::DrawText(const platform::Text& text, const Affine& m, Vec2 size, Vec2 pivot,
                             const Clip&) {
    const Vec2 lo{-pivot.x * size.x, -pivot.y * size.y};
    int fontSize = text.fontSize;
    std::string shown = text.text;
    // Works on the local copies, so the component keeps its full text and its set size.
    if (text.bestFit) Fit(shown, fontSize, text.minSize, text.bold, size);
    // Where the layout mirrors, the alignment does too; elsewhere the boxes stay where they are.
    const bool mirror = rtl_ && text.gameObject().mirrored;
    DrawTextBlock(shown, fontSize, text.bold, mirror ? Mirrored(text.alignment) : text.alignment, m, lo,
                  lo + size, text.color, Enabled<platform::Outline>(text.gameObject()), true, rtl_);
}

bool SceneRenderer::Fits(const std::string& text, int fontSize, bool bold, Vec2 size) {
    const int pixels = static_cast<int>(std::lround(static_cast<float>(fontSize) * view_.scale));
    // Text this small is not drawn by DrawTextBlock either, so it counts as fitting.
    if (pixels < 1) return true;
    const TextStyle style{pixels, bold, std::max(1, static_cast<int>(std::lround(size.x * view_.scale))),
                          HAlign::Left, rtl_};
    const RenderedText* rendered = texts_.Get(text, style);
    // Only the height is compared, because the text is wrapped to the box's width. Half a unit of
    // slack absorbs rounding to pixels, and text that could not be rendered counts as fitting so
    // that Fit stops.
    return !rendered || static_cast<float>(rendered->height) / view_.scale <= size.y + 0.5f;
}

// Smaller first, down to the least size; then characters off the end behind an ellipsis.
void SceneRenderer::Fit(std::string& text, int& fontSize, int minSize, bool bold, Vec2 size) {
    // A least size above the set size does not enlarge the text. With sizes 30 and 20, Fit tries
    // 30, 29 and so on down to 20 before it cuts any characters.
    const int least = std::min(fontSize, std::max(1, minSize));
    while (fontSize > least && !Fits(text, fontSize, bold, size))
        --fontSize;
    if (Fits(text, fontSize, bold, size)) return;
    std::string kept = text;
    while (!kept.empty()) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character, so they are dropped until its
        // first byte is last. Cutting in the middle would leave invalid text. The size check
        // leaves one byte for the pop that follows.
        while ((static_cast<unsigned char>(kept.back()) & 0xC0) == 0x80 && kept.size() > 1)
            kept.pop_back();
        kept.pop_back(); // the character's first byte
        // Spaces go as well, so the ellipsis stands directly after a word.
        while (!kept.empty() && kept.back() == ' ')
            kept.pop_back();
        if (Fits(kept + "…", fontSize, bold, size)) break;
    }
    // When not even one character fits, only the ellipsis remains.
    text = kept + "…";
}

void SceneRenderer::DrawTextBlock(const std::string& text, int fontSize, bool bold, TextAnchor alignment,
                                  const Affine& m, Vec2 lo, Vec2 hi, Color color,
                                  const platform::Outline* outline, bool wrap, bool rtl) {
    if (text.empty() || color.a <= 0) return;
    const int pixels = static_cast<int>(std::lround(static_cast<float>(fontSize) * view_.scale));
    if (pixels < 1) return;
    // Text is rendered at window pixel size, so it is not stretched on a scaled window; the width
    // is given in pixels too, or as 0 when the text is not to wrap.
    TextStyle style{pixels, bold,
                    wrap ? std::max(1, static_cast<int>(std::lround((hi.x - lo.x) * view_.scale))) : 0,
                    Horizontal(alignment), rtl};
    const RenderedText* rendered = texts_.Get(text, style);
    if (!rendered) return;
    // Back to scene units, in which the block is placed in its box.
    const float w = static_cast<float>(rendered->width) / view_.scale;
    const float h = static_cast<float>(rendered->height) / view_.scale;
    float x = style.align == HAlign::Left    ? lo.x
              : style.align == HAlign::Right ? hi.x - w
                                             : (lo.x + hi.x - w) / 2;
    const int vertical = Vertical(alignment);
    // Here y is the block's lower edge, so text aligned to the top starts its own height below the
    // box's upper edge.
    float y = vertical == 0 ? hi.y - h : vertical == 2 ? lo.y : (lo.y + hi.y - h) / 2;
    // Unrotated, unscaled text lands on whole pixels so it stays sharp.
    if (m.b == 0 && m.c == 0 && m.a == 1 && m.d == 1) {
        // The upper left corner is what gets rounded. Window y runs downward, so its correction is
        // subtracted. At a scale of 1.5, a corner at x = 10.3 moves left by 0.3 / 1.5 = 0.2 units.
        const SDL_FPoint at = view_.ToWindow(m.Apply({x, y + h}));
        x += (std::round(at.x) - at.x) / view_.scale;
        y -= (std::round(at.y) - at.y) / view_.scale;
    }
    Geometry g;
    Outlined(outline, color, [&](Vec2 s, SDL_Color c) {
        Quad(g, m, {x + s.x, y + s.y}, {x + w + s.x, y + h + s.y}, {0, 1}, {1, 0}, c);
    });
    Submit(std::move(g), rendered->texture);
}

void SceneRenderer::DrawInput(GameObject& object, const platform::InputField& field, const Affine& m,
                              const Clip& clip) {
    const Vec2 size = object.Size();
    const Vec2 lo{-object.rect.pivot.x * size.x, -object.rect.pivot.y * size.y};
    const Vec2 hi = lo + size;
    const int fontSize = InputFontSize(size.y);
    const auto* background = object.GetComponent<platform::Image>();
    // Light ink on a dark background, dark ink on a light one or where there is no picture.
    const Color ink = background && Luminance(background->color) < 0.45f ? Color{0.95f, 0.95f, 0.95f, 1}
                                                                         : Color{0.12f, 0.12f, 0.12f, 1};
    const bool focused = look_.focused == &field;
    // The caret is a byte position and may lie past the end of the text, so it is limited before
    // it is used to insert or cut.
    const std::size_t caret = std::min(look_.caret, field.text.size());
    std::string shown = field.text;
    // Text still being composed is shown at the caret, but only in this copy; the field's own text
    // does not change. It also makes the placeholder disappear.
    if (focused) shown.insert(caret, look_.composition);
    const bool placeholder = shown.empty();
    // Long text is not wrapped but runs past the box, so it is cut at the field's edges.
    queueClip_ = clip.Intersect(QuadOf(m, lo, hi));

    const float available = size.x - 2 * kInputPadding;
    const int pixels = std::max(1, static_cast<int>(std::lround(static_cast<float>(fontSize) * view_.scale)));
    const auto width = [&](const std::string& s) {
        return static_cast<float>(texts_.Width(s, pixels, false)) / view_.scale;
    };
    // While composing, the caret stands after the composed text, not before it.
    const float caretAt = focused ? width(shown.substr(0, caret + look_.composition.size())) : 0;
    // The text moves left just far enough to keep the caret in view: with 200 units available and
    // the caret at 260, it shifts by 60.
    const float left = lo.x + kInputPadding - std::max(0.0f, caretAt - available);
    DrawTextBlock(placeholder ? field.placeholder : shown, fontSize, false, TextAnchor::MiddleLeft, m,
                  {left, lo.y}, {hi.x, hi.y}, placeholder ? Color{ink.r, ink.g, ink.b, 0.5f} : ink, nullptr,
                  false);
    if (focused) {
        const float mid = (lo.y + hi.y) / 2, reach = static_cast<float>(fontSize) * 0.6f;
        // At least one window pixel wide, so the caret does not vanish on a small window.
        const float stroke = std::max(1.5f, 1 / view_.scale);
        Geometry g;
        const std::size_t anchor = std::min(look_.anchor, field.text.size());
        // The selection may run either way from the anchor, hence the smaller and larger ends. It
        // is left out while composing, when positions in the shown text no longer match those in
        // the field's text.
        if (anchor != caret && look_.composition.empty()) {
            const float a = left + width(shown.substr(0, std::min(anchor, caret)));
            const float b = left + width(shown.substr(0, std::max(anchor, caret)));
            // Drawn over the text, so its colour is partly transparent to keep the letters
            // readable.
            Quad(g, m, {a, mid - reach}, {b, mid + reach}, {0, 0}, {0, 0}, SDL_Color{60, 130, 230, 110});
        }
        if (look_.caretShown) {
            const float x = left + caretAt;
            Quad(g, m, {x, mid - reach}, {x + stroke, mid + reach}, {0, 0}, {0, 0}, ToSdl(ink));
        }
        if (!look_.composition.empty()) {
            const float from = left + width(shown.substr(0, caret));
            Quad(g, m, {from, mid - reach}, {left + caretAt, mid - reach + stroke}, {0, 0}, {0, 0},
                 ToSdl(ink));
        }
        // With no selection, caret or composition to show, the geometry is empty and Submit drops
        // it.
        Submit(std::move(g), nullptr);
    }
    queueClip_ = clip;
}

// ---- Output --------------------------------------------------------------------------------------

void SceneRenderer::Submit(Geometry g, SDL_Texture* texture, bool opaque) {
    if (g.indices.empty()) return;
    Queued q{std::move(g), texture, queueClip_};
    // The vertices are already in window pixels, so the bounds are too. Cutting them to the clip
    // lets Flush compare what can really show.
    SDL_FPoint lo = q.geometry.vertices.front().position, hi = lo;
    for (const SDL_Vertex& v : q.geometry.vertices) {
        lo = {std::min(lo.x, v.position.x), std::min(lo.y, v.position.y)};
        hi = {std::max(hi.x, v.position.x), std::max(hi.y, v.position.y)};
    }
    if (q.clip.on) {
        const SDL_Rect r = ClipPixels(q.clip);
        lo = {std::max(lo.x, static_cast<float>(r.x)), std::max(lo.y, static_cast<float>(r.y))};
        hi = {std::min(hi.x, static_cast<float>(r.x + r.w)), std::min(hi.y, static_cast<float>(r.y + r.h))};
    }
    if (lo.x >= hi.x || lo.y >= hi.y) return; // nothing of it can show
    q.bounds = {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    // Of the shapes, only a single upright rectangle fills its whole bounds.
    const std::vector<SDL_Vertex>& v = q.geometry.vertices;
    // Two unturned rectangles in one geometry, such as an outline's copies, have more than four
    // vertices and fail this test.
    const bool upright = v.size() == 4 && v[0].position.y == v[1].position.y &&
                         v[1].position.x == v[2].position.x && v[2].position.y == v[3].position.y &&
                         v[3].position.x == v[0].position.x;
    q.opaque = opaque && upright;
    // A solid drawing has no texture and a single colour, so Uncover can rebuild it from smaller
    // rectangles without changing its look; it may be transparent.
    q.solid = upright && !texture && std::all_of(v.begin(), v.end(), [&](const SDL_Vertex& vertex) {
                  const SDL_Color& a = vertex.color;
                  const SDL_Color& b = v.front().color;
                  return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
              });
    queue_.push_back(std::move(q));
}

namespace {

// FNV-1a over raw bytes.
void Fold(std::uint64_t& hash, const void* data, std::size_t size) {
    // The hash so far is mixed into every byte, so the same drawings in another order give another
    // result.
    const auto* bytes = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < size; ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;
}

} // namespace

void SceneRenderer::StartMeasuring() {
    // Until StopMeasuring, Flush folds drawings into the fingerprint instead of drawing them.
    // Equal fingerprints then mean, barring a collision, that two passes queued the same output.
    measuring_ = true;
    fingerprint_ = 14695981039346656037ull;
}

std::uint64_t SceneRenderer::StopMeasuring() {
    measuring_ = false;
    return fingerprint_;
}

void SceneRenderer::Flush() {
    if (measuring_) {
        for (const Queued& q : queue_) {
            // The texture counts by its address, not by its pixels.
            Fold(fingerprint_, &q.texture, sizeof q.texture);
            const SDL_Rect clip = q.clip.on ? ClipPixels(q.clip) : SDL_Rect{};
            Fold(fingerprint_, &clip, sizeof clip);
            Fold(fingerprint_, q.geometry.vertices.data(), q.geometry.vertices.size() * sizeof(SDL_Vertex));
            Fold(fingerprint_, q.geometry.indices.data(), q.geometry.indices.size() * sizeof(int));
        }
        // Emptied here as well, or the measured drawings would appear with the next real flush.
        queue_.clear();
        return;
    }
    std::vector<SDL_FRect> covers; // opaque drawings later than the one looked at
    std::vector<bool> hidden(queue_.size(), false);
    // Goes from the topmost drawing down, so the covers collected so far all lie above the one
    // examined.
    for (std::size_t i = queue_.size(); i-- > 0;) {
        const SDL_FRect& b = queue_[i].bounds;
        // One cover has to contain the drawing entirely; two that hide it only together do not
        // count.
        hidden[i] = std::any_of(covers.begin(), covers.end(), [&](const SDL_FRect& c) {
            return b.x >= c.x && b.y >= c.y && b.x + b.w <= c.x + c.w && b.y + b.h <= c.y + c.h;
        });
        // A hidden drawing need not become a cover, as the one hiding it already covers more.
        if (hidden[i]) continue;
        // Cut or not, an opaque drawing still hides its whole bounds: the cut part lies under its cover.
        if (queue_[i].solid) Uncover(queue_[i], covers);
        if (queue_[i].opaque) covers.push_back(b);
    }
    // Drawing runs forward again, so later entries land on top.
    for (std::size_t i = 0; i < queue_.size(); ++i) {
        if (hidden[i]) continue;
        const Queued& q = queue_[i];
        SetClip(q.clip);
        SDL_RenderGeometry(renderer_, q.texture, q.geometry.vertices.data(),
                           static_cast<int>(q.geometry.vertices.size()), q.geometry.indices.data(),
                           static_cast<int>(q.geometry.indices.size()));
    }
    queue_.clear();
}

void SceneRenderer::Uncover(Queued& q, const std::vector<SDL_FRect>& covers) {
    const SDL_FRect& b = q.bounds;
    SDL_FRect best{};
    float most = 0;
    // Only the cover with the largest overlap is cut out; smaller overlaps are simply drawn over.
    for (const SDL_FRect& c : covers) {
        const float w = std::min(b.x + b.w, c.x + c.w) - std::max(b.x, c.x);
        const float h = std::min(b.y + b.h, c.y + c.h) - std::max(b.y, c.y);
        if (w > 0 && h > 0 && w * h > most) {
            most = w * h;
            best = c;
        }
    }
    if (most <= 0) return;
    // The bands above and below the cover, then the parts left and right of it.
    const float top = std::max(b.y, best.y), bottom = std::min(b.y + b.h, best.y + best.h);
    // For a 100 x 100 rectangle with a 50 x 40 cover at 20, 30, this gives two bands of 100 x 30,
    // a left part of 20 x 40 and a right part of 30 x 40: 8000 pixels instead of 10000. The parts
    // do not overlap, so a transparent colour is not blended twice.
    const std::array<SDL_FRect, 4> parts{
        SDL_FRect{b.x, b.y, b.w, top - b.y}, SDL_FRect{b.x, bottom, b.w, b.y + b.h - bottom},
        SDL_FRect{b.x, top, best.x - b.x, bottom - top},
        SDL_FRect{best.x + best.w, top, b.x + b.w - best.x - best.w, bottom - top}};
    const SDL_Color color = q.geometry.vertices.front().color;
    Geometry g;
    for (const SDL_FRect& r : parts) {
        // Where the cover reaches past an edge, the part on that side has no size or a negative
        // one.
        if (r.w <= 0 || r.h <= 0) continue;
        const int base = static_cast<int>(g.vertices.size());
        // These corners are window pixels already and must not go through the view again.
        for (SDL_FPoint p : {SDL_FPoint{r.x, r.y}, SDL_FPoint{r.x + r.w, r.y},
                             SDL_FPoint{r.x + r.w, r.y + r.h}, SDL_FPoint{r.x, r.y + r.h}})
            g.vertices.push_back(SDL_Vertex{p, color, SDL_FPoint{0, 0}});
        for (int i : {0, 1, 2, 0, 2, 3})
            g.indices.push_back(base + i);
    }
    // Only the geometry changes; the bounds stay whole because Flush may still use them as a
    // cover.
    q.geometry = std::move(g);
}

// The pixels whose centres lie inside, as drawing fills them: a pixel the edge cuts through but whose
// centre is outside would show one column of what lies beyond the edge.
SDL_Rect SceneRenderer::ClipPixels(const Clip& clip) const {
    // Scene y runs upward and window y downward, so the clip's largest y becomes its top edge.
    const SDL_FPoint topLeft = view_.ToWindow({clip.min.x, clip.max.y});
    const SDL_FPoint bottomRight = view_.ToWindow({clip.max.x, clip.min.y});
    // Pixel 10 has its centre at 10.5: a left edge at 10.4 rounds to 10 and keeps it, one at 10.6
    // rounds to 11 and drops it. Right edges round the same way, so neighbouring areas neither
    // overlap nor leave a gap.
    const auto edge = [](float at) { return static_cast<int>(std::lround(at)); };
    const int x = edge(topLeft.x), y = edge(topLeft.y);
    return {x, y, std::max(0, edge(bottomRight.x) - x), std::max(0, edge(bottomRight.y) - y)};
}

void SceneRenderer::SetClip(const Clip& clip) {
    // Many drawings in a row share a clip, and this skips the repeated renderer calls. It holds
    // only while clip changes go through here or reset currentClip_ as well, as Draw does.
    if (clip.on == currentClip_.on && clip.min == currentClip_.min && clip.max == currentClip_.max) return;
    currentClip_ = clip;
    if (!clip.on) {
        SDL_RenderSetClipRect(renderer_, nullptr);
        return;
    }
    const SDL_Rect rect = ClipPixels(clip);
    SDL_RenderSetClipRect(renderer_, &rect);
}

// ---- Hits and plain drawing ----------------------------------------------------------------------

GameObject* SceneRenderer::HitTest(Vec2 point) const {
    // Searched backwards, so the object drawn last wins. An object that has gone since the last
    // Draw is passed over, and the clip test keeps parts scrolled out of view from being hit. The
    // point is in scene units.
    for (auto it = hits_.rbegin(); it != hits_.rend(); ++it)
        if (it->object && it->clip.Contains(point) && platform::QuadContains(it->quad, point))
            return it->object.get();
    return nullptr;
}

bool SceneRenderer::HitsOverlay(Vec2 point) const {
    // Looks only at entries recorded while walking the lists drawn as pop-ups.
    return std::any_of(hits_.begin(), hits_.end(), [&](const HitEntry& e) {
        return e.overlay && e.object && e.clip.Contains(point) && platform::QuadContains(e.quad, point);
    });
}

std::vector<platform::Dropdown*> SceneRenderer::OpenDropdowns() const {
    std::vector<platform::Dropdown*> open;
    // A list may have been removed or detached since it was recorded, so both it and its parent
    // are checked; the parent carries the dropdown.
    for (const auto& list : deferred_)
        if (list && list->parent())
            if (auto* dropdown = list->parent()->GetComponent<platform::Dropdown>()) open.push_back(dropdown);
    return open;
}

void SceneRenderer::FillRect(Vec2 min, Vec2 max, Color color) {
    // No clip, so the rectangle may also cover the bars beside the scene. Its position uses the
    // view from the last Draw.
    queueClip_ = Clip{};
    Geometry g;
    Quad(g, Affine{}, min, max, {0, 0}, {0, 0}, ToSdl(color));
    Submit(std::move(g), nullptr);
    // Flushed at once, so a later FillRect or Label lies on top of this one.
    Flush();
}

void SceneRenderer::Label(const std::string& text, Vec2 min, Vec2 max, int fontSize, Color color,
                          TextAnchor alignment, bool bold) {
    queueClip_ = Clip{};
    // The text wraps at the box's width but is not shrunk, so a label too long for its box runs
    // past it.
    DrawTextBlock(text, fontSize, bold, alignment, Affine{}, min, max, color, nullptr, true);
    Flush();
}

} // namespace desktop
