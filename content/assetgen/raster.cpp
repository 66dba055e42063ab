// The rasteriser behind every generated picture.
#include "content/assetgen/raster.h"

#include <algorithm>
#include <cmath>

#include <stb_image_write.h>

namespace assetgen {

// Skips the first character and reads the rest as hexadecimal red, green and blue, with alpha
// fixed at 1: "#ff9f1a" gives about 1, 0.62 and 0.10. std::stoul throws when no hexadecimal digit
// follows.
Rgba Hex(const std::string& text) {
    const unsigned value = static_cast<unsigned>(std::stoul(text.substr(1), nullptr, 16));
    return {((value >> 16) & 0xff) / 255.0f, ((value >> 8) & 0xff) / 255.0f, (value & 0xff) / 255.0f, 1};
}

// t is not clamped, so callers keep it within 0 to 1. Alpha is blended along with the colours.
Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Each channel is clamped on its own, so a strong factor can shift the hue: 0.9 times 1.2 stops at
// 1 while 0.5 still rises to 0.6.
Rgba Shade(Rgba c, float factor) {
    return {Clamp01(c.r * factor), Clamp01(c.g * factor), Clamp01(c.b * factor), c.a};
}

Rgba WithAlpha(Rgba c, float alpha) {
    return {c.r, c.g, c.b, alpha};
}

float Clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float SmoothStep(float edge0, float edge1, float v) {
    const float t = Clamp01((v - edge0) / (edge1 - edge0));
    return t * t * (3 - 2 * t);
}

// ---- coverage ------------------------------------------------------------------------------------

namespace {

// Each pixel row is sampled on four lines, each worth a quarter of the coverage. Horizontally the
// spans are measured exactly.
constexpr int subRows = 4;

struct Crossing {
    float x;
    // 1 for an edge running down the picture, -1 for one running up.
    int direction;
};

} // namespace

Coverage::Coverage(int width, int height, const std::vector<Ring>& rings, FillRule rule)
    : Coverage(width, height) {
    // Starts as an inside-out box. Without any points it stays so, and the loops over it here and
    // in Image::Fill do nothing.
    float top = static_cast<float>(height), bottom = 0, left = static_cast<float>(width), right = 0;
    for (const Ring& ring : rings)
        for (Vec p : ring) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
    minY_ = std::max(0, static_cast<int>(std::floor(top)));
    maxY_ = std::min(height - 1, static_cast<int>(std::ceil(bottom)));
    minX_ = std::max(0, static_cast<int>(std::floor(left)));
    maxX_ = std::min(width - 1, static_cast<int>(std::ceil(right)));
    std::vector<Crossing> crossings;
    std::vector<float> row(static_cast<std::size_t>(width) + 1);
    for (int y = minY_; y <= maxY_; ++y) {
        std::fill(row.begin(), row.end(), 0.0f);
        for (int sub = 0; sub < subRows; ++sub) {
            // Samples the middle of each quarter row: 10.125, 10.375, 10.625 and 10.875 for y =
            // 10.
            const float sy = y + (sub + 0.5f) / subRows;
            crossings.clear();
            for (const Ring& ring : rings)
                for (std::size_t i = 0; i < ring.size(); ++i) {
                    // The modulo joins the last point to the first, so rings need not repeat their
                    // start.
                    Vec a = ring[i], b = ring[(i + 1) % ring.size()];
                    // Counting a point on the line as above it makes a vertex shared by two edges
                    // count correctly. It also drops horizontal edges, which keeps the division
                    // below away from zero.
                    if ((a.y <= sy) == (b.y <= sy)) continue;
                    const float x = a.x + (sy - a.y) / (b.y - a.y) * (b.x - a.x);
                    crossings.push_back({x, b.y > a.y ? 1 : -1});
                }
            std::sort(crossings.begin(), crossings.end(), [](Crossing l, Crossing r) { return l.x < r.x; });
            int winding = 0;
            for (std::size_t i = 0; i + 1 < crossings.size(); ++i) {
                // After crossing i, winding describes the stretch up to crossing i + 1. For a
                // Reversed ring inside another, the non-zero sums run 1, 0, 1, 0, so the middle
                // stretch stays empty.
                winding += rule == FillRule::EvenOdd ? 1 : crossings[i].direction;
                const bool inside = rule == FillRule::EvenOdd ? (winding % 2) != 0 : winding != 0;
                if (inside) AddSpan(row, crossings[i].x, crossings[i + 1].x, 1.0f / subRows);
            }
        }
        for (int x = 0; x < width; ++x)
            values_[static_cast<std::size_t>(y) * width + x] = std::min(1.0f, row[x]);
    }
}

// Adds to each pixel the part of it that the span covers, times weight. From 2.25 to 4.5 at weight
// 0.25, pixel 2 gets 0.1875, pixel 3 gets 0.25 and pixel 4 gets 0.125. Spans outside the picture
// are clamped to nothing.
void Coverage::AddSpan(std::vector<float>& row, float from, float to, float weight) const {
    from = std::clamp(from, 0.0f, static_cast<float>(width_));
    to = std::clamp(to, 0.0f, static_cast<float>(width_));
    if (to <= from) return;
    const int first = static_cast<int>(from), last = static_cast<int>(to);
    // A span inside one pixel needs its own case, since the code below would add a left and a
    // right part separately.
    if (first == last) {
        row[first] += (to - from) * weight;
        return;
    }
    row[first] += (first + 1 - from) * weight;
    for (int x = first + 1; x < last; ++x)
        row[x] += weight;
    // When the span ends on the right border, last equals width_ and there is no such pixel.
    if (last < width_) row[last] += (to - last) * weight;
}

// Each pixel takes the highest coverage found within radius, so the shape swells by that much and
// keeps its soft edge. The work per pixel grows with the square of radius.
Coverage Coverage::Grown(int radius) const {
    Coverage grown(width_, height_);
    grown.minY_ = std::max(0, minY_ - radius);
    grown.maxY_ = std::min(height_ - 1, maxY_ + radius);
    grown.minX_ = std::max(0, minX_ - radius);
    grown.maxX_ = std::min(width_ - 1, maxX_ + radius);
    for (int y = grown.minY_; y <= grown.maxY_; ++y)
        for (int x = grown.minX_; x <= grown.maxX_; ++x) {
            float best = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int sy = y + dy;
                // Rows outside the source's box hold no coverage, so they cannot raise the
                // maximum.
                if (sy < minY_ || sy > maxY_) continue;
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int sx = x + dx;
                    // The extra 1 rounds out the disc: at radius 3 it admits the offset (3, 1),
                    // whose squared length is 10.
                    if (sx >= 0 && sx < width_ && dx * dx + dy * dy <= radius * radius + 1)
                        best = std::max(best, At(sx, sy));
                }
            }
            grown.values_[static_cast<std::size_t>(y) * width_ + x] = best;
        }
    return grown;
}

