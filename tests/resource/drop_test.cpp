// Drops: the throw and the hover, the half second before a touch picks one up, the resource
// that lands in the inventory (or waits on the ground while it is full), healing, and expiry.
#include <gtest/gtest.h>

#include "game/merge/merge_grid_object.h"
#include "resource_fixture.h"

using namespace menagerie;
using menagerie::test::ResourceWorld;

namespace {

DropBase* Throw(ResourceWorld& w, const char* name, const eng::vec3& from, const eng::vec3& to) {
    return DropBase::Spawn(w.Template(name), *w.scene, from, eng::quat(1, 0, 0, 0), to);
}

}  // namespace

TEST(Drops, AThrowArcsToItsLandingThenHovers) {
    ResourceWorld w;
    w.Frames(1);
    DropBase* d = Throw(w, "CrystalDrop", {0, 1, 0}, {2, 0.27f, 0});
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->transform().parent(), nullptr) << "it leaves the game object to fly";
    float highest = 0.0f;
    for (int i = 0; i < 29; ++i) {
        w.Frames(1);
        highest = std::max(highest, d->transform().position().y);
    }
    EXPECT_GT(highest, 2.0f) << "the arc's control point is 3 above the start";
    EXPECT_TRUE(d->isFlying());
    w.Frames(1);
    EXPECT_FALSE(d->isFlying());
    const eng::vec3 landed = d->transform().position();
    EXPECT_NEAR(landed.x, 2.0f, 0.15f) << "just short of the landing point";
    EXPECT_NEAR(landed.y, 0.27f, 0.25f);
    // The hover: up 0.25 in 1 s and back.
    w.Seconds(1.0f);
    EXPECT_NEAR(d->transform().position().y, landed.y + 0.25f, 0.02f);
    w.Seconds(1.0f);
    EXPECT_NEAR(d->transform().position().y, landed.y, 0.02f);
}

TEST(Drops, TheAvatarPicksAResourceOnlyAfterHalfASecondAndItLandsInTheInventory) {
    ResourceWorld w({3, 1});
    w.Frames(1);
    w.Stand({0, 0, 0});
    int picked = 0;
    MergeGridObjectMergeable* made = nullptr;
    eng::ScopedConnection c = ResourceDrop::onPickResourceDrop.Connect([&](MergeGridObjectMergeable* o) {
        ++picked;
        made = o;
    });
    DropBase* d = Throw(w, "CrystalDrop", {0, 0.3f, 0}, {0.05f, 0.3f, 0});  // at the avatar's feet
    w.Seconds(0.45f);
    EXPECT_FALSE(d->isPicked) << "not in its first half second";
    w.Seconds(0.1f);
    EXPECT_TRUE(d->isPicked) << "on its way to the avatar";
    EXPECT_EQ(DropBase::CountOnGround(*w.scene), 0);
    w.Seconds(0.25f);
    EXPECT_EQ(w.scene->ObjectsOfType<DropBase>().size(), 0u) << "destroyed once it reached the avatar";
    EXPECT_EQ(w.Count("Puff"), 1) << "the pick-up effect";
    ASSERT_EQ(w.Filled(), 1);
    EXPECT_EQ(w.inventory->GetSlot(0, 0, false)->gridObject()->family(), MergeFamily::Crystal);
    EXPECT_EQ(picked, 1);
    EXPECT_NE(made, nullptr);
    EXPECT_FALSE(w.fullIndicator->activeSelf()) << "two cells left";
}

TEST(Drops, AFullInventoryLeavesResourcesOnTheGroundToBePickedLater) {
    ResourceWorld w({2, 1});
    w.Frames(1);
    w.inventory->Add(MergeFamily::Crystal, 1);
    int picked = 0;
    eng::ScopedConnection c = ResourceDrop::onPickResourceDrop.Connect([&](MergeGridObjectMergeable*) { ++picked; });
    // Two drops reach the avatar in the same step with room for one: the first takes the last
    // cell (no "picked" notice then), the second comes back to the ground.
    w.Stand({0, 0, 0});
    DropBase* a = Throw(w, "CrystalDrop", {0, 0.3f, 0}, {0.1f, 0.3f, 0});
    DropBase* b = Throw(w, "CrystalDrop", {0, 0.3f, 0}, {-0.1f, 0.3f, 0});
    w.Seconds(0.65f);
    EXPECT_EQ(w.Filled(), 2);
    EXPECT_EQ(picked, 0) << "the last free cell shows the grid full instead";
    EXPECT_TRUE(w.fullIndicator->activeSelf());
    ASSERT_EQ(w.scene->ObjectsOfType<DropBase>().size(), 1u);
    DropBase* left = w.scene->ObjectsOfType<DropBase>()[0];
    EXPECT_TRUE(left == a || left == b);
    w.Seconds(1.0f);
    EXPECT_FALSE(left->isPicked);
    EXPECT_EQ(DropBase::CountOnGround(*w.scene), 1) << "still lying there while the grid is full";
    FullGridIndicator::HideIndicator();
    w.Frames(2);
    EXPECT_TRUE(w.fullIndicator->activeSelf()) << "the avatar standing on a drop it cannot take";

    // A cell frees up: the avatar, still standing there, picks it now.
    w.scene->Destroy(w.inventory->GetSlot(0, 0, false)->gridObject()->gameObject());
    w.Seconds(0.3f);
    EXPECT_EQ(w.scene->ObjectsOfType<DropBase>().size(), 0u);
    EXPECT_EQ(w.Filled(), 2);
}

TEST(Drops, AHealingDropHealsTheAvatarWithinItsMaximum) {
    ResourceWorld w;
    w.Frames(1);
    w.Stand({0, 0, 0});
    w.player->TakeDamage(nullptr, 20.0f);
    Throw(w, "HealDrop", {0, 0.3f, 0}, {0, 0.3f, 0});
    Throw(w, "HealDrop", {0, 0.3f, 0}, {0, 0.3f, 0});
    w.Seconds(0.8f);
    EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 100.0f) << "80 + 15 + 15, held at 100";
    EXPECT_EQ(w.scene->ObjectsOfType<DropBase>().size(), 0u);
}

TEST(Drops, AnUntouchedDropShrinksAwayAfterItsLifetime) {
    ResourceWorld w;
    w.Frames(1);
    DropBase* d = Throw(w, "HealDrop", {5, 0.3f, 5}, {6, 0.3f, 5});
    w.Seconds(29.9f);
    EXPECT_FALSE(d->isDispawning());
    w.Seconds(0.2f);
    EXPECT_TRUE(d->isDispawning());
    EXPECT_EQ(DropBase::CountOnGround(*w.scene), 1) << "still there while it shrinks";
    w.Seconds(0.7f);
    EXPECT_EQ(w.scene->ObjectsOfType<DropBase>().size(), 0u);
}
