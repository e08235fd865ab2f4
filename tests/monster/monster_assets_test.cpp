/*
 * Runs the asset tool's check on monster data, once on the game's own assets and once on a
 * temporary folder with deliberate mistakes. The first test also loads the listed monster families
 * through the asset database and looks at their base stats directly. The second writes small JSON
 * files and expects the report to name the file, the field and the reason for each mistake. Both
 * get the report and the exit code from the Check helper.
 */
#include <sstream>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "assets/resources.h"
#include "assets/type_registry.h"
#include "assets_tool.h"
#include "game/merge/merge_family.h"
#include "game/monster/monster_stats.h"
#include "support/temp_folder.h"

using namespace menagerie;
using ::testing::HasSubstr;

namespace {

// Runs the tool inside the test process with a fresh type registry. The result holds what went to
// the output stream; the error stream is dropped. The exit code is 0 for data without findings and
// 1 for the broken folder.
std::string Check(const std::filesystem::path& root, int* code = nullptr) {
    eng::TypeRegistry types;
    RegisterAppTypes(types);
    std::ostringstream out, err;
    const int rc = RunAssetsTool({"assets", "check", "--assets", root.string()}, types, out, err);
    if (code) *code = rc;
    return out.str();
}

}  // namespace

TEST(MonsterAssets, TheGamesMonsterDataIsCleanAndEveryFamilyHasItsStats) {
    eng::TypeRegistry types;
    RegisterAppTypes(types);
    eng::AssetDatabase db(types);
    for (const char* family : {"MonsterPompom", "MonsterFennominion", "MonsterRacoonter", "MonsterDevilain",
                               "MonsterPelimbo", "MonsterKitteno", "MonsterLileaf"}) {
        auto f = db.Load<SO_MergeFamily>(std::string("merge/families/") + family);
        // The asset is loaded as the base family, so the cast shows whether its file names the
        // monster type, the one that carries base stats.
        auto* monster = dynamic_cast<SO_MergeFamily_Monster*>(f.get());
        ASSERT_NE(monster, nullptr) << family;
        ASSERT_TRUE(monster->baseStat()) << family;
        EXPECT_EQ(monster->baseStat()->listMultiplierPerTierPerSubFamilly.size(), 3u) << family;
    }
    // Starts at a value that is not success, so the test cannot pass on an exit code that was not
    // set. The second test starts at 0 for the same reason.
    int rc = -1;
    const std::string report = Check(eng::AssetDatabase::DefaultRoot(), &rc);
    EXPECT_EQ(rc, 0) << report;
}

TEST(MonsterAssets, TheCheckNamesAMonsterWithoutStatsAndBrokenRankTables) {
    TempAssets f;
    f.Write("merge/families/Bare.asset.json",
            R"({"type": "SO_MergeFamily_Monster", "fields": {"mergeFamilyType": "MonsterPompom"}})");
    f.Write("monster/stats/Short.asset.json",
            R"({"type": "SO_BaseStatsMonster", "fields": {"listMultiplierPerTierPerSubFamilly": [1]}})");
    // Gives the four tiers of Tall a prefab that exists.
    f.Write("prefabs/t/Tier.prefab.json", R"({"name": "Tier"})");
    // Four tiers stand against a stats asset with one multiplier. The finding is reported under
    // Tall, since Short alone does not show how many are needed.
    f.Write("merge/families/Tall.asset.json",
            R"({"type": "SO_MergeFamily_Monster", "fields": {"mergeFamilyType": "MonsterLileaf",
                "_baseStat": "monster/stats/Short",
                "listSubFamilies": [{"index": 0, "startIndex": 0, "listPrefabTier":
                    ["prefabs/t/Tier", "prefabs/t/Tier", "prefabs/t/Tier", "prefabs/t/Tier"]}]}})");
    // Two mistakes in one table: the weights add up to 0 + 0 = 0, and the second entry uses NONE
    // as a rank.
    f.Write("monster/ranks/Empty.asset.json",
            R"({"type": "SO_WeightedDropRank", "fields": {"dropTableMonsterRanks": {"weightedValueList":
                [{"weight": 0, "valueWeighted": "F"}, {"weight": 0, "valueWeighted": "NONE"}]}}})");
    // Row D stands at index 1 but belongs at 2, its Min of 0.95 does not continue from the Max of
    // 0.9 above it, and its own Max of 0.9 is below that Min. The list is also too short, and
    // tableRank_EggResult is not set.
    f.Write("prefabs/Ranks.prefab.json",
            R"({"components": [{"type": "ManagerMonsterRank", "fields": {"tableRank_Wild": "monster/ranks/Empty",
                "listMonsterRankInfos": [{"rankEnum": "F", "statMultiplier_Min": 0.8, "statMultiplier_Max": 0.9},
                                         {"rankEnum": "D", "statMultiplier_Min": 0.95, "statMultiplier_Max": 0.9}]}}]})");
    int rc = 0;
    const std::string report = Check(f.root, &rc);
    EXPECT_EQ(rc, 1);
    // Matching parts of the text keeps the test independent of the order of the findings and of
    // further lines in the report.
    EXPECT_THAT(report, HasSubstr("Bare.asset.json: SO_MergeFamily_Monster._baseStat: Bare has no base-stat asset"));
    EXPECT_THAT(report, HasSubstr("Tall.asset.json: SO_MergeFamily_Monster._baseStat: Short lists 1 multipliers"));
    EXPECT_THAT(report, HasSubstr("Empty.asset.json: SO_WeightedDropRank.dropTableMonsterRanks: the weights sum to 0"));
    EXPECT_THAT(report, HasSubstr("weightedValueList[1].valueWeighted: NONE is not a rank F to SSS"));
    EXPECT_THAT(report, HasSubstr("listMonsterRankInfos: has 2 rows"));
    EXPECT_THAT(report, HasSubstr("listMonsterRankInfos[1].rankEnum: D rank should be placed at index 2"));
    EXPECT_THAT(report, HasSubstr("listMonsterRankInfos[1].statMultiplier_Min: 0.95 is not the previous row's Max"));
    EXPECT_THAT(report, HasSubstr("listMonsterRankInfos[1].statMultiplier_Max: 0.9 is not above its Min"));
    EXPECT_THAT(report, HasSubstr("tableRank_EggResult: no table"));
}
