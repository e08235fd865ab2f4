/*
 * Animates objects and widgets in two ways: fades and scalings are handed to tweens, while the
 * jump is a routine that moves its object frame by frame. A new fade or scaling first stops the
 * running tweens of its target, so two never compete for the same value.
 */
#include "game/util/extension_method_animation.h"

#include "core/time.h"
#include "game/util/curves.h"
#include "scene/game_object.h"
#include "tween/tween.h"
#include "tween/visual_tweens.h"
#include "ui/image.h"
#include "ui/text.h"

namespace menagerie {

namespace ExtensionMethodAnimation {

namespace {
constexpr float kShowHideDuration = 0.35f;

// Both objects must exist when the routine first runs, as their positions are read before any
// check.
eng::Routine Jump(eng::Ref<eng::GameObject> self, eng::Ref<eng::GameObject> goal, float jumpTime, float jumpHeight,
                  bool activeEnd, std::function<void()> action) {
    const eng::vec3 p0 = self->transform().position();
    eng::vec3 targetPosition = goal->transform().position();
    // The control point lies halfway in x and z and stays fixed even if the goal moves. The curve
    // reaches only part of jumpHeight: between points of equal height, a value of 4 gives a peak
    // of 2.
    const eng::vec3 p1{(targetPosition.x + p0.x) * 0.5f, p0.y + jumpHeight, (targetPosition.z + p0.z) * 0.5f};
    float elapsed = 0.0f;
    // A jumpTime of 0 or less skips the loop, and with it the division, and goes straight to the
    // final steps.
    while (elapsed < jumpTime) {
        // Checked again after each wait, since the object may have been destroyed between frames.
        if (!self) co_return;
        if (goal) targetPosition = goal->transform().position();
        self->transform().SetPosition(BezierCurve::QuadraticCurve(p0, p1, targetPosition, elapsed / jumpTime));
        elapsed += eng::Time::deltaTime;
        co_await eng::NextFrame{};
    }
    if (!self) co_return;
    self->SetActive(activeEnd);
    if (action) action();
}
// Showing restarts from alpha 0 even if the widget is partly visible; hiding starts from its
// current alpha.
void Fade(eng::Graphic& that, bool active, std::function<void()> onComplete) {
    eng::DOKill(that);
    if (active) that.SetAlpha(0.0f);
    eng::Tween tween = eng::DOFade(that, active ? 1.0f : 0.0f, kShowHideDuration);
    if (onComplete) tween.OnComplete(std::move(onComplete));
}
}  // namespace

void SetActiveFadeImage(eng::Image& that, bool active, std::function<void()> onComplete) {
    Fade(that, active, std::move(onComplete));
}

void SetActiveFadeTMP(eng::Text& that, bool active, std::function<void()> onComplete) {
    Fade(that, active, std::move(onComplete));
}

// Hiding begins at the current scale, so a growth interrupted at 0.6 shrinks from 0.6.
void SetActiveAnimated(eng::GameObject& that, bool active, const eng::vec3& normalScale,
                       std::function<void()> onComplete) {
    eng::Transform& t = that.transform();
    eng::DOKill(t);
    eng::vec3 end(0.0f);
    if (active) {
        that.SetActive(true);
        end = normalScale == eng::vec3(0.0f) ? NORMAL_SCALE : normalScale;
        t.SetLocalScale(eng::vec3(0.0f));
    }
    eng::Tween tween = eng::DOScale(t, end, kShowHideDuration);
    if (onComplete) tween.OnComplete(std::move(onComplete));
}

// Turns the plain references into eng::Ref before the routine starts, which lets it notice when
// either object goes away.
eng::Routine JumpIn(eng::Transform& that, eng::Transform& target, float jumpTime, float jumpHeight, bool activeEnd,
                    std::function<void()> action) {
    return Jump(eng::Ref<eng::GameObject>(that.gameObject()), eng::Ref<eng::GameObject>(target.gameObject()), jumpTime,
                jumpHeight, activeEnd, std::move(action));
}

}  // namespace ExtensionMethodAnimation

}  // namespace menagerie
