/*
 * Draws ranks from weighted tables and converts stat multipliers to a rank with a progress inside
 * it, and back. The draw tests seed the shared generator so that a draw can be replayed or
 * repeated. The manager tests call static functions but set up their data through a RankFixture,
 * so the fixture has to be alive during the calls. The last test covers the end of that lifetime.
 */
#include <map>

#include <gtest/gtest.h>

#include "monster_fixture.h"

using namespace menagerie;
using menagerie::test::RankFixture;

namespace {

using RankValue = WeightedValue<EMonsterRank>;

// The integer a draw makes, replayed: the same seed gives the same draw.
int NextDraw(uint64_t seed, int sum) {
    // The upper bound is sum + 1 so that sum itself can be drawn, which the last entry of a table
    // needs.
    eng::Random::InitState(seed);
    return eng::Random::Range(1, sum + 1);
}

}  // namespace

TEST(WeightedDropTable, EachDrawIsTheFirstEntryWhoseRunningTotalReachesIt) {
    const std::vector<RankValue> list = {{70, EMonsterRank::F}, {25, EMonsterRank::E}, {5, EMonsterRank::D}};
    for (uint64_t seed = 1; seed <= 300; ++seed) {
        const int a = NextDraw(seed, 100);
        // The running totals are 70, 95 and 100, so 70 still gives F, 71 gives E and 96 gives D.
        const EMonsterRank expected = a <= 70 ? EMonsterRank::F : a <= 95 ? EMonsterRank::E : EMonsterRank::D;
        // NextDraw has used up the first number of this seed; without seeding again the table
        // would draw the second one.
        eng::Random::InitState(seed);
        const auto drawn = WeightedDropTable<EMonsterRank>::GetRandomValue(list);
        ASSERT_TRUE(drawn);
        ASSERT_EQ(drawn->valueWeighted, expected) << "draw " << a;
    }
}

TEST(WeightedDropTable, ChancesFollowTheWeightsAndWeightZeroIsNeverDrawn) {
    WeightedDropTable<EMonsterRank> table;
    // The zero weight stands first on purpose: its running total is 0 and the lowest draw is 1, so
    // it is passed over.
    table.weightedValueList = {{0, EMonsterRank::SSS}, {3, EMonsterRank::F}, {1, EMonsterRank::E}};
    eng::Random::InitState(7);
    std::map<EMonsterRank, int> seen;
    for (int i = 0; i < 4000; ++i) ++seen[table.GetRandomValue()->valueWeighted];
    EXPECT_EQ(seen.count(EMonsterRank::SSS), 0u);
    // F has 3 of 4 parts, 0.75. The tolerance is more than four standard deviations of 4000 draws.
    EXPECT_NEAR(seen[EMonsterRank::F] / 4000.0, 0.75, 0.03);
}

TEST(WeightedDropTable, WeightsSummingToZeroDrawNothingWithOneWarning) {
    for (const std::vector<RankValue>& list :
         {std::vector<RankValue>{}, std::vector<RankValue>{{0, EMonsterRank::F}, {0, EMonsterRank::E}}}) {
        // A new capture for each list makes the count of 1 belong to a single draw.
        eng::LogCapture log;
        EXPECT_FALSE(WeightedDropTable<EMonsterRank>::GetRandomValue(list));
        EXPECT_EQ(log.Lines().size(), 1u);
        EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "WeightedDropTable : the weights sum to 0"));
    }
}

TEST(ManagerMonsterRank, RankDrawOverAnEmptyTableGivesNoneAndSaysSoOnce) {
    RankFixture f;
    eng::LogCapture log;
    // The temporary table lives until the end of the full expression, so the raw pointer is valid
    // during the call. A rank is returned rather than an optional, and NONE stands for no draw.
    EXPECT_EQ(ManagerMonsterRank::GetRandomRankFromTable(RankFixture::Table({{0, EMonsterRank::F}}).get()),
              EMonsterRank::NONE);
    EXPECT_EQ(log.Lines().size(), 1u);
    f.manager->tableRank_Wild = eng::AssetRef<SO_WeightedDropRank>(RankFixture::Table({{1, EMonsterRank::E}}));
    EXPECT_EQ(ManagerMonsterRank::GetRandomRankFromTable_Wild(), EMonsterRank::E);
}

