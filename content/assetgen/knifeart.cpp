// Knife, medal and sticker drawings.
#include "content/assetgen/knifeart.h"

#include <cmath>
#include <map>
#include <set>
#include <utility>

#include "content/assetgen/glyphs.h"

namespace assetgen {
namespace {

// Paints knives, medals and stickers from an ItemLook. ItemPicture picks a placement and DrawItem
// dispatches on the shape; medals and stickers are layered from simple rings, while a knife's form
// comes from a table and its outline is sampled along a bent centre line. Geometry is built in
// local units, x running from handle to tip and y up, and a Placement carries it to pixels. Knife
// finishes are evaluated back in local units, so they turn with the knife. Layers blend in call
// order. Names should pass IsKnownShape and IsKnownPattern first, because the knife table lookups
// throw on unknown ones.
constexpr float pi = 3.14159265f;

// ---- knife forms ---------------------------------------------------------------------------------

// A piecewise-linear offset from the blade's centre line, by position s from base 0 to tip 1.
struct Profile {
    // Must be non-empty and sorted by position; At takes the first segment whose end reaches s.
    std::vector<std::pair<float, float>> points;

    // Interpolates between neighbouring points and holds the end values outside them. With {0.55,
    // 11} and {0.8, 8.5}, s = 0.675 is halfway and gives 9.75.
    float At(float s) const {
        if (s <= points.front().first) return points.front().second;
        for (std::size_t i = 1; i < points.size(); ++i)
            if (s <= points[i].first) {
                const auto [s0, v0] = points[i - 1];
                const auto [s1, v1] = points[i];
                // Getting here means s lies beyond s0 and not beyond s1, so the divisor is above
                // zero.
                return v0 + (v1 - v0) * (s - s0) / (s1 - s0);
            }
        return points.back().second;
    }
};

enum class HandleKind { Plain, Ring, Split, Tang };

// One knife's geometry in local units. The blade runs from x = base to base + length, and the
// handle from around handleFrom to just past base. The defaults matter, since forms set only what
// differs from them.
struct KnifeForm {
    float base = 96, length = 128;
    Profile spine, edge;            // offsets above and below the centre line (edge counts downwards)
    // These are control heights, not heights the line reaches in the middle: at s = 0.5 it lies at
    // bendMid / 2 + bendTip / 4, so 4 and -40 give -8.
    float bendMid = 0, bendTip = 0; // the centre line's quadratic bend, in units up
    float wave = 0;                 // wavy blades: amplitude of the centre line's wave
    // Teeth are added to the spine side, between these two positions along the blade; serrDepth is
    // their height and serrTeeth = 0 turns them off.
    float serrFrom = 0, serrTo = 0, serrDepth = 0;
    int serrTeeth = 0;
    bool fuller = false;
    bool ridge = false; // double-edged: a centre ridge instead of one grind
    // Centre and radius in absolute local units, so a hole doesn't move by itself when base,
    // length or bend changes.
    std::vector<std::pair<Vec, float>> holes;
    float guardHalf = 0, guardWidth = 0; // no guard when 0
    HandleKind handle = HandleKind::Plain;
    float handleFrom = 14, handleHalf = 9.5f;
};

Profile P(std::vector<std::pair<float, float>> points) {
    return Profile{std::move(points)};
}

// Built once by the lambda and never changed afterwards, so references to its entries stay valid.
// The keys are the knife shape names that IsKnownShape accepts and DrawKnife looks up.
const std::map<std::string, KnifeForm>& Forms() {
    static const std::map<std::string, KnifeForm> forms = [] {
        std::map<std::string, KnifeForm> f;
        KnifeForm k;
        k.spine = P({{0, 11}, {0.55f, 11}, {0.8f, 8.5f}, {0.93f, 4.5f}, {1, 0}});
        k.edge = P({{0, 11}, {0.08f, 12.5f}, {0.6f, 12.5f}, {0.82f, 9.5f}, {0.95f, 4}, {1, 0}});
        k.guardHalf = 15, k.guardWidth = 7;
        f["drop"] = k;

        // Back to the defaults before each form; without this, teeth, holes or bends of the
        // previous knife would carry over.
        k = {};
        k.base = 92, k.length = 140;
        k.spine = P({{0, 8.5f}, {0.75f, 8.5f}, {0.9f, 5}, {1, 0}});
        k.edge = P({{0, 9}, {0.72f, 9}, {0.9f, 4.5f}, {1, 0}});
        k.serrFrom = 0.06f, k.serrTo = 0.42f, k.serrDepth = 3, k.serrTeeth = 9;
        k.fuller = true;
        k.guardHalf = 17, k.guardWidth = 6, k.handleHalf = 9;
        f["bayonet"] = k;

        k = {};
        k.base = 100, k.length = 105;
        k.spine = P({{0, 9.5f}, {0.5f, 9}, {0.85f, 5}, {1, 0}});
        k.edge = P({{0, 8}, {0.4f, 7}, {0.8f, 4.5f}, {1, 0}});
        k.bendMid = 4, k.bendTip = -40;
        k.guardHalf = 12, k.guardWidth = 5;
        k.handle = HandleKind::Ring, k.handleFrom = 24, k.handleHalf = 9;
        f["hook"] = k;

        k = {};
        k.base = 90, k.length = 142;
        k.spine = P({{0, 6}, {0.7f, 5.5f}, {0.92f, 3}, {1, 0}});
        k.edge = P({{0, 7.5f}, {0.25f, 7}, {0.8f, 4.5f}, {1, 0}});
        k.bendTip = 7;
        k.guardHalf = 10, k.guardWidth = 4, k.handleHalf = 7.5f;
        f["fillet"] = k;

        k = {};
        k.base = 98, k.length = 118;
        k.spine = P({{0, 12}, {1, 13}});
        // Edge and spine don't meet at s = 1 (20 below, 13 above), which leaves the blade a blunt
        // end instead of a point.
        k.edge = P({{0, 16}, {0.06f, 24}, {0.94f, 25}, {0.98f, 24}, {1, 20}});
        // Placed at 88% of the blade by repeating base and length in the x value, so change them
        // together.
        k.holes = {{{98 + 118 * 0.88f, 6}, 4.5f}};
        k.guardHalf = 11, k.guardWidth = 5, k.handleHalf = 8.5f;
        f["cleaver"] = k;

        k = {};
        k.base = 94, k.length = 134;
        k.spine = P({{0, 8}, {0.7f, 7.5f}, {0.9f, 4}, {1, 0}});
        k.edge = P({{0, 9}, {0.5f, 11}, {0.8f, 12}, {0.95f, 6}, {1, 0}});
        k.bendMid = 10, k.bendTip = 24;
        k.guardHalf = 16, k.guardWidth = 6, k.handleHalf = 8.5f;
        f["sabre"] = k;

        k = {};
        k.base = 100, k.length = 116;
        k.spine = P({{0, 8}, {0.6f, 8}, {0.85f, 5.5f}, {1, 0}});
        // The same offsets above and below make a symmetric, double-edged blade, which goes with
        // ridge shading.
        k.edge = k.spine;
        k.ridge = true;
        k.handle = HandleKind::Split, k.handleFrom = 10, k.handleHalf = 9;
        f["balisong"] = k;

        k = {};
        k.base = 96, k.length = 136;
        k.spine = P({{0, 13.5f}, {0.5f, 13.5f}, {0.56f, 11}, {0.66f, 5}, {0.84f, 2.5f}, {1, 0}});
        k.edge = P({{0, 13.5f}, {0.1f, 16}, {0.65f, 16}, {0.9f, 8}, {1, 0}});
        k.guardHalf = 21, k.guardWidth = 7, k.handleHalf = 10;
        f["clip"] = k;

        k = {};
        k.base = 92, k.length = 138;
        k.spine = P({{0, 10.5f}, {0.85f, 6}, {1, 0}});
        k.edge = k.spine;
        k.wave = 4, k.ridge = true;
        k.guardHalf = 18, k.guardWidth = 8, k.handleHalf = 8;
        f["wavy"] = k;

        k = {};
        k.base = 94, k.length = 132;
        k.spine = P({{0, 11.5f}, {0.15f, 11}, {1, 0}});
        k.edge = k.spine;
        k.ridge = true;
        k.guardHalf = 19, k.guardWidth = 6, k.handleHalf = 8;
        f["dagger"] = k;

        k = {};
        k.spine = P({{0, 11}, {1, 9}});
        // The negative last value lifts the edge above the centre line to y = 9, where the spine
        // also ends, so the tip is one slanted cut from s = 0.8 on.
        k.edge = P({{0, 11.5f}, {0.8f, 11.5f}, {1, -9}});
        k.guardHalf = 15, k.guardWidth = 6;
        f["chisel"] = k;

        k = {};
        k.base = 104, k.length = 108;
        k.spine = P({{0, 9.5f}, {0.6f, 9.5f}, {0.88f, 6}, {1, 0}});
        k.edge = P({{0, 8}, {0.1f, 10}, {0.55f, 10.5f}, {0.85f, 7}, {1, 0}});
        k.holes = {{{104 + 14, 4}, 3.5f}};
        k.handleFrom = 10, k.handleHalf = 10.5f;
        f["folder"] = k;

        k = {};
        k.base = 98, k.length = 118;
        k.spine = P({{0, 10},
                     {0.45f, 10.5f},
                     {0.55f, 10.5f},
                     {0.6f, 5},
                     {0.66f, 5.5f},
                     {0.7f, 9},
                     {0.8f, 8},
                     {0.93f, 4},
                     {1, 0}});
        k.edge = P({{0, 11}, {0.35f, 15}, {0.7f, 15}, {0.9f, 9}, {1, 0}});
        k.guardHalf = 14, k.guardWidth = 6;
        f["skinner"] = k;

        k = {};
        k.base = 86, k.length = 146;
        k.spine = P({{0, 7}, {0.25f, 8}, {1, 0}});
        k.edge = k.spine;
        k.ridge = true;
        k.handle = HandleKind::Tang, k.handleFrom = 8, k.handleHalf = 6;
        f["thrower"] = k;
        return f;
    }();
    return forms;
}

// The blade's centre line and its upward normal at s.
struct Frame {
    Vec point, normal;
};

// Evaluates a quadratic Bezier curve and its derivative. The control points are evenly spaced in
// x, so the tangent's x is always k.length; with a positive length the division is defined and the
// normal points upwards.
Frame CentreAt(const KnifeForm& k, float s) {
    const Vec p0{k.base, 0}, p1{k.base + k.length * 0.5f, k.bendMid}, p2{k.base + k.length, k.bendTip};
    const float u = 1 - s;
    Vec point = p0 * (u * u) + p1 * (2 * u * s) + p2 * (s * s);
    Vec tangent = (p1 - p0) * (2 * u) + (p2 - p1) * (2 * s);
    const float len = std::hypot(tangent.x, tangent.y);
    Vec normal{-tangent.y / len, tangent.x / len};
    // The wave fades in over the first 15% and dies out towards the tip, so both ends of the
    // centre line stay put. At s = 0.5 an amplitude of 4 moves the line by 2. The normal is still
    // that of the unwaved curve.
    if (k.wave > 0)
        point = point + normal * (k.wave * std::sin(s * 5 * pi) * SmoothStep(0, 0.15f, s) * (1 - s));
    return {point, normal};
}

// A sawtooth: each tooth climbs from 0 to serrDepth and then drops straight back to 0. Nine teeth
// between 0.06 and 0.42 are 0.04 of the blade each.
float Serration(const KnifeForm& k, float s) {
    if (k.serrTeeth == 0 || s < k.serrFrom || s > k.serrTo) return 0;
    const float phase = (s - k.serrFrom) / (k.serrTo - k.serrFrom) * k.serrTeeth;
    return k.serrDepth * (phase - std::floor(phase));
}

// Chooses where the outline is evaluated: an even grid, plus each profile corner, so that sharp
// steps aren't rounded off between grid points, plus extra points for the teeth.
std::vector<float> Samples(const KnifeForm& k) {
    std::set<float> at;
    for (int i = 0; i <= 90; ++i)
        at.insert(i / 90.0f);
    for (const auto& point : k.spine.points)
        at.insert(point.first);
    for (const auto& point : k.edge.points)
        at.insert(point.first);
    // Four samples a tooth, moved back slightly so that one falls just before each drop. Exactly
    // on the drop the sawtooth is already 0, and of these samples the highest would reach only
    // three quarters of the depth.
    for (int i = 0; k.serrTeeth > 0 && i <= k.serrTeeth * 4; ++i)
        at.insert(k.serrFrom + (k.serrTo - k.serrFrom) * i / (k.serrTeeth * 4.0f) - 0.0001f);
    // The set yields ascending positions without exact duplicates; BladeLine needs that order to
    // walk from base to tip.
    return {at.begin(), at.end()};
}

// Points of the line at fraction f from the edge (0) to the spine (1), s from 0 to 1.
Ring BladeLine(const KnifeForm& k, const std::vector<float>& samples, float f, bool withTeeth) {
    Ring line;
    for (float s : samples) {
        const Frame frame = CentreAt(k, s);
        // The edge profile counts downwards, hence the minus sign.
        const float top = k.spine.At(s) + (withTeeth ? Serration(k, s) : 0), bottom = -k.edge.At(s);
        // Offsets follow the normal, so the blade keeps its width through a bend. With 11 above
        // and 11 below, f = 0.32 lies 3.96 below the centre line.
        line.push_back(frame.point + frame.normal * (bottom + (top - bottom) * f));
    }
    return line;
}

// Closes the strip between two fractions into one ring: out along the lower line, back along the
// upper one. From 0 to 1 it is the whole blade.
Ring Band(const KnifeForm& k, const std::vector<float>& samples, float from, float to) {
    Ring ring = BladeLine(k, samples, from, false);
    // Only a band that reaches the spine carries teeth; inner shading lines stay smooth.
    Ring upper = BladeLine(k, samples, to, to >= 1);
    // Reversed, because appending it base to tip would make the ring cross itself.
    ring.insert(ring.end(), upper.rbegin(), upper.rend());
    return ring;
}

// Returns rings meant for the NonZero rule: overlapping parts merge, and a reversed circle takes
// away from the winding count to open a hole.
std::vector<Ring> HandleRings(const KnifeForm& k) {
    // One unit past the blade's base, so that handle and blade overlap and no gap shows between
    // them.
    const float from = k.handleFrom, to = k.base + 1, h = k.handleHalf;
    switch (k.handle) {
    case HandleKind::Ring:
        return {RoundedRect(from, -h, to, h, 5), Circle({from - 4, 0}, 14),
                Reversed(Circle({from - 4, 0}, 7.5f))};
    case HandleKind::Split:
        // Two bars with a gap of 3 units, from -1.5 to 1.5, between them.
        return {RoundedRect(from, 1.5f, to, h, 3), RoundedRect(from, -h, to, -1.5f, 3)};
    case HandleKind::Tang:
        return {RoundedRect(from, -h, to, h, 6), Reversed(Circle({from + 8, 0}, 3.5f))};
    case HandleKind::Plain:
        break;
    }
    // Outline of the plain handle: narrowest at the blade, widening towards the back and rounded
    // off around x = from - 4. With half-height 9.5 it grows from 8.5 to 11.
    Ring ring;
    ring.push_back({to, -h + 1});
    ring.push_back({to, h - 1});
    AppendQuad(ring, {to, h - 1}, {(from + to) / 2, h + 1.5f}, {from + 8, h + 1.5f});
    AppendQuad(ring, {from + 8, h + 1.5f}, {from - 6, h + 2}, {from - 4, 0});
    AppendQuad(ring, {from - 4, 0}, {from - 6, -h - 2}, {from + 8, -h - 1.5f});
    AppendQuad(ring, {from + 8, -h - 1.5f}, {(from + to) / 2, -h - 1.5f}, {to, -h + 1});
    return {ring};
}

// Lightens the handle towards the top, by 1.8% per unit of y, then darkens a repeating grip
// texture that depends on the handle kind.
Rgba HandleColour(const KnifeForm& k, Rgba base, Vec local) {
    Rgba c = Shade(base, 1 + 0.018f * local.y);
    switch (k.handle) {
    case HandleKind::Tang:
        // Diagonal wrapping. The added 100 keeps the argument positive for the handle's
        // coordinates, since fmod keeps the sign of its input and a negative remainder would
        // always count as dark.
        if (std::fmod(local.x * 0.6f + local.y * 0.9f + 100, 5.0f) < 1.6f) c = Shade(c, 0.72f);
        break;
    case HandleKind::Split:
        // Dark slots 5 units long, repeating every 14, and only in the middle of each bar, which
        // spans 1.5 to 9 from the centre line.
        if (std::fmod(local.x, 14.0f) < 5 && std::abs(local.y) > 3.5f && std::abs(local.y) < 7)
            c = Shade(c, 0.55f);
        break;
    default:
        if (std::fmod(local.x + 200, 11.0f) < 2.2f) c = Shade(c, 0.8f);
        break;
    }
    return c;
}

// ---- finishes ------------------------------------------------------------------------------------

Rgba Colour(const std::vector<Rgba>& colours, std::size_t i) {
    // Lets a look with two colours use patterns that want a third: the missing one becomes the
    // midpoint of the first two. At least two colours must be given.
    if (i < colours.size()) return colours[i];
    return Mix(colours[0], colours[1], 0.5f);
}

// Distances to the nearest and second-nearest cell point of a jittered grid.
std::pair<float, float> Cells(float x, float y, float size, int seed, int* cell = nullptr) {
    // Floor, not truncation, because y is negative below the centre line and truncating would
    // merge cells -1 and 0.
    const int cx = static_cast<int>(std::floor(x / size)), cy = static_cast<int>(std::floor(y / size));
    float d1 = 1e9f, d2 = 1e9f;
    for (int j = -1; j <= 1; ++j)
        for (int i = -1; i <= 1; ++i) {
            // The point depends only on its cell and the seed, so neighbouring pixels agree on it
            // wherever they search from; the next seed gives y its own offset.
            const float px = (cx + i + Hash(cx + i, cy + j, seed)) * size;
            const float py = (cy + j + Hash(cx + i, cy + j, seed + 1)) * size;
            const float d = std::hypot(x - px, y - py);
            if (d < d1) {
                // The old nearest becomes the second nearest before it is overwritten. The gap
                // between the two distances shrinks to zero on a cell border, which is how crackle
                // finds its lines.
                d2 = d1, d1 = d;
                if (cell) *cell = (cx + i) * 131 + (cy + j);
            } else if (d < d2) {
                d2 = d;
            }
        }
    return {d1, d2};
}

using PatternFn = Rgba (*)(const std::vector<Rgba>&, float, float, int);

// Maps each finish name to a function of the colours, x from the blade's base, y up from the
// centre line, and the seed. The lambdas capture nothing, so they convert to plain function
// pointers.
const std::map<std::string, PatternFn>& Patterns() {
    static const std::map<std::string, PatternFn> patterns{
        {"solid", [](const std::vector<Rgba>& c, float x, float y,
                     int seed) { return Mix(c[0], c[1], 0.35f * Fbm(x * 0.04f, y * 0.04f, seed)); }},
        {"speckle",
         [](const std::vector<Rgba>& c, float x, float y, int seed) {
             // Hashing floored coordinates gives square flecks about 1.7 units wide instead of
             // single-pixel noise.
             const bool speck = Hash(static_cast<int>(std::floor(x * 0.6f)),
                                     static_cast<int>(std::floor(y * 0.6f)), seed) > 0.86f;
             return speck ? c[1] : Mix(c[0], c[1], 0.2f * Fbm(x * 0.05f, y * 0.05f, seed));
         }},
        {"brushed", [](const std::vector<Rgba>& c, float x, float y,
                       int seed) { return Mix(c[0], c[1], 0.6f * ValueNoise(x * 0.02f, y * 1.4f, seed)); }},
        {"fade",
         [](const std::vector<Rgba>& c, float x, float y, int) {
             // Runs through three colours along the blade with a slight slant. At y = 0, x = 65
             // gives t = 0.5 and the pure second colour, and x = 97.5 is halfway to the third.
             const float t = Clamp01(x / 130 + y * 0.006f);
             return t < 0.5f ? Mix(c[0], c[1], t * 2) : Mix(c[1], Colour(c, 2), (t - 0.5f) * 2);
         }},
        {"crackle",
         [](const std::vector<Rgba>& c, float x, float y, int seed) {
             int cell = 0;
             const auto [d1, d2] = Cells(x, y, 13, seed, &cell);
             const Rgba fill = Shade(c[0], 0.88f + 0.24f * Hash(cell, 7, seed));
             // Within 0.4 of a border the line colour is pure, and from 2.4 on it is all fill;
             // each cell's fill has its own brightness.
             return Mix(c[1], fill, SmoothStep(0.4f, 2.4f, d2 - d1));
         }},
        {"camo",
         [](const std::vector<Rgba>& c, float x, float y, int seed) {
             // Two noise fields with different scales and seeds, so the third colour's patches
             // don't simply follow the outline of the first.
             const float n = Fbm(x * 0.035f, y * 0.055f, seed), m = Fbm(x * 0.05f + 7, y * 0.07f, seed + 5);
             if (n < 0.46f) return c[0];
             return m > 0.52f ? Colour(c, 2) : c[1];
         }},
        {"dots",
         [](const std::vector<Rgba>& c, float x, float y, int seed) {
             const float size = 11;
             const int gx = static_cast<int>(std::floor(x / size)),
                       gy = static_cast<int>(std::floor(y / size));
             // The jitter keeps the centre between 3.3 and 7.7 units into its 11-unit cell.
             const float cx = (gx + 0.3f + 0.4f * Hash(gx, gy, seed)) * size;
             const float cy = (gy + 0.3f + 0.4f * Hash(gx, gy, seed + 3)) * size;
             const float r = 2.6f + 1.6f * Hash(gx, gy, seed + 9);
             return Mix(c[1], c[0], SmoothStep(r - 0.7f, r + 0.7f, std::hypot(x - cx, y - cy)));
         }},
        {"stripes",
         [](const std::vector<Rgba>& c, float x, float y, int seed) {
             // Bands repeat about every 30 units of x, and the noise term bends them. Only the
             // upper part of the sine passes the threshold, so the second colour gets the narrower
             // stripes.
             const float w = std::sin(x * 0.21f + y * 0.1f + 6 * Fbm(x * 0.025f, y * 0.05f, seed));
             return Mix(c[0], c[1], SmoothStep(0.25f, 0.45f, w));
         }},
        {"waves",
         [](const std::vector<Rgba>& c, float x, float y, int seed) {
             const float t = 0.5f + 0.5f * std::sin(y * 0.5f + 3 * std::sin(x * 0.06f) +
                                                    3 * Fbm(x * 0.03f, y * 0.03f, seed));
             return Mix(c[0], c[1], t);
         }},
        {"hex",
         [](const std::vector<Rgba>& c, float x, float y, int) {
             // Honeycomb: the border between the two nearest points of a hexagonal lattice.
             const float size = 6.5f, dx = size * 1.732f, dy = size * 1.5f;
             const int row = static_cast<int>(std::floor(y / dy)), col = static_cast<int>(std::floor(x / dx));
             float d1 = 1e9f, d2 = 1e9f;
             for (int j = row - 1; j <= row + 2; ++j)
                 for (int i = col - 1; i <= col + 2; ++i) {
                     // Odd rows are shifted by half a step. The bit test gives 1 for negative odd
                     // rows too, where j % 2 would give -1.
                     const float d = std::hypot(x - (i * dx + (j & 1) * dx / 2), y - j * dy);
                     if (d < d1)
                         d2 = d1, d1 = d;
                     else if (d < d2)
                         d2 = d;
                 }
             return Mix(c[1], c[0], SmoothStep(0.5f, 1.6f, d2 - d1));
         }},
        {"scales",
         [](const std::vector<Rgba>& c, float x, float y, int) {
             const float w = 12, h = 7;
             const int row = static_cast<int>(std::floor(y / h));
             // For negative odd rows the shift is -6 instead of 6, which lands on the same
             // lattice: at x = 0 both give cx = 0.
             const float shift = (row % 2) * w * 0.5f;
             const float cx = std::floor((x + shift) / w) * w + w / 2 - shift, cy = (row + 1) * h;
             // Measured from the middle of the row's top border, so each scale hangs down from
             // there, darkening outwards until the second colour takes over at about 7 units.
             const float d = std::hypot(x - cx, (y - cy) * 1.2f);
             return Mix(Shade(c[0], 1.15f - d / 18), c[1], SmoothStep(6.5f, 7.5f, d));
         }},
        {"noise",
         [](const std::vector<Rgba>& c, float x, float y, int seed) {
             const float n = Fbm(x * 0.03f, y * 0.045f, seed, 5);
             if (Hash(static_cast<int>(x), static_cast<int>(y), seed + 11) > 0.985f) return Colour(c, 2);
             return Mix(c[1], c[0], SmoothStep(0.3f, 0.7f, n));
         }},
        {"checker",
         [](const std::vector<Rgba>& c, float x, float y, int) {
             // Sums and differences of x and y turn the squares by 45 degrees into diamonds.
             const int a = static_cast<int>(std::floor((x + y) / 9)),
                       b = static_cast<int>(std::floor((x - y) / 9));
             return ((a + b) & 1) ? c[0] : c[1];
         }},
        {"rings",
         [](const std::vector<Rgba>& c, float x, float y, int seed) {
             // The shared centre lies 60 units along the blade and 18 below its centre line, so
             // the blade shows arcs.
             const float r = std::hypot(x - 60, y + 18);
             const float t = 0.5f + 0.5f * std::sin(r * 0.55f + 3 * Fbm(x * 0.03f, y * 0.03f, seed));
             return Mix(c[0], c[1], SmoothStep(0.35f, 0.65f, t));
         }},
        {"damask",
         [](const std::vector<Rgba>& c, float x, float y, int seed) {
             const float t = std::sin(y * 0.9f + 7 * Fbm(x * 0.02f, y * 0.04f, seed));
             // Only the crests of the sine get the third colour, as thin bright lines between the
             // two blended layers.
             if (t > 0.93f) return Colour(c, 2);
             return Mix(c[0], c[1], 0.5f + 0.5f * t);
         }},
        {"flames",
         [](const std::vector<Rgba>& c, float x, float y, int seed) {
             // 0 at y = -12 and 1 at y = 14, so the fire burns from the edge up towards the spine.
             // With noise 0.5 the flame value is 0.65 at the bottom (first colour), 0.25 at y = 1
             // (second) and -0.15 at the top (third).
             const float height = Clamp01((y + 12) / 26);
             const float flame = Fbm(x * 0.07f, y * 0.05f - x * 0.01f, seed) * 1.3f - height * 0.8f;
             if (flame > 0.42f) return c[0];
             if (flame > 0.22f) return c[1];
             return Colour(c, 2);
         }},
    };
    return patterns;
}

// ---- knives --------------------------------------------------------------------------------------

void DrawStatTrackBadge(Image& image) {
    // Fixed pixel coordinates, not the item's placement, so the badge stays upright in the corner
    // however the knife is turned.
    const Coverage badge(image.Width(), image.Height(), {RoundedRect(8, 8, 58, 32, 5)});
    image.Fill(badge.Grown(1), Rgba{0.1f, 0.05f, 0, 0.9f});
    image.Fill(badge, Hex("#ff8c1a"));
    // At scale 3 the text is 33 pixels wide and covers x from 15 to 48, inside the 8 to 58 of the
    // badge.
    DrawText(image, "ST", {15, 12}, 3, Hex("#2a1200"));
}

// Builds all rings in local units, then paints from back to front: dark outline, handle, guard,
// blade finish, light and shade, and the badge last. An unknown shape or pattern throws
// std::out_of_range.
void DrawKnife(Image& image, const ItemLook& look, const Placement& place) {
    const KnifeForm& k = Forms().at(look.shape);
    const std::vector<float> samples = Samples(k);
    const int w = image.Width(), h = image.Height();
    auto placed = [&](const std::vector<Ring>& rings) {
        std::vector<Ring> out;
        for (const Ring& ring : rings)
            out.push_back(place.ToImage(ring));
        return out;
    };
    std::vector<Ring> bladeRings{Band(k, samples, 0, 1)};
    for (const auto& [centre, radius] : k.holes)
        bladeRings.push_back(Circle(centre, radius, 24));
    const std::vector<Ring> handleRings = HandleRings(k);
    std::vector<Ring> guardRings;
    if (k.guardHalf > 0)
        guardRings.push_back(RoundedRect(k.base - k.guardWidth, -k.guardHalf, k.base + 1, k.guardHalf, 2));

    // Even-odd lets a hole cut through whichever way its circle winds; the handle relies on
    // reversed rings and NonZero instead.
    const Coverage blade(w, h, placed(bladeRings), FillRule::EvenOdd);
    const Coverage handle(w, h, placed(handleRings), FillRule::NonZero);
    const Coverage guard(w, h, placed(guardRings));
    std::vector<Ring> all = placed(handleRings);
    for (const Ring& ring : placed(guardRings))
        all.push_back(ring);
    // Only the blade's outline joins the silhouette, not its holes, so the dark layer shows
    // through them.
    all.push_back(place.ToImage(bladeRings[0]));
    image.Fill(Coverage(w, h, all).Grown(2), Rgba{0.06f, 0.06f, 0.08f, 0.85f});

    auto local = [&](float x, float y) { return place.ToLocal({x, y}); };
    image.Fill(handle, [&](float x, float y) { return HandleColour(k, look.handle, local(x, y)); });
    image.Fill(guard, [&](float x, float y) { return Shade(Hex("#9aa0a8"), 1 + 0.02f * local(x, y).y); });
    const PatternFn pattern = Patterns().at(look.pattern);
    image.Fill(blade, [&](float x, float y) {
        const Vec p = local(x, y);
        // Shifting x by the base makes finishes start at the blade, whatever the handle's length.
        return pattern(look.colours, p.x - k.base, p.y, look.seed);
    });
    if (k.ridge) {
        // A lighter upper half and a darker lower half suggest two faces meeting at the centre
        // line.
        image.Fill(Coverage(w, h, {place.ToImage(Band(k, samples, 0.5f, 1))}), Rgba{1, 1, 1, 0.16f});
        image.Fill(Coverage(w, h, {place.ToImage(Band(k, samples, 0, 0.5f))}), Rgba{0, 0, 0, 0.12f});
    } else {
        // A lighter strip for the ground bevel along the edge. Bands aren't cut by holes, so holes
        // have to stay above it: the folder's hole reaches down to 0.5 and the strip there ends
        // near -3.8.
        image.Fill(Coverage(w, h, {place.ToImage(Band(k, samples, 0, 0.32f))}), Rgba{1, 1, 1, 0.2f});
    }
    image.Fill(Coverage(w, h, {place.ToImage(Band(k, samples, 0, 0.06f))}), Rgba{1, 1, 1, 0.45f});
    if (k.fuller) {
        Ring groove;
        // The groove covers s from 0.04 to 0.54, and 1.5 to 3.5 above the centre line. It is
        // offset straight up rather than along the normal, which suits the straight blade that
        // uses it.
        for (int i = 0; i <= 20; ++i)
            groove.push_back(CentreAt(k, 0.04f + 0.5f * i / 20).point + Vec{0, 3.5f});
        for (int i = 20; i >= 0; --i)
            groove.push_back(CentreAt(k, 0.04f + 0.5f * i / 20).point + Vec{0, 1.5f});
        image.Fill(Coverage(w, h, {place.ToImage(groove)}), Rgba{0, 0, 0, 0.35f});
    }
    if (look.statTrack) DrawStatTrackBadge(image);
}

// ---- medals and stickers -------------------------------------------------------------------------

void FillRings(Image& image, const Placement& place, const std::vector<Ring>& rings, Rgba colour,
               FillRule rule = FillRule::NonZero) {
    std::vector<Ring> placed;
    for (const Ring& ring : rings)
        placed.push_back(place.ToImage(ring));
    image.Fill(Coverage(image.Width(), image.Height(), placed, rule), colour);
}

Ring Polygon(std::initializer_list<Vec> points) {
    return Ring(points);
}

// Needs two colours, metal and dark; the ribbon takes the handle colour. It is drawn first so that
// the disc covers its lower ends at y = 20.
void DrawMedal(Image& image, const ItemLook& look, const Placement& place) {
    const Rgba metal = look.colours[0], dark = look.colours[1];
    FillRings(image, place,
              {Polygon({{-42, 92}, {-8, 92}, {14, 20}, {-20, 20}}),
               Polygon({{8, 92}, {42, 92}, {20, 20}, {-14, 20}})},
              look.handle);
    FillRings(image, place, {Polygon({{-30, 92}, {-20, 92}, {2, 20}, {-8, 20}})}, Rgba{1, 1, 1, 0.8f});
    // Each smaller disc covers the middle of the one before, leaving a 3-unit outline and an
    // 8-unit dark rim around the metal.
    FillRings(image, place, {Circle({0, -20}, 58)}, Rgba{0.08f, 0.08f, 0.1f, 0.85f});
    FillRings(image, place, {Circle({0, -20}, 55)}, dark);
    FillRings(image, place, {Circle({0, -20}, 47)}, metal);
    if (look.pattern == "star") {
        // The larger dark star is painted first and stays visible as a border around the smaller
        // one.
        FillRings(image, place, {Star({0, -20}, 36, 15, 5, pi / 2)}, Shade(dark, 0.9f));
        FillRings(image, place, {Star({0, -20}, 28, 11, 5, pi / 2)}, Shade(metal, 1.15f));
    } else {
        std::vector<Ring> leaves;
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 7; ++i) {
                // Leaves climb both sides from the bottom, from 0.35 to 2.33 radians away from it,
                // which leaves the wreath open at the top. Adding pi / 2 to the angle lays each
                // leaf along the circle.
                const float t = -pi / 2 + side * (0.35f + i * 0.33f);
                leaves.push_back(Ellipse({std::cos(t) * 34, -20 + std::sin(t) * 34}, 9, 4, t + pi / 2));
            }
        FillRings(image, place, leaves, Shade(dark, 0.9f));
        FillRings(image, place, {Star({0, -20}, 16, 7, 5, pi / 2)}, Shade(dark, 0.8f));
    }
    FillRings(image, place, {Ellipse({-18, 2}, 16, 7, 0.6f)}, Rgba{1, 1, 1, 0.3f});
}

// Samples the well-known heart curve and scales it so that its half-width equals size. For 50 it
// reaches about 53 below the origin.
Ring Heart(float size) {
    Ring ring;
    for (int i = 0; i < 60; ++i) {
        const float t = 2 * pi * i / 60;
        // pow accepts the negative sines here because the exponent is a whole number.
        const float x = 16 * std::pow(std::sin(t), 3.0f);
        const float y = 13 * std::cos(t) - 5 * std::cos(2 * t) - 2 * std::cos(3 * t) - std::cos(4 * t);
        ring.push_back({x * size / 16, y * size / 16});
    }
    return ring;
}

// Each sticker emblem, in ink `a` on ground `b`, inside a circle of radius 66 around 0,0.
void DrawEmblem(Image& image, const Placement& place, const std::string& kind, Rgba a, Rgba b) {
    auto fill = [&](std::vector<Ring> rings, Rgba colour) { FillRings(image, place, rings, colour); };
    if (kind == "comet") {
        // The translucent tail comes first, so the opaque head covers its end.
        fill({Polygon({{14, 30}, {-52, -30}, {30, 2}})}, WithAlpha(a, 0.6f));
        fill({Circle({22, 18}, 18)}, a);
        fill({Star({-30, 34}, 8, 3, 4), Star({40, -34}, 6, 2, 4), Star({-8, -44}, 5, 2, 4)}, a);
    } else if (kind == "grin") {
        fill({Circle({0, 0}, 50)}, a);
        fill({Ellipse({-17, 14}, 6, 10), Ellipse({17, 14}, 6, 10)}, b);
        Ring mouth;
        for (int i = 0; i <= 20; ++i)
            mouth.push_back({-30 + 3.0f * i, -8 - 22 * std::sin(pi * i / 20)});
        // Back along a shallower arc to close the grin, which is 8 units thick in the middle.
        for (int i = 20; i >= 0; --i)
            mouth.push_back({-24 + 2.4f * i, -10 - 12 * std::sin(pi * i / 20)});
        fill({mouth}, b);
    } else if (kind == "crown") {
        fill({Polygon({{-44, -30}, {44, -30}, {48, 26}, {24, 2}, {0, 36}, {-24, 2}, {-48, 26}})}, a);
        fill({Circle({0, -16}, 7), Circle({-26, -18}, 5), Circle({26, -18}, 5)}, b);
    } else if (kind == "skull") {
        fill({Circle({0, 10}, 40), RoundedRect(-22, -44, 22, -10, 6)}, a);
        fill({Circle({-16, 6}, 10), Circle({16, 6}, 10), Polygon({{0, -4}, {-6, -16}, {6, -16}})}, b);
        fill({RoundedRect(-12, -42, -8, -30, 1), RoundedRect(-2, -42, 2, -30, 1),
              RoundedRect(8, -42, 12, -30, 1)},
             b);
    } else if (kind == "bolt") {
        fill({Polygon({{10, 56}, {-30, -4}, {-4, -4}, {-14, -56}, {30, 8}, {4, 8}})}, a);
    } else if (kind == "heart") {
        fill({Heart(50)}, a);
        fill({Ellipse({-20, 16}, 10, 6, 0.7f)}, WithAlpha(b, 0.6f));
    } else if (kind == "paw") {
        fill({Ellipse({0, -16}, 28, 22), Ellipse({-34, 14}, 10, 13, 0.3f), Ellipse({-12, 34}, 10, 13),
              Ellipse({12, 34}, 10, 13), Ellipse({34, 14}, 10, 13, -0.3f)},
             a);
    } else if (kind == "flame") {
        Ring outer{{0, 58}};
        AppendQuad(outer, {0, 58}, {44, 10}, {30, -30});
        AppendQuad(outer, {30, -30}, {0, -62}, {-30, -30});
        AppendQuad(outer, {-30, -30}, {-44, 10}, {0, 58});
        fill({outer}, a);
        fill({Ellipse({0, -22}, 14, 22)}, b);
    } else if (kind == "target") {
        fill({Circle({0, 0}, 52)}, a);
        fill({Circle({0, 0}, 38)}, b);
        fill({Circle({0, 0}, 24)}, a);
        fill({Circle({0, 0}, 10)}, b);
    } else if (kind == "shield") {
        Ring shield{{-40, 44}, {40, 44}};
        AppendQuad(shield, {40, 44}, {40, -20}, {0, -54});
        AppendQuad(shield, {0, -54}, {-40, -20}, {-40, 44});
        fill({shield}, a);
        fill({RoundedRect(-6, -44, 6, 40, 2), RoundedRect(-34, 10, 34, 22, 2)}, b);
    } else if (kind == "anchor") {
        // The reversed circle opens the ring at the top down to y = 34. The shaft has to stay
        // below that, as it does at 30, or it would fill part of the hole.
        fill({Circle({0, 40}, 12), Reversed(Circle({0, 40}, 6)), RoundedRect(-5, -44, 5, 30, 2),
              RoundedRect(-24, 14, 24, 22, 3)},
             a);
        Ring arc;
        for (int i = 0; i <= 24; ++i)
            arc.push_back({-40 * std::cos(pi * i / 24), -20 - 26 * std::sin(pi * i / 24)});
        for (int i = 24; i >= 0; --i)
            arc.push_back({-32 * std::cos(pi * i / 24), -20 - 18 * std::sin(pi * i / 24)});
        fill({arc, Polygon({{-46, -16}, {-32, -16}, {-40, -4}}), Polygon({{32, -16}, {46, -16}, {40, -4}})},
             a);
    } else {
        // Reached by every name without a branch above, and so by "clover". The overlapping leaves
        // share one NonZero fill and merge into one shape.
        fill({Circle({0, 22}, 18), Circle({22, 0}, 18), Circle({0, -22}, 18), Circle({-22, 0}, 18),
              Circle({0, 0}, 14)},
             a);
        fill({Polygon({{-3, -6}, {16, -58}, {22, -56}, {3, -6}})}, a);
    }
}

// Stacks a shadow, a border 10 units wide in the handle colour, the ground, the emblem and a gloss
// spot; changing the order would hide layers. The ground's radius of 72 leaves a margin around the
// emblem.
void DrawSticker(Image& image, const ItemLook& look, const Placement& place) {
    FillRings(image, place, {Circle({0, 0}, 84, 64)}, Rgba{0, 0, 0, 0.35f});
    FillRings(image, place, {Circle({0, 0}, 82, 64)}, look.handle);
    FillRings(image, place, {Circle({0, 0}, 72, 64)}, look.colours[1]);
    DrawEmblem(image, place, look.pattern, look.colours[0], look.colours[1]);
    FillRings(image, place, {Ellipse({-34, 40}, 24, 10, 0.6f)}, Rgba{1, 1, 1, 0.25f});
}

// Has to match the branches of DrawEmblem: a name listed here without its own branch would pass
// the check and be drawn as a clover.
const std::set<std::string>& EmblemNames() {
    static const std::set<std::string> names{"comet", "grin",  "crown",  "skull",  "bolt",   "heart",
                                             "paw",   "flame", "target", "shield", "anchor", "clover"};
    return names;
}

} // namespace

