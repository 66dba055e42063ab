// Font choice per character, runs of one script and direction, and the order runs are drawn in.
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include "platform/desktop/fonts.h"
#include "platform/desktop/unicode.h"

using namespace desktop;

namespace {

const char* RoleName(FontRole role) {
    static const char* names[] = {"Latin", "Arabic", "Japanese", "Korean", "Chinese"};
    return names[static_cast<int>(role)];
}

bool EveryFont(FontRole, char32_t) {
    return true;
}

// Each run drawn from left to right as "text|font|script", with "|rtl" for right-to-left runs.
std::vector<std::string> Visual(const std::string& text, const GlyphCoverage& coverage = EveryFont,
                                bool rtl = false) {
    const Paragraph paragraph(DecodeUtf8(text), coverage, rtl);
    std::vector<std::string> out;
    for (const TextRun& run : paragraph.VisualRuns(0, paragraph.Text().size())) {
        const std::string piece =
            EncodeUtf8(std::u32string_view(paragraph.Text()).substr(run.begin, run.end - run.begin));
        out.push_back(piece + "|" + RoleName(run.font) + "|" + run.script + (run.rtl ? "|rtl" : ""));
    }
    return out;
}

} // namespace

TEST(Utf8, DecodesEncodesAndReplacesBrokenBytes) {
    for (const std::string text : {"Open", "Кейс", "ケース開く", "مرحبا", "\xF0\x9F\x94\xAA"})
        EXPECT_EQ(EncodeUtf8(DecodeUtf8(text)), text);
    EXPECT_EQ(DecodeUtf8("\xF0\x9F\x94\xAA"), U"\U0001F52A");
    EXPECT_EQ(DecodeUtf8("a\xFF"
                         "b"),
              U"a\uFFFDb");
    EXPECT_EQ(DecodeUtf8("\xE3\x81"), U"\uFFFD\uFFFD");
    EXPECT_EQ(DecodeUtf8("\xC0\xAF"), U"\uFFFD"); // an overlong slash stays no slash
}

TEST(TextRuns, SplitByScriptFontAndDirectionInDrawingOrder) {
    struct Case {
        std::string text;
        std::vector<std::string> runs;
    };
    const std::vector<Case> cases{
        {"Open case", {"Open case|Latin|Latn"}},
        {"OK Да", {"OK |Latin|Latn", "Да|Latin|Cyrl"}},
        // Right to left: the number keeps its own order and sits where the Arabic puts it.
        {"افتح الصندوق 25 مرة", {" مرة|Arabic|Arab|rtl", "25|Arabic|Arab", "افتح الصندوق |Arabic|Arab|rtl"}},
        {"مرحبا Knife اهلا",
         {"اهلا|Arabic|Arab|rtl", " |Latin|Latn|rtl", "Knife|Latin|Latn", "مرحبا |Arabic|Arab|rtl"}},
        // An Arabic word inside an English line.
        {"Win جوائز now", {"Win |Latin|Latn", "جوائز|Arabic|Arab|rtl", " |Arabic|Arab", "now|Latin|Latn"}},
        {"ケースを開ける", {"ケースを開ける|Japanese|Hani"}},
        {"设置", {"设置|Chinese|Hani"}},
        {"설정 열기", {"설정 열기|Korean|Hang"}},
        {"Coins: 500", {"Coins: 500|Latin|Latn"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Visual(c.text), c.runs) << c.text;
}

// A paragraph of a right-to-left screen whatever letter comes first; numbers keep their signs.
TEST(TextRuns, ARightToLeftParagraphPutsItsFirstWordOnTheRight) {
    struct Case {
        std::string text;
        std::vector<std::string> runs;
    };
    const std::vector<Case> cases{
        {"Velmo Games ألعاب", {"ألعاب|Arabic|Arab|rtl", " |Latin|Latn|rtl", "Velmo Games|Latin|Latn"}},
        {"45.5%", {"45.5%|Latin|Latn"}},
        {"%45 مرة", {"مرة|Arabic|Arab|rtl", " |Latin|Arab|rtl", "%45|Latin|Arab"}},
        {"+1000", {"1000|Latin|Latn", "+|Latin|Latn|rtl"}},
        {"الصوت:", {"الصوت:|Arabic|Arab|rtl"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Visual(c.text, EveryFont, true), c.runs) << c.text;
}

TEST(TextRuns, MissingGlyphFallsToTheNextFontThatHasIt) {
    // The Latin font knows only ASCII here; the Cyrillic letter goes to the next font in the chain.
    const GlyphCoverage asciiLatin = [](FontRole role, char32_t c) {
        return role != FontRole::Latin || c < 0x80;
    };
    EXPECT_EQ(Visual("AЖ", asciiLatin), (std::vector<std::string>{"A|Latin|Latn", "Ж|Chinese|Cyrl"}));
    // A character no font has stays with the font of its script.
    const GlyphCoverage none = [](FontRole, char32_t) { return false; };
    EXPECT_EQ(Visual("ab", none), (std::vector<std::string>{"ab|Latin|Latn"}));
}

TEST(TextRuns, LinesBreakAtSpacesAndBetweenIdeographs) {
    const Paragraph words(DecodeUtf8("two words"), EveryFont);
    EXPECT_FALSE(words.BreakBefore(2));
    EXPECT_FALSE(words.BreakBefore(3)); // never before a space
    EXPECT_TRUE(words.BreakBefore(4));
    const Paragraph japanese(DecodeUtf8("開ける。次"), EveryFont);
    EXPECT_TRUE(japanese.BreakBefore(1));
    EXPECT_FALSE(japanese.BreakBefore(3)); // never before a closing full stop
    EXPECT_TRUE(japanese.BreakBefore(4));
}

// Every caption script of the game, drawn with the Noto faces fontconfig finds: no character without a glyph.
TEST(Fonts, NotoFacesCoverEveryLanguageOfTheGame) {
    ASSERT_EQ(TTF_Init(), 0);
    const FontFiles files = FindFonts();
    for (std::size_t i = 0; i < kFontRoles; ++i)
        EXPECT_TRUE(files.regular[i].exact)
            << FamilyOf(static_cast<FontRole>(i)) << " -> " << files.regular[i].file;
    EXPECT_EQ(files.regular[static_cast<int>(FontRole::Japanese)].file,
              files.regular[static_cast<int>(FontRole::Chinese)].file); // faces of one collection
    {
        FontLibrary fonts(files);
        const std::vector<std::string> captions{
            "Open the case",
            "Открыть кейс",
            "Kiste öffnen: Größe",
            "Ouvrir la caisse à côté",
            "¿Abrir la caja? Sí, año",
            "Abrir a caixa não",
            "Apri la cassa più",
            "Kasayı aç, şimdi ğı",
            "打开箱子",
            "ケースを開ける",
            "상자를 열다",
            "افتح الصندوق 25 مرة",
        };
        for (const std::string& caption : captions) {
            const Paragraph paragraph(DecodeUtf8(caption), fonts.Coverage());
            for (const TextRun& run : paragraph.VisualRuns(0, paragraph.Text().size()))
                for (std::size_t i = run.begin; i < run.end; ++i)
                    EXPECT_TRUE(fonts.Has(run.font, paragraph.Text()[i]))
                        << caption << ": U+" << std::hex << static_cast<int>(paragraph.Text()[i]) << " in "
                        << RoleName(run.font);
        }
    }
    TTF_Quit();
}
