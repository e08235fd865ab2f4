// The grid manager's team grid is a private designer field; tests that build the haven bag in
// code wire it through this friend.
#pragma once
#include "game/grid/grid_manager.h"
#include "scene/object.h"

namespace menagerie {

class MergeGrid;

struct GridTestAccess {
    static eng::Ref<MergeGrid>& gridMonsterTeam(GridManager& m) { return m._gridMonsterTeam; }
};

}  // namespace menagerie
