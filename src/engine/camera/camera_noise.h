// Procedural handheld noise on a virtual camera. The amplitude gain scales it; 0 is still, so a
// shake is "set the gain, wait, set it back to 0".
#pragma once
#include <cstdint>

#include "camera/camera_state.h"
#include "scene/component.h"

namespace eng {

class CameraNoise : public Component {
public:
    float amplitudeGain = 0.0f;                  // [Limit: >= 0] scales every amplitude below
    float frequencyGain = 1.0f;                  // [Limit: >= 0] scales every frequency below
    vec3 positionAmplitude{0.08f, 0.08f, 0.0f};  // [Units: wu] per camera axis at gain 1
    vec3 rotationAmplitude{0.6f, 0.6f, 0.3f};    // [Units: degrees] pitch, yaw, roll at gain 1
    float frequency = 9.0f;                      // [Units: Hz] at gain 1
    uint32_t seed = 1;                           // each camera its own pattern

    // Advances the noise by `deltaTime` and writes the offsets into `state`'s corrections.
    void MutateCameraState(CameraState& state, float deltaTime);
    float noiseTime() const { return _time; }

private:
    float _time = 0.0f;
};

// Smooth value noise in about [-1, 1], continuous in `t`; different `channel`s are unrelated.
float SmoothNoise(uint32_t seed, int channel, float t);

}  // namespace eng
