// Cam owns the game's cameras: one world camera whose brain blends between four virtual
// cameras, one per CamType, of which Cam keeps exactly one active. It also keeps the
// exploration camera's follow damping in step with the game state and shakes it on request.
#pragma once
#include <cstdint>
#include <functional>

#include "core/event.h"
#include "core/math.h"
#include "game/camera/camera_game_types.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Camera;
class CameraBrain;
class CameraNoise;
class FramingTransposer;
class VirtualCamera;
}  // namespace eng

namespace menagerie {

enum class States : int32_t;

enum class CamType : int32_t { Explo = 0, Merge = 1, TransitionToHavreBag = 2, FreeToMove = 3 };
inline constexpr CamType kCamTypes[] = {CamType::Explo, CamType::Merge, CamType::TransitionToHavreBag,
                                        CamType::FreeToMove};
const char* ToString(CamType type);

class Cam : public OVBehaviour {
public:
    eng::Ref<eng::Camera> ovCamera;    // the world camera; it carries the brain
    eng::Ref<eng::Camera> ovCameraUI;  // renders the screen-space menus' canvases
    eng::Ref<eng::VirtualCamera> vcamExploration;
    eng::Ref<eng::VirtualCamera> vcamMerge;
    eng::Ref<eng::VirtualCamera> vcamTransiToHavreBag;
    eng::Ref<eng::VirtualCamera> vcamFreeToMove;
    eng::Ref<eng::Camera> ovCameraWorldUI;  // renders world-space canvases (badges)

    // Whether the avatar is inside the haven bag; the haven bag sets it when it exists. Unset
    // reads as outside.
    std::function<bool()> isPlayerInHavreBag;

    // Makes the virtual camera of `camType` the only active one; the brain blends to it.
    void SetCam(CamType camType);
    // The virtual camera of that type; null for a value outside the four.
    eng::VirtualCamera* GetCam(CamType camType) const;
    // Merge when `isMerge`; else TransitionToHavreBag while the avatar is in the haven bag;
    // else Explo.
    void SetupVcamGame(bool isMerge);
    // Into the exploration body, when it has one.
    void SetDamping(const eng::vec3& damping);
    // Full amplitude for `time` seconds of game time, then still at once. A shake during a
    // shake starts over with the new values.
    void CamShake(float intensity, float time);

    // The camera for screen points: the engine's main camera, else the world camera.
    static eng::Camera* WorldCamera();

    eng::FramingTransposer* framingTransposer() const { return _framingTransposer.get(); }
    eng::CameraBrain* vcamBrain() const { return _vcamBrain.get(); }
    eng::CameraNoise* vcamNoise() const { return _vcamNoise.get(); }
    float shakeTimer() const { return _shakeTimer; }
    float shakeTimerTotal() const { return _shakeTimerTotal; }
    float startingIntensity() const { return _startingIntensity; }

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroyNotQuitting() override;
    void OnDestroy() override;

private:
    friend void RegisterGameCameraTypes(eng::TypeRegistry&);
    friend struct CamTestAccess;  // tests set the designed damping before the camera wakes

    eng::vec3 _baseDamping{1.0f};                         // the exploration body's damping as designed
    eng::Ref<eng::FramingTransposer> _framingTransposer;  // found on the exploration camera when unset
    float _shakeTimer = 0.0f;                             // [Units: s] of shake left
    float _shakeTimerTotal = 0.0f;                        // [Units: s] length of the current shake
    float _startingIntensity = 0.0f;                      // amplitude of the current shake
    eng::Ref<eng::CameraBrain> _vcamBrain;                // found on the world camera
    eng::Ref<eng::CameraNoise> _vcamNoise;                // found on the first shake

    void Subscribe();
    void OnStateChange(States state);

    eng::ScopedConnection _stateChange;
    bool _subscribed = false;
    bool _warnedNoNoise = false;
};

}  // namespace menagerie
