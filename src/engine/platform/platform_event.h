// What the window reports each frame, in the logical screen's pixels (origin top left, y down).
#pragma once
#include <cstdint>

#include "core/math.h"
#include "input/key_code.h"

namespace eng {

struct PlatformEvent {
    enum class Type {
        PointerDown,  // a finger touches (or the left mouse button goes down)
        PointerMove,  // a finger or the mouse moves; `pressed` tells whether it is down
        PointerUp,
        KeyDown,
        KeyUp,
        Pause,  // minimised or lost focus
        Resume,
        Resize,  // the logical screen changed size
        Quit,    // the window was closed
    };
    Type type = Type::Quit;
    int pointerId = 0;   // 0 is the mouse and the first finger on the screen
    bool touch = false;  // a finger rather than the mouse
    int fingerId = 0;    // the finger's own id while it stays down (touch only)
    vec2 position{0.0f};
    bool pressed = false;
    KeyCode key = KeyCode::None;
    bool repeat = false;  // a held key's auto-repeat
};

}  // namespace eng
