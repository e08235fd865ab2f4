/*
 * Resets transforms, sets single local axes and scales the brightness of colours. Brightness goes
 * through HSV: RgbToHsv splits a colour, ChangeColorBrightness multiplies v, and HsvToRgb builds
 * the colour again. The renderer helpers apply that to materials, with the object form gathering
 * renderers and passing them to the list form. Nothing is remembered between calls, so scaling
 * works on the current colour and repeated calls add up: 0.5 twice leaves a quarter of the
 * brightness.
 */
#include "game/util/extensions.h"

#include <algorithm>
#include <cmath>

#include "renderdata/renderer.h"
#include "scene/game_object.h"
#include "scene/transform.h"

namespace menagerie {

namespace OVTransformExtensions {

eng::Transform& ResetLocalTransform(eng::Transform& t) {
    t.SetLocalPosition(eng::vec3(0.0f));
    t.SetLocalRotation(eng::kIdentity);
    t.SetLocalScale(eng::vec3(1.0f));
    return t;
}

eng::Transform& ResetWorldTransform(eng::Transform& t) {
    t.SetPositionAndRotation(eng::vec3(0.0f), eng::kIdentity);
    // The scale is set relative to the parent even in the world reset, so under a parent scaled by
    // 2 the object still appears at twice its size.
    t.SetLocalScale(eng::vec3(1.0f));
    return t;
}

void SetLocalX(eng::Transform& t, float value) {
    t.SetLocalPosition(OvVectorExtensions::SetX(t.localPosition(), value));
}
void SetLocalY(eng::Transform& t, float value) {
    t.SetLocalPosition(OvVectorExtensions::SetY(t.localPosition(), value));
}
void SetLocalZ(eng::Transform& t, float value) {
    t.SetLocalPosition(OvVectorExtensions::SetZ(t.localPosition(), value));
}

}  // namespace OVTransformExtensions

Hsv RgbToHsv(const eng::color& c) {
    const float max = std::max({c.r, c.g, c.b});
    const float min = std::min({c.r, c.g, c.b});
    const float delta = max - min;
    Hsv out;
    out.v = max;
    // Black and greys have no saturation or hue; dividing would give NaN.
    out.s = max > 0.0f ? delta / max : 0.0f;
    if (delta <= 0.0f) return out;
    float h;
    // The largest channel picks a third of the colour circle, and the difference of the other two
    // shifts the hue within it. Pure blue (0, 0, 1) gives 4 + 0 = 4, then 4 / 6 = 0.667.
    if (max == c.r)
        h = (c.g - c.b) / delta;
    else if (max == c.g)
        h = 2.0f + (c.b - c.r) / delta;
    else
        h = 4.0f + (c.r - c.g) / delta;
    h /= 6.0f;
    // Reds leaning to blue come out negative and wrap round: (1, 0, 0.5) gives -0.5 / 6 = -0.083,
    // stored as 0.917.
    if (h < 0.0f) h += 1.0f;
    out.h = h;
    return out;
}

eng::color HsvToRgb(const Hsv& hsv, float alpha) {
    const float v = hsv.v;
    if (hsv.s <= 0.0f) return {v, v, v, alpha};
    // Subtracting the floor wraps the hue into one turn, so 1.25 and -0.75 both act as 0.25.
    const float h6 = (hsv.h - std::floor(hsv.h)) * 6.0f;
    // A tiny negative hue can round to a full turn, making h6 exactly 6; the cap keeps it in the
    // last sector.
    const int sector = std::min(static_cast<int>(h6), 5);
    const float f = h6 - static_cast<float>(sector);
    const float p = v * (1.0f - hsv.s);
    const float q = v * (1.0f - hsv.s * f);
    const float t = v * (1.0f - hsv.s * (1.0f - f));
    switch (sector) {
        case 0: return {v, t, p, alpha};
        case 1: return {q, v, p, alpha};
        case 2: return {p, v, t, alpha};
        case 3: return {p, q, v, alpha};
        case 4: return {t, p, v, alpha};
        default: return {v, p, q, alpha};
    }
}

namespace ExtensionMethods {

// Keeps the alpha: brightness has nothing to do with transparency, and a faded material must
// not turn opaque when it is dimmed.
eng::color ChangeColorBrightness(const eng::color& oldColor, float newBrightness) {
    Hsv hsv = RgbToHsv(oldColor);
    hsv.v *= newBrightness;
    return HsvToRgb(hsv, oldColor.a);
}

void SetChildrenRenderersBrightnessColor(eng::GameObject& root, float brightnessScale) {
    SetChildrenRenderersBrightnessColor(root.GetComponentsInChildren<eng::Renderer>(true), brightnessScale);
}

void SetChildrenRenderersBrightnessColor(const std::vector<eng::Renderer*>& renderers, float brightnessScale) {
    for (eng::Renderer* renderer : renderers) {
        if (!renderer) continue;
        // The list holds shared pointers, so SetColor below acts on the materials themselves. Null
        // entries stay in the list, which keeps the others at their index when it is handed back.
        std::vector<std::shared_ptr<eng::Material>> materials = renderer->materials();
        for (const auto& material : materials)
            if (material && material->HasColor(eng::shader_property::kColor))
                material->SetColor(ChangeColorBrightness(material->color(), brightnessScale));
        renderer->SetMaterials(std::move(materials));
    }
}

}  // namespace ExtensionMethods

}  // namespace menagerie
