/*
 * Turns a time fraction into eased progress, either by a named formula or by a curve through
 * keyframes. EvaluateEase clamps the time and picks the formula; the elastic, bounce and flash
 * families go to helpers, which share the two extra parameters but read them differently. The name
 * functions work from one table indexed by the enum value. AnimationCurve keeps its keys sorted by
 * time, which its binary searches depend on, and blends neighbours with a cubic Hermite.
 */
#include "tween/ease.h"

#include <algorithm>
#include <array>
#include <cmath>

#include <fmt/format.h>

namespace eng {

namespace {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kHalfPi = kPi * 0.5f;
constexpr float kTwoPi = kPi * 2.0f;

// The position in this table is the enum value: EaseName indexes with it and ParseEase casts it
// back, so the order must match Ease.
constexpr std::array<std::string_view, kEaseCount> kNames = {
    "Linear",    "InSine",     "OutSine",     "InOutSine",    "InQuad",    "OutQuad",    "InOutQuad",
    "InCubic",   "OutCubic",   "InOutCubic",  "InQuart",      "OutQuart",  "InOutQuart", "InQuint",
    "OutQuint",  "InOutQuint", "InExpo",      "OutExpo",      "InOutExpo", "InCirc",     "OutCirc",
    "InOutCirc", "InElastic",  "OutElastic",  "InOutElastic", "InBack",    "OutBack",    "InOutBack",
    "InBounce",  "OutBounce",  "InOutBounce", "Flash",        "InFlash",   "OutFlash",   "InOutFlash",
};

// Four parabolas of equal steepness, each shifted so that neighbours meet at 1. The first reaches
// 7.5625 / 2.75^2 = 1 at t = 1 / 2.75. The second dips to 0.75 and is back at 0.25 + 0.75 = 1 at 2
// / 2.75; the later dips go to 0.9375 and 0.984375.
float OutBounce(float t) {
    constexpr float k = 7.5625f;
    if (t < 1.0f / 2.75f) return k * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return k * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return k * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return k * t * t + 0.984375f;
}

// Amplitude below 1 cannot reach the end value, so it counts as 1 (the shift is then a quarter
// period); larger amplitudes shift the phase so the curve still passes through the ends.
void ElasticShape(float amplitudeIn, float period, float& amplitude, float& shift) {
    if (amplitudeIn < 1.0f) {
        amplitude = 1.0f;
        shift = period / 4.0f;
    } else {
        amplitude = amplitudeIn;
        // Chosen so that amplitude * sin(shift * 2pi / period) is 1. Amplitude 2 with period 0.3
        // gives asin(0.5) = pi / 6 and a shift of 0.025; amplitude 1 gives period / 4, the same as
        // the branch above.
        shift = period / kTwoPi * std::asin(1.0f / amplitude);
    }
}

float InElastic(float t, float amplitudeIn, float period) {
    // The ends are pinned because the decay leaves a remainder: at t = 0 the envelope is still
    // 2^-10, about 0.001, not 0.
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    // Also keeps the division by period below away from zero.
    if (period <= 0.0f) period = 0.3f;
    float a, s;
    ElasticShape(amplitudeIn, period, a, s);
    const float u = t - 1.0f;
    return -(a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / period));
}

float OutElastic(float t, float amplitudeIn, float period) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (period <= 0.0f) period = 0.3f;
    float a, s;
    ElasticShape(amplitudeIn, period, a, s);
    return a * std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kTwoPi / period) + 1.0f;
}

float InOutElastic(float t, float amplitudeIn, float period) {
    if (t <= 0.0f) return 0.0f;
    if (t >= 1.0f) return 1.0f;
    if (period <= 0.0f) period = 0.3f * 1.5f;
    float a, s;
    ElasticShape(amplitudeIn, period, a, s);
    // Maps t to -1..1, so the swing is largest in the middle. At u = 0 the sine term is -1 and
    // both halves give 0.5, so they join without a jump.
    const float u = t * 2.0f - 1.0f;
    if (u < 0.0f) return -0.5f * (a * std::pow(2.0f, 10.0f * u) * std::sin((u - s) * kTwoPi / period));
    return a * std::pow(2.0f, -10.0f * u) * std::sin((u - s) * kTwoPi / period) * 0.5f + 1.0f;
}

