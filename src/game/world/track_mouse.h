// A pointer image that stays under the finger on the game menu's canvas, pressing in on touch.
#pragma once
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Canvas;
class RectTransform;
}  // namespace eng

namespace menagerie {

class TrackMouse : public OVBehaviour {
public:
    eng::Ref<eng::Canvas> canvas;  // unset: the game menu's canvas

    static constexpr float kPressedScale = 1.75f;
    static constexpr float kReleasedScale = 2.0f;
    static constexpr float kPressedAngle = 30.0f;  // about the view axis [Units: degrees]
    static constexpr float kTweenTime = 0.25f;     // [Units: s]

    void Awake() override;
    void Update() override;

private:
    eng::RectTransform* _rect = nullptr;
};

}  // namespace menagerie
