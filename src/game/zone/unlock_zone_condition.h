// The barrier closing a zone until its boss is beaten; the opening is a staged sequence with its
// own camera shot that ends with the base camp at the zone's spot and the player on the grid.
#pragma once
#include <string>

#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "game/zone/world_manager.h"
#include "scene/object.h"

namespace eng {
class ParticleSystem;
class TypeRegistry;
class VirtualCamera;
}  // namespace eng

namespace menagerie {

class BossMonster;
class GridSpot;

class UnlockZoneCondition : public OVBehaviour {
public:
    ZoneEnum worldZone = ZoneEnum::NONE;
    eng::Ref<GridSpot> gridSpotToUnlock;  // hidden until the zone opens
    eng::Ref<eng::GameObject> visual;     // the barrier's model
    eng::Ref<eng::ParticleSystem> confettiVFX;
    bool unlockByDefeatingBoss = true;
    eng::Ref<BossMonster> boss;
    eng::Event<> onZoneUnlock;
    std::string lockedZoneID;  // the zone's key in the store

    // Whether the store holds this zone as opened; a stored value other than 0 or 1 reads as
    // closed, with a warning, and is left as it is.
    static bool IsZoneUnlocked(const std::string& lockedZoneID);
    bool unlocking() const { return _unlocking; }

    void Awake() override;
    void OnDestroy() override;

private:
    friend void RegisterZoneTypes(eng::TypeRegistry&);
    friend struct ZoneTestAccess;  // tests wire designer fields in code
    void UnlockZone();

    eng::Ref<eng::VirtualCamera> _vcamUnlock;
    eng::ScopedConnection _bossDeath;
    bool _unlocking = false;
};

}  // namespace menagerie
