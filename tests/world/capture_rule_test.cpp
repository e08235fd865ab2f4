// Where a capture goes, over real grids: the team grid first, then the inventory grid, refused
// only when neither has a free cell.
#include <gtest/gtest.h>

#include "../merge/merge_fixture.h"
#include "game/world/monster_behaviour.h"

using namespace menagerie;
using namespace menagerie::test;

TEST(CaptureRule, TheTeamFirstThenTheInventoryAndRefusedOnlyWithoutRoomAnywhere) {
    MergeFixture f;
    f.Add(f.MakeFamily(MergeFamily::Crystal, {2}));
    MergeGrid& team = f.MakeGrid({2, 1}, "Team");
    MergeGrid& inventory = f.MakeGrid({1, 1}, "Inventory");
    f.Frames(1);
    using D = CaptureDestination;
    EXPECT_EQ(ChooseCaptureDestination(&team, &inventory), D::TeamGrid);
    ASSERT_NE(inventory.Add(MergeFamily::Crystal, 0), nullptr);
    // The fault this mends: a full inventory refused a capture the team grid had room for.
    EXPECT_EQ(ChooseCaptureDestination(&team, &inventory), D::TeamGrid);
    ASSERT_NE(team.Add(MergeFamily::Crystal, 0), nullptr);
    ASSERT_NE(team.Add(MergeFamily::Crystal, 1), nullptr);
    EXPECT_EQ(ChooseCaptureDestination(&team, &inventory), D::Refused);
    EXPECT_EQ(ChooseCaptureDestination(&team, nullptr), D::Refused);
    EXPECT_EQ(ChooseCaptureDestination(nullptr, nullptr), D::FollowerOnly) << "a scene without grids";
    MergeGrid& roomy = f.MakeGrid({2, 2}, "Roomy");
    f.Frames(1);
    EXPECT_EQ(ChooseCaptureDestination(&team, &roomy), D::InventoryGrid);
}