// Strokes alternate up and down; a rising stroke and the falling one after it form a pair and
// share a height, so the wave stays continuous when a weighting fades or builds it.
float FlashWave(Ease ease, float t, float count, float period) {
    if (t <= 0.0f) return 0.0f;
    const float n = std::max(count, 1.0f);
    // count is the number of strokes over the whole duration. With count 2 and t = 0.75, x is 1.5:
    // stroke 2, half done and falling, so p = 0.5. An even whole count ends at 0 and an odd one at
    // 1.
    const float x = t * n;
    const float stroke = std::max(std::ceil(x), 1.0f);  // 1-based
    const float u = x - (stroke - 1.0f);                // (0, 1]
    const bool rising = std::fmod(stroke, 2.0f) == 1.0f;
    const float p = rising ? u : 1.0f - u;
    float res;
    switch (ease) {
        case Ease::InFlash: res = p * p; break;
        case Ease::OutFlash: res = p * (2.0f - p); break;
        case Ease::InOutFlash: res = p < 0.5f ? 2.0f * p * p : 1.0f - 2.0f * (1.0f - p) * (1.0f - p); break;
        default: res = p; break;
    }
    period = std::clamp(period, -1.0f, 1.0f);
    if (period != 0.0f) {
        const float pairs = std::ceil(n / 2.0f);
        const float pair = std::ceil(stroke / 2.0f);
        // Here the sign of period picks the direction and its size the strength. With four strokes
        // there are two pairs: a positive period weights them 1 and 0.5, a negative one 0.5 and 1.
        // At period 0.5 a peak weighted 0.5 is drawn at 0.75, halfway between full and weighted
        // height.
        const float weight = period > 0.0f ? (pairs - pair + 1.0f) / pairs : pair / pairs;
        res += (res * weight - res) * std::abs(period);
    }
    return res;
}

}  // namespace

float DefaultEaseOvershootOrAmplitude(Ease ease) {
    // The same parameter is an overshoot for Back, an amplitude for Elastic and a stroke count for
    // Flash; the other eases ignore it.
    switch (ease) {
        case Ease::InBack:
        case Ease::OutBack:
        case Ease::InOutBack: return kBackOvershoot;
        case Ease::InElastic:
        case Ease::OutElastic:
        case Ease::InOutElastic: return 1.0f;
        case Ease::Flash:
        case Ease::InFlash:
        case Ease::OutFlash:
        case Ease::InOutFlash: return 2.0f;
        default: return 0.0f;
    }
}

float EvaluateEase(Ease ease, float t) {
    return EvaluateEase(ease, t, DefaultEaseOvershootOrAmplitude(ease), DefaultEasePeriod(ease));
}

float EvaluateEase(Ease ease, float t, float a, float period) {
    // The formulas below count on this range; the Circ roots, for instance, would go negative
    // outside it.
    t = std::clamp(t, 0.0f, 1.0f);
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InSine: return 1.0f - std::cos(t * kHalfPi);
        case Ease::OutSine: return std::sin(t * kHalfPi);
        case Ease::InOutSine: return -0.5f * (std::cos(kPi * t) - 1.0f);
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return t * (2.0f - t);
        // Both pieces of an InOut ease must agree at the switch: here 2 * 0.25 = 0.5 and -1 + 3 *
        // 0.5 = 0.5.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = t - 1.0f;
            return u * u * u + 1.0f;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 2.0f * t - 2.0f;
            return 0.5f * u * u * u + 1.0f;
        }
        case Ease::InQuart: return t * t * t * t;
        case Ease::OutQuart: {
            const float u = t - 1.0f;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            const float u = t - 1.0f;
            return 1.0f - 8.0f * u * u * u * u;
        }
        case Ease::InQuint: return t * t * t * t * t;
        case Ease::OutQuint: {
            const float u = t - 1.0f;
            return u * u * u * u * u + 1.0f;
        }
        case Ease::InOutQuint: {
            if (t < 0.5f) return 16.0f * t * t * t * t * t;
            const float u = t - 1.0f;
            return 1.0f + 16.0f * u * u * u * u * u;
        }
        // The textbook Expo never quite reaches its ends; pin them.
        case Ease::InExpo: return t <= 0.0f ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f));
        case Ease::OutExpo: return t >= 1.0f ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t);
        case Ease::InOutExpo:
            if (t <= 0.0f) return 0.0f;
            if (t >= 1.0f) return 1.0f;
            if (t < 0.5f) return 0.5f * std::pow(2.0f, 10.0f * (2.0f * t - 1.0f));
            return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (2.0f * t - 1.0f)));
        case Ease::InCirc: return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::OutCirc: {
            const float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::InOutCirc: {
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
        }
        case Ease::InElastic: return InElastic(t, a, period);
        case Ease::OutElastic: return OutElastic(t, a, period);
        case Ease::InOutElastic: return InOutElastic(t, a, period);
        // Dips below 0 before rising: with a = 1 and t = 0.25 it gives 0.0625 * (0.5 - 1) =
        // -0.03125. The ends stay 0 and 1 whatever a is, and a = 0 leaves a plain cubic.
        case Ease::InBack: return t * t * ((a + 1.0f) * t - a);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return u * u * ((a + 1.0f) * u + a) + 1.0f;
        }
        case Ease::InOutBack: {
            // s cancels out at the midpoint, so the halves meet at 0.5 for whatever overshoot is
            // given.
            const float s = a * 1.525f;
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return 0.5f * (u * u * ((s + 1.0f) * u - s));
            }
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
        }
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // The first half is the bounce mirrored and halved: t = 0.25 uses OutBounce(0.5) =
            // 0.765625 and gives 0.1171875.
            if (t < 0.5f) return (1.0f - OutBounce(1.0f - 2.0f * t)) * 0.5f;
            return OutBounce(2.0f * t - 1.0f) * 0.5f + 0.5f;
        case Ease::Flash:
        case Ease::InFlash:
        case Ease::OutFlash:
        case Ease::InOutFlash: return FlashWave(ease, t, a, period);
    }
    // Reached by a value outside the enumerators; it eases linearly, in line with the name
    // EaseName falls back to.
    return t;
}

