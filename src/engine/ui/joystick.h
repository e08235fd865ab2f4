// The on-screen joystick. Its own rect is the area the finger may start in; with `dynamic` the
// background appears where the finger goes down and follows it no further. Axes are in -1..1,
// Vertical positive when the finger moves up the screen. With no finger, the keyboard (W A S D,
// the arrows) steers on a desktop; a script can hold it at given axes.
#pragma once
#include "core/math.h"
#include "scene/component.h"
#include "scene/object.h"
#include "ui/pointer_handler.h"

namespace eng {

class RectTransform;

enum class AxisOptions : uint8_t { Both, Horizontal, Vertical };

class Joystick : public Component, public PointerHandler {
public:
    Ref<RectTransform> background;  // the ring; its width sets the radius
    Ref<RectTransform> handle;      // the knob inside it
    float handleRange = 1.0f;       // how far the knob travels, in radii [Limit: >= 0]
    float deadZone = 0.1f;          // [Limit: 0..1) deflections at or below give 0
    AxisOptions axisOptions = AxisOptions::Both;
    bool dynamic = true;           // the background comes to the finger
    bool hideWhenReleased = true;  // dynamic: the background shows only while touched
    bool keyboard = true;

    float Horizontal() const { return Direction().x; }
    float Vertical() const { return Direction().y; }
    // Both axes; (0, 0) while inactive, disabled or released.
    vec2 Direction() const;
    bool isHeld() const { return _fingerDown || _programmatic; }

    // Holds the stick at these axes (clamped to -1..1) until ResetInput or SetAxes(0, 0).
    void SetAxes(float horizontal, float vertical);
    // Knob back to the centre, no input.
    void ResetInput();

    bool WantsDrag() const override { return true; }
    bool UseDragThreshold() const override { return false; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;

    void OnEnable() override;
    void OnDisable() override;

private:
    void Follow(vec2 screenPoint);
    vec2 Filter(vec2 v) const;
    void ShowBackground(bool show);
    vec2 _input{0.0f};
    vec2 _center{0.0f};  // [Units: px] screen centre of the background while held
    bool _fingerDown = false;
    bool _programmatic = false;
};

}  // namespace eng
