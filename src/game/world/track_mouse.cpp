/*
 * Keeps an image at the mouse position every frame and animates it with button 0: a press takes it
 * to scale 1.75 and tilts it 30 degrees, a release takes it to 2.0 and upright.
 */
#include "game/world/track_mouse.h"

#include "game/core/game.h"
#include "input/input.h"
#include "scene/transform.h"
#include "tween/tween.h"
#include "ui/canvas.h"
#include "ui/rect_transform.h"

namespace menagerie {

void TrackMouse::Awake() {
    OVBehaviour::Awake();
    _rect = GetComponent<eng::RectTransform>();
    if (!canvas && GAME && GAME->menuGame) canvas.Reset(GAME->menuGame->GetComponentInParent<eng::Canvas>(true));
    // Drawn on that canvas, above what it holds, wherever the designer put it.
    if (canvas && transform().parent() != &canvas->transform()) transform().SetParent(&canvas->transform(), false);
}

void TrackMouse::Update() {
    if (_rect) _rect->SetScreenPosition(eng::Input::mousePosition());
    if (eng::Input::GetMouseButtonDown(0)) {
        // A quick tap can release before the 0.25 s are over; without the kill, two tweens would
        // pull at the same scale and rotation.
        eng::DOKill(transform());
        eng::DOScale(transform(), kPressedScale, kTweenTime);
        eng::DOLocalRotate(transform(), {0.0f, 0.0f, kPressedAngle}, kTweenTime);
    } else if (eng::Input::GetMouseButtonUp(0)) {
        eng::DOKill(transform());
        eng::DOScale(transform(), kReleasedScale, kTweenTime);
        eng::DOLocalRotate(transform(), {0.0f, 0.0f, 0.0f}, kTweenTime);
    }
}

}  // namespace menagerie
