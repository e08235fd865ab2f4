/*
 * Drives merges between objects standing in a grid of 3 by 1 cells and checks what the grid, the
 * events, the log and the save data show afterwards. Each test builds its own ObjectFixture, puts
 * objects in by family, tier and column, and then acts on the returned pointers. Cells change at
 * once inside the merge call, whereas saves, feedback tweens and the removal of merged objects
 * take frames, so tests step Frames before they look at those. A LogCapture has to exist before
 * the call whose message it should catch.
 */
#include <gtest/gtest.h>

#include "core/log.h"
#include "merge_fixture.h"
#include "renderdata/mesh_renderer.h"
#include "tween/tween.h"

using namespace menagerie;
using namespace menagerie::test;
using F = MergeFamily;

namespace {

// Crystal (4 tiers) and a monster family that takes crystals as partners.
struct ObjectFixture : MergeFixture {
    // One sub-family of four tiers, 0 to 3, so tier 3 is the last crystal.
    SO_MergeFamily& crystal = Add(MakeFamily(F::Crystal, {4}));
    SO_MergeFamily& fenno = Add(MakeFamily(F::MonsterFennominion, {3, 3}));
    MergeGrid* grid = nullptr;
    ObjectFixture() {
        // Only the monster gets a partner entry, which makes the rule one-way: a monster accepts a
        // crystal of its tier, a crystal does not accept a monster. The reversed merge test
        // depends on this.
        fenno.listAdditionalFamiliesYouCanMergeWith.push_back({F::Crystal, MergeConditions::Default});
        grid = &MakeGrid({3, 1}, "Objects");
    }
    // Gives null alike for a missing slot, an empty slot and an object that is not mergeable. A
    // null proves an empty cell only for columns that exist, 0 to 2.
    MergeGridObjectMergeable* At(int x) {
        MergeGridSlot* slot = grid->GetSlot(x, 0, true);
        return slot ? dynamic_cast<MergeGridObjectMergeable*>(slot->gridObject()) : nullptr;
    }
    // Callers use the pointer unchecked, so pass a registered family, a tier it has and a free
    // column from 0 to 2.
    MergeGridObjectMergeable* Put(F family, int tier, int x) {
        return dynamic_cast<MergeGridObjectMergeable*>(grid->Add(family, tier, x, 0));
    }
};

}  // namespace

TEST(MergeObjects, TwoEqualCrystalsMergeIntoTheReceiversCell) {
    ObjectFixture f;
    auto* giver = f.Put(F::Crystal, 1, 0);
    auto* receiver = f.Put(F::Crystal, 1, 1);
    // Lets the change made by the two Put calls settle first, so that the counter connected below
    // sees the merge alone.
    f.Frames(1);
    int saves = 0;
    f.grid->onSave.ConnectForever([&](MergeGrid*) { ++saves; });
    std::vector<std::string> events;
    giver->onMergeGive.ConnectForever([&](MergeGridObjectMergeable* g, MergeGridObjectMergeable* r) {
        // Turns the arguments into letters: "give GR" means that both pointers were the expected
        // ones, and a question mark shows which one was not.
        events.push_back(std::string("give ") + (g == giver ? "G" : "?") + (r == receiver ? "R" : "?"));
    });
    f.grid->onAddObject.ConnectForever([&](MergeGrid*, MergeGridObject*) { events.push_back("add"); });

    ASSERT_EQ(giver->CanMergeWith(receiver), ResultCanMergeWith::Yes);
    ASSERT_TRUE(giver->MergeWith(receiver, false));
    MergeGridObjectMergeable* made = f.At(1);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(made, receiver);
    EXPECT_EQ(made->family(), F::Crystal);
    EXPECT_EQ(made->tier(), 2);
    EXPECT_EQ(f.At(0), nullptr);
    // Both notices arrive inside MergeWith, before a frame has passed, and the giver's comes
    // before the new object enters the grid.
    EXPECT_EQ((std::vector<std::string>{"give GR", "add"}), events);
    // The merge leaves a mark on the grid, and one frame later the mark is gone and the save count
    // is 1. Emptying one cell and refilling the other thus costs a single save.
    EXPECT_TRUE(f.grid->hasObjectsChanged);

    f.Frames(1);
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(f.grid->hasObjectsChanged);
    f.Frames(10);  // the feedback ends and takes both away
    // Giver and receiver left their cells during the merge, so their later removal must not cause
    // a second save.
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(f.grid->GetMergeGridObjects(), (std::vector<MergeGridObject*>{made}));
    EXPECT_EQ(f.scene->FindObjectsOfType<MergeGridObject>().size(), 1u);
    // The matrix takes the row first: (0, 1) is the cell at x 1, y 0.
    EXPECT_EQ(f.grid->CreateSave().matrixSave(0, 1).objectSave.tier, 2);
}

