/*
 * Maps stat multipliers to ranks and back through one rank table, and draws ranks from weighted
 * tables. Awake publishes the component as Instance, whose rows the static lookups read; without
 * one they fall back to NONE or an empty record. GetRankFromStatMult relies on rows sorted by
 * rising minimum, an order ProcessRankArray builds by chaining each minimum to the previous
 * maximum.
 */
#include "game/monster/monster_rank.h"

#include <fmt/format.h>

namespace menagerie {

namespace {

// Indexed by enum value in both name conversions, so the order has to follow F = 0 up to SSS = 8.
constexpr const char* kRankNames[kMonsterRankCount] = {"F", "E", "D", "C", "B", "A", "S", "SS", "SSS"};

}  // namespace

std::string ToString(EMonsterRank rank) {
    const auto v = static_cast<int32_t>(rank);
    if (rank == EMonsterRank::NONE) return "NONE";
    if (v >= 0 && v < kMonsterRankCount) return kRankNames[v];
    return std::to_string(v);
}

std::optional<EMonsterRank> MonsterRankFromName(std::string_view name) {
    if (name == "NONE") return EMonsterRank::NONE;
    for (int i = 0; i < kMonsterRankCount; ++i)
        if (name == kRankNames[i]) return static_cast<EMonsterRank>(i);
    return std::nullopt;
}

void ManagerMonsterRank::Awake() {
    OVBehaviour::Awake();
    Instance = this;
}

void ManagerMonsterRank::OnDestroy() {
    // A later Awake may have replaced the instance, so only the current holder clears it.
    if (Instance == this) Instance = nullptr;
    OVBehaviour::OnDestroy();
}

MonsterRankInfos ManagerMonsterRank::GetRankInfos(EMonsterRank rank) {
    if (Instance)
        for (const MonsterRankInfos& row : Instance->listMonsterRankInfos)
            if (row.rankEnum == rank) return row;
    return MonsterRankInfos{};
}

EMonsterRank ManagerMonsterRank::GetRankFromStatMult(float statMultiplier) {
    if (!Instance) return EMonsterRank::NONE;
    const auto& rows = Instance->listMonsterRankInfos;
    // Scanning from the end finds the highest matching row: with minimums 1, 2 and 3, a multiplier
    // of 2.5 gives the second row, but exactly 2 gives the first.
    for (auto it = rows.rbegin(); it != rows.rend(); ++it)
        if (it->statMultiplier_Min < statMultiplier) return it->rankEnum;
    return EMonsterRank::NONE;
}

float ManagerMonsterRank::GetStatMultFromProgress(EMonsterRank rank, float normalisedRankProgress) {
    const MonsterRankInfos row = GetRankInfos(rank);
    // Linear and unclamped: a row from 2 to 4 at progress 0.25 gives 2.5, and progress above 1
    // runs past the maximum.
    return (row.statMultiplier_Max - row.statMultiplier_Min) * normalisedRankProgress + row.statMultiplier_Min;
}

float ManagerMonsterRank::GetProgressFromStatMult(float statMult) {
    // The rank is looked up again to get its range; when NONE matches no row, the empty record's
    // zero width leads to the early return.
    const MonsterRankInfos row = GetRankInfos(GetRankFromStatMult(statMult));
    const float width = row.statMultiplier_Max - row.statMultiplier_Min;
    // Below the first row there is no range to be inside: say 0 rather than divide by zero.
    if (width == 0.0f) return 0.0f;
    return (statMult - row.statMultiplier_Min) / width;
}

EMonsterRank ManagerMonsterRank::GetRandomRankFromTable(const SO_WeightedDropRank* rankDropTable) {
    if (!rankDropTable) {
        eng::Log::Error("ManagerMonsterRank : no rank table to draw from");
        return EMonsterRank::NONE;
    }
    const auto& list = rankDropTable->dropTableMonsterRanks.weightedValueList;
    // Summed apart from the draw, only to tell afterwards whether an empty result came from the
    // weights.
    int64_t sum = 0;
    for (const auto& v : list) sum += v.weight;
    const auto drawn = WeightedDropTable<EMonsterRank>::GetRandomValue(list);
    if (!drawn) {
        // The table has warned already about weights that sum to nothing.
        if (sum > 0) eng::Log::Error("Result is null");
        return EMonsterRank::NONE;
    }
    return drawn->valueWeighted;
}

EMonsterRank ManagerMonsterRank::GetRandomRankFromTable_Wild() {
    return GetRandomRankFromTable(Instance ? Instance->tableRank_Wild.get() : nullptr);
}

EMonsterRank ManagerMonsterRank::GetRandomRankFromTable_EggResult() {
    return GetRandomRankFromTable(Instance ? Instance->tableRank_EggResult.get() : nullptr);
}

std::vector<std::string> ManagerMonsterRank::ProcessRankArray(std::vector<MonsterRankInfos>& rows) {
    std::vector<std::string> lines{"Processing Changes in MonsterRankArray ..."};
    for (size_t i = 0; i < rows.size(); ++i) {
        MonsterRankInfos& row = rows[i];
        // Runs after the previous row's own repair, so a raised maximum carries forward. Rows 0 to
        // 2 and 5 to 1 become 0 to 2 and 2 to 2.01.
        if (i > 0) row.statMultiplier_Min = rows[i - 1].statMultiplier_Max;
        if (row.statMultiplier_Min > row.statMultiplier_Max) {
            row.statMultiplier_Max = row.statMultiplier_Min + 0.01f;
            lines.push_back(ToString(row.rankEnum) + " : MaxMult was below MinMult. MaxMult is now slighly higher");
        }
        if (static_cast<int32_t>(row.rankEnum) != static_cast<int32_t>(i))
            lines.push_back(fmt::format("{} rank should be placed at index {}", ToString(row.rankEnum),
                                        static_cast<int32_t>(row.rankEnum)));
    }
    // The heading alone means no message was added, so the caller gets an empty list.
    if (lines.size() == 1) lines.clear();
    return lines;
}

}  // namespace menagerie
