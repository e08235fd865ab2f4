// Graphic: an interface element that draws (an image, a text). It can catch the finger when it
// is a raycast target.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "scene/component.h"

namespace eng {

class RectTransform;

enum class GraphicKind : uint8_t { Image, Text, RawImage };

class Graphic : public Component {
public:
    bool raycastTarget = true;

    virtual GraphicKind kind() const = 0;

    const eng::color& color() const { return _color; }
    void SetColor(const eng::color& c) { _color = c; }
    float alpha() const { return _color.a; }
    void SetAlpha(float a) {
        eng::color c = _color;
        c.a = a;
        SetColor(c);
    }
    // A selectable's state colour (pressed, disabled), kept apart from the colour game code sets.
    const eng::color& stateTint() const { return _stateTint; }
    void SetStateTint(const eng::color& c) { _stateTint = c; }
    // Colour times state tint; the canvas groups' alpha (UINode::alpha) and an image's sprite
    // tint come on top.
    eng::color DrawColor() const;

    // Its RectTransform (added on creation when the object has none).
    RectTransform* rectTransform() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    eng::color _color;
    eng::color _stateTint;
};

}  // namespace eng
