/*
 * Hashes whole-number lattice points into repeatable values and eases between neighbours, giving
 * noise that the component writes into a camera state's corrections while leaving the base pose
 * alone.
 */
#include "camera/camera_noise.h"

#include "core/hash.h"

#include <cmath>

namespace eng {

namespace {
float Lattice(uint32_t seed, int channel, int64_t i) {
    const uint32_t h = HashU32(seed * 0x9e3779b9U ^ HashU32(uint32_t(channel) * 0x85ebca6bU ^ uint32_t(i)));
    return float(h) / float(0xffffffffU) * 2.0f - 1.0f;
}
}  // namespace

float SmoothNoise(uint32_t seed, int channel, float t) {
    const float f = std::floor(t);
    const int64_t i = int64_t(f);
    const float u = t - f;
    const float w = u * u * u * (u * (u * 6.0f - 15.0f) + 10.0f);  // quintic: smooth velocity too
    // The next cell starts from this cell's b, so the value does not jump where t crosses a whole
    // number.
    const float a = Lattice(seed, channel, i), b = Lattice(seed, channel, i + 1);
    return a + (b - a) * w;
}

void CameraNoise::MutateCameraState(CameraState& state, float deltaTime) {
    _time += deltaTime * frequency * frequencyGain;
    // Time has already moved on, so the pattern keeps running while the gain is zero.
    if (amplitudeGain <= 0.0f) return;
    const vec3 p{SmoothNoise(seed, 0, _time), SmoothNoise(seed, 1, _time), SmoothNoise(seed, 2, _time)};
    const vec3 r{SmoothNoise(seed, 3, _time), SmoothNoise(seed, 4, _time), SmoothNoise(seed, 5, _time)};
    state.positionCorrection += state.rotation * (p * positionAmplitude * amplitudeGain);
    const vec3 degrees = r * rotationAmplitude * amplitudeGain;
    state.orientationCorrection = state.orientationCorrection * EulerDegrees(degrees);
}

}  // namespace eng
