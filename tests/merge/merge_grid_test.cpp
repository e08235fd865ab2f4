/*
 * Checks how a merge grid fills its cells, refuses objects, and writes and reads its document,
 * using families built in code. Adding or removing an object changes the cells at once, but the
 * document reaches the store at the end of the frame, so tests run a frame between a change and a
 * look at the stored text. A grid made with a key reads the document stored under that key plus
 * "1" while it is being created, which is why documents and handlers are set up beforehand.
 * Cells() turns a grid into short text, while Cell, Row and Doc build the JSON to compare with or
 * to load.
 */
#include <gtest/gtest.h>

#include <functional>

#include "core/log.h"
#include "game/core/currency_manager.h"
#include "game/core/game.h"
#include "merge_fixture.h"

using namespace menagerie;
using namespace menagerie::test;
using F = MergeFamily;

namespace {

// Crystal gets tiers 0 to 3 in one sub-family. CubeTest gets 0 to 2 in the first and 3 and 4 in
// the second, so tier 4 is its last. Tests that need a tier the family lacks rely on these sizes.
struct GridFixture : MergeFixture {
    GridFixture() {
        Add(MakeFamily(F::Crystal, {4}));
        Add(MakeFamily(F::CubeTest, {3, 2}));
    }
    // Cells as text, row by row: "C2" for a tier-2 crystal, "." for an empty cell.
    static std::string Cells(MergeGrid& grid) {
        std::string out;
        // Rows are the outer loop and are parted by '|', so a 3 by 2 grid reads like "C0 . C1|C2
        // C3 .".
        for (int y = 0; y < grid.gridSize().y; ++y) {
            if (y) out += '|';
            for (int x = 0; x < grid.gridSize().x; ++x) {
                MergeGridSlot* slot = grid.GetSlot(x, y, true);
                // Any family other than Crystal prints as Q, which here means a cube: "Q4" is a
                // cube of tier 4. A slot that does not exist prints as '.' too.
                const MergeGridObject* o = slot ? slot->gridObject() : nullptr;
                if (x) out += ' ';
                if (!o)
                    out += '.';
                else
                    out += (o->family() == F::Crystal ? "C" : "Q") + std::to_string(o->tier());
            }
        }
        return out;
    }
};

// An empty cell still carries an objectSave, with tier and family 0.
constexpr const char* kEmptyCell = R"({"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}})";

// The family is the number of its enum value: 12 is Crystal and 1 is CubeTest. The key is spelled
// famillyType in the document and must stay so here, or the text would no longer match.
std::string Cell(int tier, int family) {
    return R"({"isEmpty":false,"objectSave":{"tier":)" + std::to_string(tier) + R"(,"famillyType":)" +
           std::to_string(family) + "}}";
}
// Count repeats the number of cells, so Row({a, b}) ends in "Count":2.
std::string Row(std::vector<std::string> cells) {
    std::string out = R"({"listCells":[)";
    for (size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + cells[i];
    return out + R"(],"Count":)" + std::to_string(cells.size()) + "}";
}
// Wraps rows the same way under matrixSave; Doc({}) is a valid document with no rows and a Count
// of 0.
std::string Doc(std::vector<std::string> rows) {
    std::string out = R"({"matrixSave":{"listArrays":[)";
    for (size_t i = 0; i < rows.size(); ++i) out += (i ? "," : "") + rows[i];
    return out + R"(],"Count":)" + std::to_string(rows.size()) + "}}";
}

}  // namespace

TEST(MergeGrid, FillsRowByRowSkippingLockedCells) {
    GridFixture f;
    MergeGrid& grid = f.MakeGrid({3, 2});
    grid.GetSlot(1, 0, true)->SetIsLocked(true);
    for (int i = 0; i < 4; ++i) ASSERT_NE(grid.Add(F::Crystal, i % 4), nullptr);
    // The locked cell 1;0 is passed over, so the second crystal lands at 2;0 and the next two
    // start the second row.
    EXPECT_EQ(GridFixture::Cells(grid), "C0 . C1|C2 C3 .");
    EXPECT_EQ(grid.GetSlot(2, 0, true)->gridObject()->gridSlot(), grid.GetSlot(2, 0, true));
    EXPECT_TRUE(grid.HasFreeSpace());
    // Passing true lets locked cells count as well: 1;0 comes before 2;1, the free cell that is
    // not locked.
    EXPECT_EQ(grid.GetEmptyGridSlot(true), grid.GetSlot(1, 0, true));
    EXPECT_EQ(grid.GetMergeGridObjects().size(), 4u);
}

