// Reward bubbles on a merge grid with the real services root and its local ads: a watched ad
// pops the bubble into a real object, a refused or cut-short one leaves it, the countdown ends
// it, and the grid document never holds what a bubble wraps until it popped.
#include <gtest/gtest.h>

#include "../merge/merge_fixture.h"
#include "../services/services_fixture.h"
#include "assets_tool.h"
#include "game/bubble/base_bubble.h"
#include "game/bubble/bubble_spawner.h"
#include "game/bubble/bubble_types.h"

using namespace menagerie;
using namespace menagerie::test;
using F = MergeFamily;

namespace {

// The bubble's visual template has a 60-second life, and the countdown checks below rest on that
// number. The tests use crystals of tiers 0 to 3 as known ones and tier 9 as one the catalogue
// lacks.
struct BubbleFixture : MergeFixture {
    OVManager* ov = nullptr;

    // Types are registered before the template is written and read back, because the template's
    // JSON names its component by type. OVManager gets its config while the load batch is still
    // open.
    BubbleFixture() {
        RegisterServicesTypes(types);
        RegisterBubbleTypes(types);
        WriteTemplate("Bubble", R"({"name": "Bubble", "components": [{"type": "BaseBubble", "fields": {
            "_visualTransform": "Visual", "visualBubble": "Sphere", "_timeToLive": 60}}],
            "children": [{"name": "Visual"}, {"name": "Sphere"}]})");
        Add(MakeFamily(F::Crystal, {4}));
        datas->prefabBubble = Template<MergeGridObject>("Bubble");
        eng::Scene::LoadBatch batch(*scene);
        ov = &scene->CreateObject("OVManager").AddComponent<OVManager>();
        ov->config = eng::AssetRef<OVConfig>(TestConfig());
    }
    LocalMediation& mediation() const { return scene->GetSystem<LocalMediation>(); }
    // Turns seconds into frames at 60 a second. Rounding keeps a float product that falls just
    // under a whole number from losing a frame: 0.45 s gives 27 frames.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s * 60.0f))); }
    // Waits at most 600 frames, ten seconds of game time. A failed ASSERT in a helper leaves the
    // helper, not the test that called it, so the test would run on without a loaded ad.
    void UntilRewardedReady() {
        for (int i = 0; i < 600 && !mediation().IsRewardedAdReady(kRewardedUnit); ++i) Frames(1);
        ASSERT_TRUE(mediation().IsRewardedAdReady(kRewardedUnit));
    }
    // The crystal family's number as the grid document writes it.
    static std::string SavedCrystal(int tier) {
        // This is matched as plain text, so field order and spacing count. The comma after the
        // tier keeps 2 from matching 20, and the closing brace does the same for the family
        // number.
        return R"("objectSave":{"tier":)" + std::to_string(tier) + R"(,"famillyType":)" +
               std::to_string(static_cast<int>(F::Crystal)) + "}";
    }
    // Counts over the whole scene, not the grid, so a bubble that lost its cell but lives on still
    // shows up.
    size_t Bubbles() const { return scene->FindObjectsOfType<BaseBubble>(true).size(); }
};

}  // namespace

// A crystal fills cell (0, 0), so the bubble takes (1, 0). That crystal is destroyed before the
// pop, which tells "the bubble's own cell" apart from "the first free cell".
TEST(RewardBubble, AWatchedAdPopsTheBubbleIntoARealObjectInItsCell) {
    BubbleFixture f;
    MergeGrid& grid = f.MakeGrid({3, 2});
    MergeGridObject* first = grid.Add(F::Crystal, 0);
    BaseBubble* bubble = AddBubble(grid, F::Crystal, 2);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->gridSlot(), grid.GetSlot(1, 0, true)) << "the first free cell";
    EXPECT_EQ(bubble->family(), F::Crystal);
    EXPECT_EQ(bubble->tier(), 2);
    f.Frames(1);
    // Finding tier 0 first proves the search text fits the document. Without it the missing tier 2
    // below could just mean a changed format.
    ASSERT_NE(f.Stored("TestGrid").find(BubbleFixture::SavedCrystal(0)), std::string::npos) << "the grid saved";
    EXPECT_EQ(f.Stored("TestGrid").find(BubbleFixture::SavedCrystal(2)), std::string::npos)
        << "the document holds no tier-2 crystal while it is wrapped: " << f.Stored("TestGrid");
    // The cell before it empties: the popped object still lands where the bubble was.
    f.scene->Destroy(first->gameObject());
    f.UntilRewardedReady();

    bubble->onReleaseClick();
    f.Frames(1);  // the ad is on screen from here
    // Read one frame after the click, once the ad is up, so that a countdown still running under
    // the ad would show as a difference.
    const float lived = bubble->totalTimePast();
    f.Seconds(10.0f);
    EXPECT_FALSE(bubble->hasPopped()) << "not before the ad's end";
    EXPECT_FLOAT_EQ(bubble->totalTimePast(), lived) << "the ad freezes the game and the countdown";
    // The ad is still running after 10 s and must be over by about 15.5 s. A change to its length
    // has to keep both waits on their own side of its end.
    f.Seconds(5.5f);
    f.Frames(1);
    EXPECT_EQ(f.Bubbles(), 0u);
    MergeGridObject* real = grid.GetSlot(1, 0, true)->gridObject();
    ASSERT_NE(real, nullptr);
    EXPECT_EQ(dynamic_cast<BaseBubble*>(real), nullptr);
    EXPECT_NE(dynamic_cast<MergeGridObjectMergeable*>(real), nullptr) << "a normal object of the catalogue";
    EXPECT_EQ(real->family(), F::Crystal);
    EXPECT_EQ(real->tier(), 2);
    EXPECT_TRUE(grid.GetSlot(0, 0, true)->IsEmpty());
    EXPECT_NE(f.Stored("TestGrid").find(BubbleFixture::SavedCrystal(2)), std::string::npos) << "now it is the player's";
}

