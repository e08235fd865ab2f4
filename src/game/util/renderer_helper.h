// Colour effects on renderers and materials; every operation is static.
#pragma once
#include "core/math.h"
#include "scene/component.h"

namespace eng {
class Material;
class Renderer;
}  // namespace eng

namespace menagerie {

class RendererHelper : public eng::Component {
public:
    // Completes and kills the material's running tweens (so a blink on top of a blink never
    // drifts), then flashes its main colour toward `color` `nbBlinks` times [Limit: >= 1] over
    // `blinkDuration` seconds, ending on the colour it started from.
    static void BlinkColor(eng::Material& material, const eng::color& color, float blinkDuration, int nbBlinks);
    // The same on the renderer's own material.
    static void BlinkColor(eng::Renderer& renderer, const eng::color& color, float blinkDuration, int nbBlinks);
    // One blink of 0.15 s.
    static void BlinkColorOnce(eng::Renderer& renderer, const eng::color& blinkColor);
    // r, g and b scaled so that their average is `intensity` (an emission strength); alpha
    // kept. A black colour has no hue to scale and comes back unchanged.
    static eng::color IntensifyColor(const eng::color& color, float intensity);
    // Flashes the emission toward IntensifyColor(color, intensity) like BlinkColor, with the
    // "_EMISSION" keyword on for the blink and off once it completes.
    static void BlinkEmission(eng::Renderer& renderer, const eng::color& color, float blinkDuration, int nbBlinks,
                              float intensity);
    // "_Color" through the renderer's property block: no material copy is made.
    static void SetMaterialColor(eng::Renderer& renderer, const eng::color& color);
};

}  // namespace menagerie
