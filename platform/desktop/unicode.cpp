// Scripts and directions of characters, font fallback and the reordering of right-to-left stretches.
#include "platform/desktop/unicode.h"

#include <algorithm>
#include <array>

namespace desktop {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Both ends of the range are included.
bool In(char32_t c, char32_t lo, char32_t hi) {
    return c >= lo && c <= hi;
}

bool IsArabicDigit(char32_t c) {
    return In(c, 0x660, 0x669) || In(c, 0x6F0, 0x6F9);
}
// Digits are left out because they read left to right even inside Arabic text; Direction reports
// them as numbers.
bool IsArabic(char32_t c) {
    return (In(c, 0x600, 0x6FF) || In(c, 0x750, 0x77F) || In(c, 0x8A0, 0x8FF) || In(c, 0xFB50, 0xFDFF) ||
            In(c, 0xFE70, 0xFEFF)) &&
           !IsArabicDigit(c);
}
bool IsHebrew(char32_t c) {
    return In(c, 0x590, 0x5FF) || In(c, 0xFB1D, 0xFB4F);
}
bool IsKana(char32_t c) {
    return In(c, 0x3040, 0x30FF) || In(c, 0x31F0, 0x31FF) || In(c, 0xFF66, 0xFF9F);
}
bool IsHangul(char32_t c) {
    return In(c, 0x1100, 0x11FF) || In(c, 0x3130, 0x318F) || In(c, 0xA960, 0xA97F) || In(c, 0xAC00, 0xD7FF);
}
bool IsHan(char32_t c) {
    return In(c, 0x2E80, 0x2FDF) || In(c, 0x3400, 0x4DBF) || In(c, 0x4E00, 0x9FFF) || In(c, 0xF900, 0xFAFF) ||
           In(c, 0x20000, 0x3FFFF);
}
bool IsCjkSymbol(char32_t c) {
    return In(c, 0x3000, 0x303F) || In(c, 0x3200, 0x33FF) || In(c, 0xFF00, 0xFF65);
}
// Combining accents, variation selectors and the zero-width joiner, which belong to the character
// before them.
bool IsMark(char32_t c) {
    return In(c, 0x300, 0x36F) || In(c, 0xFE00, 0xFE0F) || c == 0x200D;
}
bool IsSpace(char32_t c) {
    return c == ' ' || c == '\t' || c == 0x3000 || c == 0xA0;
}

// Numbers are kept apart from L because their level depends on the strong direction before them;
// neutrals take theirs from both sides.
enum class Dir { L, R, Number, Neutral };

// The order of tests matters: right-to-left letters and digits are settled first, then ASCII, then
// symbols. The signs 0xD7 and 0xF7 sit among Latin letters and need naming. Whatever remains, Han
// included, reads left to right.
Dir Direction(char32_t c) {
    if (IsArabic(c) || IsHebrew(c)) return Dir::R;
    if (In(c, '0', '9') || IsArabicDigit(c)) return Dir::Number;
    if (c < 0x80) return In(c, 'A', 'Z') || In(c, 'a', 'z') ? Dir::L : Dir::Neutral;
    if (In(c, 0x80, 0xBF) || c == 0xD7 || c == 0xF7 || In(c, 0x2000, 0x2BFF) || IsCjkSymbol(c) || IsMark(c))
        return Dir::Neutral;
    return Dir::L;
}

// The script tag of a character, or null for characters shared by every script.
const char* Script(char32_t c) {
    if (IsArabic(c) || IsArabicDigit(c)) return "Arab";
    if (IsHebrew(c)) return "Hebr";
    if (IsHangul(c)) return "Hang";
    // Kana and Han are shaped alike; one tag keeps a Japanese line in one run.
    if (IsHan(c) || IsKana(c)) return "Hani";
    if (In(c, 0x370, 0x3FF)) return "Grek";
    if (In(c, 0x400, 0x52F)) return "Cyrl";
    // Left-to-right letters not matched above end up here, while ASCII digits, spaces and
    // punctuation give null.
    if (Direction(c) == Dir::L && !IsCjkSymbol(c)) return "Latn";
    return nullptr;
}

// Han characters look different in each CJK face; the text's other characters tell which it is.
FontRole CjkFace(const std::u32string& text) {
    // Kana is looked for first, so a text with both kana and Hangul counts as Japanese. Han alone
    // gives Chinese.
    if (std::any_of(text.begin(), text.end(), IsKana)) return FontRole::Japanese;
    if (std::any_of(text.begin(), text.end(), IsHangul)) return FontRole::Korean;
    return FontRole::Chinese;
}

FontRole PreferredFont(char32_t c, FontRole cjk) {
    if (IsArabic(c) || IsArabicDigit(c)) return FontRole::Arabic;
    if (IsKana(c)) return FontRole::Japanese;
    if (IsHangul(c)) return FontRole::Korean;
    if (IsHan(c) || IsCjkSymbol(c)) return cjk;
    return FontRole::Latin;
}

FontRole ChooseFont(char32_t c, FontRole cjk, const GlyphCoverage& coverage) {
    const FontRole preferred = PreferredFont(c, cjk);
    const std::array<FontRole, 6> order{preferred,          FontRole::Latin,  cjk,
                                        FontRole::Japanese, FontRole::Korean, FontRole::Arabic};
    // The first role that has the glyph wins. Repeated roles in the list only cost a second
    // lookup.
    for (FontRole role : order)
        if (coverage(role, c)) return role;
    // No font has the character, so the preferred one is named anyway and the result is always a
    // valid role.
    return preferred;
}

// Characters that must not start a line (closing marks) or end one (opening marks).
bool NoBreakBefore(char32_t c) {
    static const std::u32string closing = U"、。，．：；！？）」』】〉》〕ー・,.:;!?)]}%";
    return closing.find(c) != std::u32string::npos;
}
bool NoBreakAfter(char32_t c) {
    static const std::u32string opening = U"（「『【〈《〔([{";
    return opening.find(c) != std::u32string::npos;
}
bool IsIdeographic(char32_t c) {
    return IsHan(c) || IsKana(c) || IsCjkSymbol(c);
}

// Directions with marks resolved to their base and a lone separator between digits taken as a digit.
std::vector<Dir> ResolveWeak(const std::u32string& text) {
    std::vector<Dir> dirs(text.size());
    for (std::size_t i = 0; i < text.size(); ++i)
        dirs[i] = IsMark(text[i]) && i > 0 ? dirs[i - 1] : Direction(text[i]);
    static const std::u32string separators = U",.:/";
    // In "1,234" the comma becomes a number, but in "1,,2" neither comma does, since each has only
    // one digit beside it. The bounds keep both neighbours inside the text.
    for (std::size_t i = 1; i + 1 < text.size(); ++i)
        if (separators.find(text[i]) != std::u32string::npos && dirs[i - 1] == Dir::Number &&
            dirs[i + 1] == Dir::Number)
            dirs[i] = Dir::Number;
    // Percent and currency signs beside a number go with it ("45%" stays "45%" in a right-to-left line).
    static const std::u32string terminators = U"%#$\u00B0\u2030\u00A2\u00A3\u00A5\u20AC";
    const auto terminator = [&](std::size_t i) {
        // Only signs that are still neutral qualify, so the walks below stop at those already
        // taken.
        return terminators.find(text[i]) != std::u32string::npos && dirs[i] == Dir::Neutral;
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (dirs[i] != Dir::Number) continue;
        // The index is tested before it is lowered, so the walk ends cleanly at the start of the
        // text. In "$45%" this loop takes the "$" and the next one the "%".
        for (std::size_t j = i; j-- > 0 && terminator(j);)
            dirs[j] = Dir::Number;
        for (std::size_t j = i + 1; j < text.size() && terminator(j); ++j)
            dirs[j] = Dir::Number;
    }
    return dirs;
}

// Gives each character a nesting level: even ones read left to right, odd ones right to left. A
// left-to-right paragraph has base level 0, a right-to-left one base level 1 with Latin text at 2.
std::vector<int> ResolveLevels(const std::vector<Dir>& dirs, bool rtl) {
    const std::size_t n = dirs.size();
    const Dir paragraph = rtl ? Dir::R : Dir::L;
    // A number acts as the strong direction before it.
    std::vector<Dir> acting(n);
    // A number with no letter before it follows the paragraph's own direction.
    Dir lastStrong = paragraph;
    for (std::size_t i = 0; i < n; ++i) {
        if (dirs[i] == Dir::L || dirs[i] == Dir::R) lastStrong = dirs[i];
        acting[i] = dirs[i] == Dir::Number ? lastStrong : dirs[i];
    }
    std::vector<int> levels(n);
    const auto levelOf = [rtl](Dir d) { return d == Dir::R ? 1 : (rtl ? 2 : 0); };
    for (std::size_t i = 0; i < n;) {
        if (acting[i] != Dir::Neutral) {
            // A number after right-to-left text gets level 2, one above its surroundings, so its
            // digits keep their order when the text around them is reversed.
            levels[i] = dirs[i] == Dir::Number && acting[i] == Dir::R ? 2 : levelOf(acting[i]);
            ++i;
            continue;
        }
        std::size_t end = i;
        while (end < n && acting[end] == Dir::Neutral)
            ++end;
        // Neutrals between two stretches of the same direction join them; otherwise they take the
        // paragraph's. In a left-to-right paragraph a space between two Hebrew words gets level 1,
        // but between a Hebrew and a Latin word it gets 0. The ends of the text count as the
        // paragraph's direction.
        const Dir before = i == 0 ? paragraph : acting[i - 1];
        const Dir after = end == n ? paragraph : acting[end];
        const int level = levelOf(before == after ? before : paragraph);
        std::fill(levels.begin() + static_cast<std::ptrdiff_t>(i),
                  levels.begin() + static_cast<std::ptrdiff_t>(end), level);
        i = end;
    }
    return levels;
}

} // namespace

