// The one seedable random generator of the game. Same seed, same sequence, on every platform.
#pragma once
#include <cstdint>

#include "core/math.h"

namespace eng {

class Random {
public:
    static void InitState(uint64_t seed);
    static uint32_t NextU32();

    // Integer in [min, max); returns min when max <= min.
    static int Range(int min, int max);
    // Float in [min, max], both ends included.
    static float Range(float min, float max);
    // Float in [0, 1], both ends included.
    static float Value();
    static vec3 InsideUnitSphere();
    static vec3 OnUnitSphere();
    static vec2 InsideUnitCircle();
    // A uniformly distributed rotation.
    static quat Rotation();
};

}  // namespace eng
