// One frame's raw input: what the finger, the touches, the keys and a scripted joystick are
// doing at the moment the frame samples. Edges (down this frame, up this frame) come from
// comparing two of these, so a source only ever says what is held.
#pragma once
#include <array>

#include "core/math.h"
#include "input/key_code.h"

namespace eng {

inline constexpr int kMaxTouches = 5;

struct TouchPoint {
    int fingerId = 0;
    vec2 position{0.0f};  // [Units: px] logical screen, origin top left, y down
    friend bool operator==(const TouchPoint&, const TouchPoint&) = default;
};

struct InputFrame {
    float deltaTime = 0.0f;      // [Units: s] real time of the frame; replays play it back
    bool pointerDown = false;    // primary mouse button, or the first finger
    vec2 pointerPosition{0.0f};  // [Units: px] stays where it was when released
    int touchCount = 0;          // [Limit: 0..kMaxTouches]
    std::array<TouchPoint, kMaxTouches> touches{};
    KeySet keys;
    bool joystickHeld = false;  // a script holds the on-screen joystick
    vec2 joystickAxes{0.0f};    // [Limit: -1..1 each] while held
    // Let go by the system this frame (focus lost, a call, a cancelled touch), not by the
    // player: the pointer, and the fingers lifted that way.
    bool pointerCanceled = false;
    int canceledCount = 0;  // [Limit: 0..kMaxTouches]
    std::array<int, kMaxTouches> canceledFingers{};

    bool FingerCanceled(int fingerId) const {
        for (int i = 0; i < canceledCount; ++i)
            if (canceledFingers[static_cast<size_t>(i)] == fingerId) return true;
        return false;
    }
    void MarkCanceled(int fingerId) {
        if (canceledCount < kMaxTouches && !FingerCanceled(fingerId))
            canceledFingers[static_cast<size_t>(canceledCount++)] = fingerId;
    }
    void ClearCanceled() {
        pointerCanceled = false;
        canceledCount = 0;
    }

    const TouchPoint* FindTouch(int fingerId) const {
        for (int i = 0; i < touchCount; ++i)
            if (touches[static_cast<size_t>(i)].fingerId == fingerId) return &touches[static_cast<size_t>(i)];
        return nullptr;
    }
    friend bool operator==(const InputFrame& a, const InputFrame& b) {
        if (a.deltaTime != b.deltaTime || a.pointerDown != b.pointerDown || a.pointerPosition != b.pointerPosition ||
            a.touchCount != b.touchCount || !(a.keys == b.keys) || a.joystickHeld != b.joystickHeld ||
            a.joystickAxes != b.joystickAxes || a.pointerCanceled != b.pointerCanceled ||
            a.canceledCount != b.canceledCount)
            return false;
        for (int i = 0; i < a.touchCount; ++i)
            if (!(a.touches[static_cast<size_t>(i)] == b.touches[static_cast<size_t>(i)])) return false;
        for (int i = 0; i < a.canceledCount; ++i)
            if (a.canceledFingers[static_cast<size_t>(i)] != b.canceledFingers[static_cast<size_t>(i)]) return false;
        return true;
    }
};

}  // namespace eng
