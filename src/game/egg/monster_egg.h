// The egg model that sits in a nest, and the hatch: a random monster family, tier and rank.
#pragma once
#include <array>

#include "game/core/ov_behaviour.h"
#include "game/merge/merge_family.h"
#include "game/monster/monster_rank.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class MergeGridObjectMergeable_Monster;
void RegisterEggTypes(eng::TypeRegistry& reg);

struct EggMonsterResult {
    MergeFamily familyMonster = MergeFamily::None;
    int tierMonster = 0;
    EMonsterRank rankMonster = EMonsterRank::NONE;
    float normalisedRankProgression = 0.0f;  // [Limit: 0..1] place within the rank
};

class MonsterEgg : public OVBehaviour {
public:
    static constexpr std::array<MergeFamily, 7> possibleMonsterDrop = {
        MergeFamily::MonsterPompom,   MergeFamily::MonsterFennominion, MergeFamily::MonsterRacoonter,
        MergeFamily::MonsterDevilain, MergeFamily::MonsterPelimbo,     MergeFamily::MonsterKitteno,
        MergeFamily::MonsterLileaf};

    // Draws family, rank, progression and tier, in that order, from the game's random source.
    static EggMonsterResult GenerateRandomMonster();
    // A new monster grid object of a drawn result, its strength set from the drawn rank; not yet
    // on any grid. Null (with an error) when the catalogue cannot make it.
    static MergeGridObjectMergeable_Monster* Hatch();
    static MergeGridObjectMergeable_Monster* Hatch(const EggMonsterResult& result);
};

}  // namespace menagerie
