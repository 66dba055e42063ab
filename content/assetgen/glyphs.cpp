// The 5x7 font.
#include "content/assetgen/glyphs.h"

#include <array>
#include <map>

namespace assetgen {
namespace {

using Glyph = std::array<const char*, 7>;

// Draws short words as filled squares. DrawText looks each character up in the font table, turns
// its '#' cells into square rings and fills them all at once, while TextWidth computes the same
// advance without drawing, so the two must change together. The table is built on first use and
// then only read.
const std::map<char, Glyph>& Font() {
    static const std::map<char, Glyph> font{
        {'0', {".###.", "#...#", "#..##", "#.#.#", "##..#", "#...#", ".###."}},
        {'1', {"..#..", ".##..", "..#..", "..#..", "..#..", "..#..", ".###."}},
        {'2', {".###.", "#...#", "....#", "...#.", "..#..", ".#...", "#####"}},
        {'3', {"####.", "....#", "....#", ".###.", "....#", "....#", "####."}},
        {'4', {"...#.", "..##.", ".#.#.", "#..#.", "#####", "...#.", "...#."}},
        {'5', {"#####", "#....", "####.", "....#", "....#", "#...#", ".###."}},
        {'6', {".###.", "#....", "#....", "####.", "#...#", "#...#", ".###."}},
        {'7', {"#####", "....#", "...#.", "..#..", ".#...", ".#...", ".#..."}},
        {'8', {".###.", "#...#", "#...#", ".###.", "#...#", "#...#", ".###."}},
        {'9', {".###.", "#...#", "#...#", ".####", "....#", "....#", ".###."}},
        {'S', {".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {'T', {"#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
    };
    return font;
}

} // namespace

void DrawText(Image& image, const std::string& text, Vec at, float scale, Rgba colour) {
    std::vector<Ring> dots;
    float x = at.x;
    for (char ch : text) {
        auto found = Font().find(ch);
        if (found != Font().end())
            for (int row = 0; row < 7; ++row)
                for (int col = 0; col < 5; ++col)
                    if (found->second[row][col] == '#') {
                        const float x0 = x + col * scale, y0 = at.y + row * scale;
                        dots.push_back(
                            {{x0, y0}, {x0 + scale, y0}, {x0 + scale, y0 + scale}, {x0, y0 + scale}});
                    }
        // A character outside the table draws nothing but still takes up its cell.
        x += 6 * scale;
    }
    // The dots share one coverage, so a translucent colour is blended in a single pass, not dot by
    // dot.
    image.Fill(Coverage(image.Width(), image.Height(), dots), colour);
}

// Leaves out the blank column after the last glyph: "ST" at scale 3 gives (12 - 1) * 3 = 33.
float TextWidth(const std::string& text, float scale) {
    return text.empty() ? 0 : (6 * static_cast<float>(text.size()) - 1) * scale;
}

} // namespace assetgen
