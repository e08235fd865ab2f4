// Small stateless helpers several systems share: the ground plane, transforms, colours.
#pragma once
#include "core/math.h"

#include <vector>

namespace eng {
class GameObject;
class Renderer;
class Transform;
}  // namespace eng

namespace menagerie {

namespace OvVectorExtensions {
// Onto the ground plane: (x, 0, z).
inline eng::vec3 ToFlattened(const eng::vec3& v) { return {v.x, 0.0f, v.z}; }
inline eng::vec2 ToFlatVector2(const eng::vec3& v) { return {v.x, v.z}; }
inline eng::vec3 ToFlatVector3XZ(const eng::vec2& p) { return {p.x, 0.0f, p.y}; }
inline eng::vec3 SetX(eng::vec3 v, float value) {
    v.x = value;
    return v;
}
inline eng::vec3 SetY(eng::vec3 v, float value) {
    v.y = value;
    return v;
}
inline eng::vec3 SetZ(eng::vec3 v, float value) {
    v.z = value;
    return v;
}
}  // namespace OvVectorExtensions

namespace OVTransformExtensions {
// Local position zero, local rotation identity, local scale one.
eng::Transform& ResetLocalTransform(eng::Transform& t);
// World position zero, world rotation identity, local scale one.
eng::Transform& ResetWorldTransform(eng::Transform& t);
void SetLocalX(eng::Transform& t, float value);
void SetLocalY(eng::Transform& t, float value);
void SetLocalZ(eng::Transform& t, float value);
}  // namespace OVTransformExtensions

namespace ExtensionMethods {
// The colour with its HSV value multiplied by `newBrightness`; hue, saturation and alpha kept.
// Values above 1 are allowed, so darkening by 0.5 and brightening by 2 gives the colour back.
eng::color ChangeColorBrightness(const eng::color& oldColor, float newBrightness);
// Every renderer under the object, inactive ones included, as below.
void SetChildrenRenderersBrightnessColor(eng::GameObject& root, float brightnessScale);
// Each material with a "_Color" gets its colour's brightness scaled. The renderers' own copies
// are changed, so other objects sharing the designer's material keep their colour.
void SetChildrenRenderersBrightnessColor(const std::vector<eng::Renderer*>& renderers, float brightnessScale);
}  // namespace ExtensionMethods

// HSV with every channel in [0, 1] (hue as a fraction of the circle); v may exceed 1.
struct Hsv {
    float h = 0.0f, s = 0.0f, v = 0.0f;
};
Hsv RgbToHsv(const eng::color& c);
eng::color HsvToRgb(const Hsv& hsv, float alpha = 1.0f);

}  // namespace menagerie