TEST(MergeObjects, TheResultTakesTheReceiversCellAndALockedCellTakesNoResult) {
    ObjectFixture f;
    auto* giver = f.Put(F::Crystal, 1, 0);
    auto* receiver = f.Put(F::Crystal, 1, 1);
    ASSERT_TRUE(giver->MergeWith(receiver, false));
    EXPECT_EQ(receiver->gridSlot(), nullptr) << "out of its cell at once, not left under it";
    EXPECT_EQ(f.At(1)->gridSlot(), f.grid->GetSlot(1, 0, true));
    f.Frames(10);
    EXPECT_EQ(f.grid->GetMergeGridObjects().size(), 1u);

    // The first merge left a tier-2 crystal at x 1. This twin has the same tier and would merge
    // with it, so the lock is the one reason for the refusal.
    auto* twin = f.Put(F::Crystal, 2, 2);
    f.grid->GetSlot(2, 0, true)->SetIsLocked(true);
    eng::LogCapture log;
    EXPECT_FALSE(f.At(1)->MergeWith(twin, false));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "is in a locked cell, no merge"));
    // Gives any feedback started by mistake the time to take an object away before both cells are
    // checked.
    f.Frames(10);
    EXPECT_EQ(f.At(2), twin);
    EXPECT_EQ(f.At(1)->tier(), 2);
}

TEST(MergeObjects, AReversedMergeUsesTheReceiversRuleAndCell) {
    ObjectFixture f;
    auto* crystal = f.Put(F::Crystal, 0, 0);
    auto* monster = f.Put(F::MonsterFennominion, 0, 2);
    // The tiers are equal at 0, so the difference lies in who is asked: the crystal has no entry
    // for the monster, the monster has one for the crystal.
    EXPECT_EQ(crystal->CanMergeWith(monster), ResultCanMergeWith::No);
    EXPECT_EQ(monster->CanMergeWith(crystal), ResultCanMergeWith::Yes);
    MergeGridObjectMergeable *spawned = nullptr, *giver = nullptr, *receiver = nullptr;
    // The object that will fire onSpawnedViaMerge does not exist yet, so the listener is attached
    // when it enters the grid. This works because the add notice comes before the spawn notice.
    f.grid->onAddObject.ConnectForever([&](MergeGrid*, MergeGridObject* o) {
        if (auto* m = dynamic_cast<MergeGridObjectMergeable*>(o))
            m->onSpawnedViaMerge.ConnectForever(
                [&](auto* n, auto* g, auto* r) { spawned = n, giver = g, receiver = r; });
    });
    // With true, the receiver's family decides the result: the monster rises from tier 0 to 1 in
    // its own cell at x 2. The roles stay as called, so the crystal is still reported as the
    // giver.
    ASSERT_TRUE(crystal->MergeWith(monster, true));
    EXPECT_EQ(f.At(0), nullptr);
    ASSERT_NE(f.At(2), nullptr);
    EXPECT_EQ(f.At(2)->family(), F::MonsterFennominion);
    EXPECT_EQ(f.At(2)->tier(), 1);
    EXPECT_EQ(spawned, f.At(2));
    EXPECT_EQ(giver, crystal);
    EXPECT_EQ(receiver, monster);
}

TEST(MergeObjects, AResultThatCannotBeMadeLeavesBothInPlace) {
    ObjectFixture f;
    // The crystal family continues into a family that has no grid object template: only the
    // crystals have their own, the catalogue has none.
    MergeTestAccess::prefabBaseObject(f.crystal) = f.Template<MergeGridObjectMergeable>("GridObject");
    f.crystal.hasNextFamily = true;
    f.crystal.nextFamily = F::Egg;
    f.Add(f.MakeFamily(F::Egg, {2}));
    f.datas->prefabBaseGridObject.Reset();
    // The crystals' own template lets these two be made although the catalogue's is gone. Tier 3
    // is their last, so the rule leads on to Egg tier 0, for which no template is left.
    auto* a = f.Put(F::Crystal, 3, 0);
    auto* b = f.Put(F::Crystal, 3, 1);
    f.Frames(1);
    // Compared again at the end, to show that no save with an emptied cell was written in the
    // meantime.
    const std::string stored = f.Stored("Objects");
    // The rule says Yes even though the result cannot be created. That comes out in MergeWith,
    // which then has to leave both objects in their cells and alive.
    ASSERT_EQ(a->CanMergeWith(b), ResultCanMergeWith::Yes);
    eng::LogCapture log;
    EXPECT_FALSE(a->MergeWith(b, false));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Crystal3 and Crystal3 give no object that can be made"));
    f.Frames(10);
    EXPECT_EQ(f.At(0), a);
    EXPECT_EQ(f.At(1), b);
    EXPECT_EQ(a->gridSlot(), f.grid->GetSlot(0, 0, true));
    EXPECT_FALSE(a->IsDestroyed());
    EXPECT_FALSE(b->IsDestroyed());
    EXPECT_EQ(f.Stored("Objects"), stored);
}

