// Where wild monsters enter the world: each point keeps at most one monster of its own out, and
// makes a new one a cool-down after the last spawn once that one is gone.
#pragma once
#include "assets/handles.h"
#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "game/monster/monster_rank.h"
#include "routine/routine.h"
#include "scene/object.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class MonsterBehaviour;

class MonsterSpawnPoint : public OVBehaviour {
public:
    // The copy made at each spawn; its monster is found on the root or below it (a monster is
    // the child of its grid object).
    eng::TemplateRef<eng::GameObject> monsterToSpawnPrefab;
    // The point's monster in the world; a designer may bind one already placed in the scene.
    eng::Ref<MonsterBehaviour> currentMonster;
    float minimumDelayBeforeRespawn = 60.0f;  // cool-down after each spawn [Units: s] [Limit: >= 0]
    // The ranks its monsters are drawn from (each zone has its own); none: the rank manager's
    // wild table.
    eng::AssetRef<SO_WeightedDropRank> tableRank;

    bool canSpawn() const { return _canSpawn; }
    // The zone object whose activity lets the point spawn: the point's parent object until world
    // zones exist (the point itself when it has no parent).
    eng::GameObject* worldZone() const { return _worldZone.get(); }

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDestroyNotQuitting() override;

private:
    friend void RegisterSpawnTypes(eng::TypeRegistry&);
    void TrySpawn();
    void Bind(MonsterBehaviour* monster);
    void Release();
    void StartCooldown();
    static eng::Routine Cooldown(eng::Ref<MonsterSpawnPoint> self, float seconds);
    // A stunned monster that was never caught vanishes (deactivated, kept): it no longer holds
    // the point.
    static bool HasDespawned(const MonsterBehaviour& monster);

    bool _canSpawn = true;
    double _lastSpawnTime = 0.0;  // real seconds since start at the last spawn
    eng::Ref<eng::GameObject> _worldZone;
    eng::Ref<eng::GameObject> _spawnedCopy;  // the copy made for currentMonster, if this point made it
    eng::ScopedConnection _monsterConnection, _explorationConnection;
    eng::Ref<eng::Component> _cooldownHost;
    eng::RoutineId _cooldown{};
};

}  // namespace menagerie
