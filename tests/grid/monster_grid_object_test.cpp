/*
 * Covers the link between a monster and the grid object that stands for it. The tests put monsters
 * into cells through the fixture, then merge them with each other or with a crystal, or send them
 * back to their cells, and read the result from the slots. Merges run in both directions, because
 * the outcome must not depend on which side starts.
 */
#include <gtest/gtest.h>

#include "game/world/merge_grid_object_monster.h"
#include "game/world/return_to_grid_trigger.h"
#include "grid/grid_fixture.h"
#include "physics/layers.h"

namespace menagerie::test {
namespace {

MergeGridObjectMergeable* ObjectAt(MergeGrid& grid, int x, int y) {
    // Null stands for a cell outside the grid, an empty cell and an object that is not mergeable,
    // since dynamic_cast passes null through.
    MergeGridSlot* slot = grid.GetSlot(x, y, false);
    return slot ? dynamic_cast<MergeGridObjectMergeable*>(slot->gridObject()) : nullptr;
}

TEST(MonsterGridObject, TheCatalogueMakesAGridObjectThatKnowsItsMonster) {
    GridWorld w;
    MergeGrid& grid = w.MakeGrid({2, 1});
    MonsterBehaviour& m = w.Put(grid, MergeFamily::MonsterFennominion, 2, 1, 0);
    auto* object = dynamic_cast<MergeGridObjectMergeable_Monster*>(ObjectAt(grid, 1, 0));
    ASSERT_NE(object, nullptr);
    // The link is checked from both ends: the object finds its monster, and further down the
    // monster names the same object.
    EXPECT_EQ(object->GetMonster(false), &m);
    EXPECT_EQ(object->family(), MergeFamily::MonsterFennominion);
    EXPECT_EQ(object->tier(), 2);
    EXPECT_EQ(m.mergeGridObject(), object);
    w.Frames(1);
    EXPECT_EQ(m.gameObject().layer, eng::PhysicsLayers::NameToLayer("PlayerMonster"));
}

TEST(MonsterGridObject, TwoEqualMonstersMergeIntoTheNextTierWithTheHigherMultiplier) {
    // The stronger monster is once the one that moves and once the one that waits, so taking the
    // multiplier from a fixed side would fail one of the rounds.
    for (const bool strongerGives : {true, false}) {
        SCOPED_TRACE(strongerGives);
        GridWorld w;
        MergeGrid& grid = w.MakeGrid({3, 1});
        w.Put(grid, MergeFamily::MonsterPompom, 0, 0, 0, strongerGives ? 1.5f : 1.2f);
        w.Put(grid, MergeFamily::MonsterPompom, 0, 1, 0, strongerGives ? 1.2f : 1.5f);
        eng::LogCapture log;
        ASSERT_TRUE(ObjectAt(grid, 0, 0)->MergeWith(ObjectAt(grid, 1, 0), false));
        // The merged monster stands in the cell of the object passed to MergeWith, here (1;0), and
        // not in that of the caller.
        MonsterBehaviour* made = MonsterAt(grid, 1, 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->familyTier, 1);
        EXPECT_EQ(ObjectAt(grid, 1, 0)->tier(), 1);
        EXPECT_NEAR(made->StatHandler().baseStatMultiplier(), 1.5f, 1e-6f);
        EXPECT_TRUE(made->StatHandler().wasValueSetted_StatMult());
        // Tier 1: (1 + 1) * 1.5 times the base attack 1.
        EXPECT_NEAR(made->attackMultiplier(), 3.0f, 1e-5f);
        // The new monster's multiplier must be set exactly once during the merge, and these
        // messages would show otherwise. The capture starts after the two Put calls, so it holds
        // only what the merge logs.
        EXPECT_EQ(log.Count("already been set"), 0);
        EXPECT_EQ(log.Count("not flaged as generated"), 0);
    }
}

TEST(MonsterGridObject, AMonsterWithAResourceKeepsTheMonstersMultiplier) {
    for (const bool monsterGives : {true, false}) {
        SCOPED_TRACE(monsterGives);
        GridWorld w;
        MergeGrid& grid = w.MakeGrid({3, 1});
        w.Put(grid, MergeFamily::MonsterPompom, 0, 0, 0, 1.3f);
        ASSERT_NE(grid.Add(MergeFamily::Crystal, 0, 1, 0), nullptr);
        // Either way the monster's family rule decides.
        const bool merged = monsterGives ? ObjectAt(grid, 0, 0)->MergeWith(ObjectAt(grid, 1, 0), false)
                                         : ObjectAt(grid, 1, 0)->MergeWith(ObjectAt(grid, 0, 0), true);
        ASSERT_TRUE(merged);
        // The result is in the argument's cell again: (1;0) when the monster moves onto the
        // crystal, (0;0) when the crystal moves onto the monster.
        MonsterBehaviour* made = MonsterAt(grid, monsterGives ? 1 : 0, 0);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->familyTier, 1);
        // The crystal brings no multiplier, so 1.3 must come through unchanged.
        EXPECT_NEAR(made->StatHandler().baseStatMultiplier(), 1.3f, 1e-6f);
    }
}

TEST(MonsterGridObject, ReturningToTheGridPutsAlliesBackInTheirCellsAndLeavesWildOnesAlone) {
    GridWorld w;
    MergeGrid& grid = w.MakeGrid({2, 1});
    MonsterBehaviour& ally = w.Put(grid, MergeFamily::MonsterPompom, 0, 0, 0);
    MonsterBehaviour& wild = w.Put(grid, MergeFamily::MonsterPompom, 0, 1, 0);
    wild.SetIsWild(true);
    w.Frames(1);
    const eng::vec3 cell = grid.GetSlot(0, 0, false)->transform().position();
    ally.transform().SetPosition({5, 0, 7});
    // A quaternion with w = 0 is a half turn, as far from the upright rotation as it gets.
    ally.transform().SetRotation(eng::quat(0.0f, 0.0f, 1.0f, 0.0f));
    wild.transform().SetPosition({-4, 0, 3});
    // The event is raised directly, so no trigger has to be walked into.
    ReturnToGridTrigger::onReturnToGrid();
    EXPECT_NEAR(glm::distance(ally.transform().position(), cell), 0.0f, 1e-4f);
    // The identity rotation has w = 1 or w = -1, as both signs mean the same rotation, hence the
    // absolute value.
    EXPECT_NEAR(std::abs(ally.transform().rotation().w), 1.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(wild.transform().position(), eng::vec3(-4, 0, 3)), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace menagerie::test
