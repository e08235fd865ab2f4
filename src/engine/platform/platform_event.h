// What the window reports each frame, in the logical screen's pixels (origin top left, y down).
#pragma once
#include <cstdint>

#include "core/math.h"

namespace eng {

enum class Key {
    Unknown,
    W, A, S, D,
    Up, Down, Left, Right,
    Space, Enter, Escape, Backspace, Tab,
    F1, F2, F3, F4, F12,
};

struct PlatformEvent {
    enum class Type {
        PointerDown,  // a finger touches (or the left mouse button goes down)
        PointerMove,  // a finger or the mouse moves; `pressed` tells whether it is down
        PointerUp,
        KeyDown,
        KeyUp,
        Pause,   // minimised or lost focus
        Resume,
        Resize,  // the logical screen changed size
        Quit,    // the window was closed
    };
    Type type = Type::Quit;
    int pointerId = 0;  // 0 is the mouse and the first finger
    vec2 position{0.0f};
    bool pressed = false;
    Key key = Key::Unknown;
    bool repeat = false;  // a held key's auto-repeat
};

}  // namespace eng
