// What the window shows: panels where the layout puts them, texts with real glyphs, fills, clipping, scaling.
#include <SDL2/SDL_image.h>
#include <SDL2/SDL_ttf.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "platform/desktop/unicode.h"
#include "tests/desktop/support.h"

using namespace desktop_test;
using content::Place;
using platform::Color;
using platform::Vec2;

namespace {

constexpr Color kBackground{0.1f, 0.3f, 0.6f, 1};
constexpr Color kOrange{0.9f, 0.5f, 0.1f, 1};
constexpr Color kWhite{1, 1, 1, 1};

class SceneTest : public WindowTest {
protected:
    void Backdrop() { Panel("Backdrop", Place::Fill(), kBackground); }

    platform::Text& Caption(const std::string& name, const std::string& text, Vec2 offset, int size) {
        platform::GameObject& object = build.Object(name, nullptr, Place::At(offset, {600, 80}));
        return build.Text(object, text, size, kWhite);
    }

    // Ink of a text object as drawn in the window.
    Ink Drawn(const Picture& shot, const platform::Text& text) {
        return InkOf(shot, WindowRect(text.gameObject()), ToRgb(kBackground));
    }

    // The same text from the renderer alone, at the size the window uses.
    Ink Rendered(const platform::Text& text) {
        SDL_Surface* surface =
            window->texts().Render(text.text, {text.fontSize, false, 600, desktop::HAlign::Center});
        Ink ink = InkOfCoverage(surface);
        SDL_FreeSurface(surface);
        return ink;
    }

    // A text shaped by SDL_ttf in one font and direction, with none of our run splitting.
    static Ink Direct(desktop::FontRole role, const std::string& text, int size, bool rtl,
                      const char* script) {
        const desktop::FontFace face = desktop::FindFonts().regular[static_cast<std::size_t>(role)];
        TTF_Font* font = TTF_OpenFontIndex(face.file.c_str(), size, face.index);
        TTF_SetFontDirection(font, rtl ? TTF_DIRECTION_RTL : TTF_DIRECTION_LTR);
        TTF_SetFontScriptName(font, script);
        SDL_Surface* surface = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
        Ink ink = InkOfCoverage(surface);
        SDL_FreeSurface(surface);
        TTF_CloseFont(font);
        return ink;
    }

    // What a font without the glyphs draws: a box for each character.
    static Ink Boxes(const std::string& text, int size) {
        std::u32string missing(desktop::DecodeUtf8(text).size(), U'\uE000');
        return Direct(desktop::FontRole::Latin, desktop::EncodeUtf8(missing), size, false, "Latn");
    }

    void Resize(int width, int height) {
        SDL_SetWindowSize(window->window(), width, height);
        for (int i = 0; i < 200; ++i) {
            Frame();
            int w = 0, h = 0;
            SDL_GetRendererOutputSize(window->renderer(), &w, &h);
            if (w == width && h == height) return;
            SDL_Delay(10);
        }
        FAIL() << "the window did not take the size " << width << "x" << height;
    }
};

} // namespace

TEST_F(SceneTest, ScreenshotShowsThePanelWhereTheLayoutPutsIt) {
    Backdrop();
    Panel("Box", Place::Anchored({0, 1}, {40, -40}, {300, 150}), kOrange);
    Open();
    const std::string file =
        (std::filesystem::temp_directory_path() / "knifecase-desktop-panel.png").string();
    ASSERT_EQ(window->SaveScreenshot(file), "");
    const Picture shot = LoadPng(file);
    std::filesystem::remove(file);
    ASSERT_EQ(shot.width, 1280);
    ASSERT_EQ(shot.height, 720);
    // The box spans window pixels x 40..339, y 40..189.
    for (SDL_Point inside : {SDL_Point{41, 41}, SDL_Point{338, 41}, SDL_Point{41, 188}, SDL_Point{190, 115}})
        EXPECT_LT(shot.At(inside.x, inside.y).Distance(ToRgb(kOrange)), 8) << inside.x << "," << inside.y;
    for (SDL_Point outside :
         {SDL_Point{38, 100}, SDL_Point{342, 100}, SDL_Point{100, 192}, SDL_Point{900, 600}})
        EXPECT_LT(shot.At(outside.x, outside.y).Distance(ToRgb(kBackground)), 8)
            << outside.x << "," << outside.y;
}