bool IsKnownShape(const std::string& shape) {
    return shape == "medal" || shape == "sticker" || Forms().contains(shape);
}

// Valid patterns depend on the shape. Any shape other than medal or sticker is treated as a knife
// without being checked, so call IsKnownShape as well.
bool IsKnownPattern(const std::string& shape, const std::string& pattern) {
    if (shape == "medal") return pattern == "star" || pattern == "laurel";
    if (shape == "sticker") return EmblemNames().contains(pattern);
    return Patterns().contains(pattern);
}

void DrawItem(Image& image, const ItemLook& look, const Placement& placement) {
    if (look.shape == "medal") return DrawMedal(image, look, placement);
    if (look.shape == "sticker") return DrawSticker(image, look, placement);
    DrawKnife(image, look, placement);
}

Image ItemPicture(const ItemLook& look) {
    Image image(itemWidth, itemHeight);
    Placement place;
    if (look.shape == "medal" || look.shape == "sticker") {
        place.origin = {itemWidth / 2.0f, itemHeight / 2.0f};
        place.scale = 0.98f;
    } else {
        // The knife turns about x = 118, near its middle: handles begin around 10 and the longest
        // blades end at 232. The angle is about 26 degrees.
        place.pivot = {118, 0};
        place.origin = {itemWidth / 2.0f, itemHeight / 2.0f + 4};
        place.angle = 0.46f;
        place.scale = 1.04f;
        place.yScale = 1.3f;
    }
    DrawItem(image, look, place);
    return image;
}

// The 32-bit FNV-1a hash, relying on unsigned wrap-around. Unlike std::hash, it gives the same
// number for a text on every platform, so a pattern seeded from it stays the same.
int SeedOf(const std::string& text) {
    std::uint32_t h = 2166136261u;
    for (unsigned char c : text)
        h = (h ^ c) * 16777619u;
    // Clearing the top bit makes the value fit a non-negative int.
    return static_cast<int>(h & 0x7fffffff);
}

} // namespace assetgen
