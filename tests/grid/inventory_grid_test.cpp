/*
 * Checks how a merge grid changes size while it holds objects. The inventory grid grows through a
 * table of levels: keys open its locked cells one at a time, and the last one opened moves it to
 * the next level. Progress goes to the world's store, so a restarted world that builds the grid
 * from the same table and save key must show the same size, level and monster stats. A plain grid
 * covers shrinking, where objects either all find a cell or nothing changes.
 */
#include <gtest/gtest.h>

#include "game/core/currency_manager.h"
#include "game/grid/merge_grid_inventory.h"
#include "grid/grid_fixture.h"

namespace menagerie::test {
namespace {

MergeGrid_Inventory& MakeInventory(GridWorld& w) {
    eng::Scene::LoadBatch batch(*w.scene);
    auto& inventory = w.scene->CreateObject("Inventory").AddComponent<MergeGrid_Inventory>();
    // The save key and the level table are set while the batch is still open, as it ends only at
    // the return.
    inventory.saveKey = "Inventory";
    MergeTestAccess::saveKey(inventory) = "Inventory";
    // Each entry is a grid size and the keys asked for one cell of it. The grid already shows the
    // next level's size with the added cells locked: at level 0 it is 4 by 3 with column 3 locked,
    // at 2 keys a cell.
    inventory.gridLevelsData = {{{3, 3}, 0}, {{4, 3}, 2}, {{4, 4}, 3}};
    return inventory;
}

std::vector<eng::ivec2> Locked(const MergeGrid_Inventory& grid) {
    std::vector<eng::ivec2> out;
    for (const auto& slot : grid.lockedSlots()) out.push_back(slot->cellPos());
    return out;
}

TEST(InventoryGrid, GrowsLevelByLevelAndEveryObjectKeepsItsCellAndItsStats) {
    GridWorld w;
    CurrencyManager* currencies = nullptr;
    {
        eng::Scene::LoadBatch batch(*w.scene);
        currencies = &w.scene->CreateObject("Currencies").AddComponent<CurrencyManager>();
    }
    currencies->SetCurrency(CurrencyType::Key, 10);
    MergeGrid_Inventory& grid = MakeInventory(w);
    w.Frames(1);
    EXPECT_EQ(grid.gridSize(), eng::ivec2(4, 3));
    EXPECT_EQ(Locked(grid), (std::vector<eng::ivec2>{{3, 0}, {3, 1}, {3, 2}}));
    EXPECT_EQ(grid.keyNeeded(), 2);
    // Fill every open cell; one monster with its own multiplier.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) ASSERT_NE(grid.Add(MergeFamily::Crystal, 0, x, y), nullptr);
    // The loop put a crystal in all nine open cells, so this one is emptied before the monster
    // goes in.
    grid.GetSlot(2, 1, false)->UnsetGridObject(true);
    MonsterBehaviour& monster = w.Put(grid, MergeFamily::MonsterPompom, 0, 2, 1, 1.65f);
    MergeGridObject* monsterObject = grid.GetSlot(2, 1, false)->gridObject();
    w.Frames(2);

    ASSERT_TRUE(grid.OnClickUnlockKey());
    ASSERT_TRUE(grid.OnClickUnlockKey());
    // Cells open in the order of the locked list, so two unlocks leave the third, (3;2).
    EXPECT_EQ(Locked(grid), (std::vector<eng::ivec2>{{3, 2}}));
    EXPECT_EQ(w.store->GetInt("UnlockedInventorySlots1", -1), 2);
    ASSERT_TRUE(grid.OnClickUnlockKey());  // the last cell of the level
    // Three cells at 2 keys each: 10 - 6 = 4.
    EXPECT_EQ(currencies->GetCurrency(CurrencyType::Key), 4);
    EXPECT_EQ(grid.gridLevel(), 1);
    EXPECT_EQ(w.store->GetInt("GridLevel1", -1), 1);
    // The default of -1 tells a count reset to 0 from a key that was never written.
    EXPECT_EQ(w.store->GetInt("UnlockedInventorySlots1", -1), 0);
    EXPECT_EQ(grid.gridSize(), eng::ivec2(4, 4));
    EXPECT_EQ(Locked(grid), (std::vector<eng::ivec2>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
    EXPECT_EQ(grid.keyNeeded(), 3);
    // The same object, not a copy, in the same cell, with its multiplier.
    EXPECT_EQ(grid.GetSlot(2, 1, false)->gridObject(), monsterObject);
    EXPECT_FLOAT_EQ(monster.StatHandler().baseStatMultiplier(), 1.65f);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x) EXPECT_NE(grid.GetSlot(x, y, false)->gridObject(), nullptr) << x << y;
    EXPECT_EQ(grid.GetSlot(3, 0, false)->isLocked, false);

    // The next start finds the same grid and the monster's stats in its document.
    w.Frames(2);
    // The monsters' stats have a document of their own, so they are saved by this explicit call
    // before the restart.
    SaveGridMonsters(grid);
    w.Restart();
    MergeGrid_Inventory& again = MakeInventory(w);
    LoadGridMonsters(again);
    EXPECT_EQ(again.gridSize(), eng::ivec2(4, 4));
    EXPECT_EQ(again.gridLevel(), 1);
    ASSERT_NE(MonsterAt(again, 2, 1), nullptr);
    EXPECT_NEAR(MonsterAt(again, 2, 1)->StatHandler().baseStatMultiplier(), 1.65f, 1e-5f);
}

TEST(InventoryGrid, AtTheLastLevelNothingIsLockedAndASameSizeChangeRebuildsNothing) {
    GridWorld w;
    w.store->SetInt("GridLevel1", 9);  // beyond the table: the last level
    eng::LogCapture log;
    // The level is stored before the grid is made, so the grid meets the bad value on its first
    // start. The table has three entries, hence 9 becomes level 2.
    MergeGrid_Inventory& grid = MakeInventory(w);
    w.Frames(1);
    EXPECT_EQ(grid.gridLevel(), 2);
    EXPECT_EQ(log.Count("the stored GridLevel (9) is not a level"), 1);
    EXPECT_EQ(grid.gridSize(), eng::ivec2(4, 4));
    EXPECT_TRUE(grid.lockedSlots().empty());
    EXPECT_EQ(grid.keyNeeded(), 0);
    MergeGridSlot* before = grid.GetSlot(1, 1, false);
    MergeGridObject* object = grid.Add(MergeFamily::Crystal, 1, 1, 1);
    // Slot and object are compared by pointer, so a rebuild that put an equal object into new
    // cells would not pass for no change.
    grid.ChangeGridDimension(grid.GetGridDimension(), true);
    EXPECT_EQ(grid.GetSlot(1, 1, false), before) << "the same cells";
    EXPECT_EQ(grid.GetSlot(1, 1, false)->gridObject(), object);
}

TEST(InventoryGrid, AShrinkMovesTheObjectsOfLostCellsAndRefusesWhenThereIsNoRoom) {
    GridWorld w;
    MergeGrid& grid = w.MakeGrid({3, 2}, "Plain");
    MergeGridObject* far = grid.Add(MergeFamily::Crystal, 1, 2, 1);
    // The object's cell (2;1) is lost, so it moves to (0;0), the first cell of the smaller grid.
    ASSERT_TRUE(grid.ResizeKeepingObjects({2, 1}));
    EXPECT_EQ(grid.GetSlot(0, 0, false)->gridObject(), far);
    grid.Add(MergeFamily::Crystal, 0, 1, 0);
    eng::LogCapture log;
    // Two objects and one cell: one is left over. The refusal must come before anything changes,
    // so the grid stays 2 by 1.
    EXPECT_FALSE(grid.ResizeKeepingObjects({1, 1}));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "1 objects would have no cell"));
    EXPECT_EQ(grid.gridSize(), eng::ivec2(2, 1));
}

}  // namespace
}  // namespace menagerie::test
