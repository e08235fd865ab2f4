// A slider: a value between a minimum and a maximum, shown by a fill rect (and a handle) that
// it stretches itself. The finger sets it where it presses and drags.
#pragma once
#include "core/event.h"
#include "ui/selectable.h"

namespace eng {

class RectTransform;

enum class SliderDirection : uint8_t { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

class Slider : public Selectable {
public:
    Ref<RectTransform> fillRect;    // anchored from the start to the value
    Ref<RectTransform> handleRect;  // anchored at the value
    SliderDirection direction = SliderDirection::LeftToRight;
    Event<float> onValueChanged;  // with the new value, only when it changes

    float minValue() const { return _min; }
    float maxValue() const { return _max; }
    bool wholeNumbers() const { return _wholeNumbers; }
    // Changing the range or rounding keeps the value inside (and tells listeners if it moves).
    void SetMinValue(float v);
    void SetMaxValue(float v);
    void SetWholeNumbers(bool whole);

    float value() const { return _value; }
    // Clamped to the range and rounded with wholeNumbers; not-a-number is refused with a warning.
    void SetValue(float v);
    void SetValueWithoutNotify(float v);
    // 0 at the minimum, 1 at the maximum; 0 when the range is empty.
    float normalizedValue() const;
    void SetNormalizedValue(float n);

    bool WantsDrag() const override { return true; }
    bool UseDragThreshold() const override { return false; }
    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;

    void OnEnable() override;

private:
    void Set(float v, bool notify);
    void SetFromPointer(vec2 screenPoint);
    void UpdateVisuals();
    float ClampValue(float v) const;
    float _min = 0.0f;
    float _max = 1.0f;
    bool _wholeNumbers = false;
    float _value = 0.0f;
};

}  // namespace eng
