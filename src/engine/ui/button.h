// A button: onClick fires when the finger is released over the button it pressed, while the
// button is interactable.
#pragma once
#include "core/event.h"
#include "ui/selectable.h"

namespace eng {

class Button : public Selectable {
public:
    Event<> onClick;

    // A click as the finger would make it: nothing when inactive or not interactable. Returns
    // whether it clicked. (onClick.Invoke() fires the listeners unconditionally.)
    bool Click();

    void OnPointerClick(const PointerEventData&) override;
};

}  // namespace eng
