// A scene with the rank manager of the tests: ranks F [0.8, 1.0], E [1.0, 1.2], C [1.4, 1.8].
#pragma once
#include <memory>

#include "core/log.h"
#include "core/random.h"
#include "game/monster/monster_rank.h"
#include "game/monster/monster_stats.h"
#include "scene/scene.h"

namespace menagerie::test {

// The scene owns the manager, so the pointer is good for as long as the fixture lives.
struct RankFixture {
    eng::Scene scene{"Ranks"};
    ManagerMonsterRank* manager = nullptr;

    RankFixture() {
        // The generator is shared by the whole program; a fixed seed keeps random draws repeatable
        // from test to test.
        eng::Random::InitState(1);
        eng::GameObject& g = scene.CreateObject("ManagerMonsterRank");
        manager = &g.AddComponent<ManagerMonsterRank>();
        // D has no row, and 1.2 to 1.4 belongs to no rank.
        manager->listMonsterRankInfos = {
            {EMonsterRank::F, 0.8f, 1.0f}, {EMonsterRank::E, 1.0f, 1.2f}, {EMonsterRank::C, 1.4f, 1.8f}};
    }
    static std::shared_ptr<SO_WeightedDropRank> Table(std::vector<WeightedValue<EMonsterRank>> entries) {
        auto t = std::make_shared<SO_WeightedDropRank>();
        t->dropTableMonsterRanks.weightedValueList = std::move(entries);
        return t;
    }
};

}  // namespace menagerie::test
