// A tiny software rasteriser: anti-aliased polygon coverage, colour blending and value noise.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace assetgen {

struct Vec {
    float x = 0, y = 0;
};

inline Vec operator+(Vec a, Vec b) {
    return {a.x + b.x, a.y + b.y};
}
inline Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y};
}
inline Vec operator*(Vec a, float k) {
    return {a.x * k, a.y * k};
}

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

// "#rrggbb"; the content check has made sure of the form.
Rgba Hex(const std::string& text);
Rgba Mix(Rgba a, Rgba b, float t);
Rgba Shade(Rgba c, float factor); // scales the colour, keeps alpha
Rgba WithAlpha(Rgba c, float alpha);

float Clamp01(float v);
float SmoothStep(float edge0, float edge1, float v);

using Ring = std::vector<Vec>;
enum class FillRule { NonZero, EvenOdd };

// Fraction of each pixel that a set of rings covers, computed on four sub-scanlines per row with
// exact horizontal overlap.
class Coverage {
public:
    Coverage(int width, int height, const std::vector<Ring>& rings, FillRule rule = FillRule::NonZero);

    float At(int x, int y) const { return values_[static_cast<std::size_t>(y) * width_ + x]; }
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The rows and columns that may hold coverage.
    int MinY() const { return minY_; }
    int MaxY() const { return maxY_; }
    int MinX() const { return minX_; }
    int MaxX() const { return maxX_; }

    // The coverage grown by `radius` pixels (the largest value nearby): an outline behind a shape.
    Coverage Grown(int radius) const;

private:
    Coverage(int width, int height) : width_(width), height_(height), values_(std::size_t(width) * height) {}
    void AddSpan(std::vector<float>& row, float from, float to, float weight) const;

    int width_, height_;
    int minY_ = 0, maxY_ = -1, minX_ = 0, maxX_ = -1;
    std::vector<float> values_;
};

class Image {
public:
    Image(int width, int height)
        : width_(width), height_(height), pixels_(std::size_t(width) * height, Rgba{0, 0, 0, 0}) {}

    int Width() const { return width_; }
    int Height() const { return height_; }
    Rgba& At(int x, int y) { return pixels_[static_cast<std::size_t>(y) * width_ + x]; }

    // Source-over blending of a colour with the given coverage.
    void Blend(int x, int y, Rgba colour, float coverage);

    void Fill(const Coverage& coverage, Rgba colour);
    // The colour function gets pixel centres in image coordinates.
    void Fill(const Coverage& coverage, const std::function<Rgba(float, float)>& colour);
    void FillAll(const std::function<Rgba(float, float)>& colour);

    std::vector<std::uint8_t> Bytes() const; // RGBA, 8 bits each

private:
    int width_, height_;
    std::vector<Rgba> pixels_;
};

// Call once before writing pictures from several threads: fixes the encoder's speed settings.
void SetUpPngWriter();
bool WritePng(const Image& image, const std::string& path);

// Shapes, as rings of points.
Ring Circle(Vec centre, float radius, int points = 48);
Ring Ellipse(Vec centre, float rx, float ry, float angle = 0, int points = 48);
Ring RoundedRect(float x0, float y0, float x1, float y1, float radius);
Ring Star(Vec centre, float outer, float inner, int spikes, float angle = -1.5708f);
Ring Reversed(Ring ring);
void AppendQuad(Ring& ring, Vec from, Vec control, Vec to, int steps = 12); // excludes `from`

// Deterministic noise in [0, 1].
float Hash(int x, int y, int seed);
float ValueNoise(float x, float y, int seed);
float Fbm(float x, float y, int seed, int octaves = 4);

// Places a drawing made in its own units into the picture: rotate, scale, move.
struct Placement {
    Vec pivot;       // the drawing's point that lands on `origin`
    Vec origin;      // in image pixels
    float angle = 0; // radians, counter-clockwise on screen
    float scale = 1;
    float yScale = 1;  // extra stretch across the drawing's length
    bool flipY = true; // drawings use y up

    Vec ToImage(Vec local) const;
    Vec ToLocal(Vec image) const;
    Ring ToImage(const Ring& ring) const;
};

} // namespace assetgen
