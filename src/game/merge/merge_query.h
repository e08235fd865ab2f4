// What the simulator and tools read of the grids: every grid with its cells, what the finger
// holds, and where a cell shows on the screen.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/math.h"
#include "game/merge/merge_family.h"

namespace eng {
class Scene;
}

namespace menagerie {

class MergeGrid;

struct GridCellState {
    int x = 0;  // column
    int y = 0;  // row
    bool locked = false;
    bool empty = true;  // family and tier mean something only when false
    MergeFamily family = MergeFamily::None;
    int tier = 0;
    bool wrapped = false;  // the object is a reward bubble's, not the player's yet
};

struct GridState {
    std::string name;  // "inventory", "team", or the grid's save key
    std::string saveKey;
    eng::ivec2 size{0, 0};  // (columns, rows)
    int level = 0;
    std::vector<GridCellState> cells;  // row 0 first, column 0 first within a row
};

struct HeldState {
    MergeFamily family = MergeFamily::None;
    int tier = 0;
};

struct CellOnScreen {
    eng::vec2 point{0.0f};  // screen pixels, origin top left, y down
    bool onScreen = false;
};

// Every active grid of the scene, in scene order.
std::vector<GridState> QueryGrids(eng::Scene& scene);
// The grid the snapshot names so ("inventory", "team" or a save key); null if none.
MergeGrid* FindGridByName(eng::Scene& scene, std::string_view name);
// What a cursor of the scene holds now, if anything.
std::optional<HeldState> QueryHeld(eng::Scene& scene);
// The screen point of a cell's centre through the main camera; nothing when the grid, the cell
// or the camera is missing.
std::optional<CellOnScreen> LocateCell(eng::Scene& scene, std::string_view grid, eng::ivec2 cell);

}  // namespace menagerie
