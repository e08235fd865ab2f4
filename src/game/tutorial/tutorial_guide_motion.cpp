/*
 * Runs an endless back-and-forth tween on the object's own transform while it is enabled, then
 * restores the position and scale recorded at enabling.
 */
#include "game/tutorial/tutorial_guide_motion.h"

#include "scene/transform.h"
#include "tween/tween.h"

namespace menagerie {

void TutorialGuideMotion::OnEnable() {
    eng::Transform& t = transform();
    _restPosition = t.localPosition();
    _restScale = t.localScale();
    _moving = true;
    // With an amplitude of 0.3, Bob travels between y and y + 0.3, and Press between full scale
    // and 0.7 of it.
    if (mode == Mode::Bob)
        eng::DOLocalMoveY(t, _restPosition.y + amplitude, period)
            .SetEase(eng::Ease::InOutSine)
            .SetLoops(-1, eng::LoopType::Yoyo)
            .SetTarget(t);
    else
        eng::DOScale(t, _restScale * (1.0f - amplitude), period)
            .SetEase(eng::Ease::InOutSine)
            .SetLoops(-1, eng::LoopType::Yoyo)
            .SetTarget(t);
}

void TutorialGuideMotion::OnDisable() {
    if (!_moving) return;
    _moving = false;
    eng::Transform& t = transform();
    // The tween goes first, or it could overwrite the restored pose.
    eng::DOKill(t);
    t.SetLocalPosition(_restPosition);
    t.SetLocalScale(_restScale);
}

}  // namespace menagerie
