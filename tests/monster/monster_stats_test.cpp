/*
 * Checks how a monster's multiplier is set, drawn, saved and loaded, and how it turns into attack
 * and contact damage. The damage tests set the tier before the base stats, because setting the
 * base stats already computes the results. The draw and save tests need a RankFixture, since a
 * save holds a rank and a progress that become a multiplier through the manager's table. Log
 * captures check which inputs are reported.
 */
#include <gtest/gtest.h>

#include "monster_fixture.h"

using namespace menagerie;
using menagerie::test::RankFixture;

namespace {

// Kept for the whole test run: handlers do not own their base stats.
const SO_BaseStatsMonster* Stats(std::vector<float> factors, float attack, float contact) {
    // Growing the vector moves the unique_ptrs and not the objects they own, so pointers handed
    // out earlier stay valid.
    static std::vector<std::unique_ptr<SO_BaseStatsMonster>> kept;
    auto& s = kept.emplace_back(std::make_unique<SO_BaseStatsMonster>());
    s->listMultiplierPerTierPerSubFamilly = std::move(factors);
    s->baseAttackMultiplier = attack;
    s->baseDamageOnContact = contact;
    return s.get();
}

}  // namespace

TEST(MonsterStatHandler, StatsGrowWithTierAndJumpByTheFormFactor) {
    MonsterStatHandler h;
    h.Set_MonsterTier(4);
    h.Set_SoBaseStats(Stats({1.0f, 1.5f}, 2.0f, 3.0f));
    h.UpdateStats(1.1f);
    // Tier 4 takes the second factor: k = 1.1 * (4 + 1) * 1.5 = 8.25, then 2 * 8.25 = 16.5 for
    // attack and 3 * 8.25 = 24.75 for contact.
    EXPECT_FLOAT_EQ(h.attackMultiplier(), 16.5f);
    EXPECT_FLOAT_EQ(h.damageOnContact(), 24.75f);

    // No tier is set here, so it is still -1 and the tier part (-1 + 1) makes k zero.
    MonsterStatHandler unassigned;
    eng::LogCapture log;
    unassigned.Set_SoBaseStats(Stats({1.0f}, 2.0f, 3.0f));
    EXPECT_EQ(unassigned.attackMultiplier(), 0.0f) << "tier -1 gives k = 0";
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "currentTier below 0 -> -1"));

    MonsterStatHandler past;
    // Two factors do not reach as far as tier 6, so the stats drop to 0 instead of using the last
    // factor.
    past.Set_MonsterTier(6);
    past.Set_SoBaseStats(Stats({1.0f, 1.5f}, 2.0f, 3.0f));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "has no multiplier for tier 6"));
    EXPECT_EQ(past.attackMultiplier(), 0.0f);
}

TEST(MonsterStatHandler, SettingTheMultiplierTwiceSaysSoAndKeepsTheSecond) {
    MonsterStatHandler h;
    h.Set_MonsterTier(0);
    h.Set_SoBaseStats(Stats({1.0f}, 2.0f, 1.0f));
    int fired = 0;
    auto c = h.onSetBaseStatMult.Connect([&] { ++fired; });
    eng::LogCapture log;
    h.Set_BaseStatMult(1.5f);
    // The starting multiplier does not count as set, so the first call is silent.
    EXPECT_TRUE(log.Lines().empty());
    h.Set_BaseStatMult(2.0f);
    EXPECT_EQ(log.Count("Set StatMult to 2. But the value had already been set to 1.5before."), 1);
    // The event fires for the repeated set too, and the second value reaches the stats without a
    // call to UpdateStats.
    EXPECT_EQ(fired, 2);
    EXPECT_FLOAT_EQ(h.baseStatMultiplier(), 2.0f);
    // Tier 0 gives k = 2.0 * (0 + 1) * 1.0 = 2, and 2 * 2 = 4.
    EXPECT_FLOAT_EQ(h.attackMultiplier(), 4.0f);
}