TEST(MergeGrid, CellsAreLaidOutAndAddressedByColumnAndRow) {
    GridFixture f;
    // The cell size is set in configure because the cells are placed when the grid is created.
    MergeGrid& grid = f.MakeGrid({4, 3}, "G", [](MergeGrid& g) { MergeTestAccess::cellSize(g) = {1.5f, 2.0f}; });
    MergeGridSlot* slot = grid.GetSlot(3, 2, true);
    ASSERT_NE(slot, nullptr);
    EXPECT_EQ(slot->cellPos(), eng::ivec2(3, 2));
    EXPECT_EQ(slot->gridParent.get(), &grid);
    // Column times width goes to x, 3 * 1.5 = 4.5, and row times depth goes to z, 2 * 2.0 = 4.0;
    // the grid lies flat, with y at 0.
    EXPECT_EQ(slot->transform().localPosition(), eng::vec3(4.5f, 0.0f, 4.0f));
    EXPECT_FLOAT_EQ(grid.gridParent().localPosition().x, -1.5f);

    eng::LogCapture log;
    // Columns run from 0 to 3, so 4 is the first one outside.
    EXPECT_EQ(grid.GetSlot(4, 0, true), nullptr);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error,
                             "MergeGrid : You tried to get a MergeGridSlot outside of the Grid bounds. 4;0"));
    // Rounding down would turn -0.5 into column -1 and miss the grid; truncation gives 0.
    EXPECT_EQ(grid.GetSlot(eng::vec2(-0.5f, 0.9f)), grid.GetSlot(0, 0, true)) << "truncated toward zero";
    // A cell outside the grid is not reported as empty, so nobody takes it for a free place. This
    // logs a warning, where GetSlot logs an error.
    EXPECT_FALSE(grid.IsSlotEmpty(-1, 0));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning,
                             "MergeGrid : You tried to get a GridSot outside of the Grid bounds. -1;0"));
    EXPECT_EQ(grid.Add(F::Crystal, 0, 5, 5), nullptr);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "MergeGrid : You tried to get a GridSlot but its null. 5;5"));
    EXPECT_EQ(grid.GetMergeGridObjects().size(), 0u) << "a bad cell leaves no stray object";
}

