/*
 * Plays the merge grid by script: a test moves the hand, steps frames so that the scene reacts,
 * then reads the cells as a short string or looks at what was stored. Drags start and end at
 * points from LocateCell, so they go through the cursor's slot detection instead of calling the
 * grid directly. Restart builds the scene again over the stored data, which shows whether a grid
 * was loaded or filled anew.
 */
#include <gtest/gtest.h>

#include "camera/camera.h"
#include "game/merge/grid_test_manager.h"
#include "game/merge/merge_grid_cell_highlight.h"
#include "game/merge/merge_grid_cursor_slot_collision.h"
#include "game/merge/merge_query.h"
#include "merge_fixture.h"
#include "physics/collider.h"
#include "renderdata/mesh_renderer.h"

using namespace menagerie;
using namespace menagerie::test;
using F = MergeFamily;

namespace {

// The grid test scene as its file describes it: a camera over one 4 x 3 grid of collider cells,
// the slot-collision cursor, and the manager that feeds it the finger.
struct GridTestScene : MergeFixture {
    MergeGrid* grid = nullptr;

    // The families are added first, because Build hands datas to SO_MergeDatas before it creates
    // the grid.
    GridTestScene() {
        Add(MakeFamily(F::CubeTest, {3, 2}));
        Add(MakeFamily(F::Crystal, {4}));
        Build();
    }
    void Build() {
        SO_MergeDatas::SetInstance(datas);
        // The batch stays open until Build returns, so the fields set after each AddComponent are
        // in place before it ends.
        eng::Scene::LoadBatch batch(*scene);
        eng::GameObject& c = scene->CreateObject("Camera");
        c.tag = "MainCamera";
        c.AddComponent<eng::Camera>();
        c.transform().SetPosition({0, 9, -2});
        c.transform().LookAt({0, 0, 1});
        eng::GameObject& g = scene->CreateObject("Grid");
        grid = &g.AddComponent<MergeGrid>();
        MergeTestAccess::gridSize(*grid) = {4, 3};
        grid->saveKey = "GridTest";
        MergeTestAccess::prefabGridSlot(*grid) = Template<MergeGridSlot>("Cell");
        eng::GameObject& m = scene->CreateObject("GridTestManager");
        auto& cursor = m.AddComponent<MergeGridCursor_SlotCollision>();
        cursor.layerSlotDetection = eng::LayerMask::Layer(7);
        auto& manager = m.AddComponent<GridTestManager>();
        manager.grid.Reset(grid);
        manager.cursor.Reset(&cursor);
        // Fills the first row from the left, which Cells shows as "Q0 Q0 C1 Q2". A grid that loads
        // a save does not get these again.
        manager.firstRunObjects = {{F::CubeTest, 0}, {F::CubeTest, 0}, {F::Crystal, 1}, {F::CubeTest, 2}};
    }
    // Build also points grid at the new component, so a pointer copied before a restart must not
    // be used after it.
    void Restart() {
        MergeFixture::Restart();
        Build();
    }

    // The result is dereferenced unchecked, so the cell has to exist in the current scene.
    eng::vec2 Cell(int x, int y) { return LocateCell(*scene, "GridTest", {x, y})->point; }
    // The finger goes down, moves there in a straight line over `frames` frames, and comes up.
    void Drag(eng::vec2 from, eng::vec2 to, int frames = 18) {
        hand->position = from;
        hand->down = true;
        // One frame with the finger down at the start lets the object there be picked up before
        // the hand moves away.
        Frames(1);
        for (int i = 1; i <= frames; ++i) {
            // The cast keeps the division from being done in integers, which would give 0 until
            // the last step. That step is frames / frames, so the finger ends exactly on the
            // target.
            hand->position = from + (to - from) * (static_cast<float>(i) / frames);
            Frames(1);
        }
        hand->down = false;
        Frames(1);
        Frames(10);  // feedback ends
    }
    // Rows are separated by | and cells by spaces. A dot is an empty cell; otherwise C stands for
    // Crystal and Q for any other family, followed by the tier. The separators rely on the cells
    // coming row by row with x rising.
    std::string Cells() {
        std::string out;
        const std::vector<GridState> grids = QueryGrids(*scene);
        for (const GridCellState& c : grids.at(0).cells) {
            if (c.x == 0 && c.y > 0)
                out += '|';
            else if (c.x > 0)
                out += ' ';
            out += c.empty ? "." : (c.family == F::Crystal ? "C" : "Q") + std::to_string(c.tier);
        }
        return out;
    }
};

}  // namespace

