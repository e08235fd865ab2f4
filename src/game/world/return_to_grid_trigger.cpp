/*
 * Runs the hold pad that brings the avatar back to the grid. The start of an exploration shows the
 * marker and clears `_canEnter`; leaving the volume sets it, stepping in again starts the fill,
 * and staying until it ends leads through Filled to EnterGrid, which raises onReturnToGrid last.
 * Stepping out earlier cancels the wait. EnterGrid is public and also works with no wait in
 * progress.
 */
#include "game/world/return_to_grid_trigger.h"

#include "game/camera/cam.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/services/ads_manager.h"
#include "game/services/ov_manager.h"
#include "game/world/go_button.h"
#include "game/world/player.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "scene/game_object.h"
#include "scene/transform.h"
#include "tween/visual_tweens.h"
#include "ui/slider.h"

namespace menagerie {

void ReturnToGridTrigger::Awake() {
    OVBehaviour::Awake();
    Instance = this;
}

void ReturnToGridTrigger::Start() {
    _startConnection = GoButton::onStartExploration.Connect([this] { SetupEvent(); });
    ShowFill(false);
    if (enterZone) enterZone->SetActive(false);
}

void ReturnToGridTrigger::OnDestroy() {
    _startConnection.Disconnect();
    // Another trigger may have taken over Instance in its Awake; only the current holder clears
    // it.
    if (Instance == this) Instance = nullptr;
    OVBehaviour::OnDestroy();
}

void ReturnToGridTrigger::SetupEvent() {
    if (enterZone) enterZone->SetActive(true);
    isPlayerInGrid = false;
    // The avatar starts inside: it must leave once before the volume can bring it back.
    _canEnter = false;
}

void ReturnToGridTrigger::ShowFill(bool shown) {
    if (enterSlider) enterSlider->gameObject().SetActive(shown);
}

void ReturnToGridTrigger::ScaleMarker(float scale) {
    if (!enterZone) return;
    eng::DOKill(enterZone->transform());
    eng::DOScale(enterZone->transform(), scale, 0.2f).SetEase(eng::Ease::OutBack);
}

void ReturnToGridTrigger::OnTriggerEnter(eng::Collider& other) {
    if (!IsAvatarBody(other) || !PLAYER || PLAYER->isDead() || !_canEnter || isPlayerInGrid || _filling) return;
    _filling = true;
    ShowFill(true);
    ScaleMarker(1.2f);
    // Both the slider's fill and the wait itself: a scene without a slider still returns.
    FillThen(enterSlider.get(), enterDelay, *this, [this] { Filled(); });
}

// The wait has a different target in each branch: the slider's own tween, or a delayed call tagged
// with `owner`. Cancelling it means killing the tweens of both, as OnTriggerExit and EnterGrid do.
void FillThen(eng::Slider* slider, float seconds, eng::Component& owner, std::function<void()> done) {
    if (slider) {
        eng::DOKill(*slider);
        eng::DOValue(*slider, slider->maxValue(), seconds).SetEase(eng::Ease::Linear).OnComplete(std::move(done));
    } else {
        eng::DelayedCall(seconds, std::move(done), false, &owner.scene()).SetTarget(owner);
    }
}

void ReturnToGridTrigger::Filled() {
    if (!_filling) return;
    const bool tutorialCompleted = GAME && GAME->IsTutorialCompleted();
    // The ad is left out only while the flag is on and the tutorial is unfinished; without a GAME
    // the tutorial counts as unfinished.
    if (!(Game::AB_NoAdsInTuto() && !tutorialCompleted))
        if (OVManager* ov = ovManager())
            if (AdsManager* ads = ov->adsManager()) ads->ShowInterstitial({}, -1.0f, false);
    EnterGrid();
}

void ReturnToGridTrigger::OnTriggerExit(eng::Collider& other) {
    if (!IsAvatarBody(other)) return;
    _filling = false;
    ShowFill(false);
    eng::DOKill(*this);
    if (enterSlider) {
        eng::DOKill(*enterSlider);
        enterSlider->SetValue(0.0f);
    }
    ScaleMarker(1.0f);
    _canEnter = true;
}

void ReturnToGridTrigger::EnterGrid() {
    _filling = false;
    eng::DOKill(*this);
    ShowFill(false);
    if (enterZone) {
        eng::DOKill(enterZone->transform());
        // The kill can stop the marker's tween part-way, so the scale is set outright for the next
        // exploration.
        enterZone->transform().SetLocalScale(eng::vec3(1.0f));
        enterZone->SetActive(false);
    }
    if (enterSlider) {
        eng::DOKill(*enterSlider);
        enterSlider->SetValue(0.0f);
    }
    _canEnter = false;
    if (GAME && GAME->joystick) GAME->joystick->SetActive(false);
    if (PLAYER) PLAYER->ResetPlayer();
    if (CAM) CAM->SetupVcamGame(true);
    // Set before the event, so its listeners already find the avatar on the grid.
    isPlayerInGrid = true;
    onReturnToGrid();
}

}  // namespace menagerie