TEST(MergeGrid, ACellThatIsTakenOrLockedRefusesWhatIsAddedToIt) {
    GridFixture f;
    MergeGrid& grid = f.MakeGrid({3, 1});
    MergeGridObject* occupant = grid.Add(F::Crystal, 1, 0, 0);
    MergeGridObject* other = grid.Add(F::Crystal, 2, 1, 0);
    grid.GetSlot(2, 0, true)->SetIsLocked(true);
    // Lets the two crystals be saved, so that `before` is the document the refusals must leave
    // untouched.
    f.Frames(1);
    const std::string before = f.Stored("TestGrid");
    // Made by the catalogue and not yet in any cell, unlike `other`, which already has a place it
    // must keep.
    MergeGridObject* loose = f.datas->CreateGridObject(F::Crystal, 3);

    struct Attempt {
        const char* name;
        std::function<MergeGridObject*()> add;
        const char* message;
    };
    // Covers the ways in: by family and tier, where nothing may be created, and by an existing
    // object, which must stay where it is. Each is tried on a taken cell and, but for the placed
    // object, on a locked one.
    const Attempt attempts[] = {
        {"made, taken cell", [&] { return grid.Add(F::CubeTest, 0, 0, 0); },
         "MergeGrid : the cell 0;0 of Grid already holds Crystal1; CubeTest0 is not made"},
        {"made, locked cell", [&] { return grid.Add(F::CubeTest, 0, 2, 0); },
         "MergeGrid : the cell 2;0 of Grid is locked; CubeTest0 is not made"},
        {"loose, taken cell", [&] { return grid.Add(loose, 0, 0); },
         "MergeGrid : the cell 0;0 of Grid already holds Crystal1; Crystal3 stays where it was"},
        {"loose, locked cell", [&] { return grid.Add(loose, grid.GetSlot(2, 0, true)); }, "is locked; Crystal3 stays"},
        {"placed, taken cell", [&] { return grid.Add(other, 0, 0); }, "already holds Crystal1; Crystal2 stays"},
    };
    for (const Attempt& a : attempts) {
        eng::LogCapture log;
        EXPECT_EQ(a.add(), nullptr) << a.name;
        // Exactly one line: a refusal must not be reported again by the layers below.
        ASSERT_EQ(log.Lines().size(), 1u) << a.name;
        EXPECT_EQ(log.Lines()[0].level, eng::LogLevel::Error) << a.name;
        EXPECT_NE(log.Lines()[0].text.find(a.message), std::string::npos) << a.name << ": " << log.Lines()[0].text;
    }
    // A refusal that marked the grid as changed would be saved in this frame and show up in the
    // comparison below.
    f.Frames(1);
    EXPECT_EQ(GridFixture::Cells(grid), "C1 C2 .");
    EXPECT_EQ(occupant->gridSlot(), grid.GetSlot(0, 0, true));
    EXPECT_EQ(other->gridSlot(), grid.GetSlot(1, 0, true));
    EXPECT_EQ(loose->gridSlot(), nullptr);
    EXPECT_EQ(grid.GetMergeGridObjects().size(), 2u) << "nothing was made for a refused cell";
    EXPECT_EQ(f.Stored("TestGrid"), before);

    // The cell itself refuses as well: an occupant it let go of unreleased would live on outside the document.
    {
        eng::LogCapture log;
        EXPECT_FALSE(grid.GetSlot(0, 0, true)->SetGridObject(other, true, true));
        EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "already holds"));
    }
    EXPECT_EQ(grid.GetSlot(0, 0, true)->gridObject(), occupant);
    EXPECT_EQ(grid.GetSlot(1, 0, true)->gridObject(), other);

    // The document fills a locked cell all the same: it is what the player had.
    f.Restart();
    f.store->SetString("Locked1", before);
    MergeGrid& again = f.MakeGrid({3, 1}, "Locked", [](MergeGrid& g) {
        // Init() makes the cells early, inside configure, so that one can be locked before the
        // grid loads its document. Locked any later, the cell would already be filled.
        g.Init();
        g.GetSlot(1, 0, true)->SetIsLocked(true);
    });
    EXPECT_EQ(GridFixture::Cells(again), "C1 C2 .");
}

