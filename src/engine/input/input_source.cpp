/*
 * Turns queued input into one InputFrame per sample, for a device and for a script. Callers only
 * append to a queue; Sample walks it from the front, folds the entries into a private _state that
 * lives on between samples, then copies that state out. When an entry would switch something this
 * sample has already marked as switched, it stays at the front and the rest wait behind it, so
 * arrival order is kept and both edges reach a frame. The script source also leaves taps and drags
 * at the front over several samples, with their progress stored in the queued command.
 */
#include "input/input_source.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Keeps finger ids unique and the count within the array. False tells Sample to drop the event
// without marking the finger as switched.
bool AddTouch(InputFrame& s, int id, vec2 p) {
    if (s.FindTouch(id) || s.touchCount >= kMaxTouches) return false;
    s.touches[static_cast<size_t>(s.touchCount++)] = {id, p};
    return true;
}

bool RemoveTouch(InputFrame& s, int id) {
    for (int i = 0; i < s.touchCount; ++i)
        if (s.touches[static_cast<size_t>(i)].fingerId == id) {
            // Closes the gap so the held touches stay packed at 0..touchCount-1 in landing order:
            // lifting 4 from 4, 7, 9 leaves 7, 9.
            for (int j = i + 1; j < s.touchCount; ++j)
                s.touches[static_cast<size_t>(j - 1)] = s.touches[static_cast<size_t>(j)];
            --s.touchCount;
            return true;
        }
    return false;
}

// What one sample has already switched, so a second switch of the same thing waits a frame.
struct Toggled {
    bool pointer = false;
    KeySet keys;
    // Ten slots are enough: at most five held fingers can lift and five new ones land in a sample,
    // as a finger already marked has to wait. Only the first fingerCount entries are set.
    int fingers[2 * kMaxTouches];
    int fingerCount = 0;
    bool Finger(int id) const { return std::find(fingers, fingers + fingerCount, id) != fingers + fingerCount; }
    void MarkFinger(int id) {
        if (fingerCount < 2 * kMaxTouches) fingers[fingerCount++] = id;
    }
};

}  // namespace

void DeviceInputSource::OnMouseButton(bool down, vec2 position) {
    _queue.push_back({Event::Type::MouseButton, down, TouchAction::Down, 0, KeyCode::None, position});
}
void DeviceInputSource::OnMouseMove(vec2 position) {
    _queue.push_back({Event::Type::MouseMove, false, TouchAction::Move, 0, KeyCode::None, position});
}
void DeviceInputSource::OnTouch(int fingerId, TouchAction action, vec2 position) {
    _queue.push_back({Event::Type::Touch, false, action, fingerId, KeyCode::None, position});
}
void DeviceInputSource::OnKey(KeyCode key, bool down) {
    // KeySet has two 64-bit words and does no bounds check, so a code outside the enum must not
    // reach the queue.
    if (key == KeyCode::None || key >= KeyCode::Count) return;
    _queue.push_back({Event::Type::Key, down, TouchAction::Down, 0, key, {}});
}
void DeviceInputSource::ReleaseAll() { _queue.push_back({Event::Type::ReleaseAll}); }

