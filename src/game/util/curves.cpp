/*
 * Computes Bézier points by nesting linear interpolations, each degree blending two curves of the
 * degree below, and easing values from plain polynomials. The functions keep no state, and each
 * easing maps 0 to 0 and 1 to 1.
 */
#include "game/util/curves.h"

namespace menagerie {

namespace BezierCurve {

eng::vec3 Lerp(const eng::vec3& a, const eng::vec3& b, float t) { return a + (b - a) * t; }

eng::vec3 QuadraticCurve(const eng::vec3& a, const eng::vec3& b, const eng::vec3& c, float t) {
    // The curve starts at a and ends at c but is only drawn towards b: for 0, 10, 0 at t = 0.5
    // both inner points are 5, and so is the result.
    return Lerp(Lerp(a, b, t), Lerp(b, c, t), t);
}

eng::vec3 CubicCurve(const eng::vec3& a, const eng::vec3& b, const eng::vec3& c, const eng::vec3& d, float t) {
    return Lerp(QuadraticCurve(a, b, c, t), QuadraticCurve(b, c, d, t), t);
}

}  // namespace BezierCurve

namespace UtilsEase {

float InQuad(float t) { return t * t; }
float OutQuad(float t) { return t * (2.0f - t); }
// Both halves give 0.5 at t = 0.5, so there is no jump; t = 0.75 gives 2.5 * 0.75 - 1 = 0.875.
float InOutQuad(float t) { return t < 0.5f ? 2.0f * t * t : (4.0f - 2.0f * t) * t - 1.0f; }

float InCubic(float t) { return t * t * t; }
float OutCubic(float t) {
    const float u = t - 1.0f;
    return u * u * u + 1.0f;
}
float InOutCubic(float t) {
    if (t < 0.5f) return 4.0f * t * t * t;
    const float u = 2.0f * t - 2.0f;
    return (t - 1.0f) * u * u + 1.0f;
}

float InQuart(float t) { return t * t * t * t; }
float OutQuart(float t) {
    const float u = t - 1.0f;
    return 1.0f - u * u * u * u;
}
float InOutQuart(float t) {
    if (t < 0.5f) return 8.0f * t * t * t * t;
    const float u = t - 1.0f;
    // The even power is positive for negative u, so it is subtracted; the odd power in InOutQuint
    // keeps the sign and is added.
    return 1.0f - 8.0f * u * u * u * u;
}

float InQuint(float t) { return t * t * t * t * t; }
float OutQuint(float t) {
    const float u = t - 1.0f;
    return u * u * u * u * u + 1.0f;
}
float InOutQuint(float t) {
    if (t < 0.5f) return 16.0f * t * t * t * t * t;
    const float u = t - 1.0f;
    return 1.0f + 16.0f * u * u * u * u * u;
}

}  // namespace UtilsEase

}  // namespace menagerie
