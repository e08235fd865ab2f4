// An image: a sprite, or a plain quad of its colour; optionally only partly filled.
#pragma once
#include <vector>

#include "renderdata/sprite.h"
#include "ui/graphic.h"

namespace eng {

enum class ImageType : uint8_t { Simple, Sliced, Filled };
enum class FillMethod : uint8_t { Horizontal, Vertical, Radial360 };

// fillOrigin values by method.
namespace fill_origin {
inline constexpr int kLeft = 0, kRight = 1;                                                 // Horizontal
inline constexpr int kBottom = 0, kTop = 1;                                                 // Vertical
inline constexpr int kRadialBottom = 0, kRadialRight = 1, kRadialTop = 2, kRadialLeft = 3;  // Radial360
}  // namespace fill_origin

class Image : public Graphic {
public:
    SpriteRef sprite;
    ImageType type = ImageType::Simple;
    FillMethod fillMethod = FillMethod::Radial360;
    int fillOrigin = 0;         // see fill_origin
    bool fillClockwise = true;  // Radial360, as seen on the screen
    bool preserveAspect = false;

    GraphicKind kind() const override { return GraphicKind::Image; }

    float fillAmount() const { return _fillAmount; }
    // Clamped to 0..1; a value that is not a number is refused with a warning.
    void SetFillAmount(float amount);

    // Whether a point of the rect ((0, 0) top left, (1, 1) bottom right) is drawn. Everything is
    // drawn unless the type is Filled.
    bool IsFilledAt(vec2 normalized) const;
    // The drawn region as a polygon in the same coordinates, empty when nothing is drawn. A
    // triangle fan from the first point covers it exactly.
    std::vector<vec2> FillPolygon() const;

private:
    float _fillAmount = 1.0f;
};

}  // namespace eng
