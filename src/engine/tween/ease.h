// Easing functions by their usual Penner names, plus Flash, and keyframed curves for custom
// eases. Every ease maps t in [0, 1] to a progress that starts at 0 and (except the Flash
// family with an even count) ends at 1.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

enum class Ease : uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InElastic,
    OutElastic,
    InOutElastic,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    // A triangle wave of `overshootOrAmplitude` strokes (an even count ends where it started);
    // `period` in [-1, 1] makes the strokes fade out (> 0) or build up (< 0).
    Flash,
    InFlash,
    OutFlash,
    InOutFlash,
};
inline constexpr int kEaseCount = static_cast<int>(Ease::InOutFlash) + 1;

// The overshoot of Back that gives the classic 10% overshoot.
inline constexpr float kBackOvershoot = 1.70158f;

// The first parameter an ease takes when none is given: Back's overshoot (1.70158), Elastic's
// amplitude (1), the Flash stroke count (2, out and back); 0 for the others.
float DefaultEaseOvershootOrAmplitude(Ease ease);
// Elastic's period (0 picks 0.3, or 0.45 for InOutElastic) and the Flash weighting: both 0.
inline float DefaultEasePeriod(Ease) { return 0.0f; }

// Progress at t (clamped to [0, 1]) with the ease's default parameters.
float EvaluateEase(Ease ease, float t);
// Progress at t with explicit parameters: the Back overshoot, the Elastic amplitude
// [Limit: >= 1, smaller counts as 1] and period [Units: fraction of the tween, 0 = default],
// or the Flash stroke count [Limit: >= 1] and weighting [Limit: -1..1].
float EvaluateEase(Ease ease, float t, float overshootOrAmplitude, float period);

// "OutBack" and so on; the names designers write.
std::string_view EaseName(Ease ease);
// The ease of that exact name (case-sensitive), or nothing.
std::optional<Ease> ParseEase(std::string_view name);
// The message for a name ParseEase refused; a loader puts the file and field in front.
std::string EaseParseError(std::string_view name);

// A point of an AnimationCurve; tangents are slopes (value per unit of time).
struct Keyframe {
    float time = 0.0f;
    float value = 0.0f;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

// A piecewise cubic (Hermite) curve through keyframes, flat outside its first and last key.
// As a custom ease, the tween's progress 0..1 is mapped onto the curve's first..last key time.
class AnimationCurve {
public:
    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> keys);
    // A straight line through two points (tangents set to its slope).
    static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
    // Flat at both ends, smooth in between.
    static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

    // Keeps the keys sorted by time; a key at the time of an existing one replaces it.
    void AddKey(const Keyframe& key);
    float Evaluate(float time) const;
    // Evaluate at the fraction `t` of the way from the first key to the last.
    float EvaluateNormalized(float t) const;

    const std::vector<Keyframe>& keys() const { return _keys; }
    bool empty() const { return _keys.empty(); }

private:
    std::vector<Keyframe> _keys;
};

}  // namespace eng
