/*
 * Turns an egg into a monster: a draw fills a plain result, and the hatch builds a grid object
 * from it through the merge catalogue, then scales the monster's base stats by its rank. Drawing
 * and building are separate, so a caller can also hatch a result it already holds.
 */
#include "game/egg/monster_egg.h"

#include "core/log.h"
#include "core/random.h"
#include "game/merge/merge_family.h"
#include "game/world/merge_grid_object_monster.h"
#include "game/world/monster_behaviour.h"
#include "game/world/monster_save.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace menagerie {

EggMonsterResult MonsterEgg::GenerateRandomMonster() {
    EggMonsterResult r;
    r.familyMonster = possibleMonsterDrop[eng::Random::Range(0, static_cast<int>(possibleMonsterDrop.size()))];
    r.rankMonster = ManagerMonsterRank::GetRandomRankFromTable_EggResult();
    r.normalisedRankProgression = eng::Random::Range(0.0f, 1.0f);
    // The integer range leaves out its upper end, as the family index above relies on, so the tier
    // is 2, 3 or 4.
    r.tierMonster = eng::Random::Range(2, 5);
    return r;
}

MergeGridObjectMergeable_Monster* MonsterEgg::Hatch() { return Hatch(GenerateRandomMonster()); }

MergeGridObjectMergeable_Monster* MonsterEgg::Hatch(const EggMonsterResult& result) {
    SO_MergeDatas* datas = SO_MergeDatas::Instance();
    MergeGridObject* made = datas ? datas->CreateGridObject(result.familyMonster, result.tierMonster) : nullptr;
    auto* object = dynamic_cast<MergeGridObjectMergeable_Monster*>(made);
    if (!object) {
        eng::Log::Errorf("MonsterEgg : no monster object of {} tier {} to hatch", ToString(result.familyMonster),
                         result.tierMonster);
        // An object of another type was still created, so it is destroyed here, not left without
        // an owner.
        if (made) made->scene().Destroy(made->gameObject());
        return nullptr;
    }
    if (MonsterBehaviour* monster = MonsterOfGridObject(object)) {
        monster->InitHandler();
        monster->StatHandler().Set_BaseStatMult(
            ManagerMonsterRank::GetStatMultFromProgress(result.rankMonster, result.normalisedRankProgression));
    }
    return object;
}

}  // namespace menagerie
