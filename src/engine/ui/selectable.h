// Selectable: the base of widgets the finger works (buttons, sliders, toggles): interactable or
// not, and how the pressed and disabled states show.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "scene/component.h"
#include "scene/object.h"
#include "ui/pointer_handler.h"

namespace eng {

class Graphic;

enum class SelectionState : uint8_t { Normal, Pressed, Disabled };
enum class Transition : uint8_t { None, ColorTint, Scale };

struct ColorBlock {
    color normalColor{1.0f, 1.0f, 1.0f, 1.0f};
    color pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
    color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
    float colorMultiplier = 1.0f;  // [Limit: 1..5]
};

class Selectable : public Component, public PointerHandler {
public:
    bool interactable = true;
    Transition transition = Transition::ColorTint;
    Ref<Graphic> targetGraphic;  // tinted; empty: the graphic on the same object
    ColorBlock colors;
    float pressedScale = 0.92f;  // Scale transition: size while pressed

    // Its own flag and every canvas group above it.
    bool IsInteractable() const;
    bool isPressed() const { return _pressed; }
    SelectionState currentSelectionState() const;
    // Applies the state's tint or scale now (also done after every frame's updates).
    void RefreshVisualState();

    void OnPointerDown(const PointerEventData&) override;
    void OnPointerUp(const PointerEventData&) override;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

private:
    Graphic* TintTarget() const;
    bool _pressed = false;
};

}  // namespace eng
