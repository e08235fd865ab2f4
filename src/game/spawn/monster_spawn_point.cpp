/*
 * Keeps a wild monster standing at a point and replaces it once it has been caught or has
 * vanished. Being enabled, the start of an exploration and the end of the cool-down lead to
 * TrySpawn, which copies the template, binds the monster in the copy and starts the next
 * cool-down. Bind listens for the monster leaving the wild, and Release then frees the place.
 * Release does not spawn by itself: a place freed after the cool-down has ended waits for the next
 * of those calls.
 */
#include "game/spawn/monster_spawn_point.h"

#include <fmt/format.h>

#include "core/log.h"
#include "core/time.h"
#include "game/core/game.h"
#include "game/monster/monster_rank.h"
#include "game/world/go_button.h"
#include "game/world/monster_behaviour.h"
#include "scene/scene.h"
#include "scene/transform.h"

namespace menagerie {

void MonsterSpawnPoint::Awake() {
    OVBehaviour::Awake();
    _canSpawn = true;
    // World zones are not objects of their own yet: the point's parent stands for its zone.
    eng::Transform* parent = transform().parent();
    _worldZone.Reset(parent ? &parent->gameObject() : &gameObject());
    // A monster placed in the scene beforehand holds the point like a spawned one, but no copy is
    // recorded for it, so Release will not destroy it.
    if (MonsterBehaviour* bound = currentMonster.get()) Bind(bound);
}

void MonsterSpawnPoint::Start() {
    _explorationConnection = GoButton::onStartExploration.Connect([this] {
        // With a delay of 60 s and a spawn at 100 s, an exploration begun at 150 s is ignored and
        // one at 161 s calls TrySpawn.
        if (eng::Time::realtimeSinceStartup - _lastSpawnTime > minimumDelayBeforeRespawn) TrySpawn();
    });
}

void MonsterSpawnPoint::OnEnable() { TrySpawn(); }

void MonsterSpawnPoint::OnDestroyNotQuitting() {
    _explorationConnection.Disconnect();
    _monsterConnection.Disconnect();
    // The routine may run on the game and not on this point, so it is stopped on the host that
    // started it.
    if (eng::Component* host = _cooldownHost.get(); host && _cooldown) host->StopRoutine(_cooldown);
    _cooldown = {};
}

bool MonsterSpawnPoint::HasDespawned(const MonsterBehaviour& monster) {
    return monster.isWild() && monster.isDead() && !monster.gameObject().activeSelf();
}

void MonsterSpawnPoint::Bind(MonsterBehaviour* monster) {
    currentMonster.Reset(monster);
    _monsterConnection = monster->onWildStateChange.Connect([this](bool wild) {
        if (!wild) Release();
    });
}

void MonsterSpawnPoint::Release() {
    _monsterConnection.Disconnect();
    MonsterBehaviour* monster = currentMonster.get();
    // What a vanished monster leaves behind is of no use to anyone; a caught one lives on.
    if (monster && HasDespawned(*monster))
        if (eng::GameObject* copy = _spawnedCopy.get()) scene().Destroy(*copy);
    currentMonster.Reset();
    _spawnedCopy.Reset();
}

void MonsterSpawnPoint::TrySpawn() {
    // A vanished monster still counts as wild and would go on holding the point, so it is released
    // before the place is tested.
    if (MonsterBehaviour* monster = currentMonster.get(); monster && HasDespawned(*monster)) Release();
    eng::GameObject* zone = _worldZone.get();
    if (!zone || !zone->activeInHierarchy() || !_canSpawn || currentMonster) return;
    if (!monsterToSpawnPrefab) {
        eng::Log::Warning(fmt::format("MonsterSpawnPoint : {} has no monster to spawn", gameObject().name()));
        return;
    }
    eng::GameObject* copy = monsterToSpawnPrefab->Instantiate(scene(), transform().position(),
                                                              eng::quat(1.0f, 0.0f, 0.0f, 0.0f), transform().parent());
    if (!copy) return;
    copy->transform().SetLocalScale(eng::vec3(1.0f));
    MonsterBehaviour* monster = copy->GetComponentInChildren<MonsterBehaviour>(true);
    if (!monster) {
        eng::Log::Error(fmt::format("MonsterSpawnPoint : {} makes no monster ({} has no MonsterBehaviour)",
                                    gameObject().name(), monsterToSpawnPrefab->path()));
        scene().Destroy(*copy);
        return;
    }
    _spawnedCopy.Reset(copy);
    Bind(monster);
    monster->ForceStartWildMonster(tableRank.get());
    // Recorded so that the check on the start of an exploration counts from the last spawn.
    _lastSpawnTime = eng::Time::realtimeSinceStartup;
    StartCooldown();
}

void MonsterSpawnPoint::StartCooldown() {
    _canSpawn = false;
    if (eng::Component* host = _cooldownHost.get(); host && _cooldown) host->StopRoutine(_cooldown);
    // Hosted by the game, so that a point switched off with its zone still counts down.
    eng::Component* host = GAME ? static_cast<eng::Component*>(GAME) : this;
    if (!GAME)
        eng::Log::Warning(
            fmt::format("MonsterSpawnPoint : no Game in the scene; the cool-down of {} stops while the point is off",
                        gameObject().name()));
    _cooldownHost.Reset(host);
    _cooldown = host->StartRoutine(Cooldown(eng::Ref<MonsterSpawnPoint>(this), minimumDelayBeforeRespawn));
}

// Takes a reference and not this, since the host can keep the routine going after the point is
// gone; it is looked up again after the wait.
eng::Routine MonsterSpawnPoint::Cooldown(eng::Ref<MonsterSpawnPoint> self, float seconds) {
    co_await eng::WaitSeconds{seconds};
    MonsterSpawnPoint* point = self.get();
    if (!point) co_return;
    // Cleared before TrySpawn, which may start a new cool-down: StartCooldown would otherwise ask
    // the host to stop the very routine that is running.
    point->_cooldown = {};
    point->_canSpawn = true;
    point->TrySpawn();
}

}  // namespace menagerie