TEST(MonsterStatHandler, WildDrawLiesInsideTheDrawnRank) {
    RankFixture f;
    // With a single entry the rank is certain to be C, which leaves just the place within 1.4 to
    // 1.8 to chance.
    f.manager->tableRank_Wild = eng::AssetRef<SO_WeightedDropRank>(RankFixture::Table({{1, EMonsterRank::C}}));
    for (int i = 0; i < 50; ++i) {
        MonsterStatHandler h;
        h.GenerateRandomStat_Wild();
        EXPECT_TRUE(h.wasValueSetted_StatMult());
        EXPECT_GE(h.baseStatMultiplier(), 1.4f);
        EXPECT_LE(h.baseStatMultiplier(), 1.8f);
    }
    // A table without weight keeps the starting multiplier.
    f.manager->tableRank_Wild = eng::AssetRef<SO_WeightedDropRank>(RankFixture::Table({}));
    MonsterStatHandler h;
    h.GenerateRandomStat_Wild();
    // The draw gives rank NONE, so nothing is set and the flag stays false.
    EXPECT_FALSE(h.wasValueSetted_StatMult());
    EXPECT_FLOAT_EQ(h.baseStatMultiplier(), 0.95f);
}

TEST(MonsterStatHandler, SaveAndLoadKeepTheMultiplier) {
    RankFixture f;
    MonsterStatHandler h;
    // The save holds a place in a rank, not a multiplier: 0.25 of the way through C is 1.4 + 0.25
    // * 0.4 = 1.5.
    MonsterStatSave in{EMonsterRank::C, 0.25f};
    h.LoadSave(in);
    EXPECT_FLOAT_EQ(h.baseStatMultiplier(), 1.5f);
    const MonsterStatSave out = h.CreateSave();
    EXPECT_EQ(out.monsterRank, EMonsterRank::C);
    // The way back is (1.5 - 1.4) / (1.8 - 1.4) = 0.25, within float rounding.
    EXPECT_NEAR(out.normalisedRankProgress, 0.25f, 1e-5f);
    // The table's ranges change between runs: the monster keeps its rank and its place in it.
    f.manager->listMonsterRankInfos[2] = {EMonsterRank::C, 2.0f, 3.0f};
    MonsterStatHandler later;
    later.LoadSave(out);
    // The same place in the new range is 2.0 + 0.25 * (3.0 - 2.0) = 2.25.
    EXPECT_NEAR(later.baseStatMultiplier(), 2.25f, 1e-5f);
}

TEST(MonsterStatHandler, BadSavesAreBroughtIntoRangeWithOneWarning) {
    RankFixture f;
    // Every rank gets a row here, so a rank brought into range also finds a multiplier. Rank r
    // runs from 1.0 + 0.1r to 1.1 + 0.1r, which puts SSS, r = 8, at 1.8 to 1.9.
    f.manager->listMonsterRankInfos = {};
    for (int r = 0; r < kMonsterRankCount; ++r)
        f.manager->listMonsterRankInfos.push_back(
            {static_cast<EMonsterRank>(r), 1.0f + 0.1f * static_cast<float>(r), 1.1f + 0.1f * static_cast<float>(r)});
    struct Case {
        MonsterStatSave save;
        float mult;
        const char* says;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Rank 42 becomes SSS, and 1.8 + 0.5 * 0.1 = 1.85. NaN compares false with everything, so it
    // needs its own handling and loads as 0. The last case has two faults, and both must share one
    // log line.
    for (const Case& c :
         {Case{{static_cast<EMonsterRank>(42), 0.5f}, 1.85f, "rank 42 is out of range, loaded as SSS"},
          Case{{static_cast<EMonsterRank>(-7), 0.0f}, 1.0f, "rank -7 is out of range, loaded as F"},
          Case{{EMonsterRank::NONE, 0.5f}, 1.05f, "Trying to load the save of a NONE monster rank, wtf"},
          Case{{EMonsterRank::E, 3.0f}, 1.2f, "progress 3 is outside 0..1, loaded as 1"},
          Case{{EMonsterRank::E, nan}, 1.1f, "progress nan is outside 0..1, loaded as 0"},
          Case{{static_cast<EMonsterRank>(9), -1.0f}, 1.8f, "loaded as SSS; progress -1"}}) {
        eng::LogCapture log;
        MonsterStatHandler h;
        h.LoadSave(c.save);
        EXPECT_NEAR(h.baseStatMultiplier(), c.mult, 1e-5f) << c.says;
        // Stopping here also protects the Lines()[0] in the next message.
        ASSERT_EQ(log.Lines().size(), 1u) << c.says;
        EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, c.says)) << log.Lines()[0].text;
    }
}