void DeviceInputSource::Sample(float unscaledDt, InputFrame& frame) {
    Toggled t;
    _state.ClearCanceled();  // an edge: it holds for the frame the release lands in
    while (!_queue.empty()) {
        const Event& e = _queue.front();
        switch (e.type) {
            case Event::Type::MouseButton:
                // Mice the platform makes up from touches would fight the finger.
                if (_pointerFinger >= 0) break;
                // With a down and an up queued together, the down is applied here, then the up
                // finds t.pointer set and leads the next sample.
                if (e.down != _state.pointerDown) {
                    if (t.pointer) goto next_frame;
                    t.pointer = true;
                    _state.pointerDown = e.down;
                }
                _state.pointerPosition = e.position;
                break;
            case Event::Type::MouseMove:
                if (_pointerFinger < 0) _state.pointerPosition = e.position;
                break;
            case Event::Type::Touch: {
                const bool lifting = e.touch == TouchAction::Up || e.touch == TouchAction::Cancel;
                if (e.touch == TouchAction::Down || lifting) {
                    if (t.Finger(e.fingerId)) goto next_frame;
                    // Only a new landing can take the pointer, and only while neither a finger nor
                    // the mouse holds it. A second finger already resting on the screen does not
                    // inherit it when the first lifts.
                    const bool bindsPointer = e.touch == TouchAction::Down && _pointerFinger < 0 && !_state.pointerDown;
                    const bool freesPointer = lifting && e.fingerId == _pointerFinger;
                    if ((bindsPointer || freesPointer) && t.pointer) goto next_frame;
                    if (e.touch == TouchAction::Down) {
                        if (!AddTouch(_state, e.fingerId, e.position)) break;  // a sixth finger, or a repeat
                        t.MarkFinger(e.fingerId);
                        if (bindsPointer) {
                            _pointerFinger = e.fingerId;
                            _state.pointerDown = true;
                            _state.pointerPosition = e.position;
                            t.pointer = true;
                        }
                    } else {
                        // A finger that is not in the list, such as a sixth one refused earlier or
                        // one ReleaseAll already dropped, has nothing to lift.
                        if (!RemoveTouch(_state, e.fingerId)) break;
                        t.MarkFinger(e.fingerId);
                        const bool canceled = e.touch == TouchAction::Cancel;
                        if (canceled) _state.MarkCanceled(e.fingerId);
                        if (freesPointer) {
                            _pointerFinger = -1;
                            _state.pointerCanceled = canceled;
                            _state.pointerDown = false;
                            _state.pointerPosition = e.position;
                            t.pointer = true;
                        }
                    }
                } else {
                    for (int i = 0; i < _state.touchCount; ++i)
                        if (_state.touches[static_cast<size_t>(i)].fingerId == e.fingerId)
                            _state.touches[static_cast<size_t>(i)].position = e.position;
                    if (e.fingerId == _pointerFinger) _state.pointerPosition = e.position;
                }
                break;
            }
            case Event::Type::Key:
                // A repeated down for a key already held changes nothing and is dropped without
                // using up the key's switch for this sample.
                if (_state.keys.Has(e.key) != e.down) {
                    if (t.keys.Has(e.key)) goto next_frame;
                    t.keys.Set(e.key, true);
                    _state.keys.Set(e.key, e.down);
                }
                break;
            case Event::Type::ReleaseAll:
                // Waits for a sample in which nothing has switched yet; otherwise a press queued
                // just before it would be wiped before a frame showed it.
                if (t.pointer || t.fingerCount > 0 || !(t.keys == KeySet{})) goto next_frame;
                t.pointer = true;
                // The cancel marks are taken from what is still held, so they have to come before
                // the clearing below.
                _state.pointerCanceled = _state.pointerDown;
                for (int i = 0; i < _state.touchCount; ++i)
                    _state.MarkCanceled(_state.touches[static_cast<size_t>(i)].fingerId);
                _state.pointerDown = false;
                _state.touchCount = 0;
                _state.keys.Clear();
                _pointerFinger = -1;
                break;
        }
        // Reached only for an entry that was applied or dropped; the jumps to next_frame skip it,
        // which is how an event waits.
        _queue.pop_front();
    }
next_frame:
    _state.deltaTime = unscaledDt;
    _state.joystickHeld = false;
    _state.joystickAxes = vec2(0.0f);
    frame = _state;
}

