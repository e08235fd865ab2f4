/*
 * Fires onClick from code or from a pointer click, but only while interactable.
 */
#include "ui/button.h"

namespace eng {

bool Button::Click() {
    if (!isActiveAndEnabled() || !IsInteractable()) return false;
    onClick.Invoke();
    return true;
}

void Button::OnPointerClick(const PointerEventData&) {
    if (IsInteractable()) onClick.Invoke();
}

}  // namespace eng
