/*
 * Checks the document that keeps the stats of a grid's monsters between runs. A multiplier is
 * stored as a rank and the progress within it, next to the monster's cell. The grid's own document
 * brings the monsters back first, and LoadGridMonsters then matches records to them by cell, so a
 * record alone never creates a monster. The later tests write damaged or mismatched text into the
 * store and expect usable stats, a single warning and a copy of any text that could not be used in
 * full.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "game/world/monster_save.h"
#include "grid/grid_fixture.h"

namespace menagerie::test {
namespace {

using ::testing::HasSubstr;

TEST(MonsterSave, RecordsRankProgressAndCellRowByRowAndLoadsThemBack) {
    GridWorld w;
    {
        MergeGrid& grid = w.MakeGrid({3, 2});
        // This monster is put in before the one of row 0, so the order found in the text comes
        // from the cells and not from the order of insertion.
        w.Put(grid, MergeFamily::MonsterPompom, 0, 2, 1, 1.6f);  // rank C, half way
        w.Put(grid, MergeFamily::MonsterFennominion, 1, 1, 0, 0.9f);
        const MonsterSave one = MonsterAt(grid, 2, 1)->SaveHandler().CreateSave();
        // The multiplier 1.6 splits into rank C and progress 0.5, and loading has to turn the pair
        // back into 1.6.
        EXPECT_EQ(one.statSave.monsterRank, EMonsterRank::C);
        EXPECT_NEAR(one.statSave.normalisedRankProgress, 0.5f, 1e-5f);
        EXPECT_EQ(one.gridPos.x, 2.0f);
        EXPECT_EQ(one.gridPos.y, 1.0f);
        SaveGridMonsters(grid);
        EXPECT_EQ(GetSaveKey_GridMonsterSave(grid), "TeamGrid_monsterData");
        // Stored takes the key without the trailing 1 that the direct store calls in the tests
        // below have to spell out.
        const std::string text = w.Stored("TeamGrid_monsterData");
        const size_t first = text.find("\"gridPos\":{\"x\":1.0,\"y\":0.0}");
        const size_t second = text.find("\"gridPos\":{\"x\":2.0,\"y\":1.0}");
        ASSERT_NE(second, std::string::npos) << text;
        // A missing first record fails here too: find then returns npos, the largest size_t, which
        // is not below second.
        EXPECT_LT(first, second) << "row 0 first: " << text;
        // The text is matched only up to the decimal point, because the float may be printed as a
        // hair less than 0.5.
        EXPECT_THAT(text, HasSubstr("\"statSave\":{\"monsterRank\":3,\"normalisedRankProgress\":0."));
        // Without the grid's document the restarted grid would have no monsters for the records to
        // apply to.
        w.Frames(2);  // the grid document too
    }
    w.Restart();
    eng::LogCapture log;
    MergeGrid& grid = w.MakeGrid({3, 2});
    LoadGridMonsters(grid);
    ASSERT_NE(MonsterAt(grid, 2, 1), nullptr);
    ASSERT_NE(MonsterAt(grid, 1, 0), nullptr);
    EXPECT_NEAR(MonsterAt(grid, 2, 1)->StatHandler().baseStatMultiplier(), 1.6f, 1e-5f);
    EXPECT_NEAR(MonsterAt(grid, 1, 0)->StatHandler().baseStatMultiplier(), 0.9f, 1e-5f);
    EXPECT_TRUE(MonsterAt(grid, 1, 0)->StatHandler().wasValueSetted_StatMult());
    // Tier 1, multiplier 0.9, base attack 1: (1 + 1) * 0.9.
    EXPECT_NEAR(MonsterAt(grid, 1, 0)->attackMultiplier(), 1.8f, 1e-5f);
    // The loader's warnings start with this word, so a matching document must load without one.
    EXPECT_EQ(log.Count("GridManager"), 0);
}

TEST(MonsterSave, AMonsterWithoutSlotIsSavedAtTheFirstCellWithAWarning) {
    GridWorld w;
    eng::Scene::LoadBatch batch(*w.scene);
    // This monster never gets a grid object, so there is no slot to take a cell from.
    auto& loose = w.scene->CreateObject("Loose").AddComponent<MonsterBehaviour>();
    loose.family = MergeFamily::MonsterPompom;
    loose.familyTier = 0;
    eng::LogCapture log;
    const MonsterSave save = loose.SaveHandler().CreateSave();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Cant save gridPos of Loose"));
    EXPECT_EQ(save.gridPos.x, 0.0f);
    EXPECT_EQ(save.gridPos.y, 0.0f);
}

// A document that does not match its grid: what fits loads, one warning, the text is kept aside,
// and every monster on the grid has sound stats.
TEST(MonsterSave, ADocumentThatDoesNotFitLoadsWhatFitsWithOneWarningAndIsKeptAside) {
    // One misfit between document and grid, with what loading must make of it. Where the record
    // cannot be used, the first monster keeps the 0.95 it has without a document.
    struct Case {
        const char* name;
        // The records placed before the second monster's own: one, two joined by a comma, or none
        // at all.
        const char* records;
        // A part of the warning text, not the whole of it.
        const char* warning;
        // Rank 0 runs from 0.8 at progress 0 to 1.0 at progress 1. Progress 7 is cut to 1 and
        // gives 1.0, and rank -1 loads as rank 0 with progress 0, so 0.8.
        float multAt00;  // the first monster's multiplier after loading
        // Whether the text must be kept aside. It is when a record was dropped or altered, but not
        // when one is merely missing, as no stored data is lost then.
        bool kept;
    };
    // The monsters lie in (0;0) and (1;0), (2;0) is empty.
    const Case cases[] = {
        {"record for an empty cell",
         R"({"statSave":{"monsterRank":3,"normalisedRankProgress":0.5},"gridPos":{"x":2,"y":0}})",
         "record 0 is for the cell 2;0 that holds no monster", 0.95f, true},
        {"record beyond the grid",
         R"({"statSave":{"monsterRank":3,"normalisedRankProgress":0.5},"gridPos":{"x":7,"y":-1}})",
         "record 0 is for the cell 7;-1 that holds no monster", 0.95f, true},
        {"rank out of range", R"({"statSave":{"monsterRank":42,"normalisedRankProgress":0.5},"gridPos":{"x":0,"y":0}})",
         "cell 0;0 has the rank 42, loaded as SSS", 3.75f, true},
        {"NONE rank", R"({"statSave":{"monsterRank":-1,"normalisedRankProgress":0},"gridPos":{"x":0,"y":0}})",
         "cell 0;0 has the rank -1, loaded as F", 0.8f, true},
        {"progress beyond 1", R"({"statSave":{"monsterRank":0,"normalisedRankProgress":7},"gridPos":{"x":0,"y":0}})",
         "cell 0;0 has the progress 7, loaded as 1", 1.0f, true},
        {"a cell between cells",
         R"({"statSave":{"monsterRank":0,"normalisedRankProgress":0},"gridPos":{"x":0.5,"y":0}})",
         "record 0 names the cell (0.5;0), not a cell", 0.95f, true},
        {"a record that does not read", R"({"statSave":"C","gridPos":{"x":0,"y":0}})", "record 0 does not read", 0.95f,
         true},
        {"two records for one cell",
         R"({"statSave":{"monsterRank":0,"normalisedRankProgress":0},"gridPos":{"x":0,"y":0}},
            {"statSave":{"monsterRank":3,"normalisedRankProgress":0},"gridPos":{"x":0,"y":0}})",
         "record 1 is a second one for the cell 0;0", 0.8f, true},
        {"a missing record (nothing lost)", "", "no record for the monster in 0;0, it keeps its stats", 0.95f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GridWorld w;
        {
            // Three cells for two monsters, so that (2;0) is inside the grid and still holds none.
            MergeGrid& grid = w.MakeGrid({3, 1});
            w.Put(grid, MergeFamily::MonsterPompom, 0, 0, 0);
            w.Put(grid, MergeFamily::MonsterPompom, 0, 1, 0);
            w.Frames(2);
        }
        // The second monster always has its record, the first one the case's.
        const std::string text =
            std::string(R"({"listMonsterSave":[)") + c.records + (*c.records ? "," : "") +
            R"({"statSave":{"monsterRank":0,"normalisedRankProgress":0.5},"gridPos":{"x":1,"y":0}}]})";
        // The case's text goes in before the restart, while the grid's document from the frames
        // above stays as it was.
        w.store->SetString("TeamGrid_monsterData1", text);
        w.Restart();
        eng::LogCapture log;
        MergeGrid& grid = w.MakeGrid({3, 1});
        LoadGridMonsters(grid);
        // The header line names the document once, however many records are wrong, and the details
        // go with it.
        EXPECT_EQ(log.Count("GridManager : the monster document TeamGrid_monsterData does not fit the grid"), 1);
        EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, c.warning));
        // Rank and progress are corrected before they reach the stat handler, which would
        // otherwise log a complaint of its own.
        EXPECT_EQ(log.Count("MonsterStatHandler"), 0) << "one warning only";
        EXPECT_EQ(log.Count("already been set"), 0);
        EXPECT_NEAR(MonsterAt(grid, 0, 0)->StatHandler().baseStatMultiplier(), c.multAt00, 1e-5f);
        // 0.9 is rank 0 at half progress. As it differs from the untouched 0.95, it proves that
        // one bad record does not stop the good one after it.
        EXPECT_NEAR(MonsterAt(grid, 1, 0)->StatHandler().baseStatMultiplier(), 0.9f, 1e-5f);
        for (int x : {0, 1}) EXPECT_GT(MonsterAt(grid, x, 0)->attackMultiplier(), 0.0f) << x;
        EXPECT_EQ(w.store->HasKey("TeamGrid_monsterData1.unread"), c.kept);
        if (c.kept) {
            // The copy must equal the stored text exactly, including the records that did load.
            EXPECT_EQ(w.store->GetString("TeamGrid_monsterData1.unread"), text);
        }
        EXPECT_EQ(log.Contains("kept under"), c.kept);
    }
}

TEST(MonsterSave, ADocumentThatDoesNotReadIsKeptAsideAndTheMonstersKeepSoundStats) {
    GridWorld w;
    {
        MergeGrid& grid = w.MakeGrid({2, 1});
        w.Put(grid, MergeFamily::MonsterPompom, 0, 0, 0);
        w.Frames(2);
    }
    // The text breaks off inside the first record, so nothing can be read from it, unlike the
    // cases above where single records fail.
    w.store->SetString("TeamGrid_monsterData1", "{\"listMonsterSave\":[{");
    w.Restart();
    eng::LogCapture log;
    MergeGrid& grid = w.MakeGrid({2, 1});
    LoadGridMonsters(grid);
    EXPECT_EQ(log.Count("does not read"), 1);
    EXPECT_EQ(w.store->GetString("TeamGrid_monsterData1.unread"), "{\"listMonsterSave\":[{");
    ASSERT_NE(MonsterAt(grid, 0, 0), nullptr);
    EXPECT_NEAR(MonsterAt(grid, 0, 0)->StatHandler().baseStatMultiplier(), 0.95f, 1e-6f);
    // Tier 0, multiplier 0.95, base attack 1: (0 + 1) * 0.95.
    EXPECT_NEAR(MonsterAt(grid, 0, 0)->attackMultiplier(), 0.95f, 1e-6f);
}

}  // namespace
}  // namespace menagerie::test
