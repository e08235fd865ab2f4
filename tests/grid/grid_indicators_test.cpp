// The pieces around the haven bag's grids: the unlock buttons' text, the full-inventory marker,
// the bin, and the darkening of what cannot merge with the object picked up.
#include <gtest/gtest.h>

#include "game/core/currency_manager.h"
#include "game/grid/full_grid_indicator.h"
#include "game/grid/grid_manager.h"
#include "game/grid/merge_grid_slot_unlock_canvas.h"
#include "game/grid/trash_bin.h"
#include "game/merge/merge_grid_cursor.h"
#include "game/world/go_button.h"
#include "game/world/return_to_grid_trigger.h"
#include "grid/grid_fixture.h"
#include "scene/game_object.h"
#include "support/grid_test_access.h"
#include "ui/text.h"

namespace menagerie::test {
namespace {

TEST(SlotUnlockCanvas, ReadsOwnedOverNeededKeysAtOnceAndShowsOneOfferAtATime) {
    GridWorld w;
    CurrencyManager* currencies = nullptr;
    MergeGridSlotUnlockCanvas* canvas = nullptr;
    {
        // The canvas gets its three references before the batch closes and the first frame runs.
        eng::Scene::LoadBatch batch(*w.scene);
        currencies = &w.scene->CreateObject("Currencies").AddComponent<CurrencyManager>();
        eng::GameObject& root = w.scene->CreateObject("UnlockCanvas");
        canvas = &root.AddComponent<MergeGridSlotUnlockCanvas>();
        eng::GameObject& key = w.scene->CreateObject("UnlockKey", &root.transform());
        eng::GameObject& ad = w.scene->CreateObject("UnlockAd", &root.transform());
        canvas->unlockKey.Reset(&key);
        canvas->unlockAd.Reset(&ad);
        canvas->keyText.Reset(&w.scene->CreateObject("Count", &key.transform()).AddComponent<eng::Text>());
    }
    w.Frames(1);
    currencies->SetCurrency(CurrencyType::Key, 2);
    // With 2 keys owned and 5 needed the text reads "2/5" straight away: no frame runs between the
    // call and the check.
    canvas->SetKeyNeeded(5);
    EXPECT_EQ(canvas->keyText->text(), "2/5");
    // Only the currency changes here, the canvas is not called. The text must follow the manager
    // by itself, from "2/5" to "3/5".
    currencies->AddCurrency(CurrencyType::Key, 1);
    EXPECT_EQ(canvas->keyText->text(), "3/5");
    // Runs both ways in a row on one canvas, so the second pass also proves that the key offer is
    // hidden again when the ad offer comes up.
    for (const bool canUse : {true, false}) {
        canvas->CanUseKeyToUnlock(canUse);
        EXPECT_EQ(canvas->unlockKey->activeSelf(), canUse);
        EXPECT_EQ(canvas->unlockAd->activeSelf(), !canUse);
    }
}

TEST(FullGridIndicator, ShowsWhenTheInventoryIsFullOutExploringAndHidesOnTheReturn) {
    for (const bool full : {true, false}) {
        SCOPED_TRACE(full);
        GridWorld w;
        // Two slots: one monster leaves the grid half empty, the second fills it.
        MergeGrid& inventory = w.MakeGrid({2, 1}, "Inventory");
        FullGridIndicator* indicator = nullptr;
        {
            eng::Scene::LoadBatch batch(*w.scene);
            indicator = &w.scene->CreateObject("FullGridIndicator").AddComponent<FullGridIndicator>();
            indicator->inventory.Reset(&inventory);
        }
        w.Frames(1);
        w.Put(inventory, MergeFamily::MonsterPompom, 0, 0, 0);
        if (full) w.Put(inventory, MergeFamily::MonsterPompom, 0, 1, 0);
        EXPECT_FALSE(indicator->gameObject().activeSelf()) << "hidden from the start";
        // Exploration starts and ends through events raised on the classes, so no button or
        // trigger object is needed in this world.
        GoButton::onStartExploration();
        EXPECT_EQ(indicator->gameObject().activeSelf(), full);
        ReturnToGridTrigger::onReturnToGrid();
        EXPECT_FALSE(indicator->gameObject().activeSelf());
        // The rest needs a free slot at (1, 0), which only the pass with a single monster has.
        if (full) continue;
        // Filled on the grid: nothing; filled while exploring (a capture, a drop): shown.
        MergeGridObject* second =
            w.Put(inventory, MergeFamily::MonsterPompom, 0, 1, 0).GetComponentInParent<MergeGridObject>();
        EXPECT_FALSE(indicator->gameObject().activeSelf());
        // Frees the slot again, so this exploration starts with one of two slots taken and the
        // marker stays hidden.
        second->gridSlot()->UnsetGridObject(true);
        GoButton::onStartExploration();
        EXPECT_FALSE(indicator->gameObject().activeSelf());
        // The slot fills after the start event, and no further event is raised by hand: the marker
        // has to react to the grid's own change.
        w.Put(inventory, MergeFamily::MonsterPompom, 0, 1, 0);
        EXPECT_TRUE(indicator->gameObject().activeSelf());
        ReturnToGridTrigger::onReturnToGrid();
    }
}

// A team of two monsters, the manager with its cursor, and the bin with its mouth at the origin.
struct Bin {
    GridWorld w;
    MergeGrid* team = nullptr;
    GridManager* manager = nullptr;
    MergeGridCursor* cursor = nullptr;
    TrashBin* bin = nullptr;
    std::vector<MergeGridObject*> detected;
    // Declared last, so it disconnects first, while the list its callback writes to still exists.
    // The callback holds `this`, so a Bin must stay where it was built.
    eng::ScopedConnection watching;

