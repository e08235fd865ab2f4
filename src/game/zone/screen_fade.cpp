/*
 * Drives the alpha of one full-screen image between clear and black. StartFade() and EndFade()
 * both go through FadeTo(), which blocks touches for the length of the fade and calls the
 * completion at its end. The image starts clear and lets touches pass until the first fade.
 */
#include "game/zone/screen_fade.h"

#include "tween/visual_tweens.h"
#include "ui/image.h"

namespace menagerie {

void ManagerScreenFade::Awake() {
    OVBehaviour::Awake();
    Instance = this;
    if (!imgFade) imgFade.Reset(GetComponent<eng::Image>());
    if (imgFade) {
        eng::color c = imgFade->color();
        c.a = 0.0f;
        imgFade->SetColor(c);
        imgFade->raycastTarget = false;
    }
}

void ManagerScreenFade::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    OVBehaviour::OnDestroy();
}

float ManagerScreenFade::alpha() const { return imgFade ? imgFade->color().a : 0.0f; }

void ManagerScreenFade::StartFade(float duration, eng::Ease easing, std::function<void()> onComplete) {
    FadeTo(1.0f, duration, easing, std::move(onComplete), 0.0f);
}

void ManagerScreenFade::EndFade(float duration, eng::Ease easing, std::function<void()> onComplete, float delay) {
    FadeTo(0.0f, duration, easing, std::move(onComplete), delay);
}

// Without an image onComplete runs before this returns, so callers have to set the state it relies
// on beforehand.
void ManagerScreenFade::FadeTo(float alpha, float duration, eng::Ease easing, std::function<void()> onComplete,
                               float delay) {
    if (!imgFade) {
        // No image: the change still happens, only unseen.
        if (onComplete) onComplete();
        return;
    }
    // While black the image takes the touches, so nothing is pressed through it.
    imgFade->raycastTarget = true;
    fadeTween = eng::DOFade(*imgFade, alpha, duration)
                    .SetEase(easing)
                    .SetDelay(delay)
                    .OnComplete([this, alpha, done = std::move(onComplete)] {
                        // Only a fade to clear gives the touches back; after a fade to black the
                        // image keeps them until EndFade() finishes.
                        if (alpha <= 0.0f && imgFade) imgFade->raycastTarget = false;
                        if (done) done();
                    });
}

}  // namespace menagerie
