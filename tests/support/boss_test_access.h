// Tests and benchmarks build bosses in code; a boss's customised stats are designer fields, and
// this friend of the boss sets them.
#pragma once
#include "game/boss/boss_monster.h"

namespace menagerie {

struct BossTestAccess {
    static void SetStats(BossMonster& b, float attackMultiplier, float damageOnContact = 1.0f) {
        b.SetCustomizedStats({attackMultiplier, damageOnContact});
    }
};

}  // namespace menagerie