// One bubble goes through both failures in turn, which also shows that a refused click leaves it
// clickable.
TEST(RewardBubble, ARefusedOrCutShortAdLeavesTheBubbleAndItsCountdownEndsIt) {
    BubbleFixture f;
    MergeGrid& grid = f.MakeGrid({2, 1});
    BaseBubble* bubble = AddBubble(grid, F::Crystal, 1);
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->previousSecondRemaining(), 60);
    bubble->onReleaseClick();  // nothing loaded yet: refused at once
    f.Frames(1);
    EXPECT_FALSE(bubble->hasPopped());
    f.UntilRewardedReady();
    bubble->onReleaseClick();
    f.Seconds(5.0f);
    // Five seconds is well inside the ad's length. The ASSERT makes sure an ad was really on
    // screen to be closed, otherwise the missing pop would prove nothing.
    ASSERT_TRUE(f.mediation().CloseAd());
    f.Frames(2);
    EXPECT_FALSE(bubble->hasPopped()) << "closed before its end: no reward";
    EXPECT_EQ(grid.GetSlot(0, 0, true)->gridObject(), bubble);

    // Shown whole seconds round to the nearest: 59 about half a second in.
    const float left = bubble->timeToLive() - bubble->totalTimePast();
    // Worked out from the bubble's own clock, since the wait for the ad takes a varying number of
    // frames. With 49.6 s left it shows 50, with 49.4 it shows 49.
    EXPECT_EQ(bubble->previousSecondRemaining(), static_cast<int>(std::lround(left)));
    // Stops a tenth of a second before the end. The 0.4 s that follow reach 0.3 s past it, which
    // has to cover the shrinking too.
    f.Seconds(left - 0.1f);
    EXPECT_EQ(f.Bubbles(), 1u) << "alive until its time";
    f.Seconds(0.4f);
    EXPECT_EQ(f.Bubbles(), 0u) << "shrunk away and gone";
    EXPECT_TRUE(grid.GetSlot(0, 0, true)->IsEmpty());
    EXPECT_EQ(f.Stored("TestGrid").find(BubbleFixture::SavedCrystal(1)), std::string::npos) << f.Stored("TestGrid");
}

// After 27 frames about 59.55 s are left, which rounds to 60. After 33 frames it is 59.45, which
// rounds to 59.
TEST(RewardBubble, TheCountdownShowsSixtyThenFiftyNineAfterHalfASecond) {
    BubbleFixture f;
    MergeGrid& grid = f.MakeGrid({2, 1});
    BaseBubble* bubble = AddBubble(grid, F::Crystal, 0);
    ASSERT_NE(bubble, nullptr);
    f.Seconds(0.45f);
    EXPECT_EQ(bubble->previousSecondRemaining(), 60);
    f.Seconds(0.1f);
    EXPECT_EQ(bubble->previousSecondRemaining(), 59);
}

TEST(RewardBubble, TheBubbleWobblesWithinATenthAndADropBouncesIt) {
    BubbleFixture f;
    MergeGrid& grid = f.MakeGrid({2, 1});
    BaseBubble* bubble = AddBubble(grid, F::Crystal, 0);
    ASSERT_NE(bubble, nullptr);
    eng::Transform& sphere = bubble->visualBubble->transform();
    EXPECT_EQ(bubble->visualObject()->transform().parent(), &sphere) << "the wrapped visual wobbles with it";
    // Both start at the resting scale and take in all three axes over two seconds of frames. A
    // still sphere would pass the outer limits, so the inner ones demand real movement.
    float lowest = 1.0f, highest = 1.0f;
    for (int i = 0; i < 120; ++i) {
        f.Frames(1);
        for (float v : {sphere.localScale().x, sphere.localScale().y, sphere.localScale().z}) {
            lowest = std::min(lowest, v);
            highest = std::max(highest, v);
        }
    }
    EXPECT_GE(lowest, 0.9f - 1e-4f);
    EXPECT_LE(highest, 1.1f + 1e-4f);
    EXPECT_LT(lowest, 0.99f) << "it squashes";
    EXPECT_GT(highest, 1.01f) << "and stretches";

    // The bounce scales the bubble's own transform while the wobble scales the sphere, so the two
    // can be measured apart. It is up at 0.1 s, down at 0.2 s and at rest by 0.35 s.
    bubble->onReleaseHold();
    f.Seconds(0.1f);
    EXPECT_NEAR(bubble->transform().localScale().x, 1.1f, 0.01f);
    f.Seconds(0.1f);
    EXPECT_NEAR(bubble->transform().localScale().x, 0.9f, 0.01f);
    f.Seconds(0.15f);
    EXPECT_NEAR(bubble->transform().localScale().x, 1.0f, 1e-3f);
}