TEST(ManagerMonsterRank, MultipliersRanksAndProgress) {
    RankFixture f;
    struct Case {
        float mult;
        EMonsterRank rank;
        float progress;
    };
    // A rank excludes its Min and includes its Max, so 1.0 is the end of F and not the start of E.
    // Above the last row the progress is not clamped: 2.2 gives (2.2 - 1.4) / 0.4 = 2.
    for (const Case& c : {Case{1.0f, EMonsterRank::F, 1.0f}, Case{1.1f, EMonsterRank::E, 0.5f},
                          Case{0.9f, EMonsterRank::F, 0.5f}, Case{2.2f, EMonsterRank::C, 2.0f}}) {
        EXPECT_EQ(ManagerMonsterRank::GetRankFromStatMult(c.mult), c.rank) << c.mult;
        EXPECT_NEAR(ManagerMonsterRank::GetProgressFromStatMult(c.mult), c.progress, 1e-5f) << c.mult;
    }
    EXPECT_EQ(ManagerMonsterRank::GetRankFromStatMult(0.8f), EMonsterRank::NONE) << "on the first Min";
    EXPECT_EQ(ManagerMonsterRank::GetProgressFromStatMult(0.5f), 0.0f) << "below every rank: no division by zero";
    // 1.4 + 0.25 * (1.8 - 1.4) = 1.5.
    EXPECT_FLOAT_EQ(ManagerMonsterRank::GetStatMultFromProgress(EMonsterRank::C, 0.25f), 1.5f);
    // SS has no row here. The result then names F but has a Max of 0, unlike the real F row with
    // 1.0.
    const MonsterRankInfos missing = ManagerMonsterRank::GetRankInfos(EMonsterRank::SS);
    EXPECT_EQ(missing.rankEnum, EMonsterRank::F);
    EXPECT_EQ(missing.statMultiplier_Max, 0.0f);
    EXPECT_EQ(ManagerMonsterRank::GetStatMultFromProgress(EMonsterRank::NONE, 0.5f), 0.0f);
}

TEST(ManagerMonsterRank, TheEditorsRulesMakeTheTableContiguous) {
    // Each row starts where the one before it ends. E's Min rises from 0.9 to 1.0, which puts its
    // Max of 0.95 below it, so Max becomes 1.01; C then starts at 1.01.
    std::vector<MonsterRankInfos> rows = {
        {EMonsterRank::F, 0.8f, 1.0f}, {EMonsterRank::E, 0.9f, 0.95f}, {EMonsterRank::C, 0.0f, 1.5f}};
    const std::vector<std::string> lines = ManagerMonsterRank::ProcessRankArray(rows);
    EXPECT_FLOAT_EQ(rows[1].statMultiplier_Min, 1.0f);
    EXPECT_FLOAT_EQ(rows[1].statMultiplier_Max, 1.01f);
    EXPECT_FLOAT_EQ(rows[2].statMultiplier_Min, 1.01f);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "Processing Changes in MonsterRankArray ...");
    EXPECT_EQ(lines[1], "E : MaxMult was below MinMult. MaxMult is now slighly higher");
    // C stands at index 2 while its rank value is 3. The row is reported but stays in its place.
    EXPECT_EQ(lines[2], "C rank should be placed at index 3");
    // The ranges are already contiguous on the second pass, so it has nothing to change and just
    // reports the order again.
    const std::vector<std::string> again = ManagerMonsterRank::ProcessRankArray(rows);
    ASSERT_EQ(again.size(), 2u) << "only the misplaced row is left";
    EXPECT_EQ(again[1], "C rank should be placed at index 3");
}

TEST(ManagerMonsterRank, InstanceEndsWithItsObject) {
    {
        RankFixture f;
        EXPECT_EQ(ManagerMonsterRank::Instance, f.manager);
    }
    // The scene went with the fixture at the end of the block, and the static pointer must not
    // outlive the component.
    EXPECT_EQ(ManagerMonsterRank::Instance, nullptr);
}
