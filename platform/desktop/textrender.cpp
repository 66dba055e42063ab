// Line layout and rasterising of texts: each run is shaped in its own font and direction by SDL_ttf.
#include "platform/desktop/textrender.h"

#include <algorithm>
#include <functional>
#include <vector>

namespace desktop {

namespace {

// A text not drawn for this many frames loses its texture.
constexpr std::uint64_t kKeepFrames = 300;
constexpr std::uint64_t kSweepEvery = 60;
// Limits the layout twice in Render: first the number of lines wrapped, then the summed height of
// the lines kept.
constexpr int kTallestText = 8192; // pixels
constexpr Uint32 kClearWhite = 0x00FFFFFF;

bool IsLineSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000;
}

// A run with the font it was measured in; x counts from the left edge of its own line, before
// alignment.
struct PlacedRun {
    TextRun run;
    TTF_Font* font = nullptr;
    int x = 0;
};

// The paragraph is only pointed to, so it must stay in place until the line has been drawn. Ascent
// and descent are the largest among the runs, both counted as positive pixels.
struct Line {
    const Paragraph* paragraph = nullptr;
    std::vector<PlacedRun> runs;
    int width = 0, ascent = 0, descent = 0;
};

// Direction and script are settings of the font object, which several runs share. They must be set
// again before each measuring or drawing, or the run would be shaped with the settings of the one
// before.
void Prepare(TTF_Font* font, const TextRun& run) {
    TTF_SetFontDirection(font, run.rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
    TTF_SetFontScriptName(font, run.script);
}

std::string RunText(const Paragraph& paragraph, const TextRun& run) {
    // Run positions count characters of the decoded text, not bytes, so the slice is taken first
    // and encoded afterwards.
    return EncodeUtf8(std::u32string_view(paragraph.Text()).substr(run.begin, run.end - run.begin));
}

// Lays out the lines of one font size and weight.
class Layout {
public:
    Layout(FontLibrary& fonts, int pixels, bool bold) : fonts_(fonts), pixels_(pixels), bold_(bold) {}

    TTF_Font* FontFor(FontRole role) {
        TTF_Font* font = fonts_.Get(role, pixels_, bold_);
        // Falls back to the Latin font when the role has none. The result can still be null, so
        // callers check it.
        return font ? font : fonts_.Get(FontRole::Latin, pixels_, bold_);
    }

    // A wrapped line ends without its spaces; a line being typed keeps them.
    Line MakeLine(const Paragraph& paragraph, std::size_t begin, std::size_t end, bool trimEnd = true) {
        Line line;
        line.paragraph = &paragraph;
        const std::u32string& text = paragraph.Text();
        while (trimEnd && end > begin && IsLineSpace(text[end - 1]))
            --end;
        // The runs come in the order they appear on screen, so adding up widths from the left
        // gives each one its x.
        for (const TextRun& run : paragraph.VisualRuns(begin, end)) {
            TTF_Font* font = FontFor(run.font);
            if (!font) continue;
            Prepare(font, run);
            int w = 0, h = 0;
            // A run that has no font or cannot be measured is left out and takes no width.
            if (TTF_SizeUTF8(font, RunText(paragraph, run).c_str(), &w, &h) != 0) continue;
            line.runs.push_back(PlacedRun{run, font, line.width});
            line.width += w;
            line.ascent = std::max(line.ascent, TTF_FontAscent(font));
            // SDL_ttf gives the descent as a negative number below the baseline; it is turned
            // positive here.
            line.descent = std::max(line.descent, -TTF_FontDescent(font));
        }
        // A line without runs takes the Latin font's height, so an empty paragraph still shows as
        // a blank line.
        if (line.runs.empty()) {
            if (TTF_Font* font = FontFor(FontRole::Latin)) {
                line.ascent = TTF_FontAscent(font);
                line.descent = -TTF_FontDescent(font);
            }
        }
        return line;
    }

    int Width(const Paragraph& paragraph, std::size_t begin, std::size_t end) {
        // Trailing spaces are trimmed before measuring, so a space after the last word never
        // pushes that word to the next line.
        return MakeLine(paragraph, begin, end).width;
    }

    // Greedy wrapping at break opportunities; a word wider than the line is cut between characters.
    // Only the stretch that can still fit on the line is ever measured, so the work grows with the
    // text's length, not with its square.
    void Wrap(const Paragraph& paragraph, int wrapWidth, std::size_t mostLines, std::vector<Line>& out) {
        const std::u32string& text = paragraph.Text();
        const std::size_t n = text.size();
        if (n == 0) {
            out.push_back(MakeLine(paragraph, 0, 0));
            return;
        }
        // The count covers the lines of earlier paragraphs in out as well. LineEnd returns at
        // least start + 1, so each round moves forward.
        for (std::size_t start = 0; start < n && out.size() < mostLines;) {
            const std::size_t end = wrapWidth > 0 ? LineEnd(paragraph, start, wrapWidth) : n;
            out.push_back(MakeLine(paragraph, start, end));
            start = end;
            // Spaces at the break belong to neither line, so the next one starts with a visible
            // character.
            while (start < n && IsLineSpace(text[start]))
                ++start;
        }
    }

private:
    // Characters between width checks where no break opportunity comes.
    static constexpr std::size_t kCheckEvery = 32;

    // The end of the line that starts at start: the last break opportunity that still fits, the text's
    // end when the rest fits, or, for a word wider than the line, as many of its characters as fit.
    std::size_t LineEnd(const Paragraph& paragraph, std::size_t start, int wrapWidth) {
        const std::size_t n = paragraph.Text().size();
        // Zero can mean "none found" because candidates start at start + 1.
        std::size_t best = 0;
        for (std::size_t b = start + 1; b <= n; ++b) {
            const bool candidate = b == n || paragraph.BreakBefore(b);
            // In a 100-character word without breaks, widths are checked at 32, 64, 96 and 100
            // characters. The extra checks only end the search early; they never become the line's
            // end.
            if (!candidate && (b - start) % kCheckEvery != 0) continue;
            if (Width(paragraph, start, b) > wrapWidth) break;
            if (candidate) best = b;
        }
        if (best != 0) return best;
        // The first character is taken even when it is wider than the line; otherwise Wrap would
        // never advance.
        std::size_t cut = start + 1;
        while (cut < n && Width(paragraph, start, cut + 1) <= wrapWidth)
            ++cut;
        return cut;
    }

    FontLibrary& fonts_;
    int pixels_;
    bool bold_;
};

std::vector<std::u32string> SplitParagraphs(const std::string& text) {
    // Starting with one paragraph means there is always at least one. "a\n" gives "a" and an empty
    // one, and "\r\n" counts as a single break because '\r' is dropped.
    std::vector<std::u32string> paragraphs(1);
    for (char32_t c : DecodeUtf8(text)) {
        if (c == '\n') {
            paragraphs.emplace_back();
        } else if (c != '\r') {
            paragraphs.back().push_back(c);
        }
    }
    return paragraphs;
}

// Glyphs are white: combining two runs keeps the stronger coverage of each pixel.
void BlitCoverage(SDL_Surface* from, SDL_Surface* to, int atX, int atY) {
    SDL_LockSurface(from);
    SDL_LockSurface(to);
    for (int y = 0; y < from->h; ++y) {
        const int ty = atY + y;
        // Rows and columns outside the target are skipped, so glyphs that reach past the edge
        // cannot write beyond the surface.
        if (ty < 0 || ty >= to->h) continue;
        // The pitch is the row length in bytes and may include padding, so rows are found by bytes
        // before the cast to pixels.
        const auto* src =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(from->pixels) + y * from->pitch);
        auto* dst = reinterpret_cast<Uint32*>(static_cast<Uint8*>(to->pixels) + ty * to->pitch);
        for (int x = 0; x < from->w; ++x) {
            const int tx = atX + x;
            if (tx < 0 || tx >= to->w) continue;
            // Alpha is the top byte of ARGB8888. Where coverages 0x80 and 0x40 meet, the result is
            // 0x80, not their sum.
            const Uint32 alpha = std::max(src[x] >> 24, dst[tx] >> 24);
            dst[tx] = (alpha << 24) | kClearWhite;
        }
    }
    SDL_UnlockSurface(to);
    SDL_UnlockSurface(from);
}

void DrawRun(const Line& line, const PlacedRun& placed, SDL_Surface* target, int x, int y) {
    Prepare(placed.font, placed.run);
    const std::string text = RunText(*line.paragraph, placed.run);
    SDL_Surface* glyphs = TTF_RenderUTF8_Blended(placed.font, text.c_str(), SDL_Color{255, 255, 255, 255});
    if (!glyphs) return;
    // BlitCoverage reads 32-bit ARGB pixels, so any other format is converted first.
    SDL_Surface* argb = glyphs->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? glyphs
                            : SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_ARGB8888, 0);
    // Puts all runs on one baseline: with a line ascent of 30 and a font ascent of 24, the run
    // starts 6 pixels below the line's top.
    if (argb) BlitCoverage(argb, target, x + placed.x, y + line.ascent - TTF_FontAscent(placed.font));
    // Without a conversion argb is the same surface as glyphs, which must be freed only once.
    if (argb && argb != glyphs) SDL_FreeSurface(argb);
    SDL_FreeSurface(glyphs);
}

} // namespace