TEST(GridTestScene, AFirstRunIsFilledThenDragsMoveMergeAndSnapBack) {
    GridTestScene s;
    s.Frames(1);
    EXPECT_EQ(s.Cells(), "Q0 Q0 C1 Q2|. . . .|. . . .");
    EXPECT_TRUE(s.grid->HasSave()) << "the first fill is saved at once";

    // Two cubes of tier 0 merge into one of tier 1 in the target cell, and the source cell is left
    // empty.
    s.Drag(s.Cell(0, 0), s.Cell(1, 0));
    EXPECT_EQ(s.Cells(), ". Q1 C1 Q2|. . . .|. . . .");
    const std::string merged = s.Stored("GridTest");
    // The emptied cell has to be stored with tier 0 and family 0, so nothing of the moved object
    // stays behind in the save.
    EXPECT_NE(
        merged.find(
            R"({"listCells":[{"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}},{"isEmpty":false,"objectSave":{"tier":1,"famillyType":1}})"),
        std::string::npos)
        << merged;

    s.Drag(s.Cell(2, 0), s.Cell(3, 2));
    EXPECT_EQ(s.Cells(), ". Q1 . Q2|. . . .|. . . C1");

    s.Drag(s.Cell(1, 0), s.Cell(1, 0) + eng::vec2(0.0f, -400.0f));  // far off the grid
    EXPECT_EQ(s.Cells(), ". Q1 . Q2|. . . .|. . . C1");
    // The object hangs under its slot, so a local position of zero means it returned to the middle
    // and not just to the right cell.
    EXPECT_EQ(s.grid->GetSlot(1, 0, true)->gridObject()->transform().localPosition(), eng::vec3(0.0f));

    s.Restart();
    s.Frames(1);
    EXPECT_EQ(s.Cells(), ". Q1 . Q2|. . . .|. . . C1") << "loaded, not filled again";
}

TEST(GridTestScene, TheCellUnderAHeldObjectLightsUpAndOnlyThatOne) {
    GridTestScene s;
    s.Frames(2);
    // Give every cell a tile to tint, as the real cell template has.
    std::vector<eng::MeshRenderer*> tiles;
    // Tiles are added row by row, so the tile of cell (x, y) has index y * 4 + x.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) {
            MergeGridSlot* slot = s.grid->GetSlot(x, y, true);
            eng::GameObject& tile = s.scene->CreateObject("Tile", &slot->transform());
            tiles.push_back(&tile.AddComponent<eng::MeshRenderer>());
        }
    auto& highlight = s.scene->Find("/GridTestManager")->AddComponent<MergeGridCellHighlight>();
    highlight.cursor.Reset(s.scene->Find("/GridTestManager")->GetComponent<MergeGridCursor>());
    highlight.grid.Reset(s.grid);
    // A tile counts as lit while its property block has a _Color at all, so the highlight has to
    // remove the property when it leaves a cell, not set a neutral colour.
    auto lit = [&] {
        std::vector<int> out;
        for (size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i]->propertyBlock().HasColor("_Color")) out.push_back(static_cast<int>(i));
        return out;
    };

    s.hand->position = s.Cell(0, 0);
    s.hand->down = true;
    s.Frames(2);
    const eng::vec2 to = s.Cell(3, 2);
    // The twelve steps take the finger across other cells, so the exact comparison below also
    // fails if a tile on the way stayed lit.
    for (int i = 1; i <= 12; ++i) {
        s.hand->position = s.Cell(0, 0) + (to - s.Cell(0, 0)) * (i / 12.0f);
        s.Frames(1);
    }
    EXPECT_EQ(lit(), (std::vector<int>{11}));  // row 2, column 3
    EXPECT_EQ(tiles[11]->propertyBlock().GetColor("_Color"), highlight.highlightColor);
    s.hand->down = false;
    s.Frames(2);
    EXPECT_TRUE(lit().empty());  // nothing held, nothing lit
}

TEST(GridTestScene, AStoredGridThatDoesNotReadOutlivesTheQuitSave) {
    // The first text is not valid JSON. The second is, but one cell has a tier of 1.5 while its
    // neighbour reads well, and even then the whole text has to be kept.
    const std::string texts[] = {
        "{\"matrixSave\":{\"listArrays\":[{",  // cut off
        R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,"objectSave":{"tier":1.5,"famillyType":1}},)"
        R"({"isEmpty":false,"objectSave":{"tier":2,"famillyType":12}}]}]}})",
    };
    for (const std::string& text : texts) {
        GridTestScene s;
        // Goes straight into the store, where the grid with the save key GridTest is kept under
        // GridTest1. The restart that follows creates the grid that tries to read it.
        s.store->SetString("GridTest1", text);
        eng::LogCapture log;
        s.Restart();
        s.Frames(2);
        s.app->Quit();
        EXPECT_NE(s.Stored("GridTest"), text) << "the quit save wrote the grid as it is";
        EXPECT_EQ(s.store->GetString("GridTest1.unread"), text) << "and the text it could not read is kept";
        // The count covers the load and the quit together, so the text is set aside once and not
        // again at the quit save.
        EXPECT_EQ(log.Count("kept under GridTest1.unread"), 1) << text;
    }
}
