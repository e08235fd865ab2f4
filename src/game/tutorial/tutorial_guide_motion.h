// The tutorial's guides draw the eye by moving while shown: an arrow bobs up and down, a finger
// presses. The motion starts when the object shows and stops, back at rest, when it hides.
#pragma once
#include <cstdint>

#include "core/math.h"
#include "game/core/ov_behaviour.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class TutorialGuideMotion : public OVBehaviour {
public:
    enum class Mode : int32_t { Bob = 0, Press = 1 };
    Mode mode = Mode::Bob;
    float amplitude = 0.3f;  // Bob: height [Units: local units]; Press: scale lost at the press [Limit: 0..1]
    float period = 0.5f;     // one way [Units: s] [Limit: > 0]

    void OnEnable() override;
    void OnDisable() override;

private:
    eng::vec3 _restPosition{0.0f};
    eng::vec3 _restScale{1.0f};
    bool _moving = false;
};

}  // namespace menagerie
