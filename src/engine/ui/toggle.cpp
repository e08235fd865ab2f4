#include "ui/toggle.h"

#include "ui/graphic.h"
#include "ui/toggle_group.h"

namespace eng {

void Toggle::Set(bool on, bool notify) {
    ToggleGroup* g = group.get();
    const bool grouped = g && g->isActiveAndEnabled() && isActiveAndEnabled();
    if (grouped) g->RegisterToggle(*this);  // the group may have been set after this was enabled
    // In a strict group the last toggle that is on stays on.
    if (grouped && !on && _isOn && !g->allowSwitchOff && g->ActiveToggles().size() <= 1) return;
    // The others go off (and say so) before this one says it is on.
    if (on && grouped) g->NotifyToggleOn(*this, notify);
    Apply(on, notify);
}

void Toggle::Apply(bool on, bool notify) {
    const bool changed = on != _isOn;
    _isOn = on;
    if (Graphic* mark = graphic.get()) mark->SetEnabled(on);
    if (changed && notify) onValueChanged.Invoke(on);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

void Toggle::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) SetIsOn(!_isOn);
}

void Toggle::OnEnable() {
    Selectable::OnEnable();
    if (ToggleGroup* g = group.get()) g->RegisterToggle(*this);
    if (Graphic* mark = graphic.get()) mark->SetEnabled(_isOn);
}

void Toggle::OnDisable() {
    if (ToggleGroup* g = group.get()) g->UnregisterToggle(*this);
    Selectable::OnDisable();
}

}  // namespace eng
