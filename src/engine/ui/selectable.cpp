/*
 * Tracks whether a control is pressed or disabled and shows it as a tint or a scale. Pointer
 * events change only _pressed; the state is derived from it and from IsInteractable on demand.
 * RefreshVisualState then pushes the look to the Graphic and to feedbackScale, which the layout
 * step multiplies into the widget's scale.
 */
#include "ui/selectable.h"

#include "scene/game_object.h"
#include "scene/scene.h"
#include "ui/canvas_group.h"
#include "ui/graphic.h"
#include "ui/rect_transform.h"
#include "ui/ui_system.h"

namespace eng {

bool Selectable::IsInteractable() const {
    if (!interactable) return false;
    for (const Transform* t = &transform(); t; t = t->parent()) {
        const CanvasGroup* g = t->gameObject().GetComponent<CanvasGroup>();
        if (!g || !g->isActiveAndEnabled()) continue;
        // Tested before ignoreParentGroups: a blocking group blocks even when it cuts off the
        // groups above it.
        if (!g->interactable) return false;
        if (g->ignoreParentGroups) return true;
    }
    return true;
}

SelectionState Selectable::currentSelectionState() const {
    // Disabled outranks a press, but _pressed survives, so a control enabled again while still
    // held shows as pressed.
    if (!IsInteractable()) return SelectionState::Disabled;
    return _pressed ? SelectionState::Pressed : SelectionState::Normal;
}

Graphic* Selectable::TintTarget() const {
    if (Graphic* g = targetGraphic.get()) return g;
    return GetComponent<Graphic>();
}

void Selectable::RefreshVisualState() {
    const SelectionState state = isActiveAndEnabled() ? currentSelectionState() : SelectionState::Normal;
    Graphic* g = TintTarget();
    RectTransform* rt = GetComponent<RectTransform>();
    // Both outputs start neutral and are written every time, so changing the transition clears
    // what the previous one left behind.
    color tint = color::white();
    vec2 scale{1.0f};
    if (transition == Transition::ColorTint) {
        const color& c = state == SelectionState::Pressed    ? colors.pressedColor
                         : state == SelectionState::Disabled ? colors.disabledColor
                                                             : colors.normalColor;
        tint = c * colors.colorMultiplier;
        // Only alpha is capped; a colorMultiplier above 1 may still push the colour channels past
        // 1.
        tint.a = std::min(tint.a, 1.0f);
    } else if (transition == Transition::Scale && state == SelectionState::Pressed) {
        scale = vec2(pressedScale);
    }
    if (g) g->SetStateTint(tint);
    if (rt) rt->feedbackScale = scale;
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    _pressed = true;
    RefreshVisualState();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // Cleared without an IsInteractable check, since the control may have been disabled during the
    // press.
    _pressed = false;
    RefreshVisualState();
}

void Selectable::Awake() {
    if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
}

void Selectable::OnEnable() {
    scene().GetSystem<UISystem>().AttachHandler(*this, *this);
    RefreshVisualState();
}

void Selectable::OnDisable() {
    scene().GetSystem<UISystem>().DetachHandler(*this);
    _pressed = false;
    RefreshVisualState();
}

// The interactable flags, groups and colours can change without a call to this class, so the look
// is recomputed each frame.
void Selectable::LateUpdate() { RefreshVisualState(); }

}  // namespace eng