TEST(MergeGrid, ASceneListsItsCellsAndLocksOne) {
    GridFixture f;
    f.files.Write("ui/Gold.asset.json", R"({"type": "Sprite", "fields": {"tint": "#FFD21A"}})");
    f.files.Write("scenes/Listed.scene.json", R"({"objects": [
        {"name": "Grid", "components": [{"type": "MergeGrid", "fields": {
            "saveKey": "Listed", "_gridSize": [2, 1], "_gridParent": "/Grid/Cells",
            "_list2DSlots": {"listArrays": [{"listCells": ["/Grid/Cells/A", "/Grid/Cells/B"]}]}}}],
         "children": [{"name": "Cells", "children": [
            {"name": "A", "components": [{"type": "MergeGridSlot"}]},
            {"name": "B", "components": [{"type": "MergeGridSlot", "fields": {"isLocked": true}}]}]}]},
        {"name": "Game", "components": [{"type": "Game", "fields": {"mergeGridMonsterTeam": "/Grid"}},
                                        {"type": "CurrencyItem", "fields": {"currencyType": "Gold", "iconCurrency": "ui/Gold"}}]}]})");
    // The grid comes from the scene file without MakeGrid, so the catalogue it uses is the one the
    // fixture's Add calls have set. Paths such as "/Grid/Cells/A" are resolved to the component
    // that the field asks for.
    const eng::SceneLoadResult loaded = f.db->LoadScene("Listed", *f.scene);
    ASSERT_TRUE(loaded.ok) << (f.db->errors().empty() ? "" : f.db->errors().front());
    MergeGrid* grid = f.scene->Find("/Grid")->GetComponent<MergeGrid>();
    ASSERT_NE(grid, nullptr);
    MergeGridSlot* b = grid->GetSlot(1, 0, true);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->gameObject().name(), "B") << "the listed cells, not baked ones";
    EXPECT_TRUE(b->isLocked);
    EXPECT_EQ(b->cellPos(), eng::ivec2(1, 0));
    EXPECT_EQ(b->gridParent.get(), grid);
    EXPECT_EQ(grid->gridParent().children().size(), 2u);
    EXPECT_NE(grid->Add(F::Crystal, 1), nullptr);
    // A is taken by the first crystal and B is locked, so the automatic search finds no place.
    EXPECT_EQ(grid->Add(F::Crystal, 2), nullptr) << "the locked cell takes nothing";
    f.Frames(1);
    EXPECT_EQ(GridFixture::Cells(*grid), "C1 .");
    // 12 is Crystal, so the stored text shows that the object put into a listed cell is saved.
    EXPECT_NE(f.Stored("Listed").find(R"("famillyType":12)"), std::string::npos) << "its document follows its cells";

    const eng::GameObject* game = f.scene->Find("/Game");
    EXPECT_EQ(game->GetComponent<Game>()->mergeGridMonsterTeam.get(), grid);
    const CurrencyItem* item = game->GetComponent<CurrencyItem>();
    ASSERT_NE(item->iconCurrency, nullptr);
    // The tint #FFD21A has no alpha digits, and the alpha is then 1.
    EXPECT_EQ(item->iconCurrency->tint, eng::color(1.0f, 0xD2 / 255.0f, 0x1A / 255.0f, 1.0f));
}

TEST(MergeGrid, AFullGridRefusesAndKeepsItsDocument) {
    GridFixture f;
    MergeGrid& grid = f.MakeGrid({2, 1});
    grid.Add(F::Crystal, 0);
    grid.Add(F::Crystal, 1);
    f.Frames(1);
    const std::string before = f.Stored("TestGrid");
    MergeGridObject* loose = f.datas->CreateGridObject(F::Crystal, 3);
    eng::LogCapture log;
    // Both forms of Add fail with null on a full grid, and with a warning rather than the error
    // given for a refused cell. The object passed in is neither placed nor destroyed.
    EXPECT_EQ(grid.Add(loose), nullptr);
    EXPECT_EQ(grid.Add(F::Crystal, 2), nullptr);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Grid : No empty slot available. Cant add Crystal3"));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Grid : No empty slot available. Cant add Crystal2"));
    EXPECT_EQ(loose->gridSlot(), nullptr);
    EXPECT_FALSE(loose->IsDestroyed()) << "the caller decides what becomes of it";
    f.Frames(1);
    EXPECT_EQ(f.Stored("TestGrid"), before);
}

TEST(MergeGrid, SavesOncePerChangedFrame) {
    GridFixture f;
    MergeGrid& grid = f.MakeGrid({3, 2});
    int dirty = 0, saves = 0;
    grid.onIsDirty.ConnectForever([&](MergeGrid*) { ++dirty; });
    grid.onSave.ConnectForever([&](MergeGrid*) { ++saves; });
    f.Frames(2);
    // Creating a grid is not a change: no save is made and no document appears.
    EXPECT_EQ(saves, 0);
    EXPECT_FALSE(grid.HasSave());
    // Three changes in one frame are gathered into one dirty signal and one save, as the counts of
    // 1 below show.
    grid.Add(F::Crystal, 0);
    grid.Add(F::Crystal, 1);
    grid.Add(F::CubeTest, 2);
    EXPECT_EQ(dirty, 0) << "deferred to the end of the frame";
    f.Frames(1);
    EXPECT_EQ(dirty, 1);
    EXPECT_EQ(saves, 1);
    f.Frames(3);
    EXPECT_EQ(saves, 1);
    // Removing an object counts as a change too. The others stay in their cells; nothing moves up
    // to fill the gap.
    grid.GetSlot(0, 0, true)->UnsetGridObject(true);
    f.Frames(1);
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(GridFixture::Cells(grid), ". C1 Q2|. . .");
}

