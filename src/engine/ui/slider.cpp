/*
 * Turns a press or drag into a value and the value into anchors. A screen point becomes a 0 to 1
 * position on the track, then a value in the range. Set stores it, restretches the fill and handle
 * and tells listeners. The setters for value, range and rounding also end in Set, so clamping,
 * drawing and notifying happen in one place.
 */
#include "ui/slider.h"

#include <algorithm>
#include <cmath>

#include "core/log.h"
#include "scene/game_object.h"
#include "ui/rect_transform.h"

namespace eng {

float Slider::ClampValue(float v) const {
    // The ends may be given in reverse, and std::clamp needs its lower bound first.
    const float lo = std::min(_min, _max), hi = std::max(_min, _max);
    v = std::clamp(v, lo, hi);
    if (_wholeNumbers) v = std::round(v);
    return v;
}

void Slider::Set(float v, bool notify) {
    // NaN would pass through the clamp and compare unequal to everything, so it is stopped before
    // it reaches _value.
    if (std::isnan(v)) {
        Log::Warningf("Slider : value is not a number on {}; kept {}", gameObject().Path(), _value);
        return;
    }
    const float next = ClampValue(v);
    const bool changed = next != _value;
    _value = next;
    // Runs even when the value stays put, since a new range moves the fill: 5 is half of 0..10 but
    // a quarter of 0..20.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Invoke(_value);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

void Slider::SetMinValue(float v) {
    if (std::isnan(v)) return;
    _min = v;
    Set(_value, true);
}

void Slider::SetMaxValue(float v) {
    if (std::isnan(v)) return;
    _max = v;
    Set(_value, true);
}

void Slider::SetWholeNumbers(bool whole) {
    _wholeNumbers = whole;
    Set(_value, true);
}

float Slider::normalizedValue() const {
    // The sign is kept, so a reversed range works: from 10 to 0, a value of 7.5 gives -2.5 / -10 =
    // 0.25.
    const float range = _max - _min;
    if (!(std::abs(range) > 0.0f)) return 0.0f;
    return std::clamp((_value - _min) / range, 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float n) {
    if (std::isnan(n)) return;
    SetValue(_min + (_max - _min) * std::clamp(n, 0.0f, 1.0f));
}

void Slider::UpdateVisuals() {
    const float n = normalizedValue();
    // y runs down: "bottom to top" grows up from y = 1.
    auto span = [&](RectTransform& rt, float lo, float hi) {
        // lo and hi run along the slide and the other axis is filled. At 0.25, BottomToTop puts
        // the fill at y 0.75 to 1.
        switch (direction) {
            case SliderDirection::LeftToRight:
                rt.anchorMin = {lo, 0};
                rt.anchorMax = {hi, 1};
                break;
            case SliderDirection::RightToLeft:
                rt.anchorMin = {1 - hi, 0};
                rt.anchorMax = {1 - lo, 1};
                break;
            case SliderDirection::TopToBottom:
                rt.anchorMin = {0, lo};
                rt.anchorMax = {1, hi};
                break;
            case SliderDirection::BottomToTop:
                rt.anchorMin = {0, 1 - hi};
                rt.anchorMax = {1, 1 - lo};
                break;
        }
    };
    if (RectTransform* fill = fillRect.get()) span(*fill, 0.0f, n);
    if (RectTransform* h = handleRect.get()) span(*h, n, n);
}

void Slider::SetFromPointer(vec2 screenPoint) {
    // The fill's parent is the track the value runs along; without one, the slider itself.
    const RectTransform* track = GetComponent<RectTransform>();
    if (const RectTransform* fill = fillRect.get())
        if (const Transform* p = fill->transform().parent())
            if (const RectTransform* pr = p->gameObject().GetComponent<RectTransform>()) track = pr;
    vec2 n;
    if (!track || !track->ScreenPointToNormalizedPoint(screenPoint, n)) return;
    float t = 0.0f;
    switch (direction) {
        case SliderDirection::LeftToRight: t = n.x; break;
        case SliderDirection::RightToLeft: t = 1.0f - n.x; break;
        case SliderDirection::TopToBottom: t = n.y; break;
        case SliderDirection::BottomToTop: t = 1.0f - n.y; break;
    }
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    // Checked on every drag event, so a slider disabled mid-drag stops following the finger.
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnEnable() {
    Selectable::OnEnable();
    // direction and the two rects are plain fields that redraw nothing when assigned; this call
    // and Set bring the anchors up to date.
    UpdateVisuals();
}

}  // namespace eng
