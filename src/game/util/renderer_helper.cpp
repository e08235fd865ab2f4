#include "util/renderer_helper.h"

namespace menagerie {

eng::color RendererHelper::IntensifyColor(const eng::color& color, float intensity) {
    const float average = (color.r + color.g + color.b) / 3.0f;
    if (!(average > 0.0f)) return color;  // dividing would give NaN (or flip the colour)
    const float k = intensity / average;
    return {color.r * k, color.g * k, color.b * k, color.a};
}

}  // namespace menagerie