void ScriptInputSource::PointerDown(vec2 p) { _queue.push_back({Command::Type::Down, p}); }
void ScriptInputSource::PointerMove(vec2 p) { _queue.push_back({Command::Type::Move, p}); }
void ScriptInputSource::PointerUp(vec2 p) { _queue.push_back({Command::Type::Up, p}); }
void ScriptInputSource::Tap(vec2 p) { _queue.push_back({Command::Type::Tap, p}); }
void ScriptInputSource::Drag(vec2 from, vec2 to, float seconds) {
    Command c{Command::Type::Drag, from, to};
    // Zero, negative and non-finite times all become 0, which Sample treats as arriving in a
    // single step.
    c.seconds = std::isfinite(seconds) ? std::max(seconds, 0.0f) : 0.0f;
    _queue.push_back(c);
}
void ScriptInputSource::Joystick(float h, float v) {
    auto axis = [](float x) { return std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f; };
    _queue.push_back({Command::Type::Joystick, {axis(h), axis(v)}});
}
void ScriptInputSource::KeyDown(KeyCode key) {
    Command c{Command::Type::Key};
    c.key = key;
    c.down = true;
    _queue.push_back(c);
}
void ScriptInputSource::KeyUp(KeyCode key) {
    Command c{Command::Type::Key};
    c.key = key;
    _queue.push_back(c);
}

void ScriptInputSource::SetPointer(bool down, vec2 p) {
    _state.pointerDown = down;
    _state.pointerPosition = p;
}

// The cancel fields of _state are not touched here, so a scripted release reads as the player's
// own.
void ScriptInputSource::Sample(float unscaledDt, InputFrame& frame) {
    bool pointerSwitched = false;
    KeySet keysSwitched;
    while (!_queue.empty()) {
        Command& c = _queue.front();
        bool occupiesFrame = false;
        switch (c.type) {
            case Command::Type::Down:
            case Command::Type::Up: {
                const bool down = c.type == Command::Type::Down;
                if (down != _state.pointerDown) {
                    if (pointerSwitched) goto done;
                    pointerSwitched = true;
                }
                SetPointer(down, c.a);
                break;
            }
            case Command::Type::Move: _state.pointerPosition = c.a; break;
            case Command::Type::Tap:
                if (c.phase == 0) {
                    if (pointerSwitched) goto done;
                    SetPointer(true, c.a);
                    c.phase = 1;
                    occupiesFrame = true;
                } else {
                    // Nothing can have switched yet: a command past phase 0 was left at the front,
                    // so it is the first one this sample handles.
                    SetPointer(false, c.a);
                }
                break;
            case Command::Type::Drag:
                if (c.phase == 0) {
                    if (pointerSwitched) goto done;
                    SetPointer(true, c.a);
                    c.phase = 1;
                    occupiesFrame = true;
                } else if (c.phase == 1) {
                    // With seconds at 0.5 and steps of 0.25 the frames read: press at a, halfway,
                    // at b, release. The press frame's own time is not counted.
                    c.elapsed += unscaledDt;
                    const float t = c.seconds > 0.0f ? std::min(c.elapsed / c.seconds, 1.0f) : 1.0f;
                    _state.pointerPosition = c.a + (c.b - c.a) * t;
                    if (t >= 1.0f) {
                        // Sets the end point exactly, free of rounding in the interpolation.
                        _state.pointerPosition = c.b;
                        c.phase = 2;
                    }
                    occupiesFrame = true;
                } else {
                    SetPointer(false, c.b);
                }
                break;
            case Command::Type::Joystick:
                _state.joystickAxes = c.a;
                _state.joystickHeld = c.a != vec2(0.0f);
                break;
            case Command::Type::Key:
                if (_state.keys.Has(c.key) != c.down) {
                    if (keysSwitched.Has(c.key)) goto done;
                    keysSwitched.Set(c.key, true);
                }
                _state.keys.Set(c.key, c.down);
                break;
        }
        if (occupiesFrame) break;
        // Read before the pop, which destroys the command c refers to.
        const bool multiFrame = c.type == Command::Type::Tap || c.type == Command::Type::Drag;
        _queue.pop_front();
        if (multiFrame) break;  // its release used this frame
    }
done:
    // A phone's finger: the pointer is touch 0 while it is down.
    _state.touchCount = _state.pointerDown ? 1 : 0;
    _state.touches[0] = {0, _state.pointerPosition};
    _state.deltaTime = unscaledDt;
    frame = _state;
}

}  // namespace eng
