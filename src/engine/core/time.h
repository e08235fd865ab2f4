// Frame timing, written by the app's frame loop and read by everyone.
#pragma once
#include <cstdint>

namespace eng {

struct Time {
    static inline float deltaTime = 0.0f;          // scaled seconds of this frame
    static inline float unscaledDeltaTime = 0.0f;  // real seconds of this frame
    static inline float fixedDeltaTime = 0.02f;    // seconds of game time per fixed step
    static inline float timeScale = 1.0f;          // [Limit: >= 0] 0 freezes game time
    static inline double time = 0.0;               // game seconds since start
    static inline double unscaledTime = 0.0;       // real seconds since start, frame-based
    static inline double realtimeSinceStartup = 0.0;
    static inline double fixedTime = 0.0;
    static inline int64_t frameCount = 0;
    static inline bool inFixedStep = false;

    static void Reset() {
        deltaTime = unscaledDeltaTime = 0.0f;
        fixedDeltaTime = 0.02f;
        timeScale = 1.0f;
        time = unscaledTime = realtimeSinceStartup = fixedTime = 0.0;
        frameCount = 0;
        inFixedStep = false;
    }
};

}  // namespace eng