TEST_F(SceneTest, LatinArabicAndJapaneseTextsDrawTheirGlyphsNotBoxes) {
    Backdrop();
    const platform::Text& latin = Caption("Latin", "Open case — Открыть", {0, 150}, 32);
    const platform::Text& arabic = Caption("Arabic", "افتح الصندوق", {0, 30}, 40);
    const platform::Text& japanese = Caption("Japanese", "ケースを開ける", {0, -90}, 40);
    Open();
    const Picture shot = Grab();
    for (const platform::Text* text : {&latin, &arabic, &japanese}) {
        const Ink drawn = Drawn(shot, *text);
        EXPECT_GT(drawn.Count(), 200) << text->text;
        EXPECT_GT(Overlap(drawn, Rendered(*text)), 0.9) << text->text;
        EXPECT_LT(Overlap(drawn, Boxes(text->text, text->fontSize)), 0.5) << text->text;
    }
    // Shaped as SDL_ttf shapes the whole line in the right face and direction.
    EXPECT_GT(Overlap(Drawn(shot, arabic), Direct(desktop::FontRole::Arabic, arabic.text, 40, true, "Arab")),
              0.9);
    EXPECT_GT(
        Overlap(Drawn(shot, japanese), Direct(desktop::FontRole::Japanese, japanese.text, 40, false, "Hani")),
        0.9);
    // Drawn left to right, unjoined, the Arabic would look clearly different.
    EXPECT_LT(Overlap(Drawn(shot, arabic), Direct(desktop::FontRole::Arabic, arabic.text, 40, false, "Latn")),
              0.7);
}

// The Arabic screens: in a mirrored panel an alignment to the left lands on the right and back, and
// every paragraph reads right to left, so the colon after a word and a Latin word first in the line land
// on the left; a text outside the mirrored panels keeps its side.
TEST_F(SceneTest, ARightToLeftSceneMirrorsAlignmentsAndReadsEveryParagraphRightToLeft) {
    using platform::TextAnchor;
    struct Case {
        std::string text;
        TextAnchor alignment;
        bool rightToLeft, mirrored;
        bool atRight; // where the ink lies in its box
    };
    const std::vector<Case> cases{
        {"Sound:", TextAnchor::MiddleLeft, false, true, false},
        {"サウンド:", TextAnchor::MiddleLeft, false, true, false},
        {"Sound:", TextAnchor::MiddleRight, false, true, true},
        {"الصوت:", TextAnchor::MiddleLeft, true, true, true},
        {"الصوت:", TextAnchor::UpperRight, true, true, false},
        {"Velmo Games ألعاب", TextAnchor::LowerLeft, true, true, true},
        {"الصوت:", TextAnchor::MiddleLeft, true, false, false},
    };
    Backdrop();
    std::vector<platform::Text*> texts;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        platform::Text& text =
            Caption("Text" + std::to_string(i), cases[i].text, {0, 300 - 100.0f * static_cast<float>(i)}, 40);
        text.alignment = cases[i].alignment;
        text.gameObject().mirrored = cases[i].mirrored;
        texts.push_back(&text);
    }
    Open();
    for (bool rightToLeft : {false, true}) {
        scene().rightToLeft = rightToLeft;
        Frame();
        const Picture shot = Grab();
        for (std::size_t i = 0; i < cases.size(); ++i) {
            if (cases[i].rightToLeft != rightToLeft) continue;
            SCOPED_TRACE(cases[i].text);
            const SDL_Rect box = WindowRect(texts[i]->gameObject());
            int left = box.w, right = -1;
            for (int y = 0; y < box.h; ++y)
                for (int x = 0; x < box.w; ++x)
                    if (shot.At(box.x + x, box.y + y).Distance(ToRgb(kBackground)) > 200)
                        left = std::min(left, x), right = std::max(right, x);
            ASSERT_GE(right, 0);
            EXPECT_EQ(box.w - 1 - right < 12, cases[i].atRight) << left << ".." << right;
            EXPECT_EQ(left < 12, !cases[i].atRight) << left << ".." << right;
            if (!rightToLeft) continue;
            const auto rendered = [&](bool rtl) {
                SDL_Surface* surface =
                    window->texts().Render(cases[i].text, {40, false, 600, desktop::HAlign::Left, rtl});
                Ink ink = InkOfCoverage(surface);
                SDL_FreeSurface(surface);
                return ink;
            };
            EXPECT_GT(Overlap(Drawn(shot, *texts[i]), rendered(true)), 0.9);
        }
    }
    // A bar in a mirrored panel fills from the right.
    platform::GameObject& bar = Panel("Bar", Place::Anchored({0.5f, 0}, {0, 4}, {400, 20}), kOrange);
    bar.mirrored = true;
    auto* fill = bar.GetComponent<platform::Image>();
    fill->filled = true;
    fill->fillAmount = 0.25f;
    Frame();
    const Picture filled = Grab();
    const SDL_Rect box = WindowRect(bar);
    EXPECT_LT(filled.At(box.x + box.w - 20, box.y + box.h / 2).Distance(ToRgb(kOrange)), 8);
    EXPECT_LT(filled.At(box.x + 20, box.y + box.h / 2).Distance(ToRgb(kBackground)), 8);
    // Shaped as one right-to-left line: the colon on the left of the word.
    EXPECT_GT(
        Overlap(Drawn(Grab(), *texts[3]), Direct(desktop::FontRole::Arabic, "الصوت:", 40, true, "Arab")),
        0.9);
}

