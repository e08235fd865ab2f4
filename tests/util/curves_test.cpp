/*
 * Checks the curve and easing functions against values worked out separately. The Bezier curves
 * are compared at their ends and at the middle, where the weights are simple fractions. The easing
 * functions share one table that pairs each with its formula in double precision, so one loop
 * tests them all.
 */
#include <gtest/gtest.h>

#include <functional>

#include "game/util/curves.h"

using namespace menagerie;
using eng::vec3;

namespace {
void ExpectNear(const vec3& a, const vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}
}  // namespace

TEST(BezierCurve, LerpExtrapolatesAndCurvesPassThroughTheirEnds) {
    const vec3 a{0, 0, 0}, b{2, 4, 0}, c{4, 0, 2}, d{8, 8, 8};
    ExpectNear(BezierCurve::Lerp(a, b, 0.25f), {0.5f, 1, 0});
    // t is not clamped: 2 goes as far again beyond b, and -1 goes the same distance back behind a.
    ExpectNear(BezierCurve::Lerp(a, b, 2.0f), {4, 8, 0});
    ExpectNear(BezierCurve::Lerp(a, b, -1.0f), {-2, -4, 0});

    ExpectNear(BezierCurve::QuadraticCurve(a, b, c, 0.0f), a);
    ExpectNear(BezierCurve::QuadraticCurve(a, b, c, 1.0f), c);
    // At one half the weights (1 - t)^2, 2t(1 - t) and t^2 are 0.25, 0.5 and 0.25.
    ExpectNear(BezierCurve::QuadraticCurve(a, b, c, 0.5f), a * 0.25f + b * 0.5f + c * 0.25f);

    ExpectNear(BezierCurve::CubicCurve(a, b, c, d, 0.0f), a);
    ExpectNear(BezierCurve::CubicCurve(a, b, c, d, 1.0f), d);
    // The cubic weights at one half are 1, 3, 3 and 1 eighths.
    ExpectNear(BezierCurve::CubicCurve(a, b, c, d, 0.5f), a * 0.125f + b * 0.375f + c * 0.375f + d * 0.125f);
}

TEST(UtilsEase, MatchTheirFormulasAndMapZeroToZeroAndOneToOne) {
    struct Case {
        const char* name;
        float (*f)(float);
        std::function<double(double)> formula;
    };
    const Case cases[] = {
        {"InQuad", UtilsEase::InQuad, [](double t) { return t * t; }},
        {"OutQuad", UtilsEase::OutQuad, [](double t) { return t * (2 - t); }},
        {"InOutQuad", UtilsEase::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : (4 - 2 * t) * t - 1; }},
        {"InCubic", UtilsEase::InCubic, [](double t) { return t * t * t; }},
        {"OutCubic", UtilsEase::OutCubic, [](double t) { return (t - 1) * (t - 1) * (t - 1) + 1; }},
        {"InOutCubic", UtilsEase::InOutCubic,
         [](double t) { return t < 0.5 ? 4 * t * t * t : (t - 1) * (2 * t - 2) * (2 * t - 2) + 1; }},
        {"InQuart", UtilsEase::InQuart, [](double t) { return t * t * t * t; }},
        {"OutQuart", UtilsEase::OutQuart, [](double t) { return 1 - (t - 1) * (t - 1) * (t - 1) * (t - 1); }},
        {"InOutQuart", UtilsEase::InOutQuart,
         [](double t) { return t < 0.5 ? 8 * t * t * t * t : 1 - 8 * (t - 1) * (t - 1) * (t - 1) * (t - 1); }},
        {"InQuint", UtilsEase::InQuint, [](double t) { return t * t * t * t * t; }},
        {"OutQuint", UtilsEase::OutQuint, [](double t) { return (t - 1) * (t - 1) * (t - 1) * (t - 1) * (t - 1) + 1; }},
        {"InOutQuint", UtilsEase::InOutQuint,
         [](double t) {
             return t < 0.5 ? 16 * t * t * t * t * t : 1 + 16 * (t - 1) * (t - 1) * (t - 1) * (t - 1) * (t - 1);
         }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.f(0.0f), 0.0f) << c.name;
        EXPECT_NEAR(c.f(1.0f), 1.0f, 1e-6f) << c.name;
        // 0.49, 0.5 and 0.51 sit around the point where the InOut functions change from one half
        // to the other.
        for (double t : {0.1, 0.3, 0.49, 0.5, 0.51, 0.7, 0.9})
            EXPECT_NEAR(c.f(static_cast<float>(t)), c.formula(t), 1e-6) << c.name << " at " << t;
    }
    // Both halves must meet here: 2 * 0.25 and 4 * 0.125 are each 0.5, so there is no jump.
    EXPECT_NEAR(UtilsEase::InOutQuad(0.5f), 0.5f, 1e-7f);
    EXPECT_NEAR(UtilsEase::InOutCubic(0.5f), 0.5f, 1e-7f);
}
