/*
 * Keeps the base camp at the last grid spot the player visited. Each spot saves its id when the
 * player enters it, and the manager maps ids to spots, resolves the saved one and moves the camp
 * there, first on Start and later on request. A move goes through _TeleportBase, which raises an
 * event before and after, carries the listed objects along and puts the followers back where they
 * stood.
 */
#include "game/zone/base_camp.h"

#include <fmt/format.h>

#include "core/log.h"
#include "game/core/data_manager.h"
#include "game/services/ov_manager.h"
#include "game/world/monster_behaviour.h"
#include "game/world/player.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "physics/rigidbody.h"
#include "scene/game_object.h"
#include "scene/transform.h"

namespace menagerie {

void TriggerCollider_EventCaller::Awake() {
    OVBehaviour::Awake();
    if (!_collider) _collider.Reset(GetComponent<eng::Collider>());
    if (!_collider)
        eng::Log::Error(fmt::format("{} Cant find collider. (TriggerCollider_EventCaller)", gameObject().name()));
}

void TriggerCollider_EventCaller::OnTriggerEnter(eng::Collider& other) {
    // Without a collider the event stays silent, so the error logged in Awake is the only sign of
    // a miswired object.
    if (_collider) onTriggerEnter(other);
}

void TriggerCollider_EventCaller::OnTriggerExit(eng::Collider& other) {
    if (_collider) onTriggerExit(other);
}

void GridSpot::Awake() {
    TriggerCollider_EventCaller::Awake();
    if (WorldZone* z = GetComponentInParent<WorldZone>(true)) worldZone = z->zone;
    // Has to come before the comparison with the saved id below: on a first launch this spot saves
    // itself and then finds itself to be the last visited one.
    if (isFirstSpotOfTheGame && DATAMANAGER)
        if (OVManager* ov = ovManager(); ov && ov->IsFirstTimeAppLaunched()) DATAMANAGER->SetLastVisitedZone(spotID);
    _enter = onTriggerEnter.Connect([this](eng::Collider& other) { OnEnter(other); });
    // If the manager has not woken yet, this is skipped and its own Awake collects the spots among
    // its children, so either order of waking works for them.
    if (ManagerBaseCamp::Instance) {
        ManagerBaseCamp::Instance->AddGridSpotToDictionary(this);
        if (DATAMANAGER && DATAMANAGER->GetLastVisitedZone() == spotID)
            ManagerBaseCamp::Instance->TeleportBaseToSpot(&gameObject());
    }
}

void GridSpot::OnEnter(eng::Collider& other) {
    // A collider may sit on a child of the body, so the layer is read from the object that carries
    // the rigidbody when there is one.
    const eng::GameObject& g = other.attachedRigidbody() ? other.attachedRigidbody()->gameObject() : other.gameObject();
    if (g.layer != eng::PhysicsLayers::NameToLayer("Player")) {
        eng::Log::Warning(
            "TriggerSpawnBaseCamp has been triggered by a non-player entity. Use the layer \"PlayerDetector\" to "
            "collide "
            "with players only and/or maintain the layer collision parameters.");
        return;
    }
    if (DATAMANAGER) DATAMANAGER->SetLastVisitedZone(spotID);
}

void ManagerBaseCamp::Awake() {
    OVBehaviour::Awake();
    Instance = this;
    if (!_baseCamp) eng::Log::Error("BaseCamp ref is null");
    // The zones far from the start wait switched off until the world first shows them, so their
    // spots have not woken yet: they are known from here, or a save at one could not be found.
    for (GridSpot* spot : gameObject().GetComponentsInChildren<GridSpot>(true)) {
        // A switched-off spot has not run its own Awake, so its zone is filled in here as well.
        if (WorldZone* z = spot->GetComponentInParent<WorldZone>(true)) spot->worldZone = z->zone;
        AddGridSpotToDictionary(spot);
    }
}

void ManagerBaseCamp::OnDestroy() {
    if (Instance == this) Instance = nullptr;
    OVBehaviour::OnDestroy();
}

void ManagerBaseCamp::Start() {
    // The camp moves before the avatar is reset, so that the reset finds it in its final place.
    if (GridSpot* spot = GetLastVisitedSpot()) TeleportBaseToSpot(&spot->gameObject());
    if (PLAYER) PLAYER->ResetPlayer();
}

void ManagerBaseCamp::AddGridSpotToDictionary(GridSpot* spot) {
    if (!spot) return;
    // A spot can arrive twice, from the manager's Awake and from its own; the same spot again is
    // no duplicate and must not warn.
    if (const auto it = _dictZoneSpot.find(spot->spotID); it != _dictZoneSpot.end() && it->second.get() == spot) return;
    if (_dictZoneSpot.contains(spot->spotID))
        eng::Log::Warning(
            fmt::format("ManagerBaseCamp : two spots are called \"{}\"; the later one is kept", spot->spotID));
    _dictZoneSpot[spot->spotID].Reset(spot);
}

GridSpot* ManagerBaseCamp::GetGridSpotById(const std::string& spotID) const {
    const auto it = _dictZoneSpot.find(spotID);
    return it == _dictZoneSpot.end() ? nullptr : it->second.get();
}

GridSpot* ManagerBaseCamp::GetFirstSpotOfTheGame() const {
    for (const auto& [id, spot] : _dictZoneSpot)
        if (spot && spot->isFirstSpotOfTheGame) return spot.get();
    return nullptr;
}

GridSpot* ManagerBaseCamp::GetLastVisitedSpot() {
    // A spot once found is kept, so a zone saved later does not change this answer. An empty
    // result is not kept: the search runs again on the next call.
    if (_lastVisitedResolved && _lastVisited) return _lastVisited.get();
    const std::string saved = DATAMANAGER ? DATAMANAGER->GetLastVisitedZone() : std::string();
    GridSpot* spot = GetGridSpotById(saved);
    if (spot && !spot->gameObject().activeSelf()) {
        // Hidden by the barrier of a zone still closed (a save whose zone key was lost): the camp
        // must not stand behind it.
        eng::Log::Warning(fmt::format(
            "ManagerBaseCamp : the saved {} \"{}\" lies in a zone still closed; the camp starts at the first spot",
            DataManager::LAST_VISITED_ZONE, saved));
        spot = GetFirstSpotOfTheGame();
    } else if (!spot) {
        spot = GetFirstSpotOfTheGame();
        // A save from before the spots existed has none; only a name that leads nowhere is news.
        if (!saved.empty() && !_lastVisitedResolved)
            eng::Log::Warning(fmt::format(
                "ManagerBaseCamp : the saved {} \"{}\" is no spot of this world; the camp starts at the first spot{}",
                DataManager::LAST_VISITED_ZONE, saved, spot ? " \"" + spot->spotID + "\"" : std::string(" (none)")));
    }
    // Set even when no spot was found, which keeps the warning about an unknown name from
    // repeating on later calls.
    _lastVisitedResolved = true;
    _lastVisited.Reset(spot);
    return spot;
}

void ManagerBaseCamp::TeleportBaseToSpot(eng::GameObject* spot) {
    if (!spot) {
        eng::Log::Error("ManagerBaseCamp : Cant find a valid spot");
        return;
    }
    _TeleportBase(spot->transform().position(), spot->transform().rotation());
}

void ManagerBaseCamp::TeleportBaseToSpot(const eng::vec3& position, const eng::quat& rotation) {
    _TeleportBase(position, rotation);
}

void ManagerBaseCamp::_TeleportBase(const eng::vec3& position, const eng::quat& rotation) {
    onBeforeTpBaseCamp();
    // Followers are children of the team grid: they would travel with it.
    std::vector<MonsterToTP> followers;
    if (PLAYER)
        for (const eng::Ref<MonsterBehaviour>& m : PLAYER->monsters)
            if (m) followers.push_back({m, m->transform().position()});
    // Has to stand between recording the followers' positions and restoring them.
    SetPositionAndRotation(position, rotation);
    for (const MonsterToTP& f : followers)
        if (f.monster) f.monster->transform().SetPosition(f.worldPosBeforeTp);
    // Raised last, when the camp, the carried objects and the followers are all in place.
    onTpBaseCamp();
}

void ManagerBaseCamp::SetPositionAndRotation(const eng::vec3& position, const eng::quat& rotation) {
    if (!_baseCamp) return;
    // Must run before the camp itself moves, because it reads the camp's old position and
    // rotation.
    MoveCarried(position, rotation);
    _baseCamp->transform().SetPositionAndRotation(position, rotation);
}

// Moves each listed object as if it were fixed to the camp. It does not test `_baseCamp`; the
// caller has done so.
void ManagerBaseCamp::MoveCarried(const eng::vec3& position, const eng::quat& rotation) {
    const eng::Transform& camp = _baseCamp->transform();
    const eng::vec3 oldPos = camp.position();
    // The rotation that leads from the camp's old facing to the new one; it is the identity when
    // the facing stays the same.
    const eng::quat turn = rotation * glm::inverse(camp.rotation());
    for (const eng::Ref<eng::GameObject>& g : _carriedWithBaseCamp) {
        if (!g) continue;
        eng::Transform& t = g->transform();
        // The offset from the old camp position is turned, then added to the new one. With the
        // camp going from (10, 0, 0) to (50, 0, 0) and a quarter turn about Y, an object at (12,
        // 0, 0) has offset (2, 0, 0), which turns into (0, 0, -2), and lands at (50, 0, -2).
        t.SetPositionAndRotation(position + turn * (t.position() - oldPos), turn * t.rotation());
    }
}

}  // namespace menagerie