    // `tutorialKey`: the saved tutorial step, if any.
    explicit Bin(const char* tutorialKey = "TUTORIAL_31") {
        // Saved before the manager and the bin exist, so the step is already in the store when
        // they start.
        if (tutorialKey) w.store->SetInt(tutorialKey, 1);
        team = &w.MakeGrid({3, 1});
        // Moves the team's slots ten units away from the mouth at the origin, far beyond reach, so
        // an object resting in its slot is not detected.
        team->transform().SetPosition({0, 0, 10});
        {
            eng::Scene::LoadBatch batch(*w.scene);
            eng::GameObject& m = w.scene->CreateObject("GridManager");
            cursor = &m.AddComponent<MergeGridCursor>();
            manager = &m.AddComponent<GridManager>();
            GridTestAccess::gridMonsterTeam(*manager).Reset(team);
            eng::GameObject& b = w.scene->CreateObject("TrashBin");
            bin = &b.AddComponent<TrashBin>();
            GridTestAccess::detectionOrigin(*bin).Reset(&w.scene->CreateObject("Mouth", &b.transform()));
            manager->bin.Reset(bin);
        }
        w.Frames(2);
        // Connected after the first two frames, so the list holds only what the test's own moves
        // cause.
        watching = bin->onDetectValidItemToTrash.Connect([this](MergeGridObject* o) { detected.push_back(o); });
    }
    MergeGridObject* At(int x) { return team->GetSlot(x, 0, false)->gridObject(); }
    void Press(MergeGridObject* o) {
        // The cursor takes hold of the object before the click goes out, so listeners find it
        // already held.
        MergeTestAccess::Grab(*cursor, o);
        cursor->onClick(o);
    }
    void HoldAt(MergeGridObject* o, float distance) {
        // The mouth lies at the origin, so the x coordinate alone is the distance to it. One frame
        // then lets the bin notice the move.
        o->transform().SetPosition({distance, 0, 0});
        w.Frames(1);
    }
    void Release() {
        // The held object is read first and handed to the listeners while the cursor still has it.
        // Only then does the cursor let go, and 30 frames give the outcome time to settle.
        MergeGridObject* held = cursor->currentHoldedObject();
        cursor->onRelease(held);
        MergeTestAccess::Release(*cursor);
        w.Frames(30);
    }
};

// The reach ends between 2.5, which is inside, and 2.6, which is outside. Of the five positions,
// 2.6 tells nothing, 2.5 tells the object, 2.4 nothing new, 2.6 tells null and 2.7 nothing new,
// which leaves exactly two entries.
TEST(TrashBin, TakesAnObjectLetGoWithinReachAndTellsOnceOnTheWayInAndOnceOut) {
    Bin b;
    ASSERT_TRUE(b.bin->gameObject().activeSelf()) << "the crystal step is done";
    MergeGridObject* pompom = b.At(1);
    ASSERT_NE(pompom, nullptr);
    b.Press(pompom);
    b.HoldAt(pompom, 2.6f);
    EXPECT_TRUE(b.detected.empty()) << "2.6 from the mouth is out of reach";
    b.HoldAt(pompom, 2.5f);
    b.HoldAt(pompom, 2.4f);
    b.HoldAt(pompom, 2.6f);
    b.HoldAt(pompom, 2.7f);
    EXPECT_EQ(b.detected, (std::vector<MergeGridObject*>{pompom, nullptr}));
    // The object was out of reach after 2.7, so it must be brought back in before the release can
    // count.
    b.HoldAt(pompom, 2.5f);
    b.Release();
    EXPECT_TRUE(b.team->GetSlot(1, 0, false)->IsEmpty());
    EXPECT_EQ(b.manager->CountMonsters(), 1);
    EXPECT_TRUE(b.w.Stored("TeamGrid").find(R"("famillyType":2)") == std::string::npos) << "saved without it";
}

TEST(TrashBin, NeverTakesTheLastMonsterAndAPressOnNothingForgetsTheLastObject) {
    Bin b;
    // Removes the Pompom, which leaves the monster at x = 0 as the only one.
    b.team->GetSlot(1, 0, false)->UnsetGridObject(true);
    b.w.Frames(1);
    MergeGridObject* last = b.At(0);
    ASSERT_NE(last, nullptr);
    b.Press(last);
    // Distance zero is right in the mouth, so distance cannot be why nothing is detected.
    b.HoldAt(last, 0.0f);
    EXPECT_TRUE(b.detected.empty()) << "the last monster is never in reach";
    b.Release();
    EXPECT_EQ(b.At(0), last);

    // Something in reach, then a press on nothing: the release does nothing.
    MergeGridObject* crystal = b.team->Add(MergeFamily::Crystal, 0, 2, 0);
    // The team still has a single monster, yet the crystal is detected: the protection is for the
    // last monster, not for the last few objects.
    b.Press(crystal);
    b.HoldAt(crystal, 1.0f);
    ASSERT_TRUE(b.bin->hasDetected());
    // Raised directly and not through Press, so the cursor keeps the crystal and Release still
    // hands it to the listeners. It survives only because the bin has forgotten it.
    b.cursor->onClick(nullptr);
    EXPECT_FALSE(b.bin->hasDetected());
    b.Release();
    EXPECT_EQ(b.At(2), crystal);
}

TEST(TrashBin, ShowsOnlyOnceTheTutorialReachedItsCrystalStepOrWasCompleted) {
    const std::vector<std::pair<const char*, bool>> cases = {
        {nullptr, false}, {"TUTORIAL_11", false}, {"TUTORIAL_31", true}, {"TUTORIAL_99991", true}};
    for (const auto& [key, shown] : cases) {
        SCOPED_TRACE(key ? key : "no step");
        // Each case builds its own world, since the step has to be in the store before the bin
        // starts. A null key saves no step.
        Bin b(key);
        EXPECT_EQ(b.bin->gameObject().activeSelf(), shown);
    }
}

TEST(GridManager, PickingAnObjectDarkensWhatCannotMergeWithItEitherWayAndTheReleaseOnlyThose) {
    Bin b;  // Fennominion (0,0) and Pompom (1,0), seeded
    MergeGridObject* fennominion = b.At(0);
    MergeGridObject* pompom = b.At(1);
    MergeGridObject* crystal0 = b.team->Add(MergeFamily::Crystal, 0, 2, 0);
    MergeGrid& inventory = b.w.MakeGrid({2, 1}, "Inventory");
    // Set after the manager has already started, so the inventory has to be looked up when an
    // object is picked.
    b.manager->gridInventoryInventory.Reset(&inventory);
    MergeGridObject* otherPompom = inventory.Add(MergeFamily::MonsterPompom, 0, 0, 0);
    MergeGridObject* crystal1 = inventory.Add(MergeFamily::Crystal, 1, 1, 0);
    ASSERT_TRUE(fennominion && pompom && crystal0 && otherPompom && crystal1);
    // Turns the manager's references into plain pointers in their own order, so the comparisons
    // below check the order as well as the contents.
    auto dimmed = [&] {
        std::vector<MergeGridObject*> out;
        for (const auto& ref : b.manager->dimmed()) out.push_back(ref.get());
        return out;
    };
    // Team grid first, then the inventory. A tier-0 crystal has no rule for monsters, but theirs take it.
    const std::vector<std::pair<MergeGridObject*, std::vector<MergeGridObject*>>> cases = {
        {pompom, {fennominion, crystal1}}, {crystal0, {crystal1}}, {nullptr, {}}};
    // With the Pompom held, the other tier-0 Pompom and the tier-0 crystal stay bright, while
    // Fennominion and the tier-1 crystal darken. With the tier-0 crystal held, only the tier-1
    // crystal does. With nothing held, nothing does.
    for (const auto& [held, expected] : cases) {
        b.Press(held);
        EXPECT_EQ(dimmed(), expected);
        // The held object was never moved from its slot, far from the mouth, so the bin leaves it
        // and the next case finds the same five objects.
        b.Release();
        EXPECT_TRUE(dimmed().empty());
    }
}

}  // namespace
}  // namespace menagerie::test
