// The wheels are drawn from the same band tables the game reads its prizes and colours from, so a
// band on the picture is exactly the band the pointer pays.
#include "content/assetgen/wheelart.h"

#include <cmath>

#include "games/fortunesectors.h"
#include "games/roulettebands.h"

namespace assetgen {
namespace {

// Draws the interface pictures by turning shapes into rings of points and painting their coverage
// onto an Image, later layers over earlier ones. InterfacePicture chooses the drawing function by
// name. Both wheels loop over the game's band tables, convert the whole angles with From and To,
// and measure clockwise from the top as Polar does, so all of these must keep the same convention.
constexpr float degree = 3.14159265f / 180;

// A point at `angle` degrees clockwise from the top of the picture.
Vec Polar(Vec centre, float radius, float angle) {
    // Image y grows downwards, hence the minus: around (200, 200) with radius 100, angle 0 gives
    // (200, 100) and 90 gives (300, 200).
    return {centre.x + radius * std::sin(angle * degree), centre.y - radius * std::cos(angle * degree)};
}

// The part of a ring between two angles, clockwise from the top.
Ring Wedge(Vec centre, float inner, float outer, float from, float to) {
    // Runs along the outer arc and back along the inner one, which closes a single outline; with
    // inner 0 the way back collapses to the centre and leaves a pie slice. Angles do not wrap at
    // 360, so a wedge across the top needs a negative `from`, as in SectorGlow.
    Ring ring;
    // About one segment per 2 degrees, but at least four: 45 degrees gives 22 steps.
    const int steps = std::max(4, static_cast<int>((to - from) / 2));
    for (int i = 0; i <= steps; ++i)
        ring.push_back(Polar(centre, outer, from + (to - from) * i / steps));
    for (int i = steps; i >= 0; --i)
        ring.push_back(Polar(centre, inner, from + (to - from) * i / steps));
    return ring;
}

// A thin spoke along one angle.
Ring Spoke(Vec centre, float inner, float outer, float angle, float width) {
    // Each end gets its own half angle so that the spoke keeps one width in pixels. Width 3 from
    // radius 8 to 186 needs about 10.7 degrees inside and 0.46 outside. The max avoids dividing by
    // an inner radius of 0; `outer` must be above 0.
    const float half = width / 2 / std::max(1.0f, inner) / degree;
    const float halfOut = width / 2 / outer / degree;
    return {Polar(centre, inner, angle - half), Polar(centre, outer, angle - halfOut),
            Polar(centre, outer, angle + halfOut), Polar(centre, inner, angle + half)};
}

void Fill(Image& image, const std::vector<Ring>& rings, Rgba colour, FillRule rule = FillRule::NonZero) {
    image.Fill(Coverage(image.Width(), image.Height(), rings, rule), colour);
}

// Lighter towards the rim, as if lit from the front.
void FillLit(Image& image, const Ring& ring, Vec centre, float outer, Rgba colour) {
    image.Fill(Coverage(image.Width(), image.Height(), {ring}), [&](float x, float y) {
        // A pixel partly covered at the rim can have its centre beyond `outer`, so the ratio is
        // clamped. The colour wheel's bands start at 156 / 212, about 0.74, and show only the
        // lighter end.
        const float t = Clamp01(std::hypot(x - centre.x, y - centre.y) / outer);
        return Mix(Shade(colour, 0.72f), Shade(colour, 1.12f), t);
    });
}

// A kind without a case of its own gets the same yellow as Coins.
Rgba SectorColour(games::SectorKind kind) {
    switch (kind) {
    case games::SectorKind::Coins:
        return Hex("#facc33");
    case games::SectorKind::Purple:
        return Hex("#8c4de6");
    case games::SectorKind::Pink:
        return Hex("#f266bf");
    case games::SectorKind::Red:
        return Hex("#e62e26");
    case games::SectorKind::SuperRed:
        return Hex("#b3001f");
    }
    return Hex("#facc33");
}

// Whatever is neither orange nor black comes out green.
Rgba BandColour(games::RouletteColour colour) {
    return colour == games::RouletteColour::Orange  ? Hex("#f28c26")
           : colour == games::RouletteColour::Black ? Hex("#1a1a1f")
                                                    : Hex("#21b34d");
}

// Whole angles first..last hold the rotations first - 0.5 to last + 0.5.
float From(int first) {
    // A band 0..44 spans -0.5 to 44.5, a full 45 degrees, and one starting at 45 begins at 44.5,
    // so neighbours meet without a gap.
    return static_cast<float>(first) - 0.5f;
}
float To(int last) {
    return static_cast<float>(last) + 0.5f;
}

Image FortuneWheel() {
    Image image(400, 400);
    const Vec c{200, 200};
    Fill(image, {Circle(c, 199, 160)}, Hex("#2a2118"));
    for (const games::FortuneSector& sector : games::fortuneSectors)
        FillLit(image, Wedge(c, 0, 186, From(sector.first), To(sector.last)), c, 186,
                SectorColour(sector.kind));
    // A second loop, because a spoke straddles the edge between two sectors and the next sector's
    // fill would cover half of it.
    for (const games::FortuneSector& sector : games::fortuneSectors)
        Fill(image, {Spoke(c, 8, 186, From(sector.first), 3)}, Hex("#2a2118"));
    // The reversed inner circle cancels the winding of the outer one, which leaves a ring under
    // the non-zero rule.
    Fill(image, {Circle(c, 199, 160), Reversed(Circle(c, 187, 160))}, Hex("#c9962e"));
    // 32 studs at 11.25 degrees make the full circle; radius 193 is the middle of the rim from 187
    // to 199.
    for (int i = 0; i < 32; ++i)
        Fill(image, {Circle(Polar(c, 193, i * 11.25f), 2.6f, 12)}, Hex("#fff1b8"));
    return image;
}

Image ColourWheel() {
    Image image(440, 440);
    const Vec c{220, 220};
    Fill(image, {Circle(c, 219, 180), Reversed(Circle(c, 150, 180))}, Hex("#3b3f47"));
    for (const games::ColourBand& band : games::colourBands)
        FillLit(image, Wedge(c, 156, 212, From(band.first), To(band.last)), c, 212, BandColour(band.colour));
    for (const games::ColourBand& band : games::colourBands)
        Fill(image, {Spoke(c, 156, 212, From(band.first), 2.5f)}, Hex("#c8ccd4"));
    Fill(image, {Circle(c, 219, 180), Reversed(Circle(c, 212, 180))}, Hex("#8a8f99"));
    // Reaches one pixel over the bands, which start at 156, so it must come after them and the
    // spokes to cover their inner ends.
    Fill(image, {Circle(c, 157, 180), Reversed(Circle(c, 150, 180))}, Hex("#8a8f99"));
    return image;
}

// White, so the game can colour it like the band under it; the dark edge shows on every band.
Image Pointer() {
    Image image(44, 64);
    const Ring arrow{{5, 4}, {39, 4}, {39, 18}, {22, 60}, {5, 18}};
    const Coverage shape(44, 64, {arrow});
    // The grown shape goes down first and the arrow covers its middle, leaving a 3 pixel edge. The
    // arrow keeps at least 4 pixels from the border, so the edge is not cut off.
    image.Fill(shape.Grown(3), Rgba{0.08f, 0.08f, 0.1f, 0.95f});
    image.Fill(shape, [](float, float y) {
        return Mix(Rgba{1, 1, 1, 1}, Rgba{0.82f, 0.82f, 0.85f, 1}, y / 64);
    });
    return image;
}

// The won sector's edge, for a sector of 45 degrees centred on the top.
Image SectorGlow() {
    Image image(400, 400);
    const Vec c{200, 200};
    Fill(image, {Wedge(c, 0, 186, -22.5f, 22.5f)}, Rgba{1, 1, 1, 0.22f});
    const Ring outer = Wedge(c, 0, 190, -24, 24);
    // The smaller wedge lies wholly inside the larger, so even-odd counts it twice and leaves a
    // hole: a frame around the sector.
    Coverage band(400, 400, {outer, Reversed(Wedge(c, 14, 178, -19.5f, 19.5f))}, FillRule::EvenOdd);
    image.Fill(band.Grown(2), Rgba{1, 0.85f, 0.3f, 0.5f});
    image.Fill(band, Hex("#fff1b8"));
    return image;
}

Image RatingStar(bool lit) {
    Image image(64, 64);
    const Coverage star(64, 64, {Star({32, 34}, 30, 12.5f, 5)});
    image.Fill(star.Grown(2), lit ? Rgba{0.45f, 0.28f, 0, 0.95f} : Hex("#7a808a"));
    if (lit) {
        image.Fill(star, [](float x, float y) {
            // x + y reaches 128 in the far corner, hence the clamp; the star's centre (32, 34)
            // gives 0.6.
            return Mix(Hex("#fff0a0"), Hex("#f0a800"), Clamp01((x + y) / 110));
        });
    } else {
        image.Fill(star, Hex("#3a3f47"));
    }
    return image;
}

Image CloseMark() {
    Image image(48, 48);
    const auto bar = [](float angle) {
        const float c = std::cos(angle), s = std::sin(angle);
        Ring ring;
        for (Vec p : {Vec{-16, -3}, Vec{16, -3}, Vec{16, 3}, Vec{-16, 3}})
            ring.push_back({24 + p.x * c - p.y * s, 24 + p.x * s + p.y * c});
        return ring;
    };
    // Both bars go into one coverage, so the crossing is painted once. They wind the same way, so
    // their windings add up there instead of cancelling.
    Fill(image, {bar(0.785398f), bar(-0.785398f)}, Hex("#e6e8ec"));
    return image;
}

// Twelve dots fading round the circle: turning it reads as motion.
Image Spinner() {
    Image image(64, 64);
    for (int i = 0; i < 12; ++i) {
        // Dot 0 at the top is the faintest and smallest, dot 11 at 330 degrees the brightest, so
        // the bright end leads when the picture turns clockwise.
        const float alpha = 0.15f + 0.85f * static_cast<float>(i) / 11;
        Fill(image, {Circle(Polar({32, 32}, 24, i * 30.0f), 3 + 2.5f * i / 11, 16)}, Rgba{1, 1, 1, alpha});
    }
    return image;
}

} // namespace

// On success `out` is replaced whole, size included; for an unknown name it is left untouched.
bool InterfacePicture(const std::string& name, Image& out) {
    if (name == "fortunewheel") {
        out = FortuneWheel();
    } else if (name == "colourwheel") {
        out = ColourWheel();
    } else if (name == "pointer") {
        out = Pointer();
    } else if (name == "sectorglow") {
        out = SectorGlow();
    } else if (name == "star_on" || name == "star_off") {
        out = RatingStar(name == "star_on");
    } else if (name == "close") {
        out = CloseMark();
    } else if (name == "spinner") {
        out = Spinner();
    } else {
        return false;
    }
    return true;
}

} // namespace assetgen
