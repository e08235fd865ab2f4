// The generator's world-space panel: how full the next crystal is and how many wait.
#pragma once
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Image;
class Text;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class CrystalsGeneratorUI : public OVBehaviour {
public:
    eng::Ref<eng::Image> fillBar;  // filled 0..1
    eng::Ref<eng::Text> textMesh;
    eng::Ref<eng::GameObject> crystalImage;

    void SetFillBarPercent(float fillPercent);
    // "3 / 10"; a full storage locks the bar at full.
    void SetAmountTextValue(int currentCrystal, int maxCrystal);
    void PunchScaleAnimation();

    void Awake() override;

private:
    friend void RegisterOfflineTypes(eng::TypeRegistry&);
    eng::vec3 _defaultScale{1.0f};
    bool _lockFillAtMax = false;
};

}  // namespace menagerie
