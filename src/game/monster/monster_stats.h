// A monster's base stat multiplier and the combat stats it gives with the family's base stats
// and the monster's tier; its saved form is a rank and a place inside the rank's range.
#pragma once
#include <vector>

#include "assets/handles.h"
#include "core/event.h"
#include "game/monster/monster_rank.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class MonsterBehaviour;

// A family's stats before tier and rank.
class SO_BaseStatsMonster : public eng::DataAsset {
public:
    // Entry k serves tiers 3k, 3k+1 and 3k+2. [Limit: floor(highest tier / 3) + 1 entries]
    std::vector<float> listMultiplierPerTierPerSubFamilly;
    float baseAttackMultiplier = 0.0f;
    float baseDamageOnContact = 0.0f;
};

struct MonsterStats {
    float attackMultiplier = 0.0f;
    float damageOnContact = 0.0f;
};

struct MonsterStatSave {
    EMonsterRank monsterRank = EMonsterRank::NONE;  // stored as its integer value
    float normalisedRankProgress = 0.0f;            // 0 at the rank's Min, 1 at its Max

    // Stored format of the monster document: never rename or reorder.
    template <class V>
    void Reflect(V& v) {
        v("monsterRank", monsterRank);
        v("normalisedRankProgress", normalisedRankProgress);
    }
};

// Owned by its monster; meant to get exactly one multiplier in its life (wild draw, merge, egg
// or load).
class MonsterStatHandler {
public:
    static constexpr int UNASSIGNED_TIER = -1;

    MonsterBehaviour* owner = nullptr;
    MonsterStats stats;
    eng::Event<> onSetBaseStatMult;

    float baseStatMultiplier() const { return _baseStatMultiplier; }
    float attackMultiplier() const { return stats.attackMultiplier; }
    float damageOnContact() const { return stats.damageOnContact; }
    bool wasValueSetted_StatMult() const { return _wasValueSetted_StatMult; }
    const SO_BaseStatsMonster* soBaseStats() const { return _soBaseStats; }
    int monsterTier() const { return _monsterTier; }

    // Not owned: the family asset that names it keeps it loaded.
    void Set_SoBaseStats(const SO_BaseStatsMonster* baseStats);
    void Set_BaseStatMult(float newBaseStatMult);
    void Set_MonsterTier(int tier) { _monsterTier = tier; }
    void UpdateStats(float customStatMultiplierPerTier);
    void UpdateStats(int currentTier);
    void UpdateStats(int currentTier, const SO_BaseStatsMonster* baseStats, float customStatMultiplierPerTier);
    // Draws from `table` when given (a zone's own ranks), else from the rank manager's wild table.
    void GenerateRandomStat_Wild(const SO_WeightedDropRank* table = nullptr);

    MonsterStatSave CreateSave() const;
    // A rank outside F..SSS or a progress outside 0..1 is brought into range, with one warning.
    void LoadSave(MonsterStatSave save);

private:
    float _baseStatMultiplier = 0.95f;
    bool _wasValueSetted_StatMult = false;
    const SO_BaseStatsMonster* _soBaseStats = nullptr;
    int _monsterTier = UNASSIGNED_TIER;
};

}  // namespace menagerie