std::u32string DecodeUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The leading bits give the sequence length: 0xC3 starts with 110, so it has 2 bytes. Zero
        // marks a byte that cannot start a character.
        const int length = lead < 0x80         ? 1
                           : lead >> 5 == 0x6  ? 2
                           : lead >> 4 == 0xE  ? 3
                           : lead >> 3 == 0x1E ? 4
                                               : 0;
        // A bad lead byte or a sequence cut off by the end of the text costs one byte and yields
        // one replacement character.
        if (length == 0 || i + static_cast<std::size_t>(length) > text.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // The mask keeps the lead byte's payload: 0x1F for 2 bytes, 0x0F for 3, 0x07 for 4. The
        // bytes C3 A9 give 3, then 3 * 64 + 0x29 = 0xE9.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        bool whole = true;
        for (int k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            whole = whole && (next & 0xC0) == 0x80;
            c = (c << 6) | (next & 0x3F);
        }
        // Only the lead byte is skipped, so the character that interrupted the sequence is still
        // read: C3 followed by "A" gives a replacement and then "A".
        if (!whole) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        // Overlong forms and surrogates are not characters.
        static constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        // The bytes C0 80 decode to 0, below the 0x80 that two bytes must reach, so they are
        // refused. Here the whole sequence is skipped for one replacement.
        const bool valid = c >= kSmallest[length] && c <= 0x10FFFF && !In(c, 0xD800, 0xDFFF);
        out.push_back(valid ? c : kReplacement);
        i += static_cast<std::size_t>(length);
    }
    return out;
}