// ---- image ---------------------------------------------------------------------------------------

void Image::Blend(int x, int y, Rgba colour, float coverage) {
    const float a = Clamp01(colour.a * coverage);
    if (a <= 0) return;
    Rgba& dst = At(x, y);
    const float outA = a + dst.a * (1 - a);
    if (outA <= 0) return;
    // Colours are stored without being multiplied by alpha, so the weighted sum is divided by the
    // new alpha. White at alpha 0.5 over a fully transparent pixel stays pure white at 0.5 instead
    // of turning grey.
    dst.r = (colour.r * a + dst.r * dst.a * (1 - a)) / outA;
    dst.g = (colour.g * a + dst.g * dst.a * (1 - a)) / outA;
    dst.b = (colour.b * a + dst.b * dst.a * (1 - a)) / outA;
    dst.a = outA;
}

// Coverage and image share pixel coordinates, so the coverage should be made with the image's
// size.
void Image::Fill(const Coverage& coverage, Rgba colour) {
    for (int y = coverage.MinY(); y <= coverage.MaxY(); ++y)
        for (int x = coverage.MinX(); x <= coverage.MaxX(); ++x)
            if (const float c = coverage.At(x, y); c > 0) Blend(x, y, colour, c);
}

// The colour function receives the pixel's centre, not its corner, and is called just for pixels
// with some coverage.
void Image::Fill(const Coverage& coverage, const std::function<Rgba(float, float)>& colour) {
    for (int y = coverage.MinY(); y <= coverage.MaxY(); ++y)
        for (int x = coverage.MinX(); x <= coverage.MaxX(); ++x)
            if (const float c = coverage.At(x, y); c > 0) Blend(x, y, colour(x + 0.5f, y + 0.5f), c);
}

