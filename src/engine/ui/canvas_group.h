// Settings shared by a whole branch of the interface: fade, input off, clicks through.
#pragma once
#include "scene/component.h"

namespace eng {

class CanvasGroup : public Component {
public:
    bool interactable = true;         // false: buttons and sliders below ignore the finger
    bool blocksRaycasts = true;       // false: the finger goes through everything below
    bool ignoreParentGroups = false;  // the groups above stop mattering here

    float alpha() const { return _alpha; }
    void SetAlpha(float a);  // [Limit: 0..1] clamped

    void OnEnable() override;
    void OnDisable() override;

private:
    float _alpha = 1.0f;
};

}  // namespace eng