TEST_F(SceneTest, LongTextWrapsInsideItsBox) {
    Backdrop();
    platform::GameObject& box = build.Object("Box", nullptr, Place::At({0, 0}, {300, 300}));
    build.Text(box, "A long caption that cannot fit on a single line of this narrow box", 30, kWhite,
               platform::TextAnchor::UpperLeft);
    Open();
    const Ink ink = InkOf(Grab(), WindowRect(box), ToRgb(kBackground));
    EXPECT_LE(ink.width, 300);
    EXPECT_GT(ink.height, 3 * 30);
}

// Wrapping a long text: every line of words within the width, a word wider than the line cut to it, the
// lines as many as the words need, and a text far taller than any box stopped at the tallest picture.
TEST_F(SceneTest, ALongTextWrapsLineByLineAndStopsBelowTheTallestPicture) {
    Open();
    const auto render = [&](const std::string& text) {
        SDL_Surface* surface = window->texts().Render(text, {20, false, 300, desktop::HAlign::Left});
        const SDL_Point size{surface ? surface->w : 0, surface ? surface->h : 0};
        SDL_FreeSurface(surface);
        return size;
    };
    const SDL_Point oneLine = render("knife");
    std::string words;
    for (int i = 0; i < 200; ++i)
        words += "knife ";
    const SDL_Point wrapped = render(words);
    EXPECT_LE(wrapped.x, 300);
    EXPECT_GT(wrapped.x, 300 - 2 * oneLine.x) << "each line takes as many words as fit";
    const int lines = wrapped.y / oneLine.y;
    const int perLine = 200 / lines + 1;
    EXPECT_GE(lines * perLine, 200);
    EXPECT_LE(render(std::string(400, 'W')).x, 300) << "a word wider than the line is cut";

    std::string huge;
    while (huge.size() < 1000000)
        huge += "knife ";
    const SDL_Point tall = render(huge);
    EXPECT_LE(tall.x, 300);
    EXPECT_GT(tall.y, 4000);
    EXPECT_LE(tall.y, 8192 + oneLine.y);
}

