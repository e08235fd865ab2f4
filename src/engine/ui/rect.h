// Rectangles and 2D affine maps of the interface. Interface space follows the screen: x right,
// y down, origin top left.
#pragma once
#include <array>
#include <cmath>

#include "core/math.h"

namespace eng {

struct Rect {
    float x = 0.0f, y = 0.0f;           // top-left corner
    float width = 0.0f, height = 0.0f;  // a negative or zero size holds no point

    vec2 min() const { return {x, y}; }
    vec2 max() const { return {x + width, y + height}; }
    vec2 size() const { return {width, height}; }
    vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    // Half-open, so two widgets that share an edge never both hold a point on it.
    bool Contains(vec2 p) const {
        return width > 0.0f && height > 0.0f && p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    static Rect MinMax(vec2 lo, vec2 hi) { return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y}; }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// p' = (a c) p + t
//      (b d)
struct Affine2 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f;
    vec2 t{0.0f};

    vec2 Apply(vec2 p) const { return {a * p.x + c * p.y + t.x, b * p.x + d * p.y + t.y}; }
    vec2 ApplyVector(vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Affine2 operator*(const Affine2& o) const {
        return {a * o.a + c * o.b, b * o.a + d * o.b, a * o.c + c * o.d, b * o.c + d * o.d, Apply(o.t)};
    }
    float Determinant() const { return a * d - b * c; }
    // False (and `out` untouched) when the map squashes the plane, as a zero scale does.
    bool Invert(Affine2& out) const {
        const float det = Determinant();
        if (!(std::abs(det) > 1e-12f)) return false;
        const float inv = 1.0f / det;
        Affine2 r{d * inv, -b * inv, -c * inv, a * inv, {0.0f, 0.0f}};
        r.t = -r.ApplyVector(t);
        out = r;
        return true;
    }
    bool IsIdentity() const { return a == 1.0f && b == 0.0f && c == 0.0f && d == 1.0f && t == vec2(0.0f); }

    static Affine2 Translate(vec2 v) { return {1, 0, 0, 1, v}; }
    static Affine2 Scale(vec2 s) { return {s.x, 0, 0, s.y, {0, 0}}; }
    // Counterclockwise on screen for a positive angle.
    static Affine2 Rotate(float radians) {
        const float cs = std::cos(radians), sn = std::sin(radians);
        return {cs, -sn, sn, cs, {0, 0}};
    }
};

// The four corners of `r` through `m`: top left, top right, bottom right, bottom left.
inline std::array<vec2, 4> Corners(const Rect& r, const Affine2& m) {
    return {m.Apply({r.x, r.y}), m.Apply({r.x + r.width, r.y}), m.Apply({r.x + r.width, r.y + r.height}),
            m.Apply({r.x, r.y + r.height})};
}

}  // namespace eng
