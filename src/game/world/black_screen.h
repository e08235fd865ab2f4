// The full-screen black image that fades in and out around a change the player must not see.
#pragma once
#include <functional>

#include "game/core/ov_behaviour.h"
#include "tween/tween.h"

namespace eng {
class Image;
}

namespace menagerie {

class BlackScreen : public OVBehaviour {
public:
    static inline BlackScreen* Instance = nullptr;
    static constexpr float kFadeDuration = 0.5f;

    // Black in 0.5 s, `actionBetweenFades` while black, back after `blackDelay` more seconds; the
    // joystick is off meanwhile. Real time: an ad's time scale of 0 does not stop it.
    void FadeBlackScreen(float blackDelay, std::function<void()> actionBetweenFades);
    bool isFading() const { return _fading; }

    void Awake() override;
    void OnDestroy() override;

private:
    void EnableJoystick(bool enabled);
    eng::Image* _image = nullptr;
    bool _fading = false;
};

}  // namespace menagerie
