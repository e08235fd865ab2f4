/*
 * Checks GridManager together with the team grid: seeding two monsters on a first run, restoring
 * them on a later one, opening locked cells, counting monsters and placing new ones. MakeHaven
 * builds the pair in one batch, and several tests repeat with the creation order swapped, since
 * the outcome must not depend on which wakes first. State passes between runs only through the
 * store of GridWorld, so a test runs some frames, restarts the world and builds a new pair. The
 * default team grid is 3 by 2, which gives the 6 cells that the numbers in these tests refer to.
 */
#include <gtest/gtest.h>

#include "game/core/currency_manager.h"
#include "game/grid/grid_manager.h"
#include "game/grid/merge_grid_monster_team.h"
#include "game/world/merge_grid_object_monster.h"
#include "grid/grid_fixture.h"
#include "support/grid_test_access.h"

namespace menagerie::test {
namespace {

// Borrowed pointers into the scene. They are dead after GridWorld::Restart, which is why the tests
// keep the first Haven in an inner block.
struct Haven {
    MergeGrid_MonsterTeam* team = nullptr;
    GridManager* manager = nullptr;
};

// The team grid and the manager in one batch, in the given order of creation.
Haven MakeHaven(GridWorld& w, bool managerFirst, eng::ivec2 size = {3, 2}, MergeGrid* inventory = nullptr) {
    eng::Scene::LoadBatch batch(*w.scene);
    Haven h;
    // Only the object is made early. The GridManager component is added after the team grid in
    // both orders, so what changes is the order of the objects in the scene.
    eng::GameObject* managerObject = managerFirst ? &w.scene->CreateObject("GridManager") : nullptr;
    eng::GameObject& t = w.scene->CreateObject("TeamGrid");
    h.team = &t.AddComponent<MergeGrid_MonsterTeam>();
    MergeTestAccess::gridSize(*h.team) = size;
    h.team->saveKey = "TeamGrid";
    MergeTestAccess::saveKey(*h.team) = "TeamGrid";
    if (!managerObject) managerObject = &w.scene->CreateObject("GridManager");
    h.manager = &managerObject->AddComponent<GridManager>();
    // Both references are set while the batch is open. The inventory may be null, for tests that
    // need no second grid.
    GridTestAccess::gridMonsterTeam(*h.manager).Reset(h.team);
    h.manager->gridInventoryInventory.Reset(inventory);
    return h;
}

std::vector<eng::ivec2> LockedCells(const MergeGrid_MonsterTeam& team) {
    std::vector<eng::ivec2> out;
    // Keeps the order of lockedSlots, so the comparisons in the tests check the order of the cells
    // as well as which ones are locked.
    for (const auto& slot : team.lockedSlots()) out.push_back(slot->cellPos());
    return out;
}

TEST(GridManager, AFirstRunSeedsTheTeamWhicheverWakesFirstAndASecondRunSeedsNothing) {
    for (const bool managerFirst : {true, false}) {
        SCOPED_TRACE(managerFirst);
        GridWorld w;
        {
            Haven h = MakeHaven(w, managerFirst);
            w.Frames(3);
            MonsterBehaviour* fennominion = MonsterAt(*h.team, 0, 0);
            MonsterBehaviour* pompom = MonsterAt(*h.team, 1, 0);
            ASSERT_NE(fennominion, nullptr);
            ASSERT_NE(pompom, nullptr);
            EXPECT_EQ(fennominion->family, MergeFamily::MonsterFennominion);
            EXPECT_EQ(pompom->family, MergeFamily::MonsterPompom);
            for (MonsterBehaviour* m : {fennominion, pompom}) {
                EXPECT_EQ(m->familyTier, 0);
                // The seeds get a set multiplier, and 0.95 lies inside rank F, from 0.8 to 1.0.
                EXPECT_FLOAT_EQ(m->StatHandler().baseStatMultiplier(), 0.95f);
            }
            // The default of -1 tells an unwritten key from a stored 0. Four open cells fill the
            // three of row 0 and then (0, 1), which leaves (1, 1) and (2, 1) locked.
            EXPECT_EQ(w.store->GetInt("UnlockedMonsterSlots1", -1), 4);
            EXPECT_EQ(LockedCells(*h.team), (std::vector<eng::ivec2>{{1, 1}, {2, 1}}));
            EXPECT_EQ(h.manager->nbMonsters, 2);
            EXPECT_TRUE(w.store->HasKey("TeamGrid1"));
            EXPECT_TRUE(w.store->HasKey("TeamGrid_monsterData1"));
        }
        w.Restart();
        Haven h = MakeHaven(w, managerFirst);
        w.Frames(3);
        EXPECT_EQ(h.manager->nbMonsters, 2);
        // Still two: the monsters loaded from the store must not be joined by a second pair of
        // seeds.
        EXPECT_EQ(h.team->GetMergeGridObjects().size(), 2u);
        ASSERT_NE(MonsterAt(*h.team, 0, 0), nullptr);
        EXPECT_TRUE(MonsterAt(*h.team, 0, 0)->StatHandler().wasValueSetted_StatMult()) << "from the monster document";
    }
}

TEST(GridManager, TheMonstersStatsComeBackWhicheverWakesFirst) {
    for (const bool managerFirst : {true, false}) {
        SCOPED_TRACE(managerFirst);
        GridWorld w;
        {
            // The first run uses one fixed order, as it only prepares the store; the order under
            // test is that of the second run.
            Haven h = MakeHaven(w, true);
            w.Frames(2);
            w.Put(*h.team, MergeFamily::MonsterPompom, 2, 2, 0, 1.7f);
            // Restart does not call Quit, so these frames give the new monster and its multiplier
            // time to reach the store.
            w.Frames(2);
        }
        w.Restart();
        Haven h = MakeHaven(w, managerFirst);
        w.Frames(1);
        ASSERT_NE(MonsterAt(*h.team, 2, 0), nullptr);
        // Compared with a tolerance because the multiplier has been written to the store and read
        // back.
        EXPECT_NEAR(MonsterAt(*h.team, 2, 0)->StatHandler().baseStatMultiplier(), 1.7f, 1e-5f);
        EXPECT_EQ(h.manager->nbMonsters, 3);
    }
}

TEST(GridManager, ADamagedTeamDocumentIsKeptAsideAndTheTeamSeededAsOnAFirstRun) {
    GridWorld w;
    // A document cut off after its first key: the entry exists but cannot be parsed. Its text must
    // survive unchanged under the .unread key, since seeding writes a new team.
    w.store->SetString("TeamGrid1", "{\"matrixSave\":");
    eng::LogCapture log;
    Haven h = MakeHaven(w, false);
    w.Frames(3);
    EXPECT_EQ(w.store->GetString("TeamGrid1.unread"), "{\"matrixSave\":");
    ASSERT_NE(MonsterAt(*h.team, 0, 0), nullptr);
    ASSERT_NE(MonsterAt(*h.team, 1, 0), nullptr);
    EXPECT_EQ(h.manager->nbMonsters, 2);
}

TEST(GridManager, AStoredCountOfOpenCellsOutsideTheGridIsClamped) {
    struct Case {
        int stored;
        int open;
    };
    // With 6 cells, -3 becomes 0 open and 6 locked, while 99 becomes 6 open and none locked. The
    // stored 6 is the upper limit itself and must pass without a log line.
    for (const Case c : {Case{-3, 0}, Case{99, 6}, Case{6, 6}}) {
        SCOPED_TRACE(c.stored);
        GridWorld w;
        w.store->SetInt("UnlockedMonsterSlots1", c.stored);
        eng::LogCapture log;
        Haven h = MakeHaven(w, true);
        w.Frames(2);
        EXPECT_EQ(h.team->UnlockedSlots(), c.open);
        EXPECT_EQ(static_cast<int>(h.team->lockedSlots().size()), 6 - c.open);
        // The corrected count is written back, so the next start finds a valid number.
        EXPECT_EQ(w.store->GetInt("UnlockedMonsterSlots1", -1), c.open);
        EXPECT_EQ(log.Count("is not a count of the 6 cells"), c.stored == c.open ? 0 : 1);
        // Never without a monster, even with every cell locked.
        EXPECT_EQ(h.manager->nbMonsters, 2);
    }
}

TEST(GridManager, AKeyUnlockChecksThePriceAtTheClickAndReevaluatesAfterEachUnlock) {
    GridWorld w;
    CurrencyManager* currencies = nullptr;
    {
        // This batch closes before SetCurrency is called, so the currency manager is already
        // loaded when it receives the keys.
        eng::Scene::LoadBatch batch(*w.scene);
        currencies = &w.scene->CreateObject("Currencies").AddComponent<CurrencyManager>();
    }
    // Three keys pay for one cell at a price of two and leave 1, which is too little for the
    // second of the two locked cells.
    currencies->SetCurrency(CurrencyType::Key, 3);
    Haven h = MakeHaven(w, true);
    w.Frames(1);
    EXPECT_TRUE(h.team->canUseKeyToUnlock());
    ASSERT_TRUE(h.team->OnClickUnlockKey());
    EXPECT_EQ(currencies->GetCurrency(CurrencyType::Key), 1);
    EXPECT_EQ(LockedCells(*h.team), (std::vector<eng::ivec2>{{2, 1}}));
    EXPECT_EQ(w.store->GetInt("UnlockedMonsterSlots1", -1), 5);
    EXPECT_FALSE(h.team->canUseKeyToUnlock()) << "one Key left for a price of two";
    // A click that comes anyway pays nothing and opens nothing.
    EXPECT_FALSE(h.team->OnClickUnlockKey());
    EXPECT_EQ(currencies->GetCurrency(CurrencyType::Key), 1);
    EXPECT_EQ(LockedCells(*h.team), (std::vector<eng::ivec2>{{2, 1}}));
    // Adding 5 to the 1 left gives 6, and the last cell takes 2, so 4 remain at the end.
    currencies->AddCurrency(CurrencyType::Key, 5);
    EXPECT_TRUE(h.team->canUseKeyToUnlock());
    ASSERT_TRUE(h.team->OnClickUnlockKey());
    EXPECT_TRUE(h.team->lockedSlots().empty());
    EXPECT_FALSE(h.team->canUseKeyToUnlock()) << "nothing left to unlock";
    EXPECT_EQ(currencies->GetCurrency(CurrencyType::Key), 4);
}

TEST(GridManager, CountingMonstersSkipsAMergesParentsOnTheirWayOut) {
    GridWorld w;
    Haven h = MakeHaven(w, true);
    w.Frames(2);
    // The seeds hold (0, 0) and (1, 0), and with four cells open the two left are (2, 0) and (0,
    // 1). That makes four monsters.
    w.Put(*h.team, MergeFamily::MonsterPompom, 1, 2, 0, 1.1f);
    w.Put(*h.team, MergeFamily::MonsterPompom, 1, 0, 1, 1.2f);
    EXPECT_EQ(h.manager->CountMonsters(), 4);
    auto* giver = dynamic_cast<MergeGridObjectMergeable*>(h.team->GetSlot(2, 0, false)->gridObject());
    auto* receiver = dynamic_cast<MergeGridObjectMergeable*>(h.team->GetSlot(0, 1, false)->gridObject());
    // Two parents become one child, so the count goes from 4 to 3 at once, before a frame has
    // removed the parents.
    ASSERT_TRUE(giver->MergeWith(receiver, false));
    // The parents still exist under the grid this frame.
    EXPECT_EQ(h.manager->CountMonsters(), 3);
    w.Frames(1);
    EXPECT_EQ(h.manager->nbMonsters, 3);
}

TEST(GridManager, AddMonsterFillsTheTeamFirstThenTheInventory) {
    GridWorld w;
    Haven h = MakeHaven(w, true, {2, 1});
    MergeGrid& inventory = w.MakeGrid({2, 1}, "Inventory");
    // The inventory grid is made after the pair, so it is attached by hand here, before the first
    // frame runs.
    h.manager->gridInventoryInventory.Reset(&inventory);
    w.Frames(2);  // the team is full with its two seeds
    // The spare grid serves only to produce a monster object that is in neither the team nor the
    // inventory.
    MergeGrid& spare = w.MakeGrid({1, 1}, "Spare");
    w.Put(spare, MergeFamily::MonsterPompom, 0, 0, 0);
    auto* object = dynamic_cast<MergeGridObjectMergeable_Monster*>(spare.GetSlot(0, 0, false)->gridObject());
    // Frees the object from its slot first, so it is not held by two grids once AddMonster places
    // it.
    spare.GetSlot(0, 0, false)->UnsetGridObject(false);
    ASSERT_TRUE(h.manager->AddMonster(object));
    EXPECT_EQ(inventory.GetSlot(0, 0, false)->gridObject(), object);
    EXPECT_FALSE(object->GetMonster(false)->isFollowing);
    eng::LogCapture log;
    EXPECT_FALSE(h.manager->AddMonster(nullptr));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "You tried to add a null monster"));
}

}  // namespace
}  // namespace menagerie::test

namespace menagerie::test {
namespace {

TEST(GridManager, QuittingSavesTheInventoryAndItsMonstersChangedInTheLastFrame) {
    GridWorld w;
    MergeGrid& inventory = w.MakeGrid({2, 1}, "Inventory");
    MakeHaven(w, true, {3, 2}, &inventory);
    w.Frames(2);
    // No frame runs after this, so the new monster can reach the store only through what Quit
    // does.
    w.Put(inventory, MergeFamily::MonsterPompom, 0, 1, 0, 1.6f);
    w.app->Quit();  // before the frame's end could save
    EXPECT_NE(w.Stored("Inventory").find("\"famillyType\":2"), std::string::npos) << w.Stored("Inventory");
    // The position is the cell given to Put, x = 1 and y = 0, written with decimals. The monster's
    // data has its own key beside that of the grid, and both must be saved.
    EXPECT_NE(w.Stored("Inventory_monsterData").find("\"gridPos\":{\"x\":1.0,\"y\":0.0}"), std::string::npos);
}

}  // namespace
}  // namespace menagerie::test