// A card's name in a box of two lines: as it is it spills over, best fit shrinks it in, and a name too
// long even at the least size is cut short rather than spilling.
TEST_F(SceneTest, ABestFitTextShrinksIntoItsBoxAndIsCutShortOnlyAsALastResort) {
    Backdrop();
    const std::string name = "Wolverine | Lilac Crackle Deluxe";
    struct Row {
        float y;
        std::string text;
        bool bestFit;
        int minSize;
    };
    const Row rows[] = {
        {200, name, false, 10}, {0, name, true, 10}, {-200, name + " " + name + " " + name, true, 16}};
    std::vector<platform::GameObject*> boxes;
    for (const Row& row : rows) {
        platform::GameObject& box = build.Object("Box", nullptr, Place::At({0, row.y}, {160, 40}));
        platform::Text& text = build.Text(box, row.text, 22, kWhite);
        text.bestFit = row.bestFit;
        text.minSize = row.minSize;
        boxes.push_back(&box);
    }
    Open();
    const Picture shot = Grab();
    const auto inkAround = [&](const platform::GameObject& box) {
        SDL_Rect around = WindowRect(box);
        around.y -= 60;
        around.h += 120;
        return InkOf(shot, around, ToRgb(kBackground));
    };
    EXPECT_GT(inkAround(*boxes[0]).height, 44) << "without best fit the name spills over";
    EXPECT_LE(inkAround(*boxes[1]).height, 41);
    EXPECT_GT(inkAround(*boxes[1]).width, 100);
    EXPECT_LE(inkAround(*boxes[2]).height, 41);
}

TEST_F(SceneTest, WindowOfAnotherShapeKeepsTheSceneAspect) {
    Backdrop();
    Panel("Box", Place::Anchored({0, 1}, {40, -40}, {300, 150}), kOrange);
    Open();
    Resize(1920, 720); // wider: bars left and right
    Picture shot = Grab();
    EXPECT_LT(shot.At(100, 100).Distance({0, 0, 0}), 8);
    EXPECT_LT(shot.At(320 + 100, 100).Distance(ToRgb(kOrange)), 8);
    EXPECT_LT(shot.At(1920 - 100, 100).Distance({0, 0, 0}), 8);
    Resize(640, 360); // half size: everything at half scale
    shot = Grab();
    EXPECT_LT(shot.At(25, 25).Distance(ToRgb(kOrange)), 8);
    EXPECT_LT(shot.At(175, 25).Distance(ToRgb(kBackground)), 8);
}

TEST_F(SceneTest, FramesThatChangeNoTextRenderNoText) {
    Backdrop();
    platform::Text& text = Caption("Counter", "Coins: 100", {0, 0}, 30);
    Open();
    const auto renders = window->texts().RenderCount();
    Frame();
    Frame();
    EXPECT_EQ(window->texts().RenderCount(), renders);
    text.color = kOrange; // colour is applied when drawing
    Frame();
    EXPECT_EQ(window->texts().RenderCount(), renders);
    text.text = "Coins: 150";
    Frame();
    EXPECT_EQ(window->texts().RenderCount(), renders + 1);
}

TEST_F(SceneTest, RotationScaleAndFillShapeWhatIsDrawn) {
    Backdrop();
    // A tall bar turned a quarter: lies across.
    Panel("Bar", Place::At({-400, 0}, {20, 200}), kOrange).localRotation = 90;
    // Scaled to nothing: neither it nor its children show.
    platform::GameObject& hidden = build.Object("Hidden", nullptr, Place::At({0, 200}, {100, 100}));
    hidden.localScale = {0, 0, 1};
    Panel("Child", Place::Fill(), {1, 0, 0, 1}, &hidden);
    // Half of a horizontal fill, a quarter of a radial one (from the bottom, clockwise).
    platform::Image& half =
        *Panel("Half", Place::At({0, -100}, {200, 40}), kWhite).GetComponent<platform::Image>();
    half.filled = true;
    half.fillAmount = 0.5f;
    platform::Image& pie =
        *Panel("Pie", Place::At({300, 0}, {200, 200}), kWhite).GetComponent<platform::Image>();
    pie.filled = true;
    pie.fillMethod = platform::FillMethod::Radial360;
    pie.fillAmount = 0.25f;
    Open();
    const Picture shot = Grab();
    const auto at = [&](Vec2 scene) {
        const SDL_Point p = ToWindow(scene);
        return shot.At(p.x, p.y);
    };
    EXPECT_LT(at({240 - 80, 360}).Distance(ToRgb(kOrange)), 8);
    EXPECT_LT(at({240, 360 + 80}).Distance(ToRgb(kBackground)), 8);
    for (int y = 0; y < shot.height; y += 4)
        for (int x = 0; x < shot.width; x += 4)
            ASSERT_GT(shot.At(x, y).Distance({255, 0, 0}), 60) << "red at " << x << "," << y;
    EXPECT_LT(at({640 - 50, 260}).Distance(ToRgb(kWhite)), 8);
    EXPECT_LT(at({640 + 50, 260}).Distance(ToRgb(kBackground)), 8);
    EXPECT_LT(at({940 - 40, 360 - 40}).Distance(ToRgb(kWhite)), 8);
    EXPECT_LT(at({940 + 40, 360 - 40}).Distance(ToRgb(kBackground)), 8);
    EXPECT_LT(at({940 - 40, 360 + 40}).Distance(ToRgb(kBackground)), 8);
}

