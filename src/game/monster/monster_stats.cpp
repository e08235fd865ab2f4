/*
 * Turns a family's base stats, a tier and a multiplier into a monster's attack and contact damage.
 * The multiplier comes from a random rank draw or from a saved rank and progress; both paths end
 * in Set_BaseStatMult, which recomputes the stats once a tier and base stats are known. A save
 * holds no multiplier, only the rank and progress that ManagerMonsterRank derives from it.
 */
#include "game/monster/monster_stats.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/log.h"
#include "core/random.h"

namespace menagerie {

void MonsterStatHandler::Set_SoBaseStats(const SO_BaseStatsMonster* baseStats) {
    _soBaseStats = baseStats;
    UpdateStats(_monsterTier, _soBaseStats, _baseStatMultiplier);
}

void MonsterStatHandler::Set_BaseStatMult(float newBaseStatMult) {
    // Setting it twice is logged but not refused: the newer value replaces the older one.
    if (_wasValueSetted_StatMult)
        eng::Log::Error(fmt::format("Set StatMult to {}. But the value had already been set to {}before.",
                                    newBaseStatMult, _baseStatMultiplier));
    _baseStatMultiplier = newBaseStatMult;
    _wasValueSetted_StatMult = true;
    // Raised before the stats are recomputed below, so a listener called here finds the new
    // multiplier beside the old stats.
    onSetBaseStatMult();
    if (_monsterTier != UNASSIGNED_TIER && _soBaseStats) UpdateStats(_monsterTier, _soBaseStats, _baseStatMultiplier);
}

// The argument's type picks the overload: UpdateStats(2.0f) is a multiplier, UpdateStats(2) a
// tier. Neither value is stored, so a later Set_BaseStatMult computes from the members again.
void MonsterStatHandler::UpdateStats(float customStatMultiplierPerTier) {
    UpdateStats(_monsterTier, _soBaseStats, customStatMultiplierPerTier);
}

void MonsterStatHandler::UpdateStats(int currentTier) { UpdateStats(currentTier, _soBaseStats, _baseStatMultiplier); }

void MonsterStatHandler::UpdateStats(int currentTier, const SO_BaseStatsMonster* baseStats,
                                     float customStatMultiplierPerTier) {
    if (currentTier < 0) eng::Log::Error(fmt::format("currentTier below 0 -> {}", currentTier));
    if (!baseStats) {
        eng::Log::Error("MonsterStatHandler : no base stats to compute the stats from");
        return;
    }
    // Truncation toward zero: tier -1 reads entry 0 too (and then k is 0).
    const size_t group = static_cast<size_t>(std::max(0, currentTier / 3));
    const auto& factors = baseStats->listMultiplierPerTierPerSubFamilly;
    // On this return, as on the one above, the previously computed stats stay in place.
    if (group >= factors.size()) {
        eng::Log::Error(fmt::format("MonsterStatHandler : {} has no multiplier for tier {} (it lists {})",
                                    baseStats->name(), currentTier, factors.size()));
        return;
    }
    const float factor = factors[group];
    // Tier 4 with multiplier 0.95 reads entry 1 and gives k = 5 * 0.95 = 4.75; a base attack of 10
    // and a factor of 2 then make 95.
    const float k = static_cast<float>(currentTier + 1) * customStatMultiplierPerTier;
    stats.attackMultiplier = baseStats->baseAttackMultiplier * k * factor;
    stats.damageOnContact = baseStats->baseDamageOnContact * k * factor;
}

void MonsterStatHandler::GenerateRandomStat_Wild(const SO_WeightedDropRank* table) {
    if (_wasValueSetted_StatMult) eng::Log::Warning("You are generating a StatMult that had already been generated");
    const EMonsterRank rank =
        table ? ManagerMonsterRank::GetRandomRankFromTable(table) : ManagerMonsterRank::GetRandomRankFromTable_Wild();
    // A table that draws nothing leaves the starting multiplier (it has said why).
    if (rank == EMonsterRank::NONE) return;
    const MonsterRankInfos row = ManagerMonsterRank::GetRankInfos(rank);
    const float r = eng::Random::Range(0.0f, 1.0f);
    // Linear between the rank's limits: with Min 0.8, Max 1.2 and r = 0.25 the multiplier is 0.9.
    Set_BaseStatMult(r * (row.statMultiplier_Max - row.statMultiplier_Min) + row.statMultiplier_Min);
}

MonsterStatSave MonsterStatHandler::CreateSave() const {
    return {ManagerMonsterRank::GetRankFromStatMult(_baseStatMultiplier),
            ManagerMonsterRank::GetProgressFromStatMult(_baseStatMultiplier)};
}

void MonsterStatHandler::LoadSave(MonsterStatSave save) {
    // One warning line for whatever had to be brought into range.
    std::string problem;
    const auto rank = static_cast<int32_t>(save.monsterRank);
    // Tested before the range check, so NONE gets its own message and loads as F whatever its
    // integer value.
    if (save.monsterRank == EMonsterRank::NONE) {
        problem = "Trying to load the save of a NONE monster rank, wtf";
        save.monsterRank = EMonsterRank::F;
    } else if (rank < 0 || rank >= kMonsterRankCount) {
        save.monsterRank = static_cast<EMonsterRank>(std::clamp(rank, 0, kMonsterRankCount - 1));
        problem = fmt::format("rank {} is out of range, loaded as {}", rank, ToString(save.monsterRank));
    }
    const float p = save.normalisedRankProgress;
    // Written as a negated range test so that NaN, which fails both comparisons, is caught too.
    if (!(p >= 0.0f && p <= 1.0f)) {
        save.normalisedRankProgress = std::isnan(p) ? 0.0f : std::clamp(p, 0.0f, 1.0f);
        problem += fmt::format("{}progress {} is outside 0..1, loaded as {}", problem.empty() ? "" : "; ", p,
                               save.normalisedRankProgress);
    }
    if (!problem.empty()) eng::Log::Warning("MonsterStatHandler : " + problem);
    // Counts as setting the multiplier, so a later set or wild draw on this handler is logged.
    Set_BaseStatMult(ManagerMonsterRank::GetStatMultFromProgress(save.monsterRank, save.normalisedRankProgress));
}

}  // namespace menagerie