// Blends over what is there instead of replacing it, so a colour with alpha 0 leaves the pixel
// unchanged.
void Image::FillAll(const std::function<Rgba(float, float)>& colour) {
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            Blend(x, y, colour(x + 0.5f, y + 0.5f), 1);
}

std::vector<std::uint8_t> Image::Bytes() const {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(pixels_.size() * 4);
    // Clamping comes before the conversion, as a value outside 0 to 255 would wrap in a byte.
    // Rounding takes 0.5 to 128.
    auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(Clamp01(v) * 255)); };
    for (const Rgba& p : pixels_) {
        bytes.push_back(byte(p.r));
        bytes.push_back(byte(p.g));
        bytes.push_back(byte(p.b));
        bytes.push_back(byte(p.a));
    }
    return bytes;
}

void SetUpPngWriter() {
    // One fixed row filter and a middling level: half the encoding time for files a few percent larger.
    stbi_write_force_png_filter = 4;
    stbi_write_png_compression_level = 5;
}

bool WritePng(const Image& image, const std::string& path) {
    // Rows are packed without padding, hence the stride of four bytes per pixel. stbi_write_png
    // returns 0 on failure.
    const std::vector<std::uint8_t> bytes = image.Bytes();
    return stbi_write_png(path.c_str(), image.Width(), image.Height(), 4, bytes.data(), image.Width() * 4) !=
           0;
}

// ---- shapes --------------------------------------------------------------------------------------

Ring Circle(Vec centre, float radius, int points) {
    return Ellipse(centre, radius, radius, 0, points);
}

// Points follow increasing angle, which is clockwise on screen because y grows downwards. A
// positive angle therefore also turns the ellipse clockwise, the opposite of Placement.
Ring Ellipse(Vec centre, float rx, float ry, float angle, int points) {
    Ring ring;
    const float c = std::cos(angle), s = std::sin(angle);
    for (int i = 0; i < points; ++i) {
        const float t = 6.2831853f * i / points;
        const float x = std::cos(t) * rx, y = std::sin(t) * ry;
        ring.push_back({centre.x + x * c - y * s, centre.y + x * s + y * c});
    }
    return ring;
}

Ring RoundedRect(float x0, float y0, float x1, float y1, float radius) {
    Ring ring;
    // The arc centres, from the top right clockwise. This matches the direction of Ellipse, which
    // is why a hole needs Reversed.
    const Vec corners[] = {{x1 - radius, y0 + radius},
                           {x1 - radius, y1 - radius},
                           {x0 + radius, y1 - radius},
                           {x0 + radius, y0 + radius}};
    for (int corner = 0; corner < 4; ++corner)
        for (int i = 0; i <= 6; ++i) {
            // Each corner sweeps a quarter turn in seven points, the first from straight up to the
            // right. The straight sides arise from joining one arc's end to the next arc's start.
            const float t = -1.5708f + 1.5708f * (corner + i / 6.0f);
            ring.push_back(
                {corners[corner].x + std::cos(t) * radius, corners[corner].y + std::sin(t) * radius});
        }
    return ring;
}

Ring Star(Vec centre, float outer, float inner, int spikes, float angle) {
    Ring ring;
    // Outer and inner points alternate, so five spikes give ten points 36 degrees apart. At angle
    // 0 the first spike points right.
    for (int i = 0; i < spikes * 2; ++i) {
        const float r = i % 2 == 0 ? outer : inner;
        const float t = angle + 3.14159265f * i / spikes;
        ring.push_back({centre.x + std::cos(t) * r, centre.y + std::sin(t) * r});
    }
    return ring;
}

