// The haven bag: a private area elsewhere in the scene. Entering carries the base camp and the
// avatar inside behind a fade; leaving puts both back and starts an exploration. Haven zones
// inside free the camera to drift after the avatar.
#pragma once
#include <cstdint>

#include "core/event.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Collider;
class Slider;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class ManagerScreenFade;

enum class HavreZoneStates : int32_t { Lock = 0, Unlock = 1 };

class HavreBag : public OVBehaviour {
public:
    eng::Event<> onEnterHavreBag;
    eng::Event<> onExitHavreBag;
    eng::Ref<eng::GameObject> gridSpot;          // where the base camp stands inside
    eng::Ref<eng::GameObject> playerSpawnPoint;  // where the avatar arrives inside

    bool isPlayerInHavreBag() const { return _isPlayerInHavreBag; }
    void SetIsPlayerInHavreBag(bool inside) { _isPlayerInHavreBag = inside; }
    bool busy() const { return _busy; }

    void Enter();
    void Exit();
    void ForceEnter();
    void ForceExit();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend void RegisterZoneTypes(eng::TypeRegistry&);
    // Black, `whileBlack`, then clear again.
    void Fade(void (*whileBlack)(HavreBag&));
    bool _isGridTeleported = false;
    ManagerScreenFade* _managerScreenFade = nullptr;
    eng::vec3 _oldBaseSpotPos{0.0f};
    eng::quat _oldBaseSpotRot{1.0f, 0.0f, 0.0f, 0.0f};
    eng::vec3 _oldPlayerPos{0.0f};
    eng::vec3 _oldPlayerPosGrid{0.0f};
    bool _isPlayerInHavreBag = false;
    bool _busy = false;  // a fade of Enter or Exit runs
    eng::ScopedConnection _returnToGrid;
    eng::ConnectionBag _menuConnections;
};

class HavreZone : public OVBehaviour {
public:
    eng::Ref<eng::Collider> triggerCollider;
    eng::Ref<eng::GameObject> camTransform;  // what the free camera follows
    eng::Ref<eng::GameObject> anchorCamera;  // the fixed point the camera drifts from
    eng::Ref<eng::GameObject> goStateLock;   // shown while locked
    HavreZoneStates defaultState = HavreZoneStates::Unlock;

    HavreZoneStates actualState() const { return _actualState; }
    bool playerOnTrigger() const { return _playerOnTrigger; }
    void UpdateStateZone(HavreZoneStates state);

    virtual void OnPlayerEnterZone();
    virtual void OnPlayerExitZone();

    void Awake() override;
    void Update() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

private:
    bool _playerOnTrigger = false;
    HavreZoneStates _actualState = HavreZoneStates::Unlock;
};

// Hold still on it while its slider fills to fire `onInteract`.
class InteractSlider : public OVBehaviour {
public:
    eng::Event<> onInteract;
    eng::Ref<eng::Slider> enterSlider;
    eng::Ref<eng::GameObject> enterZone;
    float enterDelay = 1.0f;  // [Units: s]

    bool filling() const { return _filling; }
    // False: the avatar must step off once before the slider starts again.
    void ForceSetCanEnter(bool value) { _canEnter = value; }

    void Awake() override;
    void Start() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

private:
    friend void RegisterZoneTypes(eng::TypeRegistry&);
    void ResetSlider();
    void Filled();
    bool _canEnter = true;
    bool _filling = false;
};

// Binds an interact slider on its object to the haven bag: in, or back out.
class HavreBagPortal : public OVBehaviour {
public:
    bool enters = true;
    void Start() override;

private:
    eng::ScopedConnection _interact, _exit;
};

}  // namespace menagerie