TEST_F(SceneTest, OutlineDrawsItsColourAroundTheGraphic) {
    Panel("Backdrop", Place::Fill(), kWhite);
    platform::GameObject& box = Panel("Box", Place::At({0, 0}, {100, 100}), kOrange);
    auto* outline = box.AddComponent<platform::Outline>();
    outline->effectColor = {0, 0, 0, 1};
    outline->effectDistance = {4, -4};
    Open();
    const Picture shot = Grab();
    EXPECT_LT(shot.At(640 + 50 + 2, 360).Distance({0, 0, 0}), 8);
    EXPECT_LT(shot.At(640 - 50 - 2, 360).Distance({0, 0, 0}), 8);
    EXPECT_LT(shot.At(640, 360).Distance(ToRgb(kOrange)), 8);
    EXPECT_LT(shot.At(640 + 50 + 8, 360).Distance(ToRgb(kWhite)), 8);
}

TEST_F(SceneTest, ScrollViewClipsItsContent) {
    Backdrop();
    platform::GameObject& view = Panel("View", Place::At({0, 0}, {400, 200}), kWhite);
    auto* scroll = view.AddComponent<platform::ScrollRect>();
    platform::GameObject& content =
        Panel("Content", Place::Anchored({0.5f, 1}, {0, 0}, {400, 600}), kOrange, &view);
    scroll->content = &content;
    Open();
    const Picture shot = Grab();
    EXPECT_LT(shot.At(640, 360).Distance(ToRgb(kOrange)), 8);
    // The content reaches 400 units below the view's bottom edge; none of it shows there.
    EXPECT_LT(shot.At(640, 360 + 100 + 50).Distance(ToRgb(kBackground)), 8);
}

// A view's edge that falls inside a pixel keeps that pixel only when its centre lies inside the view:
// the content beyond the edge never shows a column of its own there.
TEST_F(SceneTest, AScrollViewsEdgeInsideAPixelLetsNoHiddenContentThrough) {
    Backdrop();
    // From 500.7 to 900.3 in the window's pixels.
    platform::GameObject& view = Panel("View", Place::At({60.5f, 0}, {399.6f, 200}), kWhite);
    view.AddComponent<platform::ScrollRect>();
    Panel("Content", Place::At({0, 0}, {1200, 100}), kOrange, &view);
    Open();
    const Picture shot = Grab();
    EXPECT_LT(shot.At(500, 360).Distance(ToRgb(kBackground)), 8) << "the hidden content shows left";
    EXPECT_LT(shot.At(501, 360).Distance(ToRgb(kOrange)), 8);
    EXPECT_LT(shot.At(899, 360).Distance(ToRgb(kOrange)), 8);
    EXPECT_LT(shot.At(900, 360).Distance(ToRgb(kBackground)), 8) << "the hidden content shows right";
}

namespace {

constexpr Color kRed{1, 0, 0, 1};

// A picture whose left half is white and right half is clear.
platform::Sprite HalfClearSprite(const std::string& file) {
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_FillRect(surface, nullptr, 0x00FFFFFF);
    SDL_Rect left{0, 0, 4, 8};
    SDL_FillRect(surface, &left, 0xFFFFFFFF);
    IMG_SavePNG(surface, file.c_str());
    SDL_FreeSurface(surface);
    return platform::Sprite{"half clear", 8, 8, file, {}};
}

struct CoverCase {
    const char* name;
    Color color;
    float size;
    float rotation;
    bool halfClearSprite;
    bool clippedByAView; // the cover lies in a scroll view that shows only its upper half
    Vec2 probe;          // from the centre, in scene units
    bool redShows;
};

class CoverTest : public SceneTest, public ::testing::WithParamInterface<CoverCase> {};

} // namespace