TEST(MergeGrid, DocumentIsWrittenByteForByte) {
    GridFixture f;
    MergeGrid& grid = f.MakeGrid({2, 1}, "Doc");
    grid.Add(F::Crystal, 2);
    f.Frames(1);
    EXPECT_EQ(f.Stored("Doc"), Doc({Row({Cell(2, 12), kEmptyCell})}));
    // The same text written out in full, so that a mistake shared by the helpers above and the
    // grid would still be noticed.
    EXPECT_EQ(
        f.Stored("Doc"),
        R"({"matrixSave":{"listArrays":[{"listCells":[{"isEmpty":false,"objectSave":{"tier":2,"famillyType":12}},)"
        R"({"isEmpty":true,"objectSave":{"tier":0,"famillyType":0}}],"Count":2}],"Count":1}})");

    // An object kept out of the document is written as a non-empty cell that loads empty.
    MergeTestAccess::canBeSaved(*grid.GetSlot(0, 0, true)->gridObject()) = false;
    // Save() writes at once, without waiting for the end of a frame.
    grid.Save();
    EXPECT_EQ(f.Stored("Doc"), Doc({Row({Cell(0, 0), kEmptyCell})}));
}

TEST(MergeGrid, LoadsItsDocumentOnCreation) {
    GridFixture f;
    {
        MergeGrid& grid = f.MakeGrid({3, 2}, "Round");
        grid.Add(F::Crystal, 3, 2, 1);
        grid.Add(F::CubeTest, 4, 0, 0);
        f.Frames(1);
    }
    // The grid reference above ends with its block, because this destroys the scene it lived in.
    f.Restart();
    int loads = 0;
    // The handler is connected in configure because the load happens during creation; connected to
    // the returned grid, it would miss it.
    MergeGrid& again =
        f.MakeGrid({3, 2}, "Round", [&](MergeGrid& g) { g.onLoad.ConnectForever([&](MergeGrid*) { ++loads; }); });
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(GridFixture::Cells(again), "Q4 . .|. . C3");
}

TEST(MergeGrid, LoadingADocumentOfAnotherShape) {
    GridFixture f;
    const std::string threeRows =
        Doc({Row({Cell(0, 12), kEmptyCell}), Row({kEmptyCell, Cell(1, 12)}), Row({Cell(3, 12), kEmptyCell})});
    // Stored before MakeGrid, which loads it on creation.
    f.store->SetString("Shape1", threeRows);
    eng::LogCapture log;
    MergeGrid& grid = f.MakeGrid({2, 2}, "Shape");
    // The document's first two rows fit and load; the third, with its tier-3 crystal, has no row
    // to go to.
    EXPECT_EQ(GridFixture::Cells(grid), "C0 .|. C1");
    EXPECT_EQ(log.Count("MergeGrid : the grid document Shape"), 1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "3 rows for 2"));

    // One row only: the second row's objects go with the load.
    f.store->SetString("Shape1", Doc({Row({kEmptyCell, Cell(2, 12)})}));
    // Loading again replaces what the grid holds: the second row is missing from the document, so
    // its cells are emptied.
    grid.Load();
    EXPECT_EQ(GridFixture::Cells(grid), ". C2|. .");
    f.Frames(1);  // the destroyed objects are torn down
    EXPECT_EQ(grid.GetMergeGridObjects().size(), 1u);
}

