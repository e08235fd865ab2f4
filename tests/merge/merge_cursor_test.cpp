/*
 * Drives the merge grid cursors the way a finger would and checks what ends up in the cells, which
 * events fire and what gets stored. The fixtures build a grid under a camera, turn cell
 * coordinates into screen points, place the hand there, run a frame and then call OnClick,
 * OnHoldClick or OnReleaseClick directly. That order matters, as the cursor reads the hand's
 * position when it is called. Listeners append to a shared list of events, so tests can compare
 * their order. The first part uses the plane cursor on one grid, the later part a slot-collision
 * cursor across two, with a query test between them.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "camera/camera.h"
#include "core/log.h"
#include "game/merge/merge_grid_cursor.h"
#include "game/merge/merge_grid_cursor_slot_collision.h"
#include "game/merge/merge_query.h"
#include "merge_fixture.h"
#include "physics/collider.h"
#include "ui/canvas.h"
#include "ui/event_system.h"
#include "ui/image.h"
#include "ui/rect_transform.h"

using namespace menagerie;
using namespace menagerie::test;
using F = MergeFamily;

namespace {

// A 3 x 2 grid seen from above, the plane cursor working on it. The grid parent is centred, so
// cell (x, y) lies at world (x - 1, 0, y) and cell (1, 0) sits on the world origin.
struct CursorFixture : MergeFixture {
    // The scene creates these objects; the fixture just points at them and does not delete them.
    MergeGrid* grid = nullptr;
    MergeGridCursor* cursor = nullptr;
    eng::Camera* cam = nullptr;
    // Filled in call order by the listeners below; tests clear it when the setup or an earlier
    // gesture would blur the comparison.
    std::vector<std::string> events;

    // The camera stands over the middle of the two rows (z = 0.5). It looks 0.001 further along z
    // because a view straight down would be parallel to the usual up vector and leave the roll
    // undefined.
    explicit CursorFixture(eng::vec3 cameraAt = {0, 10, 0.5f}, eng::vec3 lookAt = {0, 0, 0.501f}) {
        Add(MakeFamily(F::Crystal, {4}));
        Add(MakeFamily(F::CubeTest, {3, 2}));
        eng::GameObject& c = scene->CreateObject("Camera");
        c.tag = "MainCamera";
        cam = &c.AddComponent<eng::Camera>();
        c.transform().SetPosition(cameraAt);
        c.transform().LookAt(lookAt);
        grid = &MakeGrid({3, 2}, "Cursor");
        cursor = &scene->CreateObject("Cursor").AddComponent<MergeGridCursor>();
        cursor->SetMergeGrid(grid);
        // The listeners capture `this` and stay connected, so the fixture must keep its address
        // and must not be copied or moved.
        cursor->onClick.ConnectForever(
            [this](MergeGridObject* o) { events.push_back(std::string("click ") + Name(o)); });
        cursor->onRelease.ConnectForever(
            [this](MergeGridObject* o) { events.push_back(std::string("release ") + Name(o)); });
        Frames(1);
    }

    // The cursor reports null when a press or release concerns no object, hence the "null" name.
    static std::string Name(const MergeGridObject* o) {
        return o ? ToString(o->family()) + std::to_string(o->tier()) : "null";
    }
    // Places an object and records its own signals. The name is copied at this moment, so later
    // events still carry the family and tier the object was placed with. Add has to succeed, as
    // its result is used at once.
    MergeGridObject* Put(F family, int tier, int x, int y) {
        MergeGridObject* o = grid->Add(family, tier, x, y);
        const std::string name = Name(o);
        o->onReleaseClick.ConnectForever([this, name] { events.push_back("tap " + name); });
        o->onReleaseHold.ConnectForever([this, name] { events.push_back("releaseHold " + name); });
        o->onGrab.ConnectForever([this, name] { events.push_back("grab " + name); });
        return o;
    }
    // The coordinates have to lie inside the grid, because the slot is dereferenced; an empty cell
    // gives null.
    MergeGridObject* At(int x, int y) { return grid->GetSlot(x, y, true)->gridObject(); }
    eng::vec2 Screen(eng::vec3 world) const {
        const eng::vec3 s = cam->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // Fractions and cells beyond the edge are allowed. (0.2, 0) is a fifth of a cell right of cell
    // (0, 0), and (4, 0) lies past the last column.
    eng::vec2 CellOnScreen(float x, float y) const { return Screen({x - 1.0f, 0.0f, y}); }

    // The frame runs between moving the hand and OnClick, so the press is handled with the new
    // position already in place.
    void Press(eng::vec2 at) {
        hand->position = at;
        Frames(1);
        cursor->OnClick();
    }
    // One hold call per frame at an unchanged point, for tests that check that something happens
    // once and not on each frame.
    void Hold(eng::vec2 at, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            hand->position = at;
            Frames(1);
            cursor->OnHoldClick();
        }
    }
    void Release(eng::vec2 at) {
        hand->position = at;
        Frames(1);
        cursor->OnReleaseClick();
    }
    // Press on one cell, move in steps to a screen point, let go there.
    void Drag(eng::vec2 from, eng::vec2 to, int steps = 10) {
        // The last step (i = steps) already lies on `to`, so the release adds no movement of its
        // own. The cast keeps i / steps from being an integer division, which would give 0 until
        // the last step.
        Press(from);
        for (int i = 1; i <= steps; ++i) Hold(from + (to - from) * (static_cast<float>(i) / steps));
        Release(to);
    }
};

}  // namespace

TEST(MergeCursor, FingerToCellRoundsHalfToEven) {
    CursorFixture f;
    // Rounding comes after the shift by the centred parent: x = -0.5 is 0.5 in cells and goes to
    // the even 0, while x = 0.5 is 1.5 and goes to 2. Nothing is clamped: z = 1.5 gives row 2 of a
    // two-row grid, and x = -1.6 gives column -1.
    struct Case {
        float x, z;
        eng::ivec2 cell;
    } cases[] = {{-1.0f, 0.0f, {0, 0}}, {0.49f, 0.2f, {1, 0}}, {-0.5f, 0.5f, {0, 0}},
                 {0.5f, 1.5f, {2, 2}},  {1.0f, 1.0f, {2, 1}},  {-1.6f, 0.0f, {-1, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(MergeGridCursor::WorldToCell(*f.grid, {c.x, 0.0f, c.z}), c.cell) << c.x << "," << c.z;
    f.hand->position = f.CellOnScreen(2, 1);
    f.Frames(1);
    // Asserted first, because the next line dereferences the optional.
    ASSERT_TRUE(MergeTestAccess::MouseToCellPos(*f.cursor, *f.grid).has_value());
    EXPECT_EQ(*MergeTestAccess::MouseToCellPos(*f.cursor, *f.grid), eng::ivec2(2, 1));
    EXPECT_FALSE(f.cursor->IsCursorOutOfGrid());
    // Column 3 is one past the last column of a grid three wide.
    f.hand->position = f.CellOnScreen(3, 1);
    f.Frames(1);
    EXPECT_TRUE(f.cursor->IsCursorOutOfGrid());
}

TEST(MergeCursor, ATapReportsToTheObjectAndMovesNothing) {
    CursorFixture f;
    MergeGridObject* a = f.Put(F::Crystal, 1, 0, 0);
    // A twin right beside the tapped object: if the tap were taken for a drop to the side, the two
    // would merge and its tier would change.
    f.Put(F::Crystal, 1, 1, 0);
    const eng::vec2 at = f.CellOnScreen(0, 0);
    f.Press(at);
    EXPECT_EQ(f.cursor->currentHoldedObject(), a);
    // Within the dead zone (0.2 of a cell) the object does not follow.
    f.Hold(f.CellOnScreen(0.2f, 0.0f), 5);
    EXPECT_EQ(a->transform().localPosition(), eng::vec3(0.0f));
    f.Release(f.CellOnScreen(0.2f, 0.0f));  // let go still inside the dead zone
    // The grab is told at the press, before any movement. On release the cursor's own signal comes
    // first, then the object's tap, then its releaseHold.
    EXPECT_EQ((std::vector<std::string>{"grab Crystal1", "click Crystal1", "release Crystal1", "tap Crystal1",
                                        "releaseHold Crystal1"}),
              f.events);
    EXPECT_EQ(f.At(0, 0), a);
    EXPECT_EQ(f.At(1, 0)->tier(), 1);
    EXPECT_FALSE(f.cursor->isHoldingObject());
}

TEST(MergeCursor, AFlickPastTheDeadZoneWithinOneFrameIsADropNotATap) {
    CursorFixture f;
    f.Put(F::Crystal, 1, 0, 0);
    f.Put(F::Crystal, 1, 1, 0);
    MergeGridObject* b = f.Put(F::Crystal, 2, 0, 1);
    // Held frames inside the dead zone, then the release lands on the twin a cell away.
    f.Press(f.CellOnScreen(0, 0));
    f.Hold(f.CellOnScreen(0.1f, 0.0f), 2);
    // The last held point was 0.1 of a cell away, so the cursor has to measure the dead zone again
    // from the release point, here a full cell away.
    f.Release(f.CellOnScreen(1, 0));
    // Gives the merge time to finish before the cells are read.
    f.Frames(10);
    EXPECT_EQ(f.At(0, 0), nullptr);
    ASSERT_NE(f.At(1, 0), nullptr);
    EXPECT_EQ(f.At(1, 0)->tier(), 2) << "merged";
    // Press and release alone, no hold frame at all: into the free cell.
    f.events.clear();
    f.Press(f.CellOnScreen(0, 1));
    // There was no hold call, so the cursor has nothing but the press and release points to tell
    // this drop from a tap.
    f.Release(f.CellOnScreen(2, 1));
    EXPECT_EQ(f.At(2, 1), b);
    EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "tap Crystal2"), 0);
}

TEST(MergeCursor, AReleaseMergesWhereOnlyTheTargetsRuleAccepts) {
    CursorFixture f;
    SO_MergeFamily& fenno = f.Add(f.MakeFamily(F::MonsterFennominion, {3, 3}));
    // The permission is one-sided: this family lists Crystal, while Crystal does not list it back.
    fenno.listAdditionalFamiliesYouCanMergeWith.push_back({F::Crystal, MergeConditions::Default});
    auto* crystal = dynamic_cast<MergeGridObjectMergeable*>(f.Put(F::Crystal, 1, 0, 0));
    auto* monster = dynamic_cast<MergeGridObjectMergeable*>(f.Put(F::MonsterFennominion, 1, 2, 0));
    // Both answers are asserted up front. If Crystal accepted the monster too, the drag would
    // merge without asking the target's rule and prove nothing about it.
    ASSERT_EQ(crystal->CanMergeWith(monster), ResultCanMergeWith::No);
    ASSERT_EQ(monster->CanMergeWith(crystal), ResultCanMergeWith::Yes);
    f.Drag(f.CellOnScreen(0, 0), f.CellOnScreen(2, 0));
    f.Frames(10);
    EXPECT_EQ(f.At(0, 0), nullptr);
    ASSERT_NE(f.At(2, 0), nullptr);
    // The result takes the family of the target, whose rule accepted, and goes from tier 1 to 2 in
    // the target's cell.
    EXPECT_EQ(f.At(2, 0)->family(), F::MonsterFennominion);
    EXPECT_EQ(f.At(2, 0)->tier(), 2);
}

TEST(MergeCursor, DragMovesIntoAFreeCellAndMergesWithATwin) {
    CursorFixture f;
    MergeGridObject* a = f.Put(F::Crystal, 1, 0, 0);
    f.Put(F::Crystal, 1, 2, 1);
    f.Frames(1);

    f.Press(f.CellOnScreen(0, 0));
    // Ten steps take the finger from cell 0 to cell 1, which is world x = 0, so the object has to
    // have left its start at x = -1.
    for (int i = 1; i <= 10; ++i) f.Hold(f.CellOnScreen(0.1f * i, 0.0f));
    // The held object follows the finger above the grid.
    EXPECT_NEAR(a->transform().position().x, 0.0f, 0.15f);
    EXPECT_NEAR(a->transform().position().y, 1.0f, 0.15f);
    f.Release(f.CellOnScreen(1, 0));
    EXPECT_EQ(f.At(1, 0), a);
    EXPECT_EQ(f.At(0, 0), nullptr);
    EXPECT_EQ(a->transform().localPosition(), eng::vec3(0.0f));
    f.Frames(1);
    // The save lists rows of cells: the first entry is cell (0, 0), now empty, the second is cell
    // (1, 0) with the moved object. Crystal is stored as the number 12.
    EXPECT_NE(
        f.Stored("Cursor").find(
            R"({"listCells":[{"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}},{"isEmpty":false,"objectSave":{"tier":1,"famillyType":12}})"),
        std::string::npos);

    f.Drag(f.CellOnScreen(1, 0), f.CellOnScreen(2, 1));
    f.Frames(10);
    EXPECT_EQ(f.At(1, 0), nullptr);
    ASSERT_NE(f.At(2, 1), nullptr);
    EXPECT_EQ(f.At(2, 1)->tier(), 2);
    // The end of the save: cell (2, 1) closes a row of 3 cells, and that row closes a list of 2
    // rows.
    EXPECT_NE(f.Stored("Cursor").find(
                  R"({"isEmpty":false,"objectSave":{"tier":2,"famillyType":12}}],"Count":3}],"Count":2}})"),
              std::string::npos);
    // Both merged objects are gone and one new object stands in their place.
    EXPECT_EQ(f.grid->GetMergeGridObjects().size(), 1u);
}

TEST(MergeCursor, DropsThatChangeNothingSnapBack) {
    // The target is worked out by a function because the screen point needs the camera of the
    // fixture built for that case. The own-cell case goes 0.4 of a cell sideways: beyond the dead
    // zone, so it is no tap, yet still rounding to column 0.
    struct Case {
        const char* name;
        eng::vec2 (*to)(CursorFixture&);
    } cases[] = {
        {"outside the grid", [](CursorFixture& f) { return f.CellOnScreen(4, 0); }},
        {"onto a locked cell", [](CursorFixture& f) { return f.CellOnScreen(1, 1); }},
        {"onto its own cell", [](CursorFixture& f) { return f.CellOnScreen(0.4f, 1.0f); }},
        {"onto an object it cannot merge with", [](CursorFixture& f) { return f.CellOnScreen(2, 1); }},
    };
    for (const Case& c : cases) {
        CursorFixture f;
        MergeGridObject* a = f.Put(F::Crystal, 1, 0, 1);
        f.Put(F::CubeTest, 1, 2, 1);
        f.grid->GetSlot(1, 1, true)->SetIsLocked(true);
        f.Frames(1);
        // Taken after a frame, so the objects just placed are already in the stored text and a
        // later difference can only come from the drag.
        const std::string stored = f.Stored("Cursor");
        f.events.clear();
        f.Drag(f.CellOnScreen(0, 1), c.to(f));
        EXPECT_EQ(f.At(0, 1), a) << c.name;
        EXPECT_EQ(a->transform().localPosition(), eng::vec3(0.0f)) << c.name;
        EXPECT_EQ(f.events.back(), "releaseHold Crystal1") << c.name;
        EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "tap Crystal1"), 0) << c.name;
        // Gives a save caused by the drop the time to reach the store before the comparison.
        f.Frames(2);
        EXPECT_EQ(f.Stored("Cursor"), stored) << c.name;
    }
}

TEST(MergeCursor, PressesOnNothingPickNothingUp) {
    CursorFixture f;
    f.Put(F::Crystal, 0, 1, 1);
    // Locked after the object was put there, so the cell is filled and locked at once.
    f.grid->GetSlot(1, 1, true)->SetIsLocked(true);  // an object in a locked cell stays put
    f.Press(f.CellOnScreen(0, 0));
    f.Release(f.CellOnScreen(0, 0));
    f.Press(f.CellOnScreen(1, 1));
    f.Release(f.CellOnScreen(1, 1));
    f.Press(f.CellOnScreen(5, 5));
    f.Release(f.CellOnScreen(5, 5));
    // An empty cell, a locked cell and a point outside the grid look the same to listeners: null
    // on press and null on release. No grab from the locked object appears.
    EXPECT_EQ((std::vector<std::string>{"click null", "release null", "click null", "release null", "click null",
                                        "release null"}),
              f.events);
}

TEST(MergeCursor, AFingerThatMissesThePlaneIsOutsideTheGrid) {
    // A camera low over the grid: the top of the screen looks at the sky.
    CursorFixture f({0, 1, -6}, {0, 0.8f, 0});
    // A missed ray that came back as the zero vector would read as cell (1, 0). This object stands
    // there so that such a press would pick something up.
    f.Put(F::Crystal, 0, 1, 0);  // on the world origin
    MergeGridObject* a = f.Put(F::Crystal, 2, 0, 0);
    // Screen y counts from the top, so 5 is close to the upper edge, above the horizon of this
    // nearly level camera.
    const eng::vec2 sky{270.0f, 5.0f};
    f.hand->position = sky;
    f.Frames(1);
    ASSERT_FALSE(MergeTestAccess::GetMouseToPlanePos(*f.cursor, f.grid->plane()).has_value());
    EXPECT_TRUE(f.cursor->IsCursorOutOfGrid());

    f.Press(sky);
    EXPECT_FALSE(f.cursor->isHoldingObject());
    f.Release(sky);

    // A drag released in the sky snaps back instead of landing in the origin's cell.
    f.grid->GetSlot(1, 0, true)->UnsetGridObject(true);
    f.Drag(f.CellOnScreen(0, 0), sky);
    EXPECT_EQ(f.At(0, 0), a);
    EXPECT_EQ(f.At(1, 0), nullptr);
}

TEST(MergeCursor, HoverFollowsTheFingerAndStaysWhenItLeavesTheGrid) {
    CursorFixture f;
    f.Put(F::Crystal, 1, 0, 0);
    MergeGridObject* b = f.Put(F::Crystal, 1, 1, 0);
    MergeGridObject* c = f.Put(F::CubeTest, 0, 2, 0);
    int hovered = 0, stopped = 0;
    MergeGridObject* hoveredBy = nullptr;
    b->onIsHoveredByGridObject.ConnectForever([&](MergeGridObject* o) { ++hovered, hoveredBy = o; });
    b->onStoppedBeingHovered.ConnectForever([&] { ++stopped; });

    f.Press(f.CellOnScreen(0, 0));
    // Far enough to start the drag (0.4 against a dead zone of 0.2), but still rounding to the
    // object's own cell.
    f.Hold(f.CellOnScreen(0.4f, 0.0f));
    EXPECT_EQ(f.cursor->currentHoveredObject(), nullptr) << "its own cell";
    f.Hold(f.CellOnScreen(1, 0), 3);
    EXPECT_EQ(hovered, 1) << "told once, not every frame";
    // The dragged object still belongs to cell (0, 0); a drag does not change the cells before the
    // release.
    EXPECT_EQ(hoveredBy, f.At(0, 0));
    EXPECT_TRUE(b->isHovered());
    // Row 3 does not exist. Leaving the grid neither ends the hover nor reports a stop; moving on
    // to another object does.
    f.Hold(f.CellOnScreen(1, 3), 2);  // off the grid
    EXPECT_EQ(f.cursor->currentHoveredObject(), b);
    EXPECT_EQ(stopped, 0);
    f.Hold(f.CellOnScreen(2, 0));
    EXPECT_EQ(stopped, 1);
    EXPECT_FALSE(b->isHovered());
    EXPECT_EQ(f.cursor->currentHoveredObject(), c);
    f.Hold(f.CellOnScreen(1, 0), 2);
    EXPECT_EQ(hovered, 2) << "hovered anew";
    f.Hold(f.CellOnScreen(2, 0));
    // Released off the grid while c is still hovered: the end of the drag has to clear the hover
    // even though no cell lies under the finger.
    f.Release(f.CellOnScreen(1, 5));
    EXPECT_EQ(f.cursor->currentHoveredObject(), nullptr);
    EXPECT_FALSE(c->isHovered());
}

TEST(MergeCursor, HoveringATwinAsksTheRuleAndStartsItsTweenOnce) {
    CursorFixture f;
    // A family at its end that names no next family: each asking of the rule warns.
    SO_MergeFamily& egg = f.Add(f.MakeFamily(F::Egg, {2}));
    // Set without naming a nextFamily, so the warning shows up in the log and its count tells how
    // often the rule was asked.
    egg.hasNextFamily = true;
    f.Put(F::Egg, 1, 0, 0);
    MergeGridObject* twin = f.Put(F::Egg, 1, 1, 0);
    f.Put(F::Crystal, 1, 2, 0);
    f.Press(f.CellOnScreen(0, 0));
    f.Hold(f.CellOnScreen(0.4f, 0.0f));
    // Opened once the drag is under way, so warnings from the press and the first movement are not
    // counted.
    eng::LogCapture log;
    f.Hold(f.CellOnScreen(1, 0));
    // One hover may ask the rule more than once, so the count is kept as a baseline; thirty
    // further frames must add nothing to it.
    const int once = log.Count("Your next family is set at None by default");
    EXPECT_GE(once, 1);
    f.Hold(f.CellOnScreen(1, 0), 30);
    EXPECT_EQ(log.Count("Your next family is set at None by default"), once) << "not again while it stays hovered";
    // Let go over its own cell, so the test ends without a merge.
    f.Release(f.CellOnScreen(0, 0));
    (void)twin;
}

TEST(MergeCursor, ASecondPressDuringADragKeepsTheFirstObject) {
    CursorFixture f;
    MergeGridObject* a = f.Put(F::Crystal, 1, 0, 0);
    MergeGridObject* b = f.Put(F::Crystal, 3, 2, 1);
    f.Press(f.CellOnScreen(0, 0));
    f.Hold(f.CellOnScreen(1, 1), 4);
    eng::LogCapture log;
    // This press lands on b while a is held. It has to be refused with an error, and the drag of a
    // goes on to its release.
    f.Press(f.CellOnScreen(2, 1));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "You are currently holding an object. wtf"));
    EXPECT_EQ(f.cursor->currentHoldedObject(), a);
    f.Hold(f.CellOnScreen(1, 1), 4);
    f.Release(f.CellOnScreen(1, 1));
    EXPECT_EQ(f.At(1, 1), a);
    EXPECT_EQ(f.At(2, 1), b);
    EXPECT_FALSE(f.cursor->isHoldingObject());
}

// A call or a lost focus lets go of the finger mid-drag: that release is the system's, so the
// object goes back into its cell, merging with nothing and tapping nothing.
TEST(MergeCursor, ACancelledReleaseIsNoDropAndNoTap) {
    // Up to the release the two passes differ in `canceled` alone, so the different outcome can
    // come from nothing else.
    for (bool cancel : {true, false}) {
        CursorFixture f;
        MergeGridObject* a = f.Put(F::Crystal, 1, 0, 0);
        MergeGridObject* b = f.Put(F::Crystal, 1, 2, 1);
        // Other tests leave these flags alone; here they are set by hand so that the release looks
        // as the input would show it, with the finger up and `canceled` telling why.
        f.hand->down = true;
        f.Press(f.CellOnScreen(0, 0));
        for (int i = 1; i <= 10; ++i)
            f.Hold(f.CellOnScreen(0.2f * static_cast<float>(i), 0.1f * static_cast<float>(i)));
        // The path ends on the twin at (2, 1), so at the moment of release a merge is ready to
        // happen.
        EXPECT_EQ(f.cursor->currentHoveredObject(), b);
        f.hand->down = false;
        f.hand->canceled = cancel;
        f.Release(f.CellOnScreen(2, 1));
        EXPECT_FALSE(f.cursor->isHoldingObject());
        EXPECT_EQ(f.cursor->currentHoveredObject(), nullptr);
        if (!cancel) {  // the same drag let go by the player merges: the case above is no fluke
            EXPECT_EQ(f.At(0, 0), nullptr);
            ASSERT_NE(f.At(2, 1), nullptr);
            EXPECT_EQ(f.At(2, 1)->tier(), 2);
            continue;
        }
        EXPECT_EQ(f.At(0, 0), a);
        EXPECT_EQ(f.At(2, 1), b);
        EXPECT_EQ(b->tier(), 1);
        EXPECT_EQ(a->transform().localPosition(), eng::vec3(0.0f)) << "back in its cell";
        EXPECT_EQ(f.events.back(), "releaseHold Crystal1");

        // A press cancelled on the spot is no tap either.
        f.events.clear();
        // The flag has to be reset, or the new press would start out cancelled. The object is back
        // in its cell and can be picked up again.
        f.hand->canceled = false;
        f.hand->down = true;
        f.Press(f.CellOnScreen(0, 0));
        f.hand->down = false;
        f.hand->canceled = true;
        f.Release(f.CellOnScreen(0, 0));
        // The same order as for a tap, with the tap itself left out.
        EXPECT_EQ(
            (std::vector<std::string>{"grab Crystal1", "click Crystal1", "release Crystal1", "releaseHold Crystal1"}),
            f.events);
    }
}

TEST(MergeCursor, AnObjectTakenOutOfItsCellDuringReleaseIsNotDropped) {
    CursorFixture f;
    MergeGridObject* a = f.Put(F::Crystal, 1, 0, 0);
    // As the trash bin does: the release listener takes the object out of its cell.
    f.cursor->onRelease.ConnectForever([](MergeGridObject* o) {
        // The cursor tells its listeners before it drops, so it has to look at the object's cell
        // again afterwards. The object may be null when nothing was held. Passing false leaves the
        // object alive, as the test still reads it.
        if (o && o->gridSlot()) o->gridSlot()->UnsetGridObject(false);
    });
    f.Drag(f.CellOnScreen(0, 0), f.CellOnScreen(2, 1));
    // The drag ended on a free, unlocked cell that would otherwise have taken the object.
    EXPECT_TRUE(f.grid->GetSlot(2, 1, true)->IsEmpty());
    EXPECT_EQ(a->gridSlot(), nullptr);
    EXPECT_FALSE(f.cursor->isHoldingObject());
}

TEST(MergeQuery, GridsHeldObjectAndCellsOnScreen) {
    CursorFixture f;
    f.Put(F::Crystal, 2, 1, 0);
    f.grid->GetSlot(0, 1, true)->SetIsLocked(true);
    const std::vector<GridState> grids = QueryGrids(*f.scene);
    ASSERT_EQ(grids.size(), 1u);
    EXPECT_EQ(grids[0].name, "Cursor");
    EXPECT_EQ(grids[0].size, eng::ivec2(3, 2));
    // Cells are listed row by row, index = y * 3 + x: cells[1] is (1, 0) and cells[3] is (0, 1).
    ASSERT_EQ(grids[0].cells.size(), 6u);
    EXPECT_FALSE(grids[0].cells[1].empty);
    EXPECT_EQ(grids[0].cells[1].family, F::Crystal);
    EXPECT_EQ(grids[0].cells[1].tier, 2);
    EXPECT_TRUE(grids[0].cells[3].locked);
    EXPECT_EQ(grids[0].cells[3].x, 0);
    EXPECT_EQ(grids[0].cells[3].y, 1);

    // A column past the edge and an unknown grid name both give nullopt instead of a point.
    EXPECT_EQ(LocateCell(*f.scene, "Cursor", {3, 0}), std::nullopt);
    EXPECT_EQ(LocateCell(*f.scene, "Nope", {0, 0}), std::nullopt);
    const std::optional<CellOnScreen> at = LocateCell(*f.scene, "Cursor", {1, 0});
    ASSERT_TRUE(at.has_value());
    EXPECT_TRUE(at->onScreen);
    EXPECT_EQ(QueryHeld(*f.scene), std::nullopt);
    // Pressing at the returned point picks up the object of that cell, which ties the query's
    // screen position to what the cursor really hits.
    f.Press(at->point);
    ASSERT_TRUE(QueryHeld(*f.scene).has_value());
    EXPECT_EQ(QueryHeld(*f.scene)->tier, 2);
}

namespace {

// Two grids of collider cells seen from above, one slot-collision cursor for both: grid A's cell
// (x, y) lies at world (x - 1, 0, y), grid B's at (x - 1, 0, y + 3).
struct CollisionFixture : MergeFixture {
    MergeGrid* a = nullptr;
    MergeGrid* b = nullptr;
    MergeGridCursor_SlotCollision* cursor = nullptr;
    eng::Camera* cam = nullptr;
    std::vector<std::string> events;

    // `maskedRay` chooses between limiting the slot ray to layer 7 and leaving the cursor's
    // default mask; moves and merges have to work with both.
    explicit CollisionFixture(bool maskedRay = true) {
        Add(MakeFamily(F::Crystal, {4}));
        SO_MergeFamily& fenno = Add(MakeFamily(F::MonsterFennominion, {3, 3}));
        fenno.listAdditionalFamiliesYouCanMergeWith.push_back({F::Crystal, MergeConditions::Default});
        eng::GameObject& c = scene->CreateObject("Camera");
        c.tag = "MainCamera";
        cam = &c.AddComponent<eng::Camera>();
        c.transform().SetPosition({0, 12, 1.5f});
        c.transform().LookAt({0, 0, 1.501f});
        const auto cell = Template<MergeGridSlot>("Cell");
        // The cell template is set in the callback, while the grid is being made, so that its
        // slots are built from it and have something for the cursor's ray to hit.
        a = &MakeGrid({3, 2}, "GridA", [&](MergeGrid& g) { MergeTestAccess::prefabGridSlot(g) = cell; });
        b = &MakeGrid({3, 2}, "GridB", [&](MergeGrid& g) {
            MergeTestAccess::prefabGridSlot(g) = cell;
            // Row 0 of B lies at z = 3 and the last row of A at z = 1, which leaves a gap around z
            // = 2 for drops between the grids.
            g.transform().SetPosition({0, 0, 3});
        });
        cursor = &scene->CreateObject("Cursor").AddComponent<MergeGridCursor_SlotCollision>();
        if (maskedRay) cursor->layerSlotDetection = eng::LayerMask::Layer(7);
        cursor->onClick.ConnectForever(
            [this](MergeGridObject* o) { events.push_back(std::string("click ") + CursorFixture::Name(o)); });
        Frames(1);
    }

    MergeGridObject* Put(MergeGrid& grid, F family, int tier, int x, int y) {
        MergeGridObject* o = grid.Add(family, tier, x, y);
        o->onHold.ConnectForever([this] { events.push_back("hold"); });
        o->onReleaseHold.ConnectForever([this] { events.push_back("releaseHold"); });
        o->onReleaseClick.ConnectForever([this] { events.push_back("tap"); });
        return o;
    }
    MergeGridObject* At(MergeGrid& grid, int x, int y) { return grid.GetSlot(x, y, true)->gridObject(); }
    eng::vec2 On(const MergeGrid& grid, float x, float y) const {
        // The grid is recognised by its address; B's cells lie 3 further along z.
        const float z = &grid == b ? 3.0f : 0.0f;
        const eng::vec3 s = cam->WorldToScreenPoint({x - 1.0f, 0.0f, y + z});
        return {s.x, s.y};
    }
    // Takes a pointer to a base cursor method and calls it on the derived cursor, so a virtual
    // method runs in its overridden form.
    void Step(eng::vec2 at, void (MergeGridCursor::*call)()) {
        hand->position = at;
        Frames(1);
        (cursor->*call)();
    }
    void Drag(eng::vec2 from, eng::vec2 to, int steps = 12) {
        Step(from, &MergeGridCursor::OnClick);
        for (int i = 1; i <= steps; ++i)
            Step(from + (to - from) * (static_cast<float>(i) / steps), &MergeGridCursor::OnHoldClick);
        Step(to, &MergeGridCursor::OnReleaseClick);
    }
};

}  // namespace

TEST(MergeCollisionCursor, MovesBetweenGridsAndMergesEitherWay) {
    for (bool masked : {true, false}) {
        CollisionFixture f(masked);
        MergeGridObject* crystal = f.Put(*f.a, F::Crystal, 0, 0, 0);
        f.Put(*f.b, F::MonsterFennominion, 0, 2, 1);
        // The tier is chosen for the last drag: by then the monster has gone from 0 to 1 and meets
        // a crystal of the same tier.
        f.Put(*f.a, F::Crystal, 1, 2, 0);
        f.Frames(1);

        // One cursor serves both grids: the same object leaves the cell in A and arrives in B,
        // without being made anew.
        f.Drag(f.On(*f.a, 0, 0), f.On(*f.b, 1, 0));
        EXPECT_EQ(f.At(*f.b, 1, 0), crystal) << masked;
        EXPECT_EQ(f.At(*f.a, 0, 0), nullptr) << masked;
        f.Frames(1);
        EXPECT_NE(f.Stored("GridB").find(R"({"isEmpty":false,"objectSave":{"tier":0,"famillyType":12}})"),
                  std::string::npos);

        // The crystal's own rule refuses the monster; the monster's accepts it: the crystal still
        // gives itself, into the monster's cell.
        f.Drag(f.On(*f.b, 1, 0), f.On(*f.b, 2, 1));
        f.Frames(10);
        EXPECT_EQ(f.At(*f.b, 1, 0), nullptr) << masked;
        ASSERT_NE(f.At(*f.b, 2, 1), nullptr) << masked;
        EXPECT_EQ(f.At(*f.b, 2, 1)->family(), F::MonsterFennominion) << masked;
        EXPECT_EQ(f.At(*f.b, 2, 1)->tier(), 1) << masked;

        // Now the held monster's own rule accepts the tier-1 crystal in the other grid.
        f.Drag(f.On(*f.b, 2, 1), f.On(*f.a, 2, 0));
        f.Frames(10);
        EXPECT_EQ(f.At(*f.b, 2, 1), nullptr) << masked;
        ASSERT_NE(f.At(*f.a, 2, 0), nullptr) << masked;
        EXPECT_EQ(f.At(*f.a, 2, 0)->family(), F::MonsterFennominion) << masked;
        EXPECT_EQ(f.At(*f.a, 2, 0)->tier(), 2) << masked;
    }
}

TEST(MergeCollisionCursor, ACancelledDragBetweenGridsLeavesTheObjectInItsCell) {
    CollisionFixture f(false);
    MergeGridObject* crystal = f.Put(*f.a, F::Crystal, 0, 0, 0);
    f.Frames(1);
    f.hand->down = true;
    const eng::vec2 from = f.On(*f.a, 0, 0), to = f.On(*f.b, 1, 0);
    f.Step(from, &MergeGridCursor::OnClick);
    // Ends over the free cell (1, 0) of B, where an ordinary release would move the object.
    for (int i = 1; i <= 12; ++i)
        f.Step(from + (to - from) * (static_cast<float>(i) / 12), &MergeGridCursor::OnHoldClick);
    f.hand->down = false;
    f.hand->canceled = true;
    f.Step(to, &MergeGridCursor::OnReleaseClick);
    EXPECT_EQ(f.At(*f.a, 0, 0), crystal);
    EXPECT_EQ(f.At(*f.b, 1, 0), nullptr);
    EXPECT_EQ(crystal->transform().localPosition(), eng::vec3(0.0f));
    EXPECT_FALSE(f.cursor->isHoldingObject());
    EXPECT_EQ(std::count(f.events.begin(), f.events.end(), "tap"), 0);
}

TEST(MergeCollisionCursor, ALockedCellUnderTheFingerTurnsTheObjectButIsNoHold) {
    CollisionFixture f;
    MergeGridObject* crystal = f.Put(*f.a, F::Crystal, 1, 0, 0);
    MergeGridSlot* locked = f.b->GetSlot(0, 0, true);
    locked->SetIsLocked(true);
    // Turned by 90 degrees so that the held object, which starts at 0, has a visible way to turn.
    locked->transform().SetLocalRotation(eng::EulerDegrees({0, 90, 0}));
    f.Frames(1);

    f.Step(f.On(*f.a, 0, 0), &MergeGridCursor::OnClick);
    for (int i = 1; i <= 6; ++i) f.Step(f.On(*f.a, 0, 0.5f * i), &MergeGridCursor::OnHoldClick);  // to B (0, 0)
    // The way here crossed free cells, where holds are reported, so those events are dropped
    // before watching the locked one.
    f.events.clear();
    const float before = eng::ToEulerDegrees(crystal->transform().rotation()).y;
    f.Step(f.On(*f.b, 0, 0), &MergeGridCursor::OnHoldClick);
    f.Step(f.On(*f.b, 0, 0), &MergeGridCursor::OnHoldClick);
    const float after = eng::ToEulerDegrees(crystal->transform().rotation()).y;
    EXPECT_TRUE(f.events.empty()) << "no hold over a locked cell";
    EXPECT_GT(after, before + 1.0f) << "turns towards the locked cell";
    // Two frames of 1/60 s at 450 degrees a second allow 15 degrees; the half degree on top is
    // slack for rounding.
    EXPECT_LE(after, before + 2 * 450.0f / 60.0f + 0.5f) << "at most 450 degrees a second";
    // A's last row is at z = 1 and the finger at z = 3, so past 2 the object has clearly left its
    // grid.
    EXPECT_GT(crystal->transform().position().z, 2.0f) << "follows the finger";

    f.Step(f.On(*f.b, 0, 0), &MergeGridCursor::OnReleaseClick);
    EXPECT_EQ(f.At(*f.a, 0, 0), crystal);
    EXPECT_TRUE(locked->IsEmpty());
    EXPECT_EQ(crystal->transform().localPosition(), eng::vec3(0.0f));
    EXPECT_NEAR(eng::ToEulerDegrees(crystal->transform().rotation()).y, 0.0f, 1e-3f) << "its cell's rotation again";
}

TEST(MergeCollisionCursor, AFlickToTheOtherGridIsADropNotATap) {
    CollisionFixture f;
    MergeGridObject* crystal = f.Put(*f.a, F::Crystal, 1, 0, 0);
    f.Frames(1);
    f.Step(f.On(*f.a, 0, 0), &MergeGridCursor::OnClick);
    // No hold call comes between press and release, so the drop has to be found from the release
    // point, in another grid than the press.
    f.Step(f.On(*f.b, 1, 0), &MergeGridCursor::OnReleaseClick);
    EXPECT_EQ(f.At(*f.b, 1, 0), crystal);
    EXPECT_EQ(f.At(*f.a, 0, 0), nullptr);
}

TEST(MergeCollisionCursor, PressesOnNothingAreIgnoredAndDropsOutsideSnapBack) {
    CollisionFixture f;
    MergeGridObject* crystal = f.Put(*f.a, F::Crystal, 1, 1, 1);
    f.Put(*f.a, F::Crystal, 2, 2, 1);
    f.a->GetSlot(2, 1, true)->SetIsLocked(true);
    f.Step(f.On(*f.a, 0, 0), &MergeGridCursor::OnClick);  // empty cell
    f.Step(f.On(*f.a, 0, 0), &MergeGridCursor::OnReleaseClick);
    f.Step(f.On(*f.a, 2, 1), &MergeGridCursor::OnClick);  // locked cell
    f.Step(f.On(*f.a, 2, 1), &MergeGridCursor::OnReleaseClick);
    f.Step(f.On(*f.a, 5, 1.5f), &MergeGridCursor::OnClick);  // between and beside the grids
    f.Step(f.On(*f.a, 5, 1.5f), &MergeGridCursor::OnReleaseClick);
    // Unlike the plane cursor, this one does not call onClick with null when the press finds
    // nothing to pick up.
    EXPECT_TRUE(f.events.empty());

    // Row 2 of A would lie at z = 2, in the gap, so there is no slot to drop into.
    f.Drag(f.On(*f.a, 1, 1), f.On(*f.a, 1, 2));  // between the grids
    EXPECT_EQ(f.At(*f.a, 1, 1), crystal);
    // Asserted, because front() and back() on an empty vector are undefined.
    ASSERT_FALSE(f.events.empty());
    EXPECT_EQ(f.events.front(), "click Crystal1");
    EXPECT_EQ(f.events.back(), "releaseHold");

    eng::LogCapture log;
    // This cursor answers true and logs a warning, even though no finger position was set up for
    // the question.
    EXPECT_TRUE(f.cursor->IsCursorOutOfGrid());
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Cursor : This Cursor doesnt handle the \"OutOfGrid\" thing"));
}

TEST(MergeCursor, APressOverAWidgetOfTheInterfaceLayerPicksNothingUp) {
    // The canvas is on layer 5 in both passes; just the panel's layer changes. On layer 0 the
    // panel still covers the cell, yet the press goes through, so the widget's own layer decides.
    for (int layer : {5, 0}) {
        CursorFixture f;
        f.scene->CreateObject("EventSystem").AddComponent<eng::EventSystem>();
        eng::GameObject& canvas = f.scene->CreateObject("Canvas");
        canvas.layer = 5;
        canvas.AddComponent<eng::Canvas>();
        eng::GameObject& panel = f.scene->CreateObject("Panel", &canvas.transform());
        panel.layer = layer;
        auto& rt = panel.AddComponent<eng::RectTransform>();
        rt.anchorMin = eng::vec2(0.0f);
        rt.anchorMax = eng::vec2(1.0f);  // the whole screen
        panel.AddComponent<eng::Image>();
        MergeGridObject* a = f.Put(F::Crystal, 1, 0, 0);
        // Runs after the panel and the object are in place, so both are set up before the press.
        f.Frames(1);
        f.Press(f.CellOnScreen(0, 0));
        EXPECT_EQ(f.cursor->currentHoldedObject(), layer == 5 ? nullptr : a) << layer;
        EXPECT_EQ(f.events.back(), layer == 5 ? "click null" : "click Crystal1") << layer;
        f.Release(f.CellOnScreen(0, 0));
    }
}
