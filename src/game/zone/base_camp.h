// The base camp (the grids and the grid's player point) and the spots of the world it can stand
// at; the trigger-to-event relay the spots are built on.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "game/zone/world_manager.h"
#include "scene/object.h"

namespace eng {
class Collider;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

// Hands its trigger volume's contacts on as events, for wiring in the scene.
class TriggerCollider_EventCaller : public OVBehaviour {
public:
    eng::Event<eng::Collider&> onTriggerEnter;
    eng::Event<eng::Collider&> onTriggerExit;

    eng::Collider* collider() const { return _collider.get(); }

    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

private:
    friend void RegisterZoneTypes(eng::TypeRegistry&);
    friend struct ZoneTestAccess;     // tests wire designer fields in code
    bool _shouldForceTrigger = true;  // editor options only
    bool _showGizmoCollider = true;
    eng::Ref<eng::Collider> _collider;  // the one on this object when unset
};

// A place the base camp can stand; walking over it makes it the last visited spot.
class GridSpot : public TriggerCollider_EventCaller {
public:
    bool isFirstSpotOfTheGame = false;
    ZoneEnum worldZone = ZoneEnum::NONE;  // from the zone above it, on creation
    std::string spotID;                   // unique among the spots

    void Awake() override;

private:
    void OnEnter(eng::Collider& other);
    eng::ScopedConnection _enter;
};

class ManagerBaseCamp : public OVBehaviour {
public:
    static inline ManagerBaseCamp* Instance = nullptr;

    eng::Event<> onBeforeTpBaseCamp;
    eng::Event<> onTpBaseCamp;

    eng::GameObject* baseCamp() const { return _baseCamp.get(); }

    void TeleportBaseToSpot(eng::GameObject* spot);
    void TeleportBaseToSpot(const eng::vec3& position, const eng::quat& rotation = eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
    // Without the move events (the haven bag carries the camp in and out this way).
    void SetPositionAndRotation(const eng::vec3& position, const eng::quat& rotation);
    GridSpot* GetGridSpotById(const std::string& spotID) const;
    void AddGridSpotToDictionary(GridSpot* spot);
    // The saved last visited spot; when the save names no spot of this scene, the first spot of
    // the game (with one warning), so the start always has a place.
    GridSpot* GetLastVisitedSpot();
    GridSpot* GetFirstSpotOfTheGame() const;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend void RegisterZoneTypes(eng::TypeRegistry&);
    friend struct ZoneTestAccess;  // tests wire designer fields in code
    void _TeleportBase(const eng::vec3& position, const eng::quat& rotation);
    void MoveCarried(const eng::vec3& position, const eng::quat& rotation);

    eng::Ref<eng::GameObject> _baseCamp;
    // Objects that stand apart in the scene but travel with the camp, keeping their place
    // relative to it (the grids, the merge view's camera).
    std::vector<eng::Ref<eng::GameObject>> _carriedWithBaseCamp;
    std::map<std::string, eng::Ref<GridSpot>> _dictZoneSpot;
    bool _lastVisitedResolved = false;
    eng::Ref<GridSpot> _lastVisited;
};

}  // namespace menagerie