// The unknown tier is tried while the cell is free and a known tier once it is taken, so each
// refusal has a single cause.
TEST(RewardBubble, NoBubbleIsLeftBehindWhenTheGridIsFullOrTheTierUnknown) {
    BubbleFixture f;
    MergeGrid& grid = f.MakeGrid({1, 1});
    EXPECT_EQ(AddBubble(grid, F::Crystal, 9), nullptr);
    ASSERT_NE(grid.Add(F::Crystal, 0), nullptr);
    EXPECT_EQ(AddBubble(grid, F::Crystal, 1), nullptr);
    f.Frames(1);
    EXPECT_EQ(f.Bubbles(), 0u);
}

TEST(RewardBubble, TheGamesCatalogueWrapsAnObjectInItsSeeThroughBubble) {
    BubbleFixture f;
    MergeGrid& grid = f.MakeGrid({2, 1});
    eng::TypeRegistry types;
    RegisterAppTypes(types);
    eng::AssetDatabase game(types);
    eng::AssetRef<SO_MergeDatas> catalogue = game.Load<SO_MergeDatas>("merge/MergeDatas");
    ASSERT_TRUE(catalogue);
    // From here bubbles come from the game's own catalogue instead of the fixture's small
    // template, so this checks the shipped prefab's references.
    SO_MergeDatas::SetInstance(catalogue.shared());
    BaseBubble* bubble = AddBubble(grid, F::Crystal, 1);
    ASSERT_NE(bubble, nullptr);
    ASSERT_TRUE(bubble->visualBubble);
    ASSERT_NE(bubble->visualObject(), nullptr);
    EXPECT_EQ(bubble->visualObject()->transform().parent(), &bubble->visualBubble->transform());
    EXPECT_FALSE(bubble->canBeSaved());
}

namespace menagerie {
// Sits outside the anonymous namespace, because a type in there would be a different one from any
// menagerie::BubbleSpawnerTestAccess the spawner names as a friend.
struct BubbleSpawnerTestAccess {
    static void Timing(BubbleSpawner& s, float firstDelay, float interval, int maxBubbles) {
        s._firstDelay = firstDelay;
        s._interval = interval;
        s._maxBubbles = maxBubbles;
    }
};
}  // namespace menagerie

TEST(BubbleSpawner, BringsOneBubbleAtATimeAfterItsDelayAndWaitsForRoom) {
    BubbleFixture f;
    MergeGrid& grid = f.MakeGrid({2, 1});
    BubbleSpawner* spawner = nullptr;
    {
        eng::Scene::LoadBatch batch(*f.scene);
        spawner = &f.scene->CreateObject("BubbleSpawner").AddComponent<BubbleSpawner>();
        spawner->grid.Reset(&grid);
        // A weight of 0 is never drawn.
        spawner->rewards = {{F::Crystal, 3, 0}, {F::Crystal, 1, 1}};
        // The first bubble is due at 1 s and later ones at 2 s intervals, with one alive at most.
        // The checks at 0.9 s and 1.1 s straddle the first.
        BubbleSpawnerTestAccess::Timing(*spawner, 1.0f, 2.0f, 1);
    }
    f.Seconds(0.9f);
    EXPECT_EQ(f.Bubbles(), 0u);
    f.Seconds(0.2f);
    ASSERT_EQ(f.Bubbles(), 1u);
    auto* bubble = dynamic_cast<BaseBubble*>(grid.GetSlot(0, 0, true)->gridObject());
    ASSERT_NE(bubble, nullptr);
    EXPECT_EQ(bubble->tier(), 1);
    f.Seconds(2.5f);
    EXPECT_EQ(f.Bubbles(), 1u) << "one at a time";
    // Its interval passed meanwhile: once the first has popped, the next comes at once.
    bubble->Pop();
    f.Frames(1);
    ASSERT_EQ(f.Bubbles(), 1u);
    // The popped crystal holds cell (0, 0), so the second bubble has to be in the other one.
    bubble = dynamic_cast<BaseBubble*>(grid.GetSlot(1, 0, true)->gridObject());
    ASSERT_NE(bubble, nullptr);
    bubble->Pop();  // two crystals: the grid is full
    // Longer than the interval, so a bubble is due and the full grid alone holds it back.
    f.Seconds(3.0f);
    EXPECT_EQ(f.Bubbles(), 0u) << "no room";
    grid.GetSlot(0, 0, true)->UnsetGridObject(true);
    f.Frames(2);
    EXPECT_EQ(f.Bubbles(), 1u) << "as soon as there is room";
}