TextRenderer::TextRenderer(SDL_Renderer* renderer, FontLibrary& fonts) : renderer_(renderer), fonts_(fonts) {}

TextRenderer::~TextRenderer() {
    // SDL frees a renderer's textures along with it, so this must run while the renderer still
    // exists.
    for (auto& [key, entry] : cache_)
        if (entry.rendered.texture) SDL_DestroyTexture(entry.rendered.texture);
}

std::size_t TextRenderer::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<std::string>{}(k.text);
    // Takes in each field of TextStyle. Equality compares them all too, so equal keys give equal
    // hashes.
    for (int part : {k.style.pixels, k.style.wrapWidth, static_cast<int>(k.style.align), k.style.bold ? 1 : 0,
                     k.style.rtl ? 1 : 0})
        h = h * 1000003u ^ std::hash<int>{}(part);
    return h;
}

SDL_Surface* TextRenderer::Render(const std::string& text, const TextStyle& style) {
    const GlyphCoverage coverage = fonts_.Coverage();
    Layout layout(fonts_, std::max(1, style.pixels), style.bold);
    std::vector<Paragraph> paragraphs;
    // All paragraphs are built before any line is laid out, because lines point into this vector
    // and its growth would move them.
    for (std::u32string& p : SplitParagraphs(text))
        paragraphs.emplace_back(std::move(p), coverage, style.rtl);
    // No box is taller than the tallest picture a renderer takes: lines below that are never drawn.
    const std::size_t mostLines = static_cast<std::size_t>(kTallestText / std::max(1, style.pixels));
    std::vector<Line> lines;
    for (const Paragraph& p : paragraphs)
        if (lines.size() < mostLines) layout.Wrap(p, style.wrapWidth, mostLines, lines);

    // Width starts at 1 so that a text without visible runs still gets a valid surface.
    int width = 1, height = 0;
    std::size_t kept = 0;
    for (const Line& line : lines) {
        // Real line heights can exceed the font size used for mostLines, so the height is checked
        // again here.
        if (height + line.ascent + line.descent > kTallestText) break;
        width = std::max(width, line.width);
        height += line.ascent + line.descent;
        ++kept;
    }
    // Leaves at least one entry. If there were no lines, the added one has no runs, so its null
    // paragraph is never read.
    lines.resize(std::max<std::size_t>(kept, 1));
    SDL_Surface* surface =
        SDL_CreateRGBSurfaceWithFormat(0, width, std::max(1, height), 32, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) return nullptr;
    SDL_FillRect(surface, nullptr, kClearWhite);
    int y = 0;
    for (const Line& line : lines) {
        // Lines are aligned within the widest line, not within wrapWidth. For a width of 200 and a
        // line of 120 the slack is 80: x is 40 when centred and 80 at the right.
        const int slack = width - line.width;
        const int x = style.align == HAlign::Left ? 0 : style.align == HAlign::Center ? slack / 2 : slack;
        for (const PlacedRun& run : line.runs)
            DrawRun(line, run, surface, x, y);
        y += line.ascent + line.descent;
    }
    ++renders_;
    return surface;
}

