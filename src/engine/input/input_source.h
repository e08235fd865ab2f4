// Where a frame's input comes from: the device (the window feeds its events in), a script (the
// simulator's pointer, tap, drag and joystick commands) or a recorded replay (replay.h).
#pragma once
#include <deque>

#include "input/input_frame.h"

namespace eng {

class InputSource {
public:
    virtual ~InputSource() = default;
    // Fills `frame` with what is held now; called once per frame. `frame` arrives holding the
    // previous frame's state, `unscaledDt` is the real time of the frame being sampled.
    virtual void Sample(float unscaledDt, InputFrame& frame) = 0;
};

// The real mouse, fingers and keys. Events are queued as they arrive and applied at the next
// sample in order. A press and release that both arrive within one frame are spread over two,
// so no tap is lost between frames.
class DeviceInputSource : public InputSource {
public:
    enum class TouchAction : uint8_t { Down, Move, Up, Cancel };

    // Positions in logical screen pixels (the window scales its own coordinates first).
    void OnMouseButton(bool down, vec2 position);
    void OnMouseMove(vec2 position);
    void OnTouch(int fingerId, TouchAction action, vec2 position);
    void OnKey(KeyCode key, bool down);
    // Everything let go: focus lost, app sent to the background. What was held reads as
    // cancelled, never as the player's release.
    void ReleaseAll();

    void Sample(float unscaledDt, InputFrame& frame) override;
    size_t pendingEvents() const { return _queue.size(); }

private:
    struct Event {
        enum class Type : uint8_t { MouseButton, MouseMove, Touch, Key, ReleaseAll } type;
        bool down = false;
        TouchAction touch = TouchAction::Down;
        int fingerId = 0;
        KeyCode key = KeyCode::None;
        vec2 position{0.0f};
    };
    std::deque<Event> _queue;
    InputFrame _state;
    int _pointerFinger = -1;  // the finger that drives the pointer; the first one down wins
};

// The simulator's input: commands take effect from the next sampled frame on. Tap and drag
// occupy several frames; later commands wait for them.
class ScriptInputSource : public InputSource {
public:
    void PointerDown(vec2 position);
    void PointerMove(vec2 position);
    void PointerUp(vec2 position);
    // Down for one frame, up on the next.
    void Tap(vec2 position);
    // Down at `from`, then every frame a straight-line step towards `to`, reaching it after
    // `seconds` of real time; held there for one frame, released on the next.
    void Drag(vec2 from, vec2 to, float seconds = 0.3f);
    // Holds the on-screen joystick at these axes (each clamped to -1..1) until changed;
    // (0, 0) lets go of it.
    void Joystick(float horizontal, float vertical);
    void KeyDown(KeyCode key);
    void KeyUp(KeyCode key);

    // Every command has taken effect; the simulator runs frames until this holds.
    bool idle() const { return _queue.empty(); }
    size_t pendingCommands() const { return _queue.size(); }

    void Sample(float unscaledDt, InputFrame& frame) override;

private:
    struct Command {
        enum class Type : uint8_t { Down, Move, Up, Tap, Drag, Joystick, Key } type;
        vec2 a{0.0f}, b{0.0f};
        float seconds = 0.0f;
        KeyCode key = KeyCode::None;
        bool down = false;
        int phase = 0;  // multi-frame commands: how far they got
        float elapsed = 0.0f;
    };
    void SetPointer(bool down, vec2 position);
    std::deque<Command> _queue;
    InputFrame _state;
};

}  // namespace eng
