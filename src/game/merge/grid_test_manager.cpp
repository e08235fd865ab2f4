#include "game/merge/grid_test_manager.h"

#include "core/log.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_cursor.h"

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
    if (cursor) cursor->FollowPointer();
}

void GridTestManager::OnApplicationQuit() {
    OVBehaviour::OnApplicationQuit();
    if (grid) grid->Save();
}

}  // namespace menagerie