TEST(MergeObjects, DestroyingAnObjectFreesItsCell) {
    ObjectFixture f;
    auto* crystal = f.Put(F::Crystal, 2, 1);
    f.Frames(1);
    f.scene->Destroy(crystal->gameObject());
    // Time for the destruction to take effect and for the freed cell to be stored.
    f.Frames(2);
    EXPECT_TRUE(f.grid->GetSlot(1, 0, true)->IsEmpty());
    EXPECT_EQ(f.grid->CreateSave().matrixSave(0, 1).isEmpty, true);
    // The other two cells were empty from the start, so no cell may be stored as occupied. Reading
    // the store covers what was really written, not just what CreateSave would build now.
    EXPECT_TRUE(f.store->GetString("Objects1").find("\"isEmpty\":false") == std::string::npos);
}

TEST(MergeObjects, FamilyNoneIsReportedAndMergesWithNothing) {
    ObjectFixture f;
    auto* a = f.Put(F::Crystal, 0, 0);
    auto* b = f.Put(F::Crystal, 0, 1);
    // Two tier-0 crystals would merge. Overwriting one family after placement makes None the sole
    // reason for the No.
    a->SetFamily(F::None);
    eng::LogCapture log;
    EXPECT_EQ(a->CanMergeWith(b), ResultCanMergeWith::No);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "ObjectMergeable : family is None, is it normal ? GridObject"));
}

TEST(MergeObjects, EvolveAndNextEvolution) {
    ObjectFixture f;
    auto* a = f.Put(F::Crystal, 1, 0);
    f.Frames(1);
    int saves = 0;
    f.grid->onSave.ConnectForever([&](MergeGrid*) { ++saves; });
    // The Ref turns false once its object is destroyed, where a raw pointer would dangle.
    eng::Ref<eng::GameObject> oldVisual(a->visualObject());
    ASSERT_NE(a->Evolve(), nullptr);
    EXPECT_EQ(a->tier(), 2);
    EXPECT_EQ(a->visualObject()->name(), "Crystal_2");
    f.Frames(1);
    EXPECT_EQ(saves, 1) << "a tier change is a change of the cell";
    EXPECT_FALSE(oldVisual) << "the old tier's visual is gone";
    EXPECT_EQ(a->visualTransform().children().size(), 1u);

    // Past the last tier there is no visual: nothing changes.
    ASSERT_NE(a->Evolve(), nullptr);
    {
        eng::LogCapture log;
        EXPECT_EQ(a->Evolve(), nullptr);
        EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "No prefab of tier 4 in mergeFamilly Crystal"));
    }
    EXPECT_EQ(a->tier(), 3);
    ASSERT_NE(a->visualObject(), nullptr);
    EXPECT_EQ(a->visualObject()->name(), "Crystal_3");
    // Back to tier 2, so that a next tier exists for the call below.
    a->SetTier(2);

    // Evolve changes the object in its cell; this hands back a tier-3 object that stands in no
    // cell.
    MergeGridObjectMergeable* next = a->GetNextEvolution();
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->tier(), 3);
    EXPECT_EQ(next->gridSlot(), nullptr);
}

