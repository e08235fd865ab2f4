// Tests and benchmarks build bosses in code; a boss's customised stats are designer fields, and
// this friend of the boss sets them (and holds a blast open for benchmarks).
#pragma once
#include "game/boss/boss_monster.h"
#include "game/boss/boss_pattern.h"

namespace menagerie {

struct BossTestAccess {
    static void SetStats(BossMonster& b, float attackMultiplier, float damageOnContact = 1.0f) {
        b.SetCustomizedStats({attackMultiplier, damageOnContact});
    }
    static void SetBlastRadius(CircularExplosionAttackPattern& p, float radius) { p.SetRadius(radius); }
};

}  // namespace menagerie
