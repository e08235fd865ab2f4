/*
 * Combines a graphic's own colour with its state tint, gives its object a RectTransform if it
 * lacks one, and keeps it attached to the UISystem while enabled.
 */
#include "ui/graphic.h"

#include "scene/game_object.h"
#include "scene/scene.h"
#include "ui/rect_transform.h"
#include "ui/ui_system.h"

namespace eng {

color Graphic::DrawColor() const {
    // A red of 0.8 under a tint of 0.5 draws as 0.4; _color itself stays unchanged.
    return {_color.r * _stateTint.r, _color.g * _stateTint.g, _color.b * _stateTint.b, _color.a * _stateTint.a};
}

RectTransform* Graphic::rectTransform() const { return GetComponent<RectTransform>(); }

void Graphic::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Graphic::OnEnable() { scene().GetSystem<UISystem>().Attach(*this); }
void Graphic::OnDisable() { scene().GetSystem<UISystem>().Detach(*this); }

}  // namespace eng
