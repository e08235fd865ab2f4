/*
 * Keeps a window of up to three neighbouring zones shown around the avatar. Awake lists the zones,
 * Start places the window by the last visited spot, and from then on EnterWorldTrigger volumes
 * move it through ChangeWorld. Zone values are turned into places in the list first, and all
 * showing and hiding goes by those places.
 */
#include "game/zone/world_manager.h"

#include <fmt/format.h>

#include "core/log.h"
#include "game/world/player.h"
#include "game/zone/base_camp.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "scene/game_object.h"

namespace menagerie {

// No default case, so a compiler can warn about a member left out; a value outside the enum falls
// through to "NONE".
const char* ToString(ZoneEnum zone) {
    switch (zone) {
        case ZoneEnum::NONE: return "NONE";
        case ZoneEnum::Zone0_GreenHill: return "Zone0_GreenHill";
        case ZoneEnum::Zone1_Forest: return "Zone1_Forest";
        case ZoneEnum::Zone2_Desert: return "Zone2_Desert";
        case ZoneEnum::Zone3_Fantasy: return "Zone3_Fantasy";
        case ZoneEnum::Zone4_SnowField: return "Zone4_SnowField";
        case ZoneEnum::Zone5_Canyon: return "Zone5_Canyon";
    }
    return "NONE";
}

void WorldManager::Awake() {
    OVBehaviour::Awake();
    Instance = this;
    _worlds.clear();
    for (WorldZone* z : gameObject().GetComponentsInChildren<WorldZone>(true)) _worlds.emplace_back(z);
}

void WorldManager::OnDestroy() {
    // A newer manager may have taken over Instance in its own Awake; then this one leaves the
    // pointer alone.
    if (Instance == this) Instance = nullptr;
    OVBehaviour::OnDestroy();
}

void WorldManager::Start() {
    GridSpot* spot = ManagerBaseCamp::Instance ? ManagerBaseCamp::Instance->GetLastVisitedSpot() : nullptr;
    // Without a visited spot the first zone in the list is current, and NONE if there is none.
    _currentZone = spot ? spot->worldZone : (_worlds.empty() || !_worlds[0] ? ZoneEnum::NONE : _worlds[0]->zone);
    const int current = GetZoneIndexByZoneEnum(_currentZone);
    for (int i = 0; i < static_cast<int>(_worlds.size()); ++i) {
        if (i == current || i == current - 1 || i == current + 1)
            ShowWorld(i);
        else
            HideWorld(i);
    }
}

void WorldManager::ChangeWorld(ZoneEnum newCurrentZone) {
    const int i = GetZoneIndexByZoneEnum(newCurrentZone);
    if (i < 0) {
        eng::Log::Warning(fmt::format("WorldManager : no zone {} under the world; the shown zones stay as they are",
                                      ToString(newCurrentZone)));
        return;
    }
    _currentZone = newCurrentZone;
    // Zones further away are hidden already: the avatar crosses one zone at a time.
    const int n = static_cast<int>(_worlds.size());
    // With i = 3 of six zones, 1 and 5 are hidden and 2, 3 and 4 shown; with i = 0, the places -2
    // and -1 are skipped.
    for (int j = i - 2; j <= i + 2; ++j) {
        if (j < 0 || j >= n) continue;
        if (j == i - 2 || j == i + 2)
            HideWorld(j);
        else
            ShowWorld(j);
    }
}

void WorldManager::HideAllWorlds() {
    for (int i = 0; i < static_cast<int>(_worlds.size()); ++i) HideWorld(i);
}

WorldZone* WorldManager::GetZoneByZoneEnum(ZoneEnum zone) const {
    for (const eng::Ref<WorldZone>& z : _worlds)
        if (z && z->zone == zone) return z.get();
    return nullptr;
}

// Empty entries are passed over but keep their place, so the other indexes do not shift.
int WorldManager::GetZoneIndexByZoneEnum(ZoneEnum zone) const {
    for (int i = 0; i < static_cast<int>(_worlds.size()); ++i)
        if (_worlds[i] && _worlds[i]->zone == zone) return i;
    return -1;
}

void WorldManager::ShowWorld(int worldIndex) {
    if (worldIndex < 0 || worldIndex >= static_cast<int>(_worlds.size()) || !_worlds[worldIndex]) return;
    _worlds[worldIndex]->Display();
    _worlds[worldIndex]->isShown = true;
}

void WorldManager::HideWorld(int worldIndex) {
    if (worldIndex < 0 || worldIndex >= static_cast<int>(_worlds.size()) || !_worlds[worldIndex]) return;
    _worlds[worldIndex]->Hide();
    _worlds[worldIndex]->isShown = false;
}

// The zone is read once, here. A trigger with no WorldZone above it keeps NONE, which ChangeWorld
// normally answers with its warning.
void EnterWorldTrigger::Awake() {
    OVBehaviour::Awake();
    if (WorldZone* z = GetComponentInParent<WorldZone>(true)) _zoneEnum = z->zone;
}

void EnterWorldTrigger::OnTriggerEnter(eng::Collider& other) {
    if (!IsAvatarBody(other) || !WorldManager::Instance) return;
    WorldManager::Instance->ChangeWorld(_zoneEnum);
}

}  // namespace menagerie
