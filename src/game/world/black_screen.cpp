/*
 * Fades a full-screen image to black, runs an action behind it and fades back. FadeBlackScreen
 * chains two tweens: the first one's completion runs the action and starts the second, whose
 * completion gives the joystick back and clears the fading flag. Awake must have found the image
 * for this to be visible.
 */
#include "game/world/black_screen.h"

#include "game/core/game.h"
#include "scene/game_object.h"
#include "tween/visual_tweens.h"
#include "ui/image.h"
#include "ui/joystick.h"

namespace menagerie {

void BlackScreen::Awake() {
    OVBehaviour::Awake();
    Instance = this;
    _image = GetComponent<eng::Image>();
    // Hidden through its image, so the fade keeps a live object to tween on.
    if (_image) _image->SetEnabled(false);
}

void BlackScreen::OnDestroy() {
    // A newer screen may have taken over Instance, and destroying the old one must not clear it.
    if (Instance == this) Instance = nullptr;
    OVBehaviour::OnDestroy();
}

void BlackScreen::EnableJoystick(bool enabled) {
    if (!GAME || !GAME->joystick) return;
    if (auto* stick = GAME->joystick->GetComponent<eng::Joystick>()) stick->SetEnabled(enabled);
}

void BlackScreen::FadeBlackScreen(float blackDelay, std::function<void()> actionBetweenFades) {
    _fading = true;
    EnableJoystick(false);
    if (!_image) {
        // Without an image the action still runs, at once and with no delay, so callers can rely
        // on it.
        if (actionBetweenFades) actionBetweenFades();
        EnableJoystick(true);
        _fading = false;
        return;
    }
    eng::DOKill(*_image);
    eng::color c = _image->color();
    c.a = 0.0f;
    // Made transparent before it is enabled, so an old alpha is not shown for a moment.
    _image->SetColor(c);
    _image->SetEnabled(true);
    eng::DOFade(*_image, 1.0f, kFadeDuration)
        .SetUpdate(true)
        .OnComplete([this, blackDelay, action = std::move(actionBetweenFades)] {
            if (action) action();
            eng::DOFade(*_image, 0.0f, kFadeDuration).SetUpdate(true).SetDelay(blackDelay).OnComplete([this] {
                EnableJoystick(true);
                _image->SetEnabled(false);
                _fading = false;
            });
        });
}

}  // namespace menagerie
