/*
 * Carries the base camp and the avatar into a separate area and back, and runs the triggers around
 * it. A HavreBagPortal turns a filled InteractSlider into Enter() or Exit(); both pass through
 * Fade(), which calls ForceEnter() or ForceExit() at full black. ForceEnter() saves the places
 * that ForceExit() restores, so the two have to run in that order. _busy covers the whole fade,
 * and _isPlayerInHavreBag changes in the middle of it. HavreZone steers the free camera once the
 * avatar has entered its trigger.
 */
#include "game/zone/havre_bag.h"

#include <glm/geometric.hpp>

#include "camera/virtual_camera.h"
#include "game/camera/cam.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/services/ads_manager.h"
#include "game/services/ov_manager.h"
#include "game/ui/menus.h"
#include "game/world/go_button.h"
#include "game/world/monster_behaviour.h"
#include "game/world/player.h"
#include "game/world/return_to_grid_trigger.h"
#include "game/zone/base_camp.h"
#include "game/zone/screen_fade.h"
#include "game/zone/world_manager.h"
#include "physics/collider.h"
#include "scene/game_object.h"
#include "scene/transform.h"
#include "tween/visual_tweens.h"
#include "ui/button.h"
#include "ui/slider.h"

namespace menagerie {

void HavreBag::Awake() {
    OVBehaviour::Awake();
    // HavreBagPortal::Start reads this reference to connect to the exit event, so it has to be set
    // by then.
    if (GAME) GAME->havreBag.Reset(this);
    _returnToGrid = ReturnToGridTrigger::onReturnToGrid.Connect([this] {
        if (!_isGridTeleported && PLAYER) _oldPlayerPosGrid = PLAYER->transform().position();
    });
}

void HavreBag::Start() {
    _managerScreenFade = ManagerScreenFade::Instance;
    if (CAM) CAM->isPlayerInHavreBag = [this] { return _isPlayerInHavreBag; };
    // The menus' buttons: the front layer's opens the bag, the bag's own menu leaves it.
    if (auto* menu = GAME ? dynamic_cast<MenuHavreBag*>(GAME->menuHavreBag.get()) : nullptr)
        _menuConnections += menu->onBackToWorld.Connect([this] { Exit(); });
    if (UIBtnInventory* open = scene().FindObjectOfType<UIBtnInventory>(true); open && open->btnOpen())
        _menuConnections += open->btnOpen()->onClick.Connect([this] { Enter(); });
}

void HavreBag::OnDestroy() {
    _returnToGrid.Disconnect();
    _menuConnections.Clear();
    // The query set in Start captures this object by raw pointer, so it must not stay with the
    // camera.
    if (CAM) CAM->isPlayerInHavreBag = nullptr;
    OVBehaviour::OnDestroy();
}

void HavreBag::Enter() {
    if (_busy || _isPlayerInHavreBag) return;
    _busy = true;
    // The fade outlives nothing it does not check: the bag may be gone by its end.
    Fade([](HavreBag& bag) {
        bag.ForceEnter();
        if (CAM) CAM->SetCam(CamType::TransitionToHavreBag);
        if (GAME && GAME->menuHavreBag) GAME->menuHavreBag->Display();
    });
}

// Takes a plain function rather than a capturing lambda: the bag is handed in after the reference
// check, so the step needs no pointer of its own. With a fade it takes 0.3 s to black, the step,
// 0.15 s of held black, then 0.15 s to clear, and only then _busy drops. Without a fade manager
// everything runs before this returns.
void HavreBag::Fade(void (*whileBlack)(HavreBag&)) {
    auto black = [self = eng::Ref<HavreBag>(this), whileBlack] {
        if (!self) return;
        whileBlack(*self);
        auto clear = [self] {
            if (self) self->_busy = false;
        };
        if (self->_managerScreenFade)
            self->_managerScreenFade->EndFade(0.15f, eng::Ease::InQuad, clear, 0.15f);
        else
            clear();
    };
    if (_managerScreenFade)
        _managerScreenFade->StartFade(0.3f, eng::Ease::OutQuad, black);
    else
        black();
}

// The old places are read before anything moves; read later, they would be the bag's own and
// ForceExit() would leave the avatar inside.
void HavreBag::ForceEnter() {
    if (PLAYER) _oldPlayerPos = PLAYER->transform().position();
    if (ManagerBaseCamp* camp = ManagerBaseCamp::Instance; camp && camp->baseCamp()) {
        _oldBaseSpotPos = camp->baseCamp()->transform().position();
        _oldBaseSpotRot = camp->baseCamp()->transform().rotation();
    }
    _isPlayerInHavreBag = true;
    if (ManagerBaseCamp::Instance && gridSpot)
        ManagerBaseCamp::Instance->SetPositionAndRotation(gridSpot->transform().position(),
                                                          gridSpot->transform().rotation());
    onEnterHavreBag();
    if (PLAYER && playerSpawnPoint) PLAYER->SetPosition(playerSpawnPoint->transform().position());
}

void HavreBag::Exit() {
    if (!_isPlayerInHavreBag) return;
    // Exit is accepted as soon as the flag is set at full black, so the clearing fade of Enter()
    // may still run; it is stopped before a new one starts on the same image.
    if (_managerScreenFade) _managerScreenFade->fadeTween.Kill();
    _busy = true;
    Fade([](HavreBag& bag) {
        bag.ForceExit();
        if (CAM) CAM->SetCam(CamType::Explo);
        if (GAME && GAME->menuHavreBag) GAME->menuHavreBag->Hide();
    });
}

void HavreBag::ForceExit() {
    if (ManagerBaseCamp::Instance) ManagerBaseCamp::Instance->SetPositionAndRotation(_oldBaseSpotPos, _oldBaseSpotRot);
    if (GoButton::Instance) GoButton::Instance->Click();
    _isPlayerInHavreBag = false;
    _isGridTeleported = false;
    // Fired before the avatar is moved back: the entering portal disarms its slider here, so
    // landing on the pad does not start it filling.
    onExitHavreBag();
    if (PLAYER) PLAYER->SetPosition(_oldPlayerPos);
    if (ReturnToGridTrigger::Instance) ReturnToGridTrigger::Instance->ForceSetCanEnter(true);
    // Below the ground: they rise into the trail as the avatar walks.
    if (PLAYER)
        for (const eng::Ref<MonsterBehaviour>& m : PLAYER->monsters)
            if (m) m->transform().SetPosition(_oldPlayerPos - eng::vec3(0.0f, 2.5f, 0.0f));
}

void HavreZone::Awake() {
    OVBehaviour::Awake();
    UpdateStateZone(defaultState);
}

void HavreZone::UpdateStateZone(HavreZoneStates state) {
    _actualState = state;
    if (goStateLock) goStateLock->SetActive(state == HavreZoneStates::Lock);
}

void HavreZone::OnTriggerEnter(eng::Collider& other) {
    if (!IsAvatarBody(other) || _playerOnTrigger) return;
    _playerOnTrigger = true;
    OnPlayerEnterZone();
}

void HavreZone::OnTriggerExit(eng::Collider& other) {
    if (!IsAvatarBody(other) || !_playerOnTrigger) return;
    if (!GAME || !GAME->havreBag || !GAME->havreBag->isPlayerInHavreBag()) return;
    _playerOnTrigger = false;
    OnPlayerExitZone();
}

void HavreZone::Update() {
    if (!_playerOnTrigger || !PLAYER || !anchorCamera || !camTransform) return;
    const eng::vec3 anchor = anchorCamera->transform().position();
    // With the anchor at x = 0 and the avatar at x = 6, the camera's target ends at x = 4.
    const eng::vec3 toAvatar = PLAYER->transform().position() - anchor;
    // Two thirds of the way: the camera drifts after the avatar more slowly than it walks.
    camTransform->transform().SetPosition(anchor + toAvatar / 1.5f);
}

void HavreZone::OnPlayerEnterZone() {
    if (!CAM) return;
    if (eng::VirtualCamera* free = CAM->GetCam(CamType::FreeToMove)) free->follow.Reset(camTransform.get());
    CAM->SetCam(CamType::FreeToMove);
}

void HavreZone::OnPlayerExitZone() {
    if (!CAM) return;
    if (eng::VirtualCamera* free = CAM->GetCam(CamType::FreeToMove)) free->follow.Reset(nullptr);
    CAM->SetCam(CamType::TransitionToHavreBag);
}

void InteractSlider::Awake() {
    OVBehaviour::Awake();
    if (enterSlider) enterSlider->SetValue(0.0f);
}

void InteractSlider::Start() {
    if (enterSlider) enterSlider->gameObject().SetActive(false);
}

void InteractSlider::OnTriggerEnter(eng::Collider& other) {
    // After ForceSetCanEnter(false), _canEnter stays false until ResetSlider() runs, that is until
    // the avatar has left the trigger.
    if (!IsAvatarBody(other) || !PLAYER || PLAYER->isDead() || !_canEnter || _filling) return;
    _filling = true;
    if (enterSlider) enterSlider->gameObject().SetActive(true);
    if (enterZone) eng::DOScale(enterZone->transform(), 1.2f, 0.2f).SetEase(eng::Ease::OutBack);
    FillThen(enterSlider.get(), enterDelay, *this, [this] { Filled(); });
}

void InteractSlider::Filled() {
    // ResetSlider() clears the flag when the avatar steps off, so a fill that ends after that
    // fires nothing.
    if (!_filling) return;
    _filling = false;
    const bool tutorialCompleted = GAME && GAME->IsTutorialCompleted();
    if (!Game::AB_NoAdsInTuto() && tutorialCompleted)
        if (OVManager* ov = ovManager())
            if (AdsManager* ads = ov->adsManager()) ads->ShowInterstitial({}, -1.0f, false);
    // Emptied before the event, but left visible; OnTriggerExit hides it.
    if (enterSlider) enterSlider->SetValue(0.0f);
    onInteract();
}

void InteractSlider::OnTriggerExit(eng::Collider& other) {
    if (!IsAvatarBody(other)) return;
    ResetSlider();
}

// Undoes a fill at whatever stage it is and re-arms the slider. The slider's tweens are killed
// before its value is set to 0, or a running one could write over it.
void InteractSlider::ResetSlider() {
    _filling = false;
    eng::DOKill(*this);
    if (enterSlider) {
        enterSlider->gameObject().SetActive(false);
        eng::DOKill(*enterSlider);
        enterSlider->SetValue(0.0f);
    }
    if (enterZone) eng::DOScale(enterZone->transform(), 1.0f, 0.2f).SetEase(eng::Ease::OutBack);
    _canEnter = true;
}

void HavreBagPortal::Start() {
    InteractSlider* slider = GetComponent<InteractSlider>();
    if (!slider) return;
    // Enter() and Exit() refuse calls that do not fit the bag's state, so the portal needs no
    // check of its own.
    _interact = slider->onInteract.Connect([this] {
        if (!GAME || !GAME->havreBag) return;
        if (enters)
            GAME->havreBag->Enter();
        else
            GAME->havreBag->Exit();
    });
    // Leaving the bag puts the avatar back where it entered, on this pad: it must not take it in
    // again before it has stepped off.
    if (enters && GAME && GAME->havreBag)
        _exit = GAME->havreBag->onExitHavreBag.Connect([slider] { slider->ForceSetCanEnter(false); });
}

}  // namespace menagerie