std::string EncodeUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        if (c > 0x10FFFF) c = kReplacement;
        if (c < 0x80) {
            out.push_back(static_cast<char>(c));
        } else if (c < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (c >> 6)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            // Three bytes carry 4, 6 and 6 bits: 0x20AC becomes E2 82 AC.
            out.push_back(static_cast<char>(0xE0 | (c >> 12)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (c >> 18)));
            out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

Paragraph::Paragraph(std::u32string text, const GlyphCoverage& coverage, bool rtl) : text_(std::move(text)) {
    const std::size_t n = text_.size();
    const FontRole cjk = CjkFace(text_);
    // fonts_, scripts_ and levels_ run parallel to text_, one entry per character; VisualRuns
    // relies on that.
    fonts_.resize(n);
    scripts_.assign(n, nullptr);
    for (std::size_t i = 0; i < n; ++i) {
        const char32_t c = text_[i];
        // Spaces, digits and marks stay in the font before them when it has them, so runs stay whole.
        const bool shared = Script(c) == nullptr || IsArabicDigit(c);
        // Reads the font chosen for the previous character, so this loop has to run forwards.
        fonts_[i] =
            shared && i > 0 && coverage(fonts_[i - 1], c) ? fonts_[i - 1] : ChooseFont(c, cjk, coverage);
        scripts_[i] = Script(c);
    }
    // Shared characters take the script before them, or the first one after them.
    const char* last = nullptr;
    // The forward pass fills each gap from the left; what is still null afterwards are shared
    // characters at the start, which the backward pass fills from the right.
    for (std::size_t i = 0; i < n; ++i)
        scripts_[i] = scripts_[i] ? (last = scripts_[i]) : last;
    for (std::size_t i = n; i-- > 0;)
        scripts_[i] = scripts_[i] ? (last = scripts_[i]) : last;
    // Reached only when the paragraph has no character with a script of its own, such as "123".
    for (std::size_t i = 0; i < n; ++i)
        if (!scripts_[i]) scripts_[i] = fonts_[i] == FontRole::Arabic ? "Arab" : "Latn";

    const std::vector<Dir> dirs = ResolveWeak(text_);
    const auto firstStrong =
        std::find_if(dirs.begin(), dirs.end(), [](Dir d) { return d == Dir::L || d == Dir::R; });
    // Without the caller's request the first letter decides, and digits or punctuation before it
    // do not count: "12" followed by Hebrew is a right-to-left paragraph.
    rtl_ = rtl || (firstStrong != dirs.end() && *firstStrong == Dir::R);
    levels_ = ResolveLevels(dirs, rtl_);
}

std::vector<TextRun> Paragraph::VisualRuns(std::size_t begin, std::size_t end) const {
    end = std::min(end, text_.size());
    std::vector<TextRun> runs;
    for (std::size_t i = begin; i < end;) {
        std::size_t j = i + 1;
        // A run ends where font, script or level changes, since each run is shaped with a single
        // value of each.
        while (j < end && fonts_[j] == fonts_[i] && scripts_[j] == scripts_[i] && levels_[j] == levels_[i])
            ++j;
        runs.push_back(TextRun{i, j, fonts_[i], scripts_[i], levels_[i] % 2 == 1, levels_[i]});
        i = j;
    }
    if (runs.empty()) return runs;
    // Reverse every stretch at or above each level, from the highest level down to the lowest odd one.
    int highest = 0, lowestOdd = 99;
    for (const TextRun& r : runs) {
        highest = std::max(highest, r.level);
        if (r.level % 2 == 1) lowestOdd = std::min(lowestOdd, r.level);
    }
    // Take runs A, B, C with levels 1, 2, 2. Level 2 turns them into A, C, B, and level 1 then
    // gives B, C, A: B and C read left to right again, to the left of A. Characters inside a run
    // keep their logical order; its rtl flag tells the shaper the direction.
    for (int level = highest; level >= lowestOdd; --level) {
        for (std::size_t i = 0; i < runs.size();) {
            if (runs[i].level < level) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < runs.size() && runs[j].level >= level)
                ++j;
            std::reverse(runs.begin() + static_cast<std::ptrdiff_t>(i),
                         runs.begin() + static_cast<std::ptrdiff_t>(j));
            i = j;
        }
    }
    return runs;
}

bool Paragraph::BreakBefore(std::size_t i) const {
    if (i == 0 || i >= text_.size()) return false;
    const char32_t before = text_[i - 1], at = text_[i];
    // No break comes before a space, so spaces stay at the end of the line they follow, where
    // MakeLine trims them.
    if (IsSpace(at)) return false;
    if (IsSpace(before)) return true;
    // This comes before the ideograph test, so a closing mark stays with the character before it
    // and an opening one with the character after it.
    if (NoBreakBefore(at) || NoBreakAfter(before)) return false;
    // Without a space, a line may break only beside an ideograph, kana or CJK symbol; Latin and
    // Hangul words stay whole.
    return IsIdeographic(at) || IsIdeographic(before);
}

} // namespace desktop
