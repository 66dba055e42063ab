// Small value types of the 2D engine: vectors, colours and the affine transform of the scene.
#pragma once

#include <array>
#include <cmath>

namespace platform {

struct Vec2 {
    float x = 0, y = 0;
    Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    Vec2 operator*(float s) const { return {x * s, y * s}; }
    bool operator==(const Vec2&) const = default;
};

struct Vec3 {
    float x = 0, y = 0, z = 0;
    bool operator==(const Vec3&) const = default;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

// Row-major 2x3 affine matrix: (x, y) -> (a*x + b*y + tx, c*x + d*y + ty).
struct Affine {
    float a = 1, b = 0, tx = 0;
    float c = 0, d = 1, ty = 0;

    static Affine Translate(Vec2 t) { return {1, 0, t.x, 0, 1, t.y}; }
    static Affine Rotate(float degrees) {
        const float r = degrees * 3.14159265358979f / 180.0f;
        const float cs = std::cos(r), sn = std::sin(r);
        return {cs, -sn, 0, sn, cs, 0};
    }
    static Affine Scale(Vec2 s) { return {s.x, 0, 0, 0, s.y, 0}; }

    Affine operator*(const Affine& o) const {
        return {a * o.a + b * o.c, a * o.b + b * o.d, a * o.tx + b * o.ty + tx,
                c * o.a + d * o.c, c * o.b + d * o.d, c * o.tx + d * o.ty + ty};
    }
    Vec2 Apply(Vec2 p) const { return {a * p.x + b * p.y + tx, c * p.x + d * p.y + ty}; }
    // Singular matrices (an object scaled to 0) have no inverse; the identity stands in.
    Affine Inverse() const {
        const float det = a * d - b * c;
        if (std::fabs(det) < 1e-12f) return {};
        const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return {ia, ib, -(ia * tx + ib * ty), ic, id, -(ic * tx + id * ty)};
    }
};

// A convex quadrilateral in world space, corners counter-clockwise from the bottom left.
using Quad = std::array<Vec2, 4>;

bool QuadContains(const Quad& q, Vec2 p);
bool QuadsOverlap(const Quad& p, const Quad& q);
// Distance along the ray from origin in unit direction dir to the quad; negative when missed.
float RayQuadDistance(const Quad& q, Vec2 origin, Vec2 dir);

} // namespace platform
