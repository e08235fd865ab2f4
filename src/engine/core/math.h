// Math aliases used throughout the engine and the game.
#pragma once
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace eng {

using vec2 = glm::vec2;
using vec3 = glm::vec3;
using vec4 = glm::vec4;
using ivec2 = glm::ivec2;
using ivec4 = glm::ivec4;
using quat = glm::quat;
using mat4 = glm::mat4;

// RGBA, each channel nominally 0..1.
struct color {
    float r = 1.0f, g = 1.0f, b = 1.0f, a = 1.0f;
    constexpr color() = default;
    constexpr color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    friend constexpr bool operator==(const color&, const color&) = default;
    constexpr color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr color operator+(const color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }
    constexpr color operator-(const color& o) const { return {r - o.r, g - o.g, b - o.b, a - o.a}; }
    static constexpr color white() { return {1, 1, 1, 1}; }
    static constexpr color black() { return {0, 0, 0, 1}; }
    static constexpr color clear() { return {0, 0, 0, 0}; }
};

inline color Lerp(const color& a, const color& b, float t) { return a + (b - a) * t; }

namespace axis {
inline constexpr vec3 right{1, 0, 0};
inline constexpr vec3 up{0, 1, 0};
inline constexpr vec3 forward{0, 0, 1};
}  // namespace axis

inline const quat kIdentity{1.0f, 0.0f, 0.0f, 0.0f};

// Rotation from Euler angles in degrees, applied Z, then X, then Y (the usual game-engine order).
quat EulerDegrees(const vec3& degrees);
// The inverse of EulerDegrees, each angle in [0, 360).
vec3 ToEulerDegrees(const quat& q);
// Rotation that turns +Z to look along `forward` with `up` as close to up as possible.
quat LookRotation(const vec3& forward, const vec3& up = axis::up);
// The rotation that turns direction `from` onto direction `to` the shortest way (any length;
// identity when either is zero). Opposite directions turn half a circle about an axis at right
// angles to them.
quat FromToRotation(const vec3& from, const vec3& to);
// The angle between two rotations, the shortest way round. [Units: degrees] 0..180
float AngleBetween(const quat& a, const quat& b);
// `from` turned towards `to` by at most `maxDegrees` the shortest way; `to` itself once it is
// that close. A negative step counts as 0.
quat RotateTowards(const quat& from, const quat& to, float maxDegrees);

}  // namespace eng

namespace eng {

struct Ray {
    vec3 origin{0.0f};
    vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
    vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A plane through `point` with unit `normal`. Raycast gives the distance along the ray, or
// nothing when the ray is parallel to the plane or points away from it.
struct Plane {
    vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;  // signed distance of the origin along the normal, negated
    Plane() = default;
    Plane(const vec3& n, const vec3& point)
        : normal(glm::normalize(n)), distance(-glm::dot(glm::normalize(n), point)) {}
    bool Raycast(const Ray& ray, float& enter) const {
        const float denom = glm::dot(normal, ray.direction);
        if (std::abs(denom) < 1e-7f) {
            enter = 0.0f;
            return false;
        }
        enter = -(glm::dot(normal, ray.origin) + distance) / denom;
        return enter > 0.0f;
    }
    float GetDistanceToPoint(const vec3& p) const { return glm::dot(normal, p) + distance; }
};

}  // namespace eng
