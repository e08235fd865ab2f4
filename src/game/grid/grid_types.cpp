/*
 * Registers the bag's grid components and the inventory's level entries with the type registry.
 * Each entry pairs a field name with a member pointer, so a new member needs its own line here to
 * be registered with the others.
 */
#include "game/grid/grid_types.h"

#include "assets/type_registry.h"
#include "game/grid/grid_manager.h"
#include "game/grid/merge_grid_inventory.h"
#include "game/grid/merge_grid_monster_team.h"
#include "game/world/return_to_grid_trigger.h"

namespace menagerie {

void RegisterGridTypes(eng::TypeRegistry& reg) {
    reg.Component<MergeGrid_MonsterTeam>("MergeGrid_MonsterTeam")
        .Base<MergeGrid>()
        .Field("startingUnlockedSlot", &MergeGrid_MonsterTeam::startingUnlockedSlot)
        .Field("keyToUnlockSlot", &MergeGrid_MonsterTeam::keyToUnlockSlot);
    reg.Struct<GridLevelData>("GridLevelData")
        .Field("dimensions", &GridLevelData::dimensions)
        .Field("keyToUnlockSlot", &GridLevelData::keyToUnlockSlot);
    reg.Component<MergeGrid_Inventory>("MergeGrid_Inventory")
        .Base<MergeGrid>()
        .Field("showNextLevel", &MergeGrid_Inventory::showNextLevel)
        .Field("gridLevelsData", &MergeGrid_Inventory::gridLevelsData);
    // cursor, nbMonsters and isFirstLaunchFrame are not registered: GridManager sets them itself
    // at run time. The private _gridMonsterTeam can be named here thanks to the friend declaration
    // in the class.
    reg.Component<GridManager>("GridManager")
        .Base<OVBehaviour>()
        .Field("returnToGridTrigger", &GridManager::returnToGridTrigger)
        .Field("playerPoint", &GridManager::playerPoint)
        .Field("gridInventoryInventory", &GridManager::gridInventoryInventory)
        .Field("_gridMonsterTeam", &GridManager::_gridMonsterTeam);
}

}  // namespace menagerie
