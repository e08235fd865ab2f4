// The logical screen in pixels (origin top left, y down); the window or the headless runner sets it.
#pragma once

namespace eng {

// How much of each edge a notch, rounded corners or a home bar covers. [Units: px] logical
struct ScreenInsets {
    float left = 0.0f, top = 0.0f, right = 0.0f, bottom = 0.0f;
    friend bool operator==(const ScreenInsets&, const ScreenInsets&) = default;
};

struct Screen {
    static inline int width = 540;
    static inline int height = 960;
    static inline float dpi = 160.0f;
    // Set by the platform: a phone's own insets, or a designer's in the window (SDL reports
    // none). Read them through SafeInsets().
    static inline ScreenInsets safeAreaInsets{};

    // The insets made usable: no negative or non-finite edge, and opposite edges never
    // covering more than the whole screen between them (they shrink in proportion).
    static ScreenInsets SafeInsets();
};

}  // namespace eng
