// Keeps at most one of its toggles on; with allowSwitchOff false, the one that is on cannot be
// clicked off.
#pragma once
#include <vector>

#include "scene/component.h"

namespace eng {

class Toggle;

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;

    // Turns every other toggle of the group off.
    void NotifyToggleOn(Toggle& toggle, bool notify = true);
    bool AnyTogglesOn() const;
    std::vector<Toggle*> ActiveToggles() const;
    const std::vector<Toggle*>& toggles() const { return _toggles; }

    void RegisterToggle(Toggle& t);
    void UnregisterToggle(Toggle& t);

private:
    std::vector<Toggle*> _toggles;
};

}  // namespace eng
