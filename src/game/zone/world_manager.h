// The world as a chain of zones: only the zone the avatar is in and its direct neighbours stay
// active, which also stills the wild monsters and spawn points of the others.
#pragma once
#include <cstdint>
#include <vector>

#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Collider;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

enum class ZoneEnum : int32_t {
    NONE = -1,
    Zone0_GreenHill = 0,
    Zone1_Forest = 1,
    Zone2_Desert = 2,
    Zone3_Fantasy = 3,
    Zone4_SnowField = 4,
    Zone5_Canyon = 5,
};
const char* ToString(ZoneEnum zone);

// On the root object of each zone's part of the scene.
class WorldZone : public OVBehaviour {
public:
    ZoneEnum zone = ZoneEnum::NONE;
    bool isShown = false;  // whether the manager last showed it
};

class WorldManager : public OVBehaviour {
public:
    static inline WorldManager* Instance = nullptr;

    ZoneEnum currentZone() const { return _currentZone; }
    const std::vector<eng::Ref<WorldZone>>& worlds() const { return _worlds; }

    // Makes a zone current and shows it with its neighbours, hiding the ones two steps away.
    void ChangeWorld(ZoneEnum newCurrentZone);
    void HideAllWorlds();
    WorldZone* GetZoneByZoneEnum(ZoneEnum zone) const;
    int GetZoneIndexByZoneEnum(ZoneEnum zone) const;
    void ShowWorld(int worldIndex);
    void HideWorld(int worldIndex);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    // Neighbourhood is by place in this list, so the zones stand in the order of the world's path.
    std::vector<eng::Ref<WorldZone>> _worlds;
    ZoneEnum _currentZone = ZoneEnum::NONE;
};

// A volume inside a zone: the avatar walking in makes that zone current.
class EnterWorldTrigger : public OVBehaviour {
public:
    ZoneEnum zone() const { return _zoneEnum; }
    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;

private:
    ZoneEnum _zoneEnum = ZoneEnum::NONE;
};

}  // namespace menagerie
