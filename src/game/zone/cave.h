// Caves: separate spaces reached through paired entrances. Passing one fades to black and
// teleports the avatar and its followers; the overworld is switched off while inside.
#pragma once
#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Collider;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class CaveEntrance : public OVBehaviour {
public:
    eng::Ref<eng::GameObject> tpTarget;  // where an avatar arriving here stands, with its rotation
    float fadeDuration = 0.6f;           // [Units: s]
    float blackScreenDuration = 0.5f;    // [Units: s]
    eng::Event<> OnPlayerEnter;          // after a teleport through this entrance

    void SetLinkedCaveEntrance(CaveEntrance* caveEntrance) { _linkedCaveEntrance.Reset(caveEntrance); }
    CaveEntrance* linkedCaveEntrance() const { return _linkedCaveEntrance.get(); }
    bool passing() const { return _passing; }

    void OnTriggerEnter(eng::Collider& other) override;

private:
    void Teleport();
    eng::Ref<CaveEntrance> _linkedCaveEntrance;
    bool _passing = false;
};

class Cave : public OVBehaviour {
public:
    bool isCaveConnectedToOverWorld = true;
    eng::Ref<CaveEntrance> entrance;  // from the overworld
    eng::Ref<CaveEntrance> exit;      // back out

    bool playerInside() const { return _deathInCave.Connected(); }

    void Awake() override;
    void OnDestroy() override;

private:
    void OnPlayerEnterCave();
    void OnPlayerExitCave();
    void OnPlayerDeathInCave();
    eng::ScopedConnection _enter, _exit, _deathInCave;
};

}  // namespace menagerie