Ring Reversed(Ring ring) {
    std::reverse(ring.begin(), ring.end());
    return ring;
}

// Starts at step 1 because the ring is expected to end with from already; adding it again would
// double the point. The last step lands on to.
void AppendQuad(Ring& ring, Vec from, Vec control, Vec to, int steps) {
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / steps, u = 1 - t;
        ring.push_back(from * (u * u) + control * (2 * u * t) + to * (t * t));
    }
}

// ---- noise ---------------------------------------------------------------------------------------

float Hash(int x, int y, int seed) {
    // Unsigned arithmetic wraps by definition, so negative coordinates and large products give the
    // same result on every run.
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u +
                      static_cast<std::uint32_t>(y) * 668265263u +
                      static_cast<std::uint32_t>(seed) * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    // Keeps 24 bits, which a float holds exactly, and maps them to 0 to 1 with both ends included.
    return (h & 0xffffff) / static_cast<float>(0xffffff);
}

float ValueNoise(float x, float y, int seed) {
    // A plain cast would round towards zero and mirror the noise around 0. With floor, -0.3 falls
    // in cell -1 at position 0.7.
    const int ix = static_cast<int>(std::floor(x)), iy = static_cast<int>(std::floor(y));
    const float fx = x - ix, fy = y - iy;
    // These weights are flat at the cell borders, so neighbouring cells meet without a crease.
    const float sx = fx * fx * (3 - 2 * fx), sy = fy * fy * (3 - 2 * fy);
    const float top = Hash(ix, iy, seed) + (Hash(ix + 1, iy, seed) - Hash(ix, iy, seed)) * sx;
    const float bottom = Hash(ix, iy + 1, seed) + (Hash(ix + 1, iy + 1, seed) - Hash(ix, iy + 1, seed)) * sx;
    return top + (bottom - top) * sy;
}

// Adds octaves of finer and weaker noise, then divides by the summed amplitudes so the result
// stays within 0 to 1. Five octaves sum to 0.96875. At least one octave is needed, or this divides
// zero by zero.
float Fbm(float x, float y, int seed, int octaves) {
    float sum = 0, amplitude = 0.5f, total = 0;
    for (int i = 0; i < octaves; ++i) {
        // A separate seed per octave keeps the finer layers from being shrunken copies of the
        // first.
        sum += ValueNoise(x, y, seed + i * 17) * amplitude;
        total += amplitude;
        x *= 2.03f;
        y *= 2.03f;
        amplitude *= 0.5f;
    }
    return sum / total;
}

// ---- placement -----------------------------------------------------------------------------------

Vec Placement::ToImage(Vec local) const {
    // Works in a fixed order: shift by the pivot, scale and flip, rotate, then move to origin.
    // ToLocal undoes the same steps backwards, so a change to one needs the matching change in the
    // other.
    const float dx = (local.x - pivot.x) * scale;
    const float dy = (flipY ? -(local.y - pivot.y) : (local.y - pivot.y)) * scale * yScale;
    const float c = std::cos(angle), s = std::sin(angle);
    // Counter-clockwise on screen, where y grows downwards.
    return {origin.x + dx * c + dy * s, origin.y - dx * s + dy * c};
}

// scale and yScale must not be 0. With pivot (118, 0), origin (128, 116), scale 0.66 and no
// rotation, local (18, 0) lands at (62, 116), and from there -66 / 0.66 leads back to 18.
Vec Placement::ToLocal(Vec image) const {
    const float c = std::cos(angle), s = std::sin(angle);
    const float ix = image.x - origin.x, iy = image.y - origin.y;
    const float dx = ix * c - iy * s, dy = ix * s + iy * c;
    return {pivot.x + dx / scale, pivot.y + (flipY ? -dy : dy) / (scale * yScale)};
}

// Keeps the order of the points. flipY reverses the direction of every ring alike, so holes
// survive as long as the rings of one shape share a placement.
Ring Placement::ToImage(const Ring& ring) const {
    Ring out;
    out.reserve(ring.size());
    for (Vec p : ring)
        out.push_back(ToImage(p));
    return out;
}

} // namespace assetgen