TEST(MergeGrid, WithoutADocumentLoadingLeavesTheCellsAlone) {
    GridFixture f;
    // With the automatic load off, the seed can be placed first and Load() called by hand. No
    // frame runs in between, so the seed itself is not stored and Load() finds no document. It
    // must then neither clear the cells nor raise onLoad.
    MergeGrid& grid = f.MakeGrid({2, 1}, "Seed", [](MergeGrid& g) { MergeTestAccess::shouldAutoLoad(g) = false; });
    grid.Add(F::Crystal, 1);  // a first-run seed
    int loads = 0;
    grid.onLoad.ConnectForever([&](MergeGrid*) { ++loads; });
    grid.Load();
    EXPECT_EQ(GridFixture::Cells(grid), "C1 .");
    EXPECT_EQ(loads, 0);
}

TEST(MergeGrid, BadDocumentsLoadCellByCellAndWhatIsLostIsKeptAside) {
    struct Bad {
        const char* name;
        std::string text;
        const char* cells;    // what loads
        const char* message;  // part of the one line
        bool keptAside;       // some of it cannot load, so its text is copied to Bad1.unread
    };
    // What can be read is loaded, cell by cell. The copy depends on loss, not on shape: the extra
    // object in a row that is too long is lost, so the text is kept, while an extra row of empty
    // cells or no rows at all loses nothing. Tier 7 is unknown because Crystal ends at 3, yet the
    // cube beside it still loads.
    const Bad cases[] = {
        {"not JSON", "{\"matrixSave\":[", ". .|. .", "does not read", true},
        {"a wrong kind of value in one cell",
         Doc({Row({R"({"isEmpty":false,"objectSave":{"tier":"two","famillyType":12}})", Cell(2, 12)})}), ". C2|. .",
         "cell 0;0 does not read (objectSave.tier: expected an integer", true},
        {"a fractional tier",
         Doc({Row({Cell(1, 12), R"({"isEmpty":false,"objectSave":{"tier":1.5,"famillyType":12}})"}),
              Row({Cell(3, 12), kEmptyCell})}),
         "C1 .|C3 .", "cell 1;0 does not read (objectSave.tier: expected an integer, found 1.5)", true},
        {"a cell that is not an object", Doc({Row({"5", Cell(0, 12)}), Row({kEmptyCell, Cell(1, 1)})}), ". C0|. Q1",
         "cell 0;0 does not read", true},
        {"a row that is not a row", R"({"matrixSave":{"listArrays":[7]}})", ". .|. .", "does not read", true},
        {"an unknown family", Doc({Row({Cell(1, 99), Cell(2, 12)}), Row({kEmptyCell, kEmptyCell})}), ". C2|. .",
         "cell 0;0 names the unknown family 99", true},
        {"a tier the family lacks", Doc({Row({Cell(7, 12), Cell(2, 1)}), Row({kEmptyCell, Cell(0, 12)})}), ". Q2|. C0",
         "cell 0;0 names tier 7 that Crystal does not have", true},
        {"a short row and an extra object", Doc({Row({Cell(1, 12)}), Row({kEmptyCell, Cell(0, 12), Cell(3, 12)})}),
         "C1 .|. C0", "row 0 has 1 cells for 2, row 1 has 3 cells for 2", true},
        {"an extra row of empty cells",
         Doc({Row({Cell(1, 12), kEmptyCell}), Row({kEmptyCell, kEmptyCell}), Row({kEmptyCell, kEmptyCell})}),
         "C1 .|. .", "3 rows for 2", false},
        {"no rows", Doc({}), ". .|. .", "0 rows for 2", false},
    };
    for (const Bad& c : cases) {
        // A new fixture for each case gives an empty store, so a copy left by one case cannot
        // satisfy the next.
        GridFixture f;
        f.store->SetString("Bad1", c.text);
        eng::LogCapture log;
        MergeGrid& grid = f.MakeGrid({2, 2}, "Bad");
        // Several frames pass without a change, to show that loading alone does not cause a save
        // that would replace the player's text.
        f.Frames(3);
        EXPECT_EQ(GridFixture::Cells(grid), c.cells) << c.name;
        int lines = 0;
        for (const auto& l : log.Lines())
            lines += l.text.find("Bad1") != std::string::npos || l.text.find("Bad ") != std::string::npos;
        // Problems are gathered into one line, even when two rows are wrong at once.
        EXPECT_EQ(lines, 1) << c.name;
        EXPECT_TRUE(log.Contains(c.message)) << c.name << "\n" << (log.Lines().empty() ? "" : log.Lines()[0].text);
        EXPECT_EQ(log.Contains("kept under Bad1.unread"), c.keptAside) << c.name;
        EXPECT_EQ(f.store->HasKey("Bad1.unread"), c.keptAside) << c.name;
        EXPECT_EQ(f.Stored("Bad"), c.text) << c.name << ": not overwritten before a change";

        // Add refuses a taken cell, so 1;1 is emptied first in the cases that loaded something
        // there. Either way the grid now differs from what it loaded.
        if (MergeGridSlot* cell = grid.GetSlot(1, 1, true); !cell->IsEmpty()) cell->UnsetGridObject(true);
        grid.Add(F::Crystal, 3, 1, 1);
        f.Frames(1);
        const std::string changed = GridFixture::Cells(grid);
        EXPECT_NE(f.Stored("Bad"), c.text) << c.name << ": written at the first change";
        if (c.keptAside) {
            // The first save replaces the document but must leave the copy as it was.
            EXPECT_EQ(f.store->GetString("Bad1.unread"), c.text) << c.name;
        }

        // The next start reads the new document; the copy stays and nothing more is copied.
        f.Restart();
        MergeGrid& again = f.MakeGrid({2, 2}, "Bad");
        // The document written after the change reads back whole, so this start has nothing more
        // to put aside.
        EXPECT_EQ(GridFixture::Cells(again), changed) << c.name;
        EXPECT_FALSE(f.store->HasKey("Bad1.unread2")) << c.name;
    }
}