TEST(MergeObjects, DimmingAndRestoringGivesTheColourBack) {
    ObjectFixture f;
    auto* a = f.Put(F::Crystal, 0, 0);
    eng::GameObject& shard = *a->visualObject();
    shard.AddComponent<eng::MeshRenderer>().material()->SetColor({0.8f, 0.4f, 0.2f, 0.5f});
    eng::GameObject& hidden = f.scene->CreateObject("Hidden", &shard.transform());
    hidden.AddComponent<eng::MeshRenderer>().material()->SetColor({0.1f, 0.6f, 0.3f, 1.0f});
    hidden.SetActive(false);
    // Passing true includes inactive objects. Index 0 is the shard's renderer, index 1 the hidden
    // child's.
    const auto all = shard.GetComponentsInChildren<eng::MeshRenderer>(true);
    ASSERT_EQ(all.size(), 2u);
    // Dimming halves the colour channels: 0.8 becomes 0.4, 0.4 becomes 0.2, and the hidden child's
    // 0.6 becomes 0.3.
    a->ChangeToNotMergeableColor();
    EXPECT_NEAR(all[0]->material()->color().r, 0.4f, 1e-5f);
    EXPECT_NEAR(all[0]->material()->color().g, 0.2f, 1e-5f);
    EXPECT_NEAR(all[1]->material()->color().g, 0.3f, 1e-5f) << "inactive renderers too";
    a->ChangeToMergeableColor();
    const eng::color back = all[0]->material()->color();
    EXPECT_NEAR(back.r, 0.8f, 1e-5f);
    EXPECT_NEAR(back.g, 0.4f, 1e-5f);
    EXPECT_NEAR(back.b, 0.2f, 1e-5f);
    EXPECT_EQ(back.a, 0.5f) << "the alpha is kept";
    EXPECT_NEAR(all[1]->material()->color().g, 0.6f, 1e-5f);
}

TEST(MergeObjects, HoverAndReleaseFeedbackScaleTheVisual) {
    ObjectFixture f;
    // held and twin are equal and can merge, while other is two tiers higher and cannot, which
    // gives one hover of each kind.
    auto* held = f.Put(F::Crystal, 1, 0);
    auto* twin = f.Put(F::Crystal, 1, 1);
    auto* other = f.Put(F::Crystal, 3, 2);
    eng::Transform& twinVisual = twin->visualTransform();
    eng::Transform& otherVisual = other->visualTransform();

    other->onIsHoveredByGridObject.Invoke(held);
    EXPECT_TRUE(other->isHovered());
    f.Frames(20);
    EXPECT_EQ(otherVisual.localScale(), eng::vec3(1.0f)) << "cannot merge: no change";
    other->onStoppedBeingHovered.Invoke();
    EXPECT_FALSE(eng::IsTweening(otherVisual)) << "already at 1: no tween";

    twin->onIsHoveredByGridObject.Invoke(held);
    // Twenty frames are about 0.33 s, enough for the growth to 1.35 to finish.
    f.Frames(20);
    EXPECT_NEAR(twinVisual.localScale().x, 1.35f, 1e-4f);
    twin->onStoppedBeingHovered.Invoke();
    EXPECT_TRUE(eng::IsTweening(twinVisual));
    f.Frames(20);
    EXPECT_NEAR(twinVisual.localScale().x, 1.0f, 1e-4f);

    // Let go: back into the cell with a small bounce of the visual.
    held->transform().SetPosition({5, 1, 5});
    // The object itself snaps back to its cell's origin within this call; just the visual is
    // animated, so the position is checked without a frame in between.
    held->onReleaseHold.Invoke();
    EXPECT_EQ(held->transform().localPosition(), eng::vec3(0.0f));
    // About 0.1 s in, the visual is still below full size; twenty frames later it has settled at
    // 1.
    f.Frames(6);
    EXPECT_LT(held->visualTransform().localScale().x, 1.0f);
    f.Frames(20);
    EXPECT_NEAR(held->visualTransform().localScale().x, 1.0f, 1e-4f);
}

TEST(MergeObjects, MergeFeedbackTakesGiverAndReceiverAwayAndPopsTheNewObject) {
    ObjectFixture f;
    auto* giver = f.Put(F::Crystal, 0, 0);
    auto* receiver = f.Put(F::Crystal, 0, 2);
    // Both objects are destroyed during the test, so their end is read through these Refs. The raw
    // pointers must not be used after that.
    eng::Ref<MergeGridObject> g(giver), r(receiver);
    ASSERT_TRUE(giver->MergeWith(receiver, false));
    MergeGridObject* made = f.At(2);
    // The new object is in its cell at once but starts at scale 0. The pop scales its own
    // transform, not the visual's as hovering does.
    EXPECT_EQ(made->transform().localScale(), eng::vec3(0.0f));
    f.Frames(2);  // 0.033 s: both still there, the giver on its way
    EXPECT_TRUE(g && r);
    // The giver starts at x -1, so a larger value shows it moving toward the receiver's column.
    EXPECT_GT(giver->transform().position().x, -1.0f);
    f.Frames(4);  // 0.1 s: past both delays
    EXPECT_FALSE(g) << "gone when its shrink ends";
    EXPECT_FALSE(r) << "gone 0.05 s after the merge";
    f.Frames(4);
    EXPECT_GT(made->transform().localScale().x, 1.0f) << "the pop overshoots";
    f.Frames(20);
    EXPECT_NEAR(made->transform().localScale().x, 1.0f, 1e-4f);
}