std::string_view EaseName(Ease ease) {
    const auto i = static_cast<size_t>(ease);
    return i < kNames.size() ? kNames[i] : std::string_view("Linear");
}

std::optional<Ease> ParseEase(std::string_view name) {
    for (size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return static_cast<Ease>(i);
    return std::nullopt;
}

std::string EaseParseError(std::string_view name) {
    std::string all;
    for (size_t i = 0; i < kNames.size(); ++i) {
        if (i) all += ", ";
        all += kNames[i];
    }
    return fmt::format("unknown ease \"{}\"; expected one of {}", name, all);
}

// ---- AnimationCurve ------------------------------------------------------------------------

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : _keys(std::move(keys)) {
    // Stable, so keys with equal times keep the order they were given in. Such a pair makes a
    // step: Evaluate approaches the first value and jumps to the last one at that time.
    std::stable_sort(_keys.begin(), _keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // With both tangents equal to the slope, the Hermite blend reduces to a straight line. Equal
    // times would divide by zero, so they get slope 0.
    const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    // Flat tangents give 3s^2 - 2s^3 between the values; a quarter of the way in, that is 0.15625.
    return AnimationCurve({{t0, v0, 0.0f, 0.0f}, {t1, v1, 0.0f, 0.0f}});
}

void AnimationCurve::AddKey(const Keyframe& key) {
    auto it =
        std::lower_bound(_keys.begin(), _keys.end(), key.time, [](const Keyframe& k, float t) { return k.time < t; });
    // A key at exactly the same time is replaced; otherwise the insertion point keeps the keys
    // sorted.
    if (it != _keys.end() && it->time == key.time)
        *it = key;
    else
        _keys.insert(it, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (_keys.empty()) return 0.0f;
    if (time <= _keys.front().time) return _keys.front().value;
    if (time >= _keys.back().time) return _keys.back().value;
    // The returns above leave time strictly between the first and last key, so hi is neither
    // begin() nor end() and hi - 1 is valid.
    auto hi = std::upper_bound(_keys.begin(), _keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *hi;
    const Keyframe& k0 = *(hi - 1);
    const float dt = k1.time - k0.time;
    if (dt <= 0.0f) return k1.value;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s, s3 = s2 * s;
    const float h00 = 2 * s3 - 3 * s2 + 1;
    const float h10 = s3 - 2 * s2 + s;
    const float h01 = -2 * s3 + 3 * s2;
    const float h11 = s3 - s2;
    // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor dt. For keys
    // (0, 0) and (2, 4) with slopes of 2, time 1 gives 0.5 + 2 - 0.5 = 2, on the line.
    return h00 * k0.value + h10 * dt * k0.outTangent + h01 * k1.value + h11 * dt * k1.inTangent;
}

float AnimationCurve::EvaluateNormalized(float t) const {
    // Without keys this is the identity, so progress still runs from 0 to 1, whereas Evaluate
    // would return 0.
    if (_keys.empty()) return t;
    const float t0 = _keys.front().time, t1 = _keys.back().time;
    return Evaluate(t0 + (t1 - t0) * t);
}

}  // namespace eng
