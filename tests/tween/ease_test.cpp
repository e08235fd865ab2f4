/*
 * Checks the easing functions against formulas computed separately in double precision, then their
 * limits, parameters and names, and finally animation curves and tweens that use custom easing.
 * The reference table pairs an ease with its formula, and one test walks it over fixed sample
 * points. The Flash eases have no entry there and get hand-worked cases instead. The last test
 * steps real tweens through the TweenTest fixture to show that a function or a curve reaches the
 * tweened value.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "tween/ease.h"
#include "tween_fixture.h"

using namespace eng;

namespace {

const double kPi = std::acos(-1.0);

double Bounce(double t) {
    if (t < 1 / 2.75) return 7.5625 * t * t;
    if (t < 2 / 2.75) return 7.5625 * (t - 1.5 / 2.75) * (t - 1.5 / 2.75) + 0.75;
    if (t < 2.5 / 2.75) return 7.5625 * (t - 2.25 / 2.75) * (t - 2.25 / 2.75) + 0.9375;
    return 7.5625 * (t - 2.625 / 2.75) * (t - 2.625 / 2.75) + 0.984375;
}

// Penner's closed forms with begin 0, change 1 and duration 1, written out independently.
struct ClosedForm {
    Ease ease;
    std::function<double(double)> f;
};
const std::vector<ClosedForm>& ClosedForms() {
    // Built on the first call and kept, so callers can hold the returned reference.
    static const std::vector<ClosedForm> forms = {
        {Ease::Linear, [](double t) { return t; }},
        {Ease::InSine, [](double t) { return 1 - std::cos(t * kPi / 2); }},
        {Ease::OutSine, [](double t) { return std::sin(t * kPi / 2); }},
        {Ease::InOutSine, [](double t) { return (1 - std::cos(kPi * t)) / 2; }},
        {Ease::InQuad, [](double t) { return t * t; }},
        {Ease::OutQuad, [](double t) { return 1 - (1 - t) * (1 - t); }},
        {Ease::InOutQuad, [](double t) { return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2; }},
        {Ease::InCubic, [](double t) { return t * t * t; }},
        {Ease::OutCubic, [](double t) { return 1 - std::pow(1 - t, 3); }},
        {Ease::InOutCubic, [](double t) { return t < 0.5 ? 4 * t * t * t : 1 - std::pow(-2 * t + 2, 3) / 2; }},
        {Ease::InQuart, [](double t) { return std::pow(t, 4); }},
        {Ease::OutQuart, [](double t) { return 1 - std::pow(1 - t, 4); }},
        {Ease::InOutQuart, [](double t) { return t < 0.5 ? 8 * std::pow(t, 4) : 1 - std::pow(-2 * t + 2, 4) / 2; }},
        {Ease::InQuint, [](double t) { return std::pow(t, 5); }},
        {Ease::OutQuint, [](double t) { return 1 - std::pow(1 - t, 5); }},
        {Ease::InOutQuint, [](double t) { return t < 0.5 ? 16 * std::pow(t, 5) : 1 - std::pow(-2 * t + 2, 5) / 2; }},
        {Ease::InExpo, [](double t) { return t == 0 ? 0 : std::pow(2, 10 * t - 10); }},
        {Ease::OutExpo, [](double t) { return t == 1 ? 1 : 1 - std::pow(2, -10 * t); }},
        {Ease::InOutExpo,
         [](double t) {
             // The ends are set apart because the formula misses them: at t = 0 it gives 2^-10 /
             // 2, about 0.0005, far more than the 2e-5 the comparison allows.
             if (t == 0 || t == 1) return t;
             return t < 0.5 ? std::pow(2, 20 * t - 10) / 2 : (2 - std::pow(2, -20 * t + 10)) / 2;
         }},
        {Ease::InCirc, [](double t) { return 1 - std::sqrt(1 - t * t); }},
        {Ease::OutCirc, [](double t) { return std::sqrt(1 - (t - 1) * (t - 1)); }},
        {Ease::InOutCirc,
         [](double t) {
             return t < 0.5 ? (1 - std::sqrt(1 - 4 * t * t)) / 2 : (std::sqrt(1 - std::pow(-2 * t + 2, 2)) + 1) / 2;
         }},
        {Ease::InBack, [](double t) { return 2.70158 * t * t * t - 1.70158 * t * t; }},
        {Ease::OutBack, [](double t) { return 1 + 2.70158 * std::pow(t - 1, 3) + 1.70158 * std::pow(t - 1, 2); }},
        {Ease::InOutBack,
         [](double t) {
             // The InOut form scales the overshoot by 1.525, giving about 2.595, and each half
             // then runs the Back shape at double speed and half height.
             const double c2 = 1.70158 * 1.525;
             return t < 0.5 ? (std::pow(2 * t, 2) * ((c2 + 1) * 2 * t - c2)) / 2
                            : (std::pow(2 * t - 2, 2) * ((c2 + 1) * (t * 2 - 2) + c2) + 2) / 2;
         }},
        // Amplitude 1 and period 0.3 (0.45 for InOut): the shift is a quarter period.
        {Ease::InElastic,
         [](double t) {
             // At t = 0 the formula yields about -0.0005 instead of 0, so the ends are returned
             // directly here too.
             if (t == 0 || t == 1) return t;
             return -std::pow(2, 10 * t - 10) * std::sin((t - 1 - 0.075) * 2 * kPi / 0.3);
         }},
        {Ease::OutElastic,
         [](double t) {
             if (t == 0 || t == 1) return t;
             return std::pow(2, -10 * t) * std::sin((t - 0.075) * 2 * kPi / 0.3) + 1;
         }},
        {Ease::InOutElastic,
         [](double t) {
             if (t == 0 || t == 1) return t;
             // Here u runs from -1 to 1 and changes sign halfway. At u = 0 the sine is -1 in both
             // branches, giving 0.5 from the left and -0.5 + 1 = 0.5 from the right, so the halves
             // join.
             const double u = 2 * t - 1, s = 0.45 / 4;
             return u < 0 ? -0.5 * std::pow(2, 10 * u) * std::sin((u - s) * 2 * kPi / 0.45)
                          : 0.5 * std::pow(2, -10 * u) * std::sin((u - s) * 2 * kPi / 0.45) + 1;
         }},
        {Ease::InBounce, [](double t) { return 1 - Bounce(1 - t); }},
        {Ease::OutBounce, [](double t) { return Bounce(t); }},
        {Ease::InOutBounce,
         [](double t) { return t < 0.5 ? (1 - Bounce(1 - 2 * t)) / 2 : (1 + Bounce(2 * t - 1)) / 2; }},
    };
    return forms;
}

bool IsFlash(Ease e) { return e == Ease::Flash || e == Ease::InFlash || e == Ease::OutFlash || e == Ease::InOutFlash; }

}  // namespace

TEST(Ease, MatchesThePennerClosedForms) {
    const double points[] = {0.0, 0.05, 0.1, 0.25, 0.3, 0.45, 0.5, 0.55, 0.7, 0.75, 0.9, 0.95, 1.0};
    // An ease added to the enum without a formula in the table fails here, instead of silently
    // going untested.
    ASSERT_EQ(ClosedForms().size(), static_cast<size_t>(kEaseCount - 4));  // all but Flash
    for (const auto& form : ClosedForms())
        for (double t : points)
            EXPECT_NEAR(EvaluateEase(form.ease, static_cast<float>(t)), form.f(t), 2e-5)
                << EaseName(form.ease) << " at " << t;
}

TEST(Ease, EveryEaseStartsAtZeroAndEndsAtOne) {
    for (int i = 0; i < kEaseCount; ++i) {
        const auto e = static_cast<Ease>(i);
        // The start is compared exactly, while the end is allowed a small rounding error.
        EXPECT_EQ(EvaluateEase(e, 0.0f), 0.0f) << EaseName(e);
        // Flash by default strokes out and back.
        EXPECT_NEAR(EvaluateEase(e, 1.0f), IsFlash(e) ? 0.0f : 1.0f, 1e-6f) << EaseName(e);
        // Progress outside the tween is clamped.
        EXPECT_EQ(EvaluateEase(e, -0.5f), EvaluateEase(e, 0.0f)) << EaseName(e);
        // Both sides go through the same function, so clamped progress must give the identical
        // float and no tolerance is needed.
        EXPECT_EQ(EvaluateEase(e, 1.5f), EvaluateEase(e, 1.0f)) << EaseName(e);
    }
}

// Leaving out the last two arguments of EvaluateEase selects the default shape. With overshoot 0,
// InBack at 0.3 is 0.3 cubed, or 0.027.
TEST(Ease, BackOvershootAndElasticShapeAreParameters) {
    // Overshoot 0 takes the swing out: InBack becomes InCubic.
    EXPECT_NEAR(EvaluateEase(Ease::InBack, 0.3f, 0.0f, 0.0f), 0.027f, 1e-6f);
    // The default overshoot dips about 10% below the start.
    float lowest = 1.0f;
    // The dip lies near t = 0.42, where the curve is flat, so steps of 0.001 come well within the
    // tolerance.
    for (int k = 0; k <= 1000; ++k) lowest = std::min(lowest, EvaluateEase(Ease::InBack, k / 1000.0f));
    EXPECT_NEAR(lowest, -0.1f, 0.001f);
    // A bigger overshoot goes further.
    EXPECT_LT(EvaluateEase(Ease::InBack, 0.3f, 3.0f, 0.0f), EvaluateEase(Ease::InBack, 0.3f));

    // Elastic: amplitude 2 shifts the phase by asin(1/2) of the period; period 0.6 slows it.
    const double t = 0.2, p = 0.6, a = 2.0, s = p / (2 * kPi) * std::asin(1 / a);
    // With these numbers s is 0.6 / 12 = 0.05, so at t = 0.2 the sine is a quarter period in and
    // equals 1. The expected value is 2 * 2^-2 + 1 = 1.5.
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 0.2f, 2.0f, 0.6f),
                a * std::pow(2, -10 * t) * std::sin((t - s) * 2 * kPi / p) + 1, 1e-5);
    EXPECT_NEAR(EvaluateEase(Ease::OutElastic, 1.0f, 2.0f, 0.6f), 1.0f, 1e-6f);
}

TEST(Ease, FlashStrokesOutAndBack) {
    struct Case {
        Ease ease;
        // For Flash the stroke count travels in the argument that is overshoot or amplitude
        // elsewhere, and the weighting in the one for the period.
        float count, period, t, expected;
    };
    // Progress is split into equal strokes and the ease shapes the position within one. For
    // InOutFlash with 2 strokes, t = 0.125 is a quarter of the first stroke, and 2 * 0.25 * 0.25
    // gives 0.125. The sample points of the weighted cases are the peaks of the two flashes, at
    // 0.25 and 0.75.
    const Case cases[] = {
        // Four strokes: up, down, up, down; ends where it started.
        {Ease::Flash, 4, 0, 0.125f, 0.5f},
        {Ease::Flash, 4, 0, 0.25f, 1.0f},
        {Ease::Flash, 4, 0, 0.375f, 0.5f},
        {Ease::Flash, 4, 0, 0.5f, 0.0f},
        {Ease::Flash, 4, 0, 0.75f, 1.0f},
        {Ease::Flash, 4, 0, 1.0f, 0.0f},
        // An odd count ends at the far end.
        {Ease::Flash, 3, 0, 1.0f, 1.0f},
        // In / Out / InOut shape each stroke.
        {Ease::InFlash, 2, 0, 0.25f, 0.25f},
        {Ease::OutFlash, 2, 0, 0.25f, 0.75f},
        {Ease::InOutFlash, 2, 0, 0.125f, 0.125f},
        // Weighting 1 fades the second flash of two to half height; -1 builds the first up.
        {Ease::Flash, 4, 1, 0.25f, 1.0f},
        {Ease::Flash, 4, 1, 0.75f, 0.5f},
        {Ease::Flash, 4, -1, 0.25f, 0.5f},
        {Ease::Flash, 4, -1, 0.75f, 1.0f},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(EvaluateEase(c.ease, c.t, c.count, c.period), c.expected, 1e-5f)
            << EaseName(c.ease) << " x" << c.count << " w" << c.period << " at " << c.t;
}

TEST(Ease, NamesParseBothWaysAndUnknownNamesAreRefused) {
    for (int i = 0; i < kEaseCount; ++i) {
        const auto e = static_cast<Ease>(i);
        // Going through the enum by number means that a new ease without a name that parses back
        // stops the test.
        ASSERT_EQ(ParseEase(EaseName(e)), e);
    }
    EXPECT_EQ(ParseEase("OutBack"), Ease::OutBack);
    // Names must match exactly: a different case, a trailing space and an empty string are each
    // refused, with no trimming or guessing.
    EXPECT_FALSE(ParseEase("outback"));
    EXPECT_FALSE(ParseEase("OutBack "));
    EXPECT_FALSE(ParseEase(""));
    const std::string error = EaseParseError("Bouncy");
    // The message has to quote the refused name and also mention a valid one, so that a typo in
    // data can be corrected from the message alone.
    EXPECT_NE(error.find("\"Bouncy\""), std::string::npos);
    EXPECT_NE(error.find("InOutBounce"), std::string::npos);
}

TEST(AnimationCurve, HermiteThroughKeysFlatOutside) {
    const AnimationCurve line = AnimationCurve::Linear(0, 0, 2, 4);
    EXPECT_NEAR(line.Evaluate(0.5f), 1.0f, 1e-6f);
    EXPECT_NEAR(line.Evaluate(1.5f), 3.0f, 1e-6f);
    EXPECT_EQ(line.Evaluate(-1.0f), 0.0f);
    EXPECT_EQ(line.Evaluate(3.0f), 4.0f);
    // Normalized time covers the span of the keys: 0.25 of the range 0 to 2 is time 0.5, where the
    // line stands at 1.
    EXPECT_NEAR(line.EvaluateNormalized(0.25f), 1.0f, 1e-6f);

    const AnimationCurve smooth = AnimationCurve::EaseInOut(0, 0, 1, 1);
    EXPECT_NEAR(smooth.Evaluate(0.5f), 0.5f, 1e-6f);
    // With flat tangents the curve is 3t^2 - 2t^3, so 0.25 gives 0.1875 - 0.03125 = 0.15625.
    EXPECT_NEAR(smooth.Evaluate(0.25f), 0.15625f, 1e-6f);  // smoothstep

    // Keys stay sorted; a key at an existing time replaces it.
    AnimationCurve c;
    c.AddKey({1, 10});
    c.AddKey({0, 0});
    c.AddKey({1, 20});
    // Three keys were added but two remain, and the key at time 1 holds the later value, 20.
    ASSERT_EQ(c.keys().size(), 2u);
    EXPECT_EQ(c.keys()[0].time, 0.0f);
    EXPECT_EQ(c.Evaluate(1.0f), 20.0f);
    // A curve without keys evaluates to 0.
    EXPECT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
}

TEST_F(TweenTest, CustomEasesShapeTheTween) {
    Swatch& s = scene.CreateObject("S").AddComponent<Swatch>();
    // Halfway through, the function returns 0.125, and 0.125 of the way from 0 to 10 is 1.25.
    TweenValue(s, 10, 1).SetEase([](float t) { return t * t * t; });
    Step(0.5f);
    EXPECT_NEAR(s.value, 1.25f, 1e-5f);

    Swatch& c = scene.CreateObject("C").AddComponent<Swatch>();
    // A curve that overshoots to 1.5 halfway and settles at 1.
    const AnimationCurve curve({{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}});
    TweenValue(c, 2, 2).SetEase(curve);
    // One second is half of this 2 s tween, where the curve stands at 1.5, so the value is 1.5 * 2
    // = 3. The result of a custom ease is not clamped, and the value may pass its target before
    // settling on 2.
    Step(1.0f);
    EXPECT_NEAR(c.value, 3.0f, 1e-5f);
    Step(1.0f);
    EXPECT_NEAR(c.value, 2.0f, 1e-5f);
}
