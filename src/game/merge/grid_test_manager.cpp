#include "game/merge/grid_test_manager.h"

#include "core/log.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_cursor.h"
#include "input/input.h"

namespace menagerie {

void GridTestManager::Start() {
    if (!grid) {
        eng::Log::Error("GridTestManager : no grid");
        return;
    }
    if (cursor && !cursor->currentMergeGrid) cursor->SetMergeGrid(grid.get());
    // The grid loaded its document on creation; without one this is a first run.
    if (grid->HasSave()) return;
    for (const MergeItemInfos& item : firstRunObjects) grid->Add(item.family, item.tier);
}

void GridTestManager::Update() {
    if (!cursor) return;
    if (eng::Input::GetMouseButtonDown())
        cursor->OnClick();
    else if (eng::Input::GetMouseButton())
        cursor->OnHoldClick();
    else if (eng::Input::GetMouseButtonUp())
        cursor->OnReleaseClick();
}

void GridTestManager::OnApplicationQuit() {
    OVBehaviour::OnApplicationQuit();
    if (grid) grid->Save();
}

}  // namespace menagerie
