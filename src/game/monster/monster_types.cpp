/*
 * Describes the monster data types to the type registry under the names used for their fields, and
 * attaches validators that report bad data through a ValidationContext. The validators test rules
 * that span several values, such as rank rows that must join up or a multiplier list long enough
 * for a family's tiers. They mostly carry on after an error, so one run can list several problems
 * in the same asset.
 */
#include "game/monster/monster_types.h"

#include <fmt/format.h>

#include "assets/type_registry.h"
#include "game/merge/merge_family.h"
#include "game/monster/entity_damageable.h"
#include "game/monster/monster_rank.h"
#include "game/monster/monster_stats.h"

namespace menagerie {

namespace {

// Checks that the rows form one unbroken ladder of multiplier ranges, ordered by rank. A wrong row
// count is reported and the rows present are still examined.
void CheckRankTable(const ManagerMonsterRank& m, eng::ValidationContext& ctx) {
    const auto& rows = m.listMonsterRankInfos;
    if (rows.size() != static_cast<size_t>(kMonsterRankCount))
        ctx.Error("listMonsterRankInfos",
                  fmt::format("has {} rows; the game expects {}, F to SSS", rows.size(), kMonsterRankCount));
    for (size_t i = 0; i < rows.size(); ++i) {
        const MonsterRankInfos& row = rows[i];
        const std::string at = fmt::format("listMonsterRankInfos[{}]", i);
        // The row's position must equal the integer value of its rank, so a swapped pair gives two
        // errors, each naming the index where that rank belongs.
        if (static_cast<int32_t>(row.rankEnum) != static_cast<int32_t>(i))
            ctx.Error(at + ".rankEnum", fmt::format("{} rank should be placed at index {}", ToString(row.rankEnum),
                                                    static_cast<int32_t>(row.rankEnum)));
        // The negated comparison rejects equal bounds and NaN as well as reversed ones.
        if (!(row.statMultiplier_Max > row.statMultiplier_Min))
            ctx.Error(at + ".statMultiplier_Max",
                      fmt::format("{} is not above its Min {}", row.statMultiplier_Max, row.statMultiplier_Min));
        // Neighbouring ranges must share their bound exactly, with no tolerance: if one row ends
        // at 1.2, the next must start at 1.2. Row 0 has no predecessor to compare with.
        if (i > 0 && row.statMultiplier_Min != rows[i - 1].statMultiplier_Max)
            ctx.Error(at + ".statMultiplier_Min", fmt::format("{} is not the previous row's Max {}",
                                                              row.statMultiplier_Min, rows[i - 1].statMultiplier_Max));
    }
    if (!m.tableRank_Wild) ctx.Error("tableRank_Wild", "no table: wild monsters could not draw a rank");
    if (!m.tableRank_EggResult) ctx.Error("tableRank_EggResult", "no table: hatched eggs could not draw a rank");
}

void CheckRankDropTable(const SO_WeightedDropRank& t, eng::ValidationContext& ctx) {
    // Summed in 64 bits so that many large weights do not overflow the total.
    int64_t sum = 0;
    const auto& list = t.dropTableMonsterRanks.weightedValueList;
    for (size_t i = 0; i < list.size(); ++i) {
        const auto& v = list[i];
        const std::string at = fmt::format("dropTableMonsterRanks.weightedValueList[{}]", i);
        if (v.weight < 0) ctx.Error(at + ".weight", fmt::format("is {}; weights are 0 or more", v.weight));
        const auto r = static_cast<int32_t>(v.valueWeighted);
        if (r < 0 || r >= kMonsterRankCount)
            ctx.Error(at + ".valueWeighted", fmt::format("{} is not a rank F to SSS", ToString(v.valueWeighted)));
        // A negative weight has been reported by now but still counts, so weights 5 and -5 also
        // trigger the sum error below.
        sum += v.weight;
    }
    // An empty list ends up here too, since its sum stays 0.
    if (sum <= 0) ctx.Error("dropTableMonsterRanks", "the weights sum to 0: the table draws nothing");
}

void CheckMonsterFamily(const SO_MergeFamily_Monster& f, eng::ValidationContext& ctx) {
    // The checks below read through this pointer, so a missing asset ends the validation after one
    // error.
    if (!f.baseStat()) {
        ctx.Error("_baseStat",
                  fmt::format("{} has no base-stat asset: its monsters could not compute their stats", f.AssetName()));
        return;
    }
    const int tiers = f.TierCount();
    // One multiplier serves three tiers, matching the currentTier / 3 lookup in
    // MonsterStatHandler::UpdateStats. Tiers count from 0, so 3 tiers need 1 entry, 4 need 2 and 7
    // need (7 - 1) / 3 + 1 = 3. A family without tiers needs none, and surplus entries are
    // accepted.
    const size_t needed = tiers > 0 ? static_cast<size_t>((tiers - 1) / 3 + 1) : 0;
    const size_t has = f.baseStat()->listMultiplierPerTierPerSubFamilly.size();
    if (has < needed)
        ctx.Error("_baseStat", fmt::format("{} lists {} multipliers per group of three tiers; {} tiers need {}",
                                           f.baseStat()->name(), has, tiers, needed));
}

}  // namespace

// The strings are the names the registry knows types and fields by, so they have to stay in step
// with the data that uses them, even if a C++ member is renamed.
void RegisterMonsterTypes(eng::TypeRegistry& reg) {
    reg.Enum<EMonsterRank>("EMonsterRank", {{"NONE", EMonsterRank::NONE},
                                            {"F", EMonsterRank::F},
                                            {"E", EMonsterRank::E},
                                            {"D", EMonsterRank::D},
                                            {"C", EMonsterRank::C},
                                            {"B", EMonsterRank::B},
                                            {"A", EMonsterRank::A},
                                            {"S", EMonsterRank::S},
                                            {"SS", EMonsterRank::SS},
                                            {"SSS", EMonsterRank::SSS}});
    reg.Struct<MonsterRankInfos>("MonsterRankInfos")
        .Field("rankEnum", &MonsterRankInfos::rankEnum)
        .Field("statMultiplier_Min", &MonsterRankInfos::statMultiplier_Min)
        .Field("statMultiplier_Max", &MonsterRankInfos::statMultiplier_Max);
    using RankValue = WeightedValue<EMonsterRank>;
    // Each template instantiation is registered as a type of its own; another value type would
    // need its own pair of entries.
    reg.Struct<RankValue>("WeightedValue<EMonsterRank>")
        .Field("weight", &RankValue::weight)
        .Field("valueWeighted", &RankValue::valueWeighted);
    using RankTable = WeightedDropTable<EMonsterRank>;
    reg.Struct<RankTable>("WeightedDropTable<EMonsterRank>").Field("weightedValueList", &RankTable::weightedValueList);
    reg.Asset<SO_WeightedDropRank>("SO_WeightedDropRank")
        .Field("dropTableMonsterRanks", &SO_WeightedDropRank::dropTableMonsterRanks);
    reg.Asset<SO_BaseStatsMonster>("SO_BaseStatsMonster")
        .Field("listMultiplierPerTierPerSubFamilly", &SO_BaseStatsMonster::listMultiplierPerTierPerSubFamilly)
        .Field("baseAttackMultiplier", &SO_BaseStatsMonster::baseAttackMultiplier)
        .Field("baseDamageOnContact", &SO_BaseStatsMonster::baseDamageOnContact);
    reg.Asset<SO_MergeFamily_Monster>("SO_MergeFamily_Monster")
        .Base<SO_MergeFamily>()
        .Field("_baseStat", &SO_MergeFamily_Monster::_baseStat);
    reg.Component<ManagerMonsterRank>("ManagerMonsterRank")
        .Base<OVBehaviour>()
        .Field("listMonsterRankInfos", &ManagerMonsterRank::listMonsterRankInfos)
        .Field("tableRank_Wild", &ManagerMonsterRank::tableRank_Wild)
        .Field("tableRank_EggResult", &ManagerMonsterRank::tableRank_EggResult);

    reg.Component<EntityDamageable>("EntityDamageable")
        .Base<OVBehaviour>()
        .Field("isPlayer", &EntityDamageable::isPlayer)
        .Field("maxHealth", &EntityDamageable::maxHealth)
        .Field("entityBody", &EntityDamageable::entityBody)
        .Field("healingVFXPrefab", &EntityDamageable::healingVFXPrefab);

    // Each validator is bound to the type it takes as its first parameter; without these calls the
    // functions above would not run.
    reg.AddValidator<ManagerMonsterRank>(CheckRankTable);
    reg.AddValidator<SO_WeightedDropRank>(CheckRankDropTable);
    reg.AddValidator<SO_MergeFamily_Monster>(CheckMonsterFamily);
}

}  // namespace menagerie
