#include "game/grid/grid_types.h"

#include "assets/type_registry.h"
#include "game/grid/grid_manager.h"
#include "game/grid/merge_grid_monster_team.h"
#include "game/world/return_to_grid_trigger.h"

namespace menagerie {

void RegisterGridTypes(eng::TypeRegistry& reg) {
    reg.Component<MergeGrid_MonsterTeam>("MergeGrid_MonsterTeam")
        .Base<MergeGrid>()
        .Field("startingUnlockedSlot", &MergeGrid_MonsterTeam::startingUnlockedSlot)
        .Field("keyToUnlockSlot", &MergeGrid_MonsterTeam::keyToUnlockSlot);
    reg.Component<GridManager>("GridManager")
        .Base<OVBehaviour>()
        .Field("returnToGridTrigger", &GridManager::returnToGridTrigger)
        .Field("playerPoint", &GridManager::playerPoint)
        .Field("gridInventoryInventory", &GridManager::gridInventoryInventory)
        .Field("_gridMonsterTeam", &GridManager::_gridMonsterTeam);
}

}  // namespace menagerie
