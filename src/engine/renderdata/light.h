// A light of the scene. Directional lights shine along their object's forward vector.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "scene/component.h"

namespace eng {

enum class LightType : uint8_t { Directional, Point };

class Light : public Component {
public:
    LightType type = LightType::Directional;
    eng::color color{1.0f, 0.96f, 0.9f, 1.0f};
    float intensity = 1.0f;  // [Limit: >= 0]
    float range = 10.0f;     // [Units: wu] Point only
    bool shadows = true;

    vec3 direction() const;  // world space, unit length

    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace eng
