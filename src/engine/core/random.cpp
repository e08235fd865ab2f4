/*
 * Produces all random values from one shared 64-bit state that NextU32 advances. The integer and
 * float ranges, the points and the rotations are all built on that call, so any extra draw shifts
 * every later result. The rejection loops use a varying number of draws.
 */
#include "core/random.h"

#include <cmath>

namespace eng {

namespace {
// PCG32 (O'Neill): small state, good statistics, fully specified output.
uint64_t g_state = 0x853c49e6748fea9bULL;
// Must stay odd, or the generator loses its full period.
const uint64_t kIncrement = 0xda3e39cb94b95bdbULL;
}  // namespace

void Random::InitState(uint64_t seed) {
    // The first step from zero mixes in the increment, and the second spreads the seed before
    // anything is returned.
    g_state = 0;
    NextU32();
    g_state += seed;
    NextU32();
}

uint32_t Random::NextU32() {
    const uint64_t old = g_state;
    g_state = old * 6364136223846793005ULL + kIncrement;
    const uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // The mask turns a left shift by 32, undefined when `rot` is 0, into a shift by 0.
    return (xorshifted >> rot) | (xorshifted << ((-rot) & 31));
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first because max - min can overflow an int, as with the full int range.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Lemire's multiply-shift with rejection: unbiased.
    uint64_t m = static_cast<uint64_t>(NextU32()) * span;
    uint32_t low = static_cast<uint32_t>(m);
    if (low < span) {
        // This is 2^32 mod span. For a span of 10 it is 6, so products whose low half is 0 to 5
        // are redrawn and each result keeps an equal share.
        const uint32_t threshold = static_cast<uint32_t>((0x100000000ULL - span) % span);
        while (low < threshold) {
            m = static_cast<uint64_t>(NextU32()) * span;
            low = static_cast<uint32_t>(m);
        }
    }
    return static_cast<int>(min + static_cast<int64_t>(m >> 32));
}

float Random::Value() {
    // 24 bits over [0, 2^24] so that both 0 and 1 can come out.
    const uint32_t v = NextU32() % ((1u << 24) + 1u);
    return static_cast<float>(v) / static_cast<float>(1u << 24);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

vec3 Random::InsideUnitSphere() {
    for (;;) {
        const vec3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        // Points in the cube's corners are redrawn, which keeps the density even.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

vec3 Random::OnUnitSphere() {
    for (;;) {
        const vec3 p = InsideUnitSphere();
        const float len = glm::length(p);
        // Very short vectors are redrawn because dividing by their length would magnify rounding
        // error.
        if (len > 1e-4f) return p / len;
    }
}

vec2 Random::InsideUnitCircle() {
    for (;;) {
        const vec2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

quat Random::Rotation() {
    // Shoemake's uniform random unit quaternion.
    const float u1 = Value(), u2 = Value() * glm::two_pi<float>(), u3 = Value() * glm::two_pi<float>();
    const float a = std::sqrt(1.0f - u1), b = std::sqrt(u1);
    return glm::normalize(quat(a * std::cos(u2), a * std::sin(u2), b * std::sin(u3), b * std::cos(u3)));
}

}  // namespace eng
