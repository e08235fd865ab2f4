// The full-screen black image that hides a teleport (caves, the haven bag).
#pragma once
#include <functional>

#include "game/core/ov_behaviour.h"
#include "scene/object.h"
#include "tween/ease.h"
#include "tween/tween.h"

namespace eng {
class Image;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class ManagerScreenFade : public OVBehaviour {
public:
    static inline ManagerScreenFade* Instance = nullptr;

    eng::Ref<eng::Image> imgFade;
    eng::Tween fadeTween;

    // To black over `duration`; `onComplete`, when given, runs once black.
    void StartFade(float duration, eng::Ease easing, std::function<void()> onComplete = {});
    // After `delay`, back to clear over `duration`; `onComplete`, when given, runs once clear.
    void EndFade(float duration, eng::Ease easing, std::function<void()> onComplete = {}, float delay = 0.0f);
    float alpha() const;

    void Awake() override;
    void OnDestroy() override;

private:
    void FadeTo(float alpha, float duration, eng::Ease easing, std::function<void()> onComplete, float delay);
};

}  // namespace menagerie
