// Overlap, containment and ray tests on the quads that trigger areas occupy in world space.
#include "platform/geometry.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {

// Tests convex quads against points, rays and each other using corner arithmetic alone.
// QuadsOverlap must try the edge normals of both quads, since a gap may show only on one quad's
// axes. RayQuadDistance asks QuadContains first, so the edge crossings matter only for a start
// outside.
float Cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}

// Projects both quads on each edge normal of the first; a gap on any axis separates them.
bool SeparatedByEdgesOf(const Quad& p, const Quad& q) {
    for (int i = 0; i < 4; ++i) {
        const Vec2 edge = p[(i + 1) % 4] - p[i];
        // Not normalised: both quads are scaled alike on it, and only the order of the ranges
        // matters.
        const Vec2 axis{-edge.y, edge.x};
        float pMin = std::numeric_limits<float>::max(), pMax = -pMin;
        float qMin = pMin, qMax = -pMin;
        for (const Vec2& v : p) {
            const float s = v.x * axis.x + v.y * axis.y;
            pMin = std::min(pMin, s), pMax = std::max(pMax, s);
        }
        for (const Vec2& v : q) {
            const float s = v.x * axis.x + v.y * axis.y;
            qMin = std::min(qMin, s), qMax = std::max(qMax, s);
        }
        if (pMax < qMin || qMax < pMin) return true;
    }
    return false;
}

} // namespace

bool QuadContains(const Quad& q, Vec2 p) {
    bool anyPositive = false, anyNegative = false;
    for (int i = 0; i < 4; ++i) {
        const float side = Cross(q[(i + 1) % 4] - q[i], p - q[i]);
        anyPositive |= side > 1e-6f;
        anyNegative |= side < -1e-6f;
    }
    // Mixed signs mean outside, so either winding works, and points on an edge count as inside.
    return !(anyPositive && anyNegative);
}

bool QuadsOverlap(const Quad& p, const Quad& q) {
    return !SeparatedByEdgesOf(p, q) && !SeparatedByEdgesOf(q, p);
}

float RayQuadDistance(const Quad& q, Vec2 origin, Vec2 dir) {
    if (QuadContains(q, origin)) return 0;
    float best = -1;
    for (int i = 0; i < 4; ++i) {
        const Vec2 a = q[i], e = q[(i + 1) % 4] - q[i];
        const float denom = Cross(dir, e);
        if (std::fabs(denom) < 1e-9f) continue;
        const Vec2 ao = a - origin;
        // t runs along the ray, u along the edge. From (0, 0) towards (1, 0), an edge from (5, -1)
        // to (5, 1) gives t = 5 and u = 0.5.
        const float t = Cross(ao, e) / denom;
        const float u = Cross(ao, dir) / denom;
        if (t >= 0 && u >= 0 && u <= 1 && (best < 0 || t < best)) best = t;
    }
    return best;
}

} // namespace platform
