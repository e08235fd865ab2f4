/*
 * Blends two camera states into one, shapes a blend's linear progress into a weight, and turns a
 * remaining distance into the damped share to cover in this step.
 */
#include "camera/camera_state.h"

#include <algorithm>
#include <cmath>

namespace eng {

CameraState LerpState(const CameraState& from, const CameraState& to, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    CameraState s;
    // The result's own corrections stay at zero and identity, so calling finalPosition on it does
    // not add the shake twice.
    s.position = glm::mix(from.finalPosition(), to.finalPosition(), t);
    s.rotation = glm::slerp(from.finalRotation(), to.finalRotation(), t);
    s.fieldOfView = from.fieldOfView + (to.fieldOfView - from.fieldOfView) * t;
    s.orthographicSize = from.orthographicSize + (to.orthographicSize - from.orthographicSize) * t;
    s.orthographic = t < 0.5f ? from.orthographic : to.orthographic;
    return s;
}

float CameraBlendDefinition::Weight(float t) const {
    t = std::clamp(t, 0.0f, 1.0f);
    switch (style) {
        case Style::Cut: return 1.0f;
        case Style::Linear: return t;
        case Style::EaseIn: return t * t;
        case Style::EaseOut: return 1.0f - (1.0f - t) * (1.0f - t);
        case Style::EaseInOut: return t * t * (3.0f - 2.0f * t);
    }
    return t;
}

float Damp(float initial, float dampTime, float deltaTime) {
    constexpr float kEpsilon = 1e-4f;
    if (dampTime < kEpsilon) return initial;
    if (deltaTime < kEpsilon) return 0.0f;
    constexpr float kLn100 = 4.60517019f;  // -ln(0.01): 1% left after dampTime
    // With dampTime 1, a 0.5 s step covers 90% and a second one 90% of the rest, leaving the same
    // 1% as a single 1 s step.
    return initial * (1.0f - std::exp(-kLn100 * deltaTime / dampTime));
}

}  // namespace eng
