// What a virtual camera asks of the real one, and how two such wishes are blended.
#pragma once
#include "core/math.h"

namespace eng {

struct CameraState {
    vec3 position{0.0f};
    quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float fieldOfView = 60.0f;      // [Units: degrees] vertical
    float orthographicSize = 5.0f;  // [Units: wu] half the view height
    bool orthographic = false;
    // Shake and other passing offsets; they never feed back into the follow.
    vec3 positionCorrection{0.0f};
    quat orientationCorrection{1.0f, 0.0f, 0.0f, 0.0f};

    vec3 finalPosition() const { return position + positionCorrection; }
    quat finalRotation() const { return rotation * orientationCorrection; }
};

// Blends at `t` in [0, 1]; the corrections are folded into the pose first.
CameraState LerpState(const CameraState& from, const CameraState& to, float t);

struct CameraBlendDefinition {
    enum class Style { Cut, EaseInOut, EaseIn, EaseOut, Linear };
    Style style = Style::EaseInOut;
    float time = 2.0f;  // [Units: s] [Limit: >= 0] 0 is a cut

    bool isCut() const { return style == Style::Cut || time <= 0.0f; }
    // Eased weight of the incoming camera at linear progress `t` in [0, 1].
    float Weight(float t) const;
};

// Exponential damping that covers 99% of `initial` in `dampTime` seconds. A zero damp time
// means no lag at all; a zero delta time means no movement (the game is frozen).
float Damp(float initial, float dampTime, float deltaTime);

}  // namespace eng
