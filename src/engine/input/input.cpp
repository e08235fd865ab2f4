/*
 * Turns an input source into per-frame snapshots and answers queries from them. Sample moves the
 * current frame to previous, fills a new current one and rebuilds the touch list; presses,
 * releases and deltas come from comparing the two frames. Sampling twice in one frame would
 * therefore hide a press or release from code that queries afterwards. All of it lives in one
 * shared state that Reset replaces.
 */
#include "input/input.h"

#include "app/app.h"
#include "core/time.h"

namespace eng {

namespace {

struct InputState {
    std::shared_ptr<InputSource> source;
    InputFrame current;
    InputFrame previous;
    // Twice the limit, because a full set of new fingers can arrive in the same frame that a full
    // set of old ones lifts.
    std::array<Touch, 2 * kMaxTouches> touches{};
    int touchCount = 0;
};

InputState& State() {
    static InputState s;
    return s;
}

// Matches fingers between the two frames by id. Fingers now down come first, then those found only
// in the previous frame, reported once more at their last position.
void BuildTouches(InputState& s) {
    s.touchCount = 0;
    for (int i = 0; i < s.current.touchCount; ++i) {
        const TouchPoint& now = s.current.touches[static_cast<size_t>(i)];
        Touch t;
        t.fingerId = now.fingerId;
        t.position = now.position;
        // A finger also present last frame has moved or rested; one without a match has just
        // begun.
        if (const TouchPoint* before = s.previous.FindTouch(now.fingerId)) {
            t.deltaPosition = now.position - before->position;
            t.phase = t.deltaPosition == vec2(0.0f) ? TouchPhase::Stationary : TouchPhase::Moved;
        } else {
            t.phase = TouchPhase::Began;
        }
        s.touches[static_cast<size_t>(s.touchCount++)] = t;
    }
    for (int i = 0; i < s.previous.touchCount; ++i) {
        const TouchPoint& before = s.previous.touches[static_cast<size_t>(i)];
        if (s.current.FindTouch(before.fingerId)) continue;
        Touch t;
        t.fingerId = before.fingerId;
        t.position = before.position;
        t.phase = s.current.FingerCanceled(before.fingerId) ? TouchPhase::Canceled : TouchPhase::Ended;
        s.touches[static_cast<size_t>(s.touchCount++)] = t;
    }
}

}  // namespace

void Input::SetSource(std::shared_ptr<InputSource> source) { State().source = std::move(source); }
// The pointer is borrowed: the shared state holds the ownership, so don't keep it across SetSource
// or Reset.
InputSource* Input::source() { return State().source.get(); }

ScopedConnection Input::SampleEveryFrame(App& app) {
    // The delta is read when the event fires, not when it is connected. Dropping the returned
    // connection stops the sampling.
    return app.onBeginFrame.Connect([] { Sample(Time::unscaledDeltaTime); });
}

void Input::Sample(float unscaledDt) {
    InputState& s = State();
    s.previous = s.current;
    // Starts from the last frame, so whatever the source leaves unwritten carries over.
    InputFrame next = s.current;
    if (s.source) {
        s.source->Sample(unscaledDt, next);
    } else {
        next.ClearCanceled();
        // Without a source, everything held is let go as a cancel rather than a tap. The pointer
        // flag and the finger ids must be taken before the held state is cleared below. On the
        // next such sample nothing is down, so the flag falls back to false.
        next.pointerCanceled = next.pointerDown;
        for (int i = 0; i < next.touchCount; ++i) next.MarkCanceled(next.touches[static_cast<size_t>(i)].fingerId);
        next.pointerDown = false;
        next.touchCount = 0;
        next.keys.Clear();
        next.joystickHeld = false;
        next.deltaTime = unscaledDt;
    }
    // BuildTouches indexes fixed arrays by these counts, so a source's values are limited before
    // the frame is stored.
    next.touchCount = std::clamp(next.touchCount, 0, kMaxTouches);
    next.canceledCount = std::clamp(next.canceledCount, 0, kMaxTouches);
    s.current = next;
    BuildTouches(s);
}

// The previous frame goes too, so a button held at the next sample counts as newly pressed.
void Input::Reset() { State() = InputState{}; }

bool Input::GetMouseButtonDown(int button) {
    const InputState& s = State();
    return button == 0 && s.current.pointerDown && !s.previous.pointerDown;
}
bool Input::GetMouseButton(int button) { return button == 0 && State().current.pointerDown; }
bool Input::GetMouseButtonUp(int button) {
    const InputState& s = State();
    return button == 0 && !s.current.pointerDown && s.previous.pointerDown;
}
bool Input::pointerCanceled() {
    const InputState& s = State();
    // The flag counts only on the frame of the release, so this being true implies
    // GetMouseButtonUp(0).
    return s.current.pointerCanceled && !s.current.pointerDown && s.previous.pointerDown;
}
vec2 Input::mousePosition() { return State().current.pointerPosition; }
vec2 Input::mouseDelta() {
    const InputState& s = State();
    return s.current.pointerPosition - s.previous.pointerPosition;
}

int Input::touchCount() { return State().touchCount; }
Touch Input::GetTouch(int index) {
    const InputState& s = State();
    if (index < 0 || index >= s.touchCount) return {};
    return s.touches[static_cast<size_t>(index)];
}

bool Input::GetKey(KeyCode key) { return State().current.keys.Has(key); }
bool Input::GetKeyDown(KeyCode key) {
    const InputState& s = State();
    return s.current.keys.Has(key) && !s.previous.keys.Has(key);
}
bool Input::GetKeyUp(KeyCode key) {
    const InputState& s = State();
    return !s.current.keys.Has(key) && s.previous.keys.Has(key);
}

float Input::GetAxisRaw(std::string_view axis) {
    const KeySet& k = State().current.keys;
    // Either key of a side counts once, and opposite sides cancel: A with D gives 0, A with
    // LeftArrow gives -1.
    auto pair = [&](KeyCode neg1, KeyCode neg2, KeyCode pos1, KeyCode pos2) {
        const float pos = (k.Has(pos1) || k.Has(pos2)) ? 1.0f : 0.0f;
        const float neg = (k.Has(neg1) || k.Has(neg2)) ? 1.0f : 0.0f;
        return pos - neg;
    };
    if (axis == "Horizontal") return pair(KeyCode::A, KeyCode::LeftArrow, KeyCode::D, KeyCode::RightArrow);
    if (axis == "Vertical") return pair(KeyCode::S, KeyCode::DownArrow, KeyCode::W, KeyCode::UpArrow);
    return 0.0f;
}

bool Input::GetScriptedJoystick(vec2& axes) {
    const InputFrame& f = State().current;
    // `axes` keeps the caller's value when nothing is held.
    if (!f.joystickHeld) return false;
    axes = f.joystickAxes;
    return true;
}

const InputFrame& Input::currentFrame() { return State().current; }
const InputFrame& Input::previousFrame() { return State().previous; }

}  // namespace eng