TEST(MergeGrid, InventoryCellsShowTheirLock) {
    GridFixture f;
    f.WriteTemplate("InventoryCell", R"({"name": "Cell", "components": [
        {"type": "BoxCollider", "fields": {"size": [1, 0.1, 1]}},
        {"type": "MergeGridSlot_Inventory", "fields": {"lockedVisual": "Locked", "unlockedVisual": "Open", "isLocked": true}}],
        "children": [{"name": "Locked"}, {"name": "Open"}]})");
    // The template must be set in configure, before the grid makes its cells from it. Its isLocked
    // is true, so both cells start out locked.
    MergeGrid& grid = f.MakeGrid({2, 1}, "Inventory", [&](MergeGrid& g) {
        MergeTestAccess::prefabGridSlot(g) = f.Template<MergeGridSlot>("InventoryCell");
    });
    auto* cell = dynamic_cast<MergeGridSlot_Inventory*>(grid.GetSlot(1, 0, true));
    ASSERT_NE(cell, nullptr);
    EXPECT_TRUE(cell->lockedVisual->activeSelf());
    EXPECT_FALSE(cell->unlockedVisual->activeSelf());
    EXPECT_EQ(grid.Add(F::Crystal, 0), nullptr) << "both cells are locked";

    cell->SetIsLocked(false);
    EXPECT_TRUE(cell->lockedVisual->activeSelf()) << "the lock shrinks first";
    // Half a second, enough for the lock to shrink away and the open visual to take its place; the
    // next 30 frames let that one grow to full size.
    f.Frames(30);
    EXPECT_FALSE(cell->lockedVisual->activeSelf());
    EXPECT_TRUE(cell->unlockedVisual->activeSelf());
    f.Frames(30);
    EXPECT_NEAR(cell->unlockedVisual->transform().localScale().x, 1.0f, 1e-4f);
    // The first cell is still locked, so the crystal goes into this one.
    EXPECT_NE(grid.Add(F::Crystal, 0), nullptr);
    EXPECT_EQ(cell->gridObject()->family(), F::Crystal);

    // Locking swaps the visuals at once, with no frames in between, and it is done here while the
    // cell holds a crystal.
    cell->SetIsLocked(true);
    EXPECT_TRUE(cell->lockedVisual->activeSelf());
    EXPECT_FALSE(cell->unlockedVisual->activeSelf());
}
