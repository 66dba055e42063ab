// Backgrounds, smokes, rank icons, case artwork and the interface pictures.
#include "content/assetgen/pictures.h"

#include <array>
#include <cmath>

#include "content/assetgen/glyphs.h"

namespace assetgen {
namespace {

constexpr float pi = 3.14159265f;

// The grades' own colours in pictures (pink is pinker here than its filter label).
Rgba GradeColour(int grade) {
    // Indexed directly by the grade, so the order must follow the grade indexes and grade must be
    // 0 to 5.
    static const std::array<const char*, 6> colours{"#8d939c", "#22cfd6", "#2f63e6",
                                                    "#9a3fe6", "#e63fb8", "#e8312c"};
    return Hex(colours[grade]);
}

void FillRing(Image& image, const Ring& ring, Rgba colour) {
    image.Fill(Coverage(image.Width(), image.Height(), {ring}), colour);
}

// Rings filled together form one shape. Under the non-zero rule, overlapping rings of the same
// direction merge, while a Reversed ring inside another cuts a hole.
void FillRings(Image& image, const std::vector<Ring>& rings, Rgba colour, FillRule rule = FillRule::NonZero) {
    image.Fill(Coverage(image.Width(), image.Height(), rings, rule), colour);
}

} // namespace

Image GradeBackground(int grade) {
    Image image(itemWidth, itemHeight);
    const Rgba base = GradeColour(grade);
    image.FillAll([&](float x, float y) {
        // Darkness grows with the distance from (128, 86), and the factor 1.2 flattens the glow
        // into an ellipse. At the corner (0, 0) the distance is about 164, so t is about 0.97,
        // almost the darkest shade.
        const float t = Clamp01(std::hypot(x - 128, (y - 86) * 1.2f) / 170);
        // Varies the brightness by 0.06 either way in 14 rays around the centre. The multiplier
        // must be a whole number, or a seam would show on the left where atan2 jumps from pi to
        // -pi.
        const float ray = 0.06f * std::sin(std::atan2(y - 86, x - 128) * 14);
        Rgba c = Mix(Shade(base, 1.2f + ray), Shade(base, 0.3f), t);
        // Pixel centres lie at half values, so this colours the bottom ten rows, 182 to 191, as a
        // plain bright strip.
        if (y > itemHeight - 10) c = Shade(base, 1.1f);
        return c;
    });
    return image;
}

Image Smoke(int grade, bool up) {
    Image image(itemWidth, 128);
    const Rgba base = GradeColour(grade);
    // Gives the two clouds of a grade different noise, while the same picture comes out alike on
    // every run.
    const int seed = grade * 31 + (up ? 7 : 0);
    image.FillAll([&](float x, float y) {
        // Runs from 0 at the thin edge to 1 at the dense one. At y = 32 it is 0.75 for the upper
        // cloud and 0.25 for the lower.
        const float along = up ? 1 - y / 128 : y / 128;
        const float n = Fbm(x * 0.02f, y * 0.035f, seed, 5);
        // Falls to 0 at the left and right borders and reaches 1 at x = 128, so the cloud has no
        // hard sides.
        const float sides = std::pow(std::sin(pi * x / itemWidth), 0.7f);
        const float alpha =
            SmoothStep(0.25f, 0.75f, n * 0.7f + along * 0.6f) * SmoothStep(0.1f, 0.9f, along) * sides;
        return WithAlpha(Mix(base, Rgba{1, 1, 1, 1}, 0.35f * n), alpha * 0.85f);
    });
    return image;
}

Image RankIcon(int rank) {
    Image image(128, 128);
    // Ranks fall into tiers 1-4, 5-8, 9-12, 13-15, 16-17 and 18. The emblem branches below rely on
    // the same limits, so change them together.
    const char* metal = rank <= 4    ? "#cd7f32"
                        : rank <= 8  ? "#c9d0d8"
                        : rank <= 12 ? "#ffc933"
                        : rank <= 15 ? "#a45be6"
                        : rank <= 17 ? "#7fe3d9"
                                     : "#6fd3ff";
    const Rgba colour = Hex(metal);
    // A flat top and two curves meeting in the tip at (64, 118). The last curve ends on the first
    // point again, which is harmless because a zero-length edge makes no crossing.
    Ring shield{{20, 16}, {108, 16}};
    AppendQuad(shield, {108, 16}, {110, 84}, {64, 118});
    AppendQuad(shield, {64, 118}, {18, 84}, {20, 16});
    const Coverage outline(128, 128, {shield});
    // Painted before the shield itself, so just the three-pixel rim stays visible.
    image.Fill(outline.Grown(3), Rgba{0.08f, 0.08f, 0.1f, 0.9f});
    image.Fill(outline, [&](float x, float y) {
        return Mix(Shade(colour, 1.25f), Shade(colour, 0.55f), Clamp01((x + y) / 230));
    });
    if (rank == 18) {
        FillRing(image, {{64, 30}, {92, 56}, {64, 96}, {36, 56}}, Hex("#e8fbff"));
        FillRing(image, {{64, 30}, {78, 56}, {64, 96}, {50, 56}}, Hex("#9fe6ff"));
    } else if (rank >= 13 && rank <= 15) {
        // Ranks 13 to 15 get one to three stars, spaced 28 apart and centred on x = 64: two stand
        // at 50 and 78, three at 36, 64 and 92.
        const int stars = rank - 12;
        for (int i = 0; i < stars; ++i)
            FillRing(image, Star({64 + (i - (stars - 1) / 2.0f) * 28, 54}, 14, 6, 5), Hex("#fff3c4"));
    } else {
        // Counts up within a tier and starts again in the next: rank 5 gives 1, rank 12 gives 4,
        // rank 16 gives 1 and rank 17 gives 2.
        const int chevrons = rank <= 12 ? (rank - 1) % 4 + 1 : rank - 15;
        for (int i = 0; i < chevrons; ++i) {
            const float y = 34 + i * 14;
            FillRing(image, {{36, y}, {64, y + 14}, {92, y}, {92, y + 8}, {64, y + 22}, {36, y + 8}},
                     Shade(colour, 0.35f));
        }
    }
    const std::string number = std::to_string(rank);
    // The plate is sized from the text, so one and two digits both sit centred on x = 64 with 5
    // pixels to spare on either side. It is drawn after the chevrons because the fourth reaches
    // down to y = 98, below the plate's top at 95.
    const float width = TextWidth(number, 3);
    FillRing(image, RoundedRect(64 - width / 2 - 5, 95, 64 + width / 2 + 5, 120, 5),
             Rgba{0.1f, 0.1f, 0.12f, 0.9f});
    DrawText(image, number, {64 - width / 2, 97}, 3, Hex("#ffffff"));
    return image;
}

Image CaseArtwork(const ItemLook& emblem, int caseIndex) {
    Image image(itemWidth, itemHeight);
    // The emblem needs at least one colour. With a single one, body and trim share it.
    const Rgba body = emblem.colours.size() > 1 ? emblem.colours[1] : emblem.colours[0];
    const Rgba trim = emblem.colours[0];
    const Coverage crate(itemWidth, itemHeight, {RoundedRect(24, 50, 232, 178, 14)});
    image.Fill(crate.Grown(3), Rgba{0.05f, 0.05f, 0.07f, 0.9f});
    // The carrying handle reaches down to y = 56, and the crate filled next covers its ends from y
    // = 50.
    FillRings(image, {RoundedRect(92, 26, 164, 56, 10), Reversed(RoundedRect(102, 34, 154, 56, 6))},
              Hex("#3a3d44"));
    image.Fill(crate, [&](float x, float y) {
        // One stripe is about 52 pixels wide, so each case index shifts the pattern by about a
        // quarter of a stripe.
        const float stripe = 0.08f * std::sin((x + caseIndex * 13) * 0.12f);
        return Mix(Shade(body, 1.1f + stripe), Shade(body, 0.45f), Clamp01((y - 50) / 140));
    });
    FillRings(image, {RoundedRect(24, 64, 232, 74, 2), RoundedRect(24, 156, 232, 166, 2)}, Shade(trim, 0.9f));
    FillRings(image, {RoundedRect(40, 58, 58, 80, 3), RoundedRect(198, 58, 216, 80, 3)}, Hex("#c9ccd2"));
    // Places the local point (118, 0) at (128, 116), turned about 17 degrees counter-clockwise. At
    // scale 0.66 a knife of 232 units covers about 153 pixels, which fits the 208-pixel crate.
    // Medals and stickers are centred on (0, 0), so they pivot there instead.
    Placement place;
    place.pivot = {118, 0};
    place.origin = {128, 116};
    place.angle = 0.3f;
    place.scale = 0.66f;
    if (emblem.shape == "medal" || emblem.shape == "sticker") place.pivot = {0, 0};
    ItemLook plain = emblem;
    plain.statTrack = false;
    DrawItem(image, plain, place);
    return image;
}

Image CoinPicture() {
    Image image(64, 64);
    const Coverage disc(64, 64, {Circle({32, 32}, 29)});
    image.Fill(disc.Grown(2), Rgba{0.35f, 0.22f, 0, 0.9f});
    image.Fill(disc,
               [](float x, float y) { return Mix(Hex("#ffe27a"), Hex("#c98a00"), Clamp01((x + y) / 96)); });
    // The reversed inner circle leaves a band 3 pixels wide.
    FillRings(image, {Circle({32, 32}, 22), Reversed(Circle({32, 32}, 19))}, Hex("#a86f00"));
    FillRing(image, Star({32, 32}, 13, 5.5f, 5), Hex("#fff2b0"));
    return image;
}

Image AvatarPicture() {
    Image image(128, 128);
    FillRing(image, Circle({64, 64}, 63, 64), Hex("#5c6470"));
    FillRing(image, Circle({64, 50}, 24), Hex("#c9ced6"));
    // The ellipse reaches down to y = 148, so the picture's lower border cuts it off.
    FillRing(image, Ellipse({64, 116}, 40, 32), Hex("#c9ced6"));
    return image;
}

namespace {

// Any kind not named in a branch ends in the last one, the gear, which is how "settings" gets its
// picture.
void TabIcon(Image& image, const std::string& kind, Rgba ink) {
    if (kind == "profile") {
        FillRing(image, Circle({48, 32}, 14), ink);
        Ring shoulders;
        // Traces a half circle from (20, 80) over (48, 52) to (76, 80). The ring's implied closing
        // edge makes the flat base.
        for (int i = 0; i <= 24; ++i)
            shoulders.push_back({48 - 28 * std::cos(pi * i / 24), 80 - 28 * std::sin(pi * i / 24)});
        FillRing(image, shoulders, ink);
    } else if (kind == "case") {
        FillRings(image, {RoundedRect(36, 22, 60, 38, 5), Reversed(RoundedRect(41, 27, 55, 38, 3))}, ink);
        FillRing(image, RoundedRect(18, 36, 78, 76, 6), ink);
        FillRing(image, RoundedRect(18, 50, 78, 55, 1), Rgba{0, 0, 0, 0.5f});
    } else if (kind == "invent") {
        for (int i = 0; i < 4; ++i)
            FillRing(image,
                     RoundedRect(20 + (i % 2) * 30.0f, 20 + (i / 2) * 30.0f, 46 + (i % 2) * 30.0f,
                                 46 + (i / 2) * 30.0f, 5),
                     ink);
    } else if (kind == "trade") {
        FillRing(image, {{18, 30}, {62, 30}, {62, 20}, {80, 36}, {62, 52}, {62, 42}, {18, 42}}, ink);
        FillRing(image, {{78, 56}, {34, 56}, {34, 46}, {16, 62}, {34, 78}, {34, 68}, {78, 68}}, ink);
    } else if (kind == "chat") {
        FillRing(image, RoundedRect(16, 20, 80, 64, 10), ink);
        FillRing(image, {{30, 60}, {46, 60}, {26, 80}}, ink);
        FillRings(image, {Circle({34, 42}, 4), Circle({48, 42}, 4), Circle({62, 42}, 4)},
                  Rgba{0, 0, 0, 0.55f});
    } else {
        FillRings(image, {Star({48, 48}, 32, 24, 8, 0), Reversed(Circle({48, 48}, 10))}, ink);
    }
}

} // namespace

// Replaces out with an image of the picture's own size when the name is known, and leaves it
// untouched when returning false.
bool TabPicture(const std::string& name, Image& out) {
    if (name == "Active" || name == "Noactive") {
        out = Image(160, 40);
        const Rgba colour = Hex(name == "Active" ? "#ff9f1a" : "#3a3f47");
        out.Fill(Coverage(160, 40, {RoundedRect(2, 2, 158, 38, 10)}),
                 [&](float, float y) { return Mix(Shade(colour, 1.15f), Shade(colour, 0.8f), y / 40); });
        return true;
    }
    // Each row holds the kind for TabIcon, the normal picture name and the pressed one. The names
    // follow no single pattern, so they are listed whole. The kind alone, such as "case", is not
    // accepted as a picture name.
    static const std::array<std::array<const char*, 3>, 6> tabs{{{"profile", "profilesp", "profilesppres"},
                                                                 {"case", "casesp", "casesppres"},
                                                                 {"invent", "inventsp", "inventsppres"},
                                                                 {"trade", "tradesp", "tradepres"},
                                                                 {"chat", "chatsp", "chatpres"},
                                                                 {"settings", "settimgsp", "settimgsppres"}}};
    for (const auto& tab : tabs) {
        const bool pressed = name == tab[2];
        if (name != tab[1] && !pressed) continue;
        out = Image(96, 96);
        if (pressed) FillRing(out, Circle({48, 48}, 46), Rgba{1, 0.62f, 0.1f, 0.25f});
        TabIcon(out, tab[0], Hex(pressed ? "#ffb31a" : "#9ea4ad"));
        return true;
    }
    return false;
}

} // namespace assetgen
