/*
 * Holds raw pointers to the registered toggles, without duplicates, and switches the others off
 * when one goes on.
 */
#include "ui/toggle_group.h"

#include <algorithm>

#include "ui/toggle.h"

namespace eng {

void ToggleGroup::NotifyToggleOn(Toggle& toggle, bool notify) {
    const std::vector<Toggle*> others = _toggles;  // listeners may change the group
    // Apply is used rather than Set, which can refuse to switch a toggle off in a strict group.
    for (Toggle* t : others)
        if (t != &toggle && t->isOn()) t->Apply(false, notify);
}

bool ToggleGroup::AnyTogglesOn() const {
    return std::any_of(_toggles.begin(), _toggles.end(), [](const Toggle* t) { return t->isOn(); });
}

std::vector<Toggle*> ToggleGroup::ActiveToggles() const {
    std::vector<Toggle*> out;
    for (Toggle* t : _toggles)
        if (t->isOn()) out.push_back(t);
    return out;
}

void ToggleGroup::RegisterToggle(Toggle& t) {
    // Toggle::Set registers again on each grouped change, so a toggle already listed is skipped.
    if (std::find(_toggles.begin(), _toggles.end(), &t) == _toggles.end()) _toggles.push_back(&t);
}

void ToggleGroup::UnregisterToggle(Toggle& t) { std::erase(_toggles, &t); }

}  // namespace eng
