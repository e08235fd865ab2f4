/*
 * Switches between virtual cameras, sets the follow damping by game state and shakes the
 * exploration camera. Awake publishes the object as CAM, looks up its components and tries to
 * subscribe to the game's state event; Start tries again. State changes then reach SetDamping
 * through OnStateChange. CamShake only sets the amplitude and the timer, and Update counts down
 * and ends the shake.
 */
#include "game/camera/cam.h"

#include "camera/camera.h"
#include "camera/camera_brain.h"
#include "camera/camera_noise.h"
#include "camera/framing_transposer.h"
#include "camera/virtual_camera.h"
#include "core/log.h"
#include "core/time.h"
#include "game/core/game.h"

namespace menagerie {

const char* ToString(CamType type) {
    switch (type) {
        case CamType::Explo: return "Explo";
        case CamType::Merge: return "Merge";
        case CamType::TransitionToHavreBag: return "TransitionToHavreBag";
        case CamType::FreeToMove: return "FreeToMove";
    }
    return "?";
}

void Cam::Awake() {
    OVBehaviour::Awake();
    OVBehaviour::SetCam(this);
    if (ovCamera) _vcamBrain = ovCamera->GetComponent<eng::CameraBrain>();
    if (!_framingTransposer && vcamExploration)
        _framingTransposer = vcamExploration->GetComponent<eng::FramingTransposer>();
    Subscribe();
}

// The game may be created after the camera; then the first frame subscribes.
void Cam::Start() { Subscribe(); }

// Without a game it returns with _subscribed still false, so the later call can succeed; once
// connected, the flag prevents a second connection.
void Cam::Subscribe() {
    if (_subscribed || !game()) return;
    _subscribed = true;
    _stateChange = game()->onStateChange.Connect([this](States s) { OnStateChange(s); });
}

void Cam::OnDestroyNotQuitting() { _stateChange.Disconnect(); }

// CAM is cleared only while it points here, so an old Cam going away does not wipe out a newer
// one.
void Cam::OnDestroy() {
    OVBehaviour::OnDestroy();
    // Also when the app quits: a later scene's objects read the registry before a new Cam wakes.
    if (CAM == this) OVBehaviour::SetCam(nullptr);
}

// Other states leave the damping alone: the zero set at Home lasts until Playing.
void Cam::OnStateChange(States state) {
    // At home the camera snaps to the avatar; once playing it lags as designed again.
    if (state == States::Playing)
        SetDamping(_baseDamping);
    else if (state == States::Home)
        SetDamping(eng::vec3(0.0f));
}

eng::VirtualCamera* Cam::GetCam(CamType camType) const {
    switch (camType) {
        case CamType::Explo: return vcamExploration.get();
        case CamType::Merge: return vcamMerge.get();
        case CamType::TransitionToHavreBag: return vcamTransiToHavreBag.get();
        case CamType::FreeToMove: return vcamFreeToMove.get();
    }
    return nullptr;
}

// All are switched off before the chosen one goes on. If that one is unset, none of the four stays
// active and an error is logged.
void Cam::SetCam(CamType camType) {
    for (CamType t : kCamTypes)
        if (eng::VirtualCamera* v = GetCam(t)) v->gameObject().SetActive(false);
    if (eng::VirtualCamera* v = GetCam(camType))
        v->gameObject().SetActive(true);
    else
        eng::Log::Errorf("Cam : no virtual camera for {}", ToString(camType));
}

void Cam::SetupVcamGame(bool isMerge) {
    if (isMerge)
        SetCam(CamType::Merge);
    else if (isPlayerInHavreBag && isPlayerInHavreBag())
        SetCam(CamType::TransitionToHavreBag);
    else
        SetCam(CamType::Explo);
}

void Cam::SetDamping(const eng::vec3& damping) {
    if (eng::FramingTransposer* body = _framingTransposer.get()) body->SetDamping(damping);
}

// Expects a time above 0, because Update silences the noise only as the timer runs down to zero.
// The noise component is looked up until found, but its absence is logged once.
void Cam::CamShake(float intensity, float time) {
    if (!_vcamNoise && vcamExploration) _vcamNoise = vcamExploration->GetComponent<eng::CameraNoise>();
    eng::CameraNoise* noise = _vcamNoise.get();
    if (!noise) {
        if (!_warnedNoNoise) eng::Log::Warning("Cam : the exploration camera has no noise component; it cannot shake");
        _warnedNoNoise = true;
        return;
    }
    noise->amplitudeGain = intensity;
    _shakeTimer = _shakeTimerTotal = time;
    _startingIntensity = intensity;
}

// A 0.5 s shake with 0.2 s frames leaves 0.3, then 0.1, then -0.1, and stops on that third frame.
void Cam::Update() {
    if (_shakeTimer <= 0.0f) return;
    _shakeTimer -= eng::Time::deltaTime;
    if (_shakeTimer <= 0.0f)
        if (eng::CameraNoise* noise = _vcamNoise.get()) noise->amplitudeGain = 0.0f;
}

// Null when neither camera exists, so callers have to test the result.
eng::Camera* Cam::WorldCamera() {
    if (eng::Camera* main = eng::Camera::main()) return main;
    return CAM ? CAM->ovCamera.get() : nullptr;
}

}  // namespace menagerie
