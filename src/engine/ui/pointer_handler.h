// What the event system tells interface components about the finger. A press goes to the
// nearest handler at or above the topmost widget under the finger; the same handler gets the
// drag, the release and, when released over it again, the click.
#pragma once
#include "core/math.h"

namespace eng {

class Component;
class GameObject;

struct PointerEventData {
    vec2 position{0.0f};       // [Units: px] screen, now
    vec2 pressPosition{0.0f};  // where the press began
    vec2 delta{0.0f};          // since the last event
    bool dragging = false;
    bool canceled = false;                // on release: the system let go (no click follows)
    GameObject* pressedObject = nullptr;  // the widget hit by the press
};

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    virtual void OnPointerDown(const PointerEventData&) {}
    virtual void OnPointerUp(const PointerEventData&) {}
    virtual void OnPointerClick(const PointerEventData&) {}
    // Handlers that take drags; UseDragThreshold false starts the drag at the first move.
    virtual bool WantsDrag() const { return false; }
    virtual bool UseDragThreshold() const { return true; }
    virtual void OnBeginDrag(const PointerEventData&) {}
    virtual void OnDrag(const PointerEventData&) {}
    virtual void OnEndDrag(const PointerEventData&) {}
};

}  // namespace eng
