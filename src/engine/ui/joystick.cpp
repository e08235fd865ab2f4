/*
 * Merges touch, script and keyboard steering into one stick vector. Pointer events set the centre
 * and go through Follow, which stores the deflection in _input and moves the knob; SetAxes writes
 * the same field without a finger. Direction chooses the source at the moment it is read, so
 * keyboard input is never stored. ResetInput is the common way back to rest, for a release as well
 * as for disabling.
 */
#include "ui/joystick.h"

#include <algorithm>
#include <cmath>

#include "input/input.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "ui/rect_transform.h"
#include "ui/ui_system.h"

namespace eng {

vec2 Joystick::Filter(vec2 v) const {
    if (axisOptions == AxisOptions::Horizontal) v.y = 0.0f;
    if (axisOptions == AxisOptions::Vertical) v.x = 0.0f;
    return v;
}

vec2 Joystick::Direction() const {
    if (!isActiveAndEnabled()) return vec2(0.0f);
    vec2 scripted;
    // Order is priority: scripted input beats a finger or held axes, and those beat the keyboard.
    if (Input::GetScriptedJoystick(scripted)) return Filter(scripted);
    if (_fingerDown || _programmatic) return _input;
    if (!keyboard) return vec2(0.0f);
    vec2 k{Input::GetAxisRaw("Horizontal"), Input::GetAxisRaw("Vertical")};
    // A diagonal is as fast as a straight line.
    const float len = glm::length(k);
    // Keys right and up give (1, 1), length 1.41, which becomes about (0.71, 0.71). Shorter
    // vectors keep their length.
    if (len > 1.0f) k /= len;
    return Filter(k);
}

void Joystick::ShowBackground(bool show) {
    if (RectTransform* bg = background.get()) bg->gameObject().SetActive(show);
}

void Joystick::Follow(vec2 screenPoint) {
    RectTransform* bg = background.get();
    // Measured on screen, because the finger and _center are in pixels; the knob below needs the
    // radius in canvas units instead.
    const float radius = bg ? bg->GetScreenRect().width * 0.5f : 0.0f;
    vec2 input{0.0f};
    if (radius > 0.0f) {
        // Screen y runs down; the stick's up is positive.
        vec2 raw = (screenPoint - _center) / radius;
        raw.y = -raw.y;
        raw = Filter(raw);
        const float mag = glm::length(raw);
        // The dead zone cuts without rescaling: at 0.1, a deflection of 0.1 gives 0 and one of 0.2
        // stays 0.2.
        if (mag > deadZone) input = mag > 1.0f ? raw / mag : raw;
    }
    _input = input;
    if (RectTransform* knob = handle.get()) {
        const float canvasRadius = bg ? bg->sizeDelta.x * 0.5f : 0.0f;
        knob->anchoredPosition = vec2(input.x, -input.y) * canvasRadius * std::max(handleRange, 0.0f);
    }
}

void Joystick::SetAxes(float h, float v) {
    // NaN would pass through clamp, so non-finite values become 0, infinity included.
    auto axis = [](float x) { return std::isfinite(x) ? std::clamp(x, -1.0f, 1.0f) : 0.0f; };
    _input = Filter({axis(h), axis(v)});
    // Tested after Filter, so SetAxes(0, 1) on a Horizontal stick counts as letting go.
    _programmatic = _input != vec2(0.0f);
    if (RectTransform* knob = handle.get()) {
        const RectTransform* bg = background.get();
        const float canvasRadius = bg ? bg->sizeDelta.x * 0.5f : 0.0f;
        knob->anchoredPosition = vec2(_input.x, -_input.y) * canvasRadius * std::max(handleRange, 0.0f);
    }
}

void Joystick::ResetInput() {
    _fingerDown = false;
    _programmatic = false;
    _input = vec2(0.0f);
    if (RectTransform* knob = handle.get()) knob->anchoredPosition = vec2(0.0f);
    if (dynamic && hideWhenReleased) ShowBackground(false);
}

void Joystick::OnPointerDown(const PointerEventData& e) {
    if (!isActiveAndEnabled()) return;
    _fingerDown = true;
    // The finger takes over from axes held by a script.
    _programmatic = false;
    RectTransform* bg = background.get();
    if (dynamic && bg) {
        ShowBackground(true);
        bg->SetScreenPosition(e.position);
        // SetScreenPosition puts the pivot under the finger, so this is the ring's centre when its
        // pivot is (0.5, 0.5).
        _center = e.position;
    } else if (bg) {
        _center = bg->GetScreenRect().center();
    } else {
        _center = e.position;
    }
    Follow(e.position);
}

void Joystick::OnDrag(const PointerEventData& e) {
    if (_fingerDown) Follow(e.position);
}

void Joystick::OnPointerUp(const PointerEventData&) {
    // A release with no accepted press must not clear axes held through SetAxes.
    if (_fingerDown) ResetInput();
}

void Joystick::OnEnable() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
    scene().GetSystem<UISystem>().AttachHandler(*this, *this);
    if (dynamic && hideWhenReleased && !_fingerDown) ShowBackground(false);
}

void Joystick::OnDisable() {
    scene().GetSystem<UISystem>().DetachHandler(*this);
    // A stick that cannot be touched reports no deflection.
    ResetInput();
}

}  // namespace eng
