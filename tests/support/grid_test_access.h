// The grid manager's team grid and the bin's mouth are private designer fields; tests that build
// the haven bag in code wire them through this friend.
#pragma once
#include "game/grid/grid_manager.h"
#include "game/grid/trash_bin.h"
#include "scene/object.h"

namespace menagerie {

class MergeGrid;

struct GridTestAccess {
    static eng::Ref<MergeGrid>& gridMonsterTeam(GridManager& m) { return m._gridMonsterTeam; }
    static eng::Ref<eng::GameObject>& detectionOrigin(TrashBin& b) { return b._detectionOrigin; }
};

}  // namespace menagerie
