/*
 * Converts between rotations and Euler angles, builds rotations from directions, and measures or
 * limits the turn between two rotations. Directions too short or too parallel to define an axis
 * are caught before the division that needs them, and give identity or a substitute axis.
 * RotateTowards takes its step fraction from AngleBetween.
 */
#include "core/math.h"

#include <cmath>

namespace eng {

quat EulerDegrees(const vec3& degrees) {
    const vec3 r = glm::radians(degrees);
    const quat qx = glm::angleAxis(r.x, axis::right);
    const quat qy = glm::angleAxis(r.y, axis::up);
    const quat qz = glm::angleAxis(r.z, axis::forward);
    return qy * qx * qz;
}

static float Wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative angle such as -1e-9 rounds to exactly 360 in the addition above; this brings
    // it back to 0.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

vec3 ToEulerDegrees(const quat& q) {
    // Decompose R = Ry * Rx * Rz.
    const glm::mat3 m = glm::mat3_cast(q);
    // m[col][row]
    const float sx = -m[2][1];
    float x, y, z;
    if (std::abs(sx) < 0.9999f) {
        x = std::asin(glm::clamp(sx, -1.0f, 1.0f));
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Here Y and Z turn about the same line, so only their combination can be recovered. Z
        // becomes 0 and Y takes the rest: (90, 50, 20) comes back as about (90, 30, 0).
        x = sx > 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
        y = std::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return {Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z))};
}

quat LookRotation(const vec3& forward, const vec3& up) {
    const float len = glm::length(forward);
    if (len < 1e-6f) return kIdentity;
    const vec3 f = forward / len;
    vec3 r = glm::cross(up, f);
    if (glm::length(r) < 1e-6f) {
        // Looking straight up or down: any right vector will do.
        r = glm::cross(axis::forward, f);
        // Reached when `up` and `forward` both lie along Z.
        if (glm::length(r) < 1e-6f) r = axis::right;
    }
    r = glm::normalize(r);
    const vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f);
    return glm::normalize(glm::quat_cast(m));
}

quat FromToRotation(const vec3& from, const vec3& to) {
    const float lf = glm::length(from), lt = glm::length(to);
    if (lf < 1e-12f || lt < 1e-12f) return kIdentity;
    const vec3 a = from / lf, b = to / lt;
    const float d = glm::dot(a, b);
    const vec3 c = glm::cross(a, b);
    const float s = glm::length(c);
    if (s < 1e-7f) {
        if (d > 0.0f) return kIdentity;
        // For a half turn the cross product gives no axis, so one is made from X, or from Z when
        // `a` itself lies along X.
        vec3 side = glm::cross(axis::right, a);
        if (glm::dot(side, side) < 1e-6f) side = glm::cross(axis::forward, a);
        return glm::angleAxis(glm::pi<float>(), glm::normalize(side));
    }
    // atan2 keeps small angles exact where acos of a dot near 1 loses them.
    return glm::angleAxis(std::atan2(s, d), c / s);
}

float AngleBetween(const quat& a, const quat& b) {
    const quat rel = glm::conjugate(a) * b;
    const float s = glm::length(vec3(rel.x, rel.y, rel.z));
    // q and -q are the same rotation; the absolute value picks the shorter way and keeps the
    // result within 180.
    return glm::degrees(2.0f * std::atan2(s, std::abs(rel.w)));
}

quat RotateTowards(const quat& from, const quat& to, float maxDegrees) {
    const float angle = AngleBetween(from, to);
    if (angle <= std::max(maxDegrees, 0.0f)) return to;
    if (maxDegrees <= 0.0f) return from;
    // The angle is above a positive step here, so the fraction is below 1: 30 of 90 degrees gives
    // 1/3.
    return glm::normalize(glm::slerp(from, to, maxDegrees / angle));
}

}  // namespace eng
