// Text analysis for drawing: UTF-8, scripts, font choice per character and a small bidirectional ordering.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace desktop {

std::u32string DecodeUtf8(std::string_view text);
std::string EncodeUtf8(std::u32string_view text);

// The fonts a text can be drawn with; the CJK faces are one collection's faces.
enum class FontRole { Latin, Arabic, Japanese, Korean, Chinese };
constexpr std::size_t kFontRoles = 5;

// Whether a font has a glyph for a character.
using GlyphCoverage = std::function<bool(FontRole, char32_t)>;

// A stretch of one font, one script and one direction, in logical order.
struct TextRun {
    std::size_t begin = 0, end = 0; // characters of the analysed text
    FontRole font = FontRole::Latin;
    const char* script = "Latn"; // ISO 15924 tag for shaping
    bool rtl = false;
    int level = 0; // bidirectional embedding level
};

// Characters of one paragraph with the font, script and embedding level of each.
class Paragraph {
public:
    // rtl: a right-to-left paragraph whatever its letters; otherwise its first letter says which.
    Paragraph(std::u32string text, const GlyphCoverage& coverage, bool rtl = false);

    const std::u32string& Text() const { return text_; }
    bool Rtl() const { return rtl_; }
    // Runs of characters [begin, end) in the order they are drawn from left to right.
    std::vector<TextRun> VisualRuns(std::size_t begin, std::size_t end) const;
    // Where a line may end before character i: after a space, or around a CJK character.
    bool BreakBefore(std::size_t i) const;

private:
    std::u32string text_;
    std::vector<FontRole> fonts_;
    std::vector<const char*> scripts_;
    std::vector<int> levels_;
    bool rtl_ = false;
};

} // namespace desktop
