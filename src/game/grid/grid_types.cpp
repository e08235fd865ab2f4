/*
 * Describes the grid components to the type registry: each class gets a string name, its base, and
 * the fields that can be reached by name. The strings stand apart from the C++ members, so
 * renaming a member does not rename its entry. State worked out at run time is left out.
 */
#include "game/grid/grid_types.h"

#include "assets/type_registry.h"
#include "game/grid/full_grid_indicator.h"
#include "game/grid/grid_manager.h"
#include "game/grid/merge_grid_inventory.h"
#include "game/grid/merge_grid_monster_team.h"
#include "game/grid/merge_grid_slot_unlock_canvas.h"
#include "game/grid/trash_bin.h"
#include "game/merge/merge_grid_cursor.h"
#include "game/world/return_to_grid_trigger.h"
#include "ui/button.h"
#include "ui/text.h"

namespace menagerie {

// Some of the fields below are private; a class such as GridManager names this function as a
// friend, so its signature must match that declaration.
void RegisterGridTypes(eng::TypeRegistry& reg) {
    reg.Component<MergeGridSlotUnlockCanvas>("MergeGridSlotUnlockCanvas")
        .Base<OVBehaviour>()
        .Field("unlockKey", &MergeGridSlotUnlockCanvas::unlockKey)
        .Field("unlockButtonKey", &MergeGridSlotUnlockCanvas::unlockButtonKey)
        .Field("keyText", &MergeGridSlotUnlockCanvas::keyText)
        .Field("unlockAd", &MergeGridSlotUnlockCanvas::unlockAd)
        .Field("unlockButtonAd", &MergeGridSlotUnlockCanvas::unlockButtonAd)
        .Field("offset", &MergeGridSlotUnlockCanvas::offset)
        .Field("_keyNeeded", &MergeGridSlotUnlockCanvas::_keyNeeded);
    // The base is MergeGrid here, not OVBehaviour, so the entry builds on the grid's own.
    reg.Component<MergeGrid_MonsterTeam>("MergeGrid_MonsterTeam")
        .Base<MergeGrid>()
        .Field("startingUnlockedSlot", &MergeGrid_MonsterTeam::startingUnlockedSlot)
        .Field("keyToUnlockSlot", &MergeGrid_MonsterTeam::keyToUnlockSlot)
        .Field("unlockCanvas", &MergeGrid_MonsterTeam::unlockCanvas);
    // A plain struct, registered ahead of the inventory because gridLevelsData there is a list of
    // it.
    reg.Struct<GridLevelData>("GridLevelData")
        .Field("dimensions", &GridLevelData::dimensions)
        .Field("keyToUnlockSlot", &GridLevelData::keyToUnlockSlot);
    // The current level has no entry: Awake reads it from the stored data.
    reg.Component<MergeGrid_Inventory>("MergeGrid_Inventory")
        .Base<MergeGrid>()
        .Field("showNextLevel", &MergeGrid_Inventory::showNextLevel)
        .Field("gridLevelsData", &MergeGrid_Inventory::gridLevelsData)
        .Field("unlockCanvas", &MergeGrid_Inventory::unlockCanvas);
    // The cursor is missing from this list because Awake finds it on the same object, and
    // nbMonsters because it is counted anew.
    reg.Component<GridManager>("GridManager")
        .Base<OVBehaviour>()
        .Field("returnToGridTrigger", &GridManager::returnToGridTrigger)
        .Field("playerPoint", &GridManager::playerPoint)
        .Field("bin", &GridManager::bin)
        .Field("gridInventoryInventory", &GridManager::gridInventoryInventory)
        .Field("_gridMonsterTeam", &GridManager::_gridMonsterTeam);
    reg.Component<TrashBin>("TrashBin")
        .Base<OVBehaviour>()
        .Field("_cursor", &TrashBin::_cursor)
        .Field("_movableLid", &TrashBin::_movableLid)
        .Field("_detectionOrigin", &TrashBin::_detectionOrigin)
        .Field("_maxDistToTriggerGrinder", &TrashBin::_maxDistToTriggerGrinder)
        .Field("_posLidClose", &TrashBin::_posLidClose)
        .Field("_posLidMidOpen", &TrashBin::_posLidMidOpen)
        .Field("_posLidOpen", &TrashBin::_posLidOpen);
    // An unset inventory is valid: the marker then asks the grid manager.
    reg.Component<FullGridIndicator>("FullGridIndicator")
        .Base<OVBehaviour>()
        .Field("inventory", &FullGridIndicator::inventory)
        .Field("_bounceScale", &FullGridIndicator::_bounceScale);
}

}  // namespace menagerie
