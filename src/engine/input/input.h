// Input: what the finger, the touches and the keys did this frame. Sampled once per frame, at
// the start of the frame (App::onBeginFrame), from the current InputSource; every query during
// the frame sees the same answer. Positions are logical screen pixels, origin top left, y down.
#pragma once
#include <memory>
#include <string_view>

#include "core/event.h"
#include "input/input_frame.h"
#include "input/input_source.h"

namespace eng {

class App;

enum class TouchPhase : uint8_t { Began, Moved, Stationary, Ended, Canceled };

struct Touch {
    int fingerId = 0;
    vec2 position{0.0f};
    vec2 deltaPosition{0.0f};  // since the last frame
    TouchPhase phase = TouchPhase::Began;
};

class Input {
public:
    // The source sampled from now on; null samples nothing held.
    static void SetSource(std::shared_ptr<InputSource> source);
    static InputSource* source();
    // Samples at the start of every frame of `app` while the connection lives.
    [[nodiscard]] static ScopedConnection SampleEveryFrame(App& app);
    // Takes this frame's state from the source. The app's frame does it; tests may too.
    static void Sample(float unscaledDt);
    // Forgets the source and every state (a new scene, the next test).
    static void Reset();

    // The primary button (0) or the first finger. Other buttons are never pressed.
    static bool GetMouseButtonDown(int button = 0);  // pressed this frame
    static bool GetMouseButton(int button = 0);      // held
    static bool GetMouseButtonUp(int button = 0);    // released this frame
    // The pointer's release this frame was the system's (focus lost, a cancelled touch), not the
    // player's: GetMouseButtonUp holds too, but nothing should act on it as a tap.
    static bool pointerCanceled();
    static vec2 mousePosition();
    static vec2 mouseDelta();

    // Fingers on the screen this frame, plus those lifted this frame (phase Ended, or Canceled
    // when the system took them).
    static int touchCount();
    static Touch GetTouch(int index);  // a default touch for an index out of range

    static bool GetKey(KeyCode key);
    static bool GetKeyDown(KeyCode key);
    static bool GetKeyUp(KeyCode key);
    // "Horizontal": A / D or the arrows, -1..1; "Vertical": S / W or the arrows. 0 otherwise.
    static float GetAxisRaw(std::string_view axis);

    // True while a script holds the on-screen joystick; `axes` then gets its axes.
    static bool GetScriptedJoystick(vec2& axes);

    static const InputFrame& currentFrame();
    static const InputFrame& previousFrame();
};

}  // namespace eng
