/*
 * Builds plain copies of grid, cursor and cell state by walking the scene afresh on each call, so
 * nothing is kept between calls. Listing and searching share one naming helper, so a name read
 * from a listed grid can be used to find a grid again. Locating a cell builds on that search and
 * then projects the cell's position through the main camera.
 */
#include "game/merge/merge_query.h"

#include "camera/camera.h"
#include "game/core/game.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_cursor.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"
#include "scene/scene.h"

namespace menagerie {

namespace {
// The team grid is recognised by identity, not by its own name; without a game instance it falls
// back to its snapshot name.
std::string NameOf(const MergeGrid& grid) {
    const Game* game = OVBehaviour::GAME;
    if (game && game->mergeGridMonsterTeam.get() == &grid) return "team";
    return grid.SnapshotName();
}
}  // namespace

std::vector<GridState> QueryGrids(eng::Scene& scene) {
    std::vector<GridState> out;
    for (MergeGrid* grid : scene.ObjectsOfType<MergeGrid>()) {
        GridState state;
        state.name = NameOf(*grid);
        state.saveKey = grid->saveKey;
        state.size = grid->gridSize();
        state.level = grid->SnapshotLevel();
        for (int y = 0; y < state.size.y; ++y)
            for (int x = 0; x < state.size.x; ++x) {
                MergeGridSlot* slot = grid->GetSlot(x, y, false);
                // Missing cells are skipped, so the list can be shorter than columns times rows;
                // find a cell by its x and y, not by index.
                if (!slot) continue;
                GridCellState cell;
                cell.x = x;
                cell.y = y;
                cell.locked = slot->isLocked;
                // An object already destroyed but still referenced counts as an empty cell.
                if (const MergeGridObject* object = slot->gridObject(); object && !object->IsDestroyed()) {
                    cell.empty = false;
                    cell.family = object->family();
                    cell.tier = object->tier();
                    cell.wrapped = object->IsWrapped();
                }
                state.cells.push_back(cell);
            }
        out.push_back(std::move(state));
    }
    return out;
}

MergeGrid* FindGridByName(eng::Scene& scene, std::string_view name) {
    for (MergeGrid* grid : scene.ObjectsOfType<MergeGrid>())
        if (NameOf(*grid) == name) return grid;
    // The second pass runs only after no name matched, so a save key never hides another grid's
    // name.
    for (MergeGrid* grid : scene.ObjectsOfType<MergeGrid>())
        if (grid->saveKey == name) return grid;
    return nullptr;
}

std::optional<HeldState> QueryHeld(eng::Scene& scene) {
    for (MergeGridCursor* cursor : scene.ObjectsOfType<MergeGridCursor>())
        if (const MergeGridObject* held = cursor->currentHoldedObject(); held && !held->IsDestroyed())
            return HeldState{held->family(), held->tier()};
    return std::nullopt;
}

std::optional<CellOnScreen> LocateCell(eng::Scene& scene, std::string_view gridName, eng::ivec2 cell) {
    MergeGrid* grid = FindGridByName(scene, gridName);
    // Bounds are checked before the cell is fetched, so outside coordinates end in nullopt.
    MergeGridSlot* slot = grid && grid->IsInsideBounds(cell.x, cell.y) ? grid->GetSlot(cell.x, cell.y, false) : nullptr;
    const eng::Camera* cam = eng::Camera::main();
    if (!slot || !cam) return std::nullopt;
    const eng::vec3 world = slot->transform().position();
    const eng::vec3 s = cam->WorldToScreenPoint(world);
    return CellOnScreen{{s.x, s.y}, cam->IsOnScreen(world)};
}

}  // namespace menagerie
