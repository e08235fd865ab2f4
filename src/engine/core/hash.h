// A small integer hash for procedural noise: the same input gives the same output everywhere.
#pragma once
#include <cstdint>

namespace eng {

// Chris Wellons' lowbias32: good avalanche for two multiplies.
constexpr uint32_t HashU32(uint32_t x) {
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

}  // namespace eng
