// A toggle: on or off, flipped by a click; in a group at most one is on.
#pragma once
#include "core/event.h"
#include "ui/selectable.h"

namespace eng {

class ToggleGroup;

class Toggle : public Selectable {
public:
    Ref<Graphic> graphic;    // the check mark: enabled exactly while on
    Ref<ToggleGroup> group;  // optional
    Event<bool> onValueChanged;

    bool isOn() const { return _isOn; }
    void SetIsOn(bool on);
    void SetIsOnWithoutNotify(bool on);

    void OnPointerClick(const PointerEventData&) override;
    void OnEnable() override;
    void OnDisable() override;

private:
    friend class ToggleGroup;
    void Set(bool on, bool notify);
    void Apply(bool on, bool notify);
    bool _isOn = false;
};

}  // namespace eng
