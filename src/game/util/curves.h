// Bézier points by repeated interpolation, and polynomial easing functions.
#pragma once
#include "core/math.h"

namespace menagerie {

namespace BezierCurve {
// a + (b - a) * t per axis; t is not clamped, so it extrapolates outside [0, 1].
eng::vec3 Lerp(const eng::vec3& a, const eng::vec3& b, float t);
eng::vec3 QuadraticCurve(const eng::vec3& a, const eng::vec3& b, const eng::vec3& c, float t);
eng::vec3 CubicCurve(const eng::vec3& a, const eng::vec3& b, const eng::vec3& c, const eng::vec3& d, float t);
}  // namespace BezierCurve

// For t in [0, 1]; the InOut forms switch halves at 0.5, which takes the second half.
namespace UtilsEase {
float InQuad(float t);
float OutQuad(float t);
float InOutQuad(float t);
float InCubic(float t);
float OutCubic(float t);
float InOutCubic(float t);
float InQuart(float t);
float OutQuart(float t);
float InOutQuart(float t);
float InQuint(float t);
float OutQuint(float t);
float InOutQuint(float t);
}  // namespace UtilsEase

}  // namespace menagerie
