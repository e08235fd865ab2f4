/*
 * Makes renderers flash a colour or their emission, and tints them without touching a material.
 * The blink methods for renderers fetch the material, finish its running tweens and start one
 * Flash tween, whose stroke count comes from FlashCount. SetMaterialColor stands apart from them:
 * it writes to the property block and starts no tween.
 */
#include "game/util/renderer_helper.h"

#include "core/log.h"
#include "renderdata/renderer.h"
#include "tween/visual_tweens.h"

namespace menagerie {

namespace {

constexpr float kBlinkOnceDuration = 0.15f;

// Two strokes of the Flash ease per blink: out to the colour and back.
bool FlashCount(int nbBlinks, float& strokes) {
    if (nbBlinks < 1) {
        eng::Log::Warningf("RendererHelper : a blink needs at least one flash, got {}; nothing blinks", nbBlinks);
        return false;
    }
    // Three blinks make six strokes; an even count ends on the starting colour.
    strokes = static_cast<float>(nbBlinks) * 2.0f;
    return true;
}

}  // namespace

void RendererHelper::BlinkColor(eng::Material& material, const eng::color& color, float blinkDuration, int nbBlinks) {
    float strokes;
    if (!FlashCount(nbBlinks, strokes)) return;
    // This comes before the new tween, which would otherwise take a half-flashed colour as its
    // start and end there.
    eng::DOKill(material, true);
    eng::DOColor(material, color, blinkDuration).SetEase(eng::Ease::Flash, strokes);
}

void RendererHelper::BlinkColor(eng::Renderer& renderer, const eng::color& color, float blinkDuration, int nbBlinks) {
    BlinkColor(*renderer.material(), color, blinkDuration, nbBlinks);
}

void RendererHelper::BlinkColorOnce(eng::Renderer& renderer, const eng::color& blinkColor) {
    BlinkColor(renderer, blinkColor, kBlinkOnceDuration, 1);
}

eng::color RendererHelper::IntensifyColor(const eng::color& color, float intensity) {
    const float average = (color.r + color.g + color.b) / 3.0f;
    // Written as a negation so that a NaN average also returns here.
    if (!(average > 0.0f)) return color;  // dividing would give NaN (or flip the colour)
    // With intensity 2, (1, 0.5, 0) has average 0.5, so k is 4 and the result (4, 2, 0).
    const float k = intensity / average;
    return {color.r * k, color.g * k, color.b * k, color.a};
}

void RendererHelper::BlinkEmission(eng::Renderer& renderer, const eng::color& color, float blinkDuration, int nbBlinks,
                                   float intensity) {
    float strokes;
    if (!FlashCount(nbBlinks, strokes)) return;
    eng::Material& material = *renderer.material();
    eng::DOKill(material, true);
    // Switched on after the kill, because completing an earlier blink can run its callback, which
    // switches the keyword off.
    material.EnableKeyword(eng::kEmissionKeyword);
    eng::Material* m = &material;
    eng::DOColor(material, IntensifyColor(color, intensity), eng::shader_property::kEmissionColor, blinkDuration)
        .SetEase(eng::Ease::Flash, strokes)
        .OnComplete([m] { m->DisableKeyword(eng::kEmissionKeyword); });
}

void RendererHelper::SetMaterialColor(eng::Renderer& renderer, const eng::color& color) {
    eng::MaterialPropertyBlock block;
    // The current block is read first so that its other overrides are still there when it is
    // written back.
    renderer.GetPropertyBlock(block);
    block.SetColor(eng::shader_property::kColor, color);
    renderer.SetPropertyBlock(block);
}

}  // namespace menagerie
