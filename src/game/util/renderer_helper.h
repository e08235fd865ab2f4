// Colour effects on renderers and materials; every operation is static.
#pragma once
#include "core/math.h"
#include "scene/component.h"

namespace menagerie {

class RendererHelper : public eng::Component {
public:
    // r, g and b scaled so that their average is `intensity` (an emission strength); alpha
    // kept. A black colour has no hue to scale and comes back unchanged.
    static eng::color IntensifyColor(const eng::color& color, float intensity);
};

}  // namespace menagerie
