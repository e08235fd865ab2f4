// The logical screen in pixels (origin top left, y down); the window or the headless runner sets it.
#pragma once

namespace eng {

struct Screen {
    static inline int width = 540;
    static inline int height = 960;
    static inline float dpi = 160.0f;
};

}  // namespace eng