// What lies under another picture stays drawn unless every pixel of that picture hides it: a red square of
// 100 units at the centre under a cover.
TEST_P(CoverTest, RedUnderTheCoverShowsOnlyWhereTheCoverLetsItThrough) {
    REQUIRE_DISPLAY();
    const CoverCase& c = GetParam();
    Backdrop();
    Panel("Red", Place::At({0, 0}, {100, 100}), kRed);
    platform::GameObject* parent = nullptr;
    if (c.clippedByAView) {
        parent = &Panel("View", Place::At({0, 100}, {400, 200}), {0, 0, 0, 0});
        parent->AddComponent<platform::ScrollRect>();
    }
    platform::GameObject& cover =
        Panel("Cover", Place::At({0, c.clippedByAView ? -100.0f : 0}, {c.size, c.size}), c.color, parent);
    cover.localRotation = c.rotation;
    // Each case its own file: the cases run in parallel processes and each removes its file.
    const std::string file = (std::filesystem::temp_directory_path() /
                              ("knifecase-half-clear-" + std::to_string(getpid()) + "-" + c.name + ".png"))
                                 .string();
    platform::Sprite sprite = HalfClearSprite(file);
    if (c.halfClearSprite) cover.GetComponent<platform::Image>()->sprite = &sprite;
    Open();
    const Picture shot = Grab();
    std::filesystem::remove(file);
    const SDL_Point p = ToWindow({640 + c.probe.x, 360 + c.probe.y});
    const Rgb seen = shot.At(p.x, p.y);
    if (c.redShows) {
        EXPECT_GT(seen.r, seen.g + 60) << "no red at the probe: " << seen.r << "," << seen.g << "," << seen.b;
    } else {
        EXPECT_LT(seen.Distance(ToRgb(c.color)), 8) << seen.r << "," << seen.g << "," << seen.b;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Covers, CoverTest,
    ::testing::Values(CoverCase{"Opaque", kWhite, 200, 0, false, false, {0, 0}, false},
                      CoverCase{"HalfSeeThrough", {1, 1, 1, 0.5f}, 200, 0, false, false, {0, 0}, true},
                      // Its bounding box holds the red square; its corners do not reach the square's.
                      CoverCase{"TurnedAnEighth", kWhite, 100, 45, false, false, {-45, 45}, true},
                      CoverCase{"ClearPixelsInItsPicture", kWhite, 200, 0, true, false, {40, 0}, true},
                      // A smaller opaque cover leaves a frame of red on every side.
                      CoverCase{"SmallerLeavesTheTop", kWhite, 60, 0, false, false, {0, 40}, true},
                      CoverCase{"SmallerLeavesTheBottom", kWhite, 60, 0, false, false, {0, -40}, true},
                      CoverCase{"SmallerLeavesTheLeft", kWhite, 60, 0, false, false, {-40, 0}, true},
                      CoverCase{"SmallerLeavesTheRight", kWhite, 60, 0, false, false, {40, 0}, true},
                      CoverCase{"SmallerHidesTheMiddle", kWhite, 60, 0, false, false, {0, 0}, false},
                      CoverCase{"CutOffByAScrollView", kWhite, 200, 0, false, true, {0, -40}, true}),
    [](const ::testing::TestParamInfo<CoverCase>& info) { return std::string(info.param.name); });

// A still screen is not drawn again; any change of what would show is, and so is a window that was
// exposed anew.
TEST_F(SceneTest, AStillFrameIsSkippedAndAChangedOneDrawn) {
    Backdrop();
    platform::GameObject& box = Panel("Box", Place::At({0, 0}, {200, 100}), kOrange);
    Open();
    window->Draw(false);
    EXPECT_FALSE(window->Draw(false));
    EXPECT_FALSE(window->Draw(false));
    box.GetComponent<platform::Image>()->color = kWhite;
    EXPECT_TRUE(window->Draw(false));
    EXPECT_FALSE(window->Draw(false));
    box.rect.anchoredPosition = {10, 0};
    EXPECT_TRUE(window->Draw(false));
    EXPECT_LT(Grab().At(640 + 105, 360).Distance(ToRgb(kWhite)), 8) << "the moved box was drawn";
    EXPECT_TRUE(window->Draw(true)) << "a forced frame is always drawn";
}
