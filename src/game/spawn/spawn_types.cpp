/*
 * Registers the spawn point with the type registry, field by field, and adds a validator that
 * reports a missing monster template or an unusable cool-down.
 */
#include "game/spawn/spawn_types.h"

#include "assets/type_registry.h"
#include "game/spawn/monster_spawn_point.h"
#include "game/world/monster_behaviour.h"

namespace menagerie {

void RegisterSpawnTypes(eng::TypeRegistry& reg) {
    reg.Component<MonsterSpawnPoint>("MonsterSpawnPoint")
        .Base<OVBehaviour>()
        .Field("monsterToSpawnPrefab", &MonsterSpawnPoint::monsterToSpawnPrefab)
        .Field("currentMonster", &MonsterSpawnPoint::currentMonster)
        .Field("minimumDelayBeforeRespawn", &MonsterSpawnPoint::minimumDelayBeforeRespawn)
        .Field("tableRank", &MonsterSpawnPoint::tableRank);
    reg.AddValidator<MonsterSpawnPoint>([](const MonsterSpawnPoint& p, eng::ValidationContext& ctx) {
        if (!p.monsterToSpawnPrefab) ctx.Error("monsterToSpawnPrefab", "a spawn point needs a monster template");
        // Written as a negated comparison so that NaN, for which >= is false, is reported along
        // with negative values; 0 passes.
        if (!(p.minimumDelayBeforeRespawn >= 0.0f))
            ctx.Error("minimumDelayBeforeRespawn", "the cool-down is a time of 0 s or more");
    });
}

}  // namespace menagerie