const RenderedText* TextRenderer::Get(const std::string& text, const TextStyle& style) {
    if (text.empty()) return nullptr;
    Key key{text, style};
    if (auto found = cache_.find(key); found != cache_.end()) {
        // Marks the text as used in this frame, which is what keeps EndFrame from dropping it.
        found->second.lastFrame = frame_;
        return found->second.rendered.texture ? &found->second.rendered : nullptr;
    }
    Entry entry;
    entry.lastFrame = frame_;
    if (SDL_Surface* surface = Render(text, style)) {
        entry.rendered.texture = SDL_CreateTextureFromSurface(renderer_, surface);
        entry.rendered.width = surface->w;
        entry.rendered.height = surface->h;
        if (entry.rendered.texture) SDL_SetTextureBlendMode(entry.rendered.texture, SDL_BLENDMODE_BLEND);
        SDL_FreeSurface(surface);
    }
    // Failures are stored too, with a null texture, so they are not rendered again on each call.
    // The returned pointer survives later insertions, but not the entry's removal in EndFrame.
    Entry& stored = cache_.emplace(std::move(key), entry).first->second;
    return stored.rendered.texture ? &stored.rendered : nullptr;
}

int TextRenderer::Width(const std::string& text, int pixels, bool bold) {
    Layout layout(fonts_, std::max(1, pixels), bold);
    const Paragraph paragraph(DecodeUtf8(text), fonts_.Coverage());
    return layout.MakeLine(paragraph, 0, paragraph.Text().size(), false).width;
}

void TextRenderer::EndFrame() {
    ++frame_;
    if (frame_ % kSweepEvery != 0) return;
    for (auto it = cache_.begin(); it != cache_.end();) {
        // A text last drawn in frame 10 may go once the frame exceeds 310, so the sweep at frame
        // 360 drops it.
        if (it->second.lastFrame + kKeepFrames < frame_) {
            // The entry has no destructor that frees the texture, so this must happen before the
            // erase.
            if (it->second.rendered.texture) SDL_DestroyTexture(it->second.rendered.texture);
            it = cache_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace desktop
