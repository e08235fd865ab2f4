// Monster ranks: the designer's rank table that turns a base stat multiplier into a rank (and
// back), and the weighted tables that draw a rank for a wild monster or a hatched egg.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "assets/handles.h"
#include "core/log.h"
#include "core/random.h"
#include "game/core/ov_behaviour.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

// Saved as its integer value: never renumber.
enum class EMonsterRank : int32_t { NONE = -1, F = 0, E = 1, D = 2, C = 3, B = 4, A = 5, S = 6, SS = 7, SSS = 8 };

inline constexpr int kMonsterRankCount = 9;  // F..SSS
// The member name ("SS"); a value outside the enumeration gives its number.
std::string ToString(EMonsterRank rank);
std::optional<EMonsterRank> MonsterRankFromName(std::string_view name);

// One row of the rank table.
struct MonsterRankInfos {
    EMonsterRank rankEnum = EMonsterRank::F;
    float statMultiplier_Min = 0.0f;  // lower end of the rank's multiplier range
    float statMultiplier_Max = 0.0f;  // upper end [Limit: > statMultiplier_Min]
};

// One entry of a weighted table.
template <typename T>
struct WeightedValue {
    int32_t weight = 0;  // chance = weight / sum of weights [Limit: >= 0]
    T valueWeighted{};
};

// A list of weighted values drawn with the game's one random generator: an integer uniform over
// 1..sum, then the first entry whose running total reaches it. Weight 0 is never drawn.
template <typename T>
struct WeightedDropTable {
    std::vector<WeightedValue<T>> weightedValueList;

    std::optional<WeightedValue<T>> GetRandomValue() const { return GetRandomValue(weightedValueList); }

    // Nothing when the weights do not sum above 0 (one warning: a designer error).
    static std::optional<WeightedValue<T>> GetRandomValue(const std::vector<WeightedValue<T>>& list) {
        int32_t sum = 0;
        for (const WeightedValue<T>& v : list) sum += v.weight;
        if (sum <= 0) {
            eng::Log::Warning("WeightedDropTable : the weights sum to 0 or less, nothing is drawn");
            return std::nullopt;
        }
        const int32_t a = eng::Random::Range(1, sum + 1);
        int32_t running = 0;
        for (const WeightedValue<T>& v : list) {
            running += v.weight;
            if (running >= a) return v;
        }
        return std::nullopt;
    }
};

// One weighted rank table (the wild monsters of a zone, the eggs).
class SO_WeightedDropRank : public eng::DataAsset {
public:
    WeightedDropTable<EMonsterRank> dropTableMonsterRanks;
};

// The rank table of the game; every operation is static and reads the one instance.
class ManagerMonsterRank : public OVBehaviour {
public:
    static inline ManagerMonsterRank* Instance = nullptr;

    std::vector<MonsterRankInfos> listMonsterRankInfos;
    eng::AssetRef<SO_WeightedDropRank> tableRank_Wild;
    eng::AssetRef<SO_WeightedDropRank> tableRank_EggResult;

    // The first row of that rank; the empty record (F, 0, 0) when none has it.
    static MonsterRankInfos GetRankInfos(EMonsterRank rank);
    // The last row whose Min lies strictly below; NONE when none does. A boundary belongs to
    // the lower rank, and nothing caps a multiplier above the last Max.
    static EMonsterRank GetRankFromStatMult(float statMultiplier);
    static float GetStatMultFromProgress(EMonsterRank rank, float normalisedRankProgress);
    static float GetProgressFromStatMult(float statMult);
    // NONE when the table draws nothing.
    static EMonsterRank GetRandomRankFromTable(const SO_WeightedDropRank* rankDropTable);
    static EMonsterRank GetRandomRankFromTable_Wild();
    static EMonsterRank GetRandomRankFromTable_EggResult();

    // What the editor enforces on the table: each Min is the previous Max, each Max lies above
    // its Min, each row sits at its rank's index. Returns the editor's lines (empty when sound).
    static std::vector<std::string> ProcessRankArray(std::vector<MonsterRankInfos>& rows);

    void Awake() override;
    void OnDestroy() override;
};

}  // namespace menagerie
