/*
 * Keeps the two grids, the monsters on them and the cursor in step. Awake subscribes to the grids'
 * events, so monster stats are saved and loaded along with each grid and nbMonsters is recounted
 * when a grid reports itself dirty. Start seeds the team of a first run, and AddMonster later
 * places new arrivals. OnDestroy takes back the subscriptions and the static pointers that Awake
 * set.
 */
#include "game/grid/grid_manager.h"

#include "core/log.h"
#include "game/core/game.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_cursor.h"
#include "game/merge/merge_grid_slot.h"
#include "game/world/merge_grid_object_monster.h"
#include "game/world/monster_behaviour.h"
#include "game/world/monster_save.h"
#include "game/world/player.h"

namespace menagerie {

void GridManager::Awake() {
    OVBehaviour::Awake();
    Instance = this;
    // A team grid already set on the game is kept; this one only fills the gap.
    if (GAME && !GAME->mergeGridMonsterTeam && _gridMonsterTeam) GAME->mergeGridMonsterTeam = _gridMonsterTeam;
    MonsterBehaviour::captureInventoryGrid = gridInventoryInventory.get();
    cursor.Reset(GetComponent<MergeGridCursor>());
    for (MergeGrid* grid : {GetGridInventory(), GetGridTeam()})
        if (grid) _Hook(*grid);
    nbMonsters = CountMonsters();
}

void GridManager::_Hook(MergeGrid& grid) {
    _connections += grid.onSave.Connect([](MergeGrid* g) { SaveGridMonsters(*g); });
    _connections += grid.onLoad.Connect([](MergeGrid* g) { LoadGridMonsters(*g); });
    // Captures this, so the connection must not outlive the manager; OnDestroy clears the bag.
    _connections += grid.onIsDirty.Connect([this](MergeGrid*) { nbMonsters = CountMonsters(); });
    // A grid that woke first has loaded its objects already, before anyone could restore their stats.
    if (grid.documentRead()) LoadGridMonsters(grid);
}

void GridManager::Start() {
    // On the first frame every grid has loaded, whichever woke first: a team without a document
    // that reads is a first run (a damaged one was kept aside by the store).
    MergeGrid* team = GetGridTeam();
    if (team && !team->documentRead()) {
        // The flag is up only while the two seeds are placed, so code that runs inside Add can
        // tell them from ordinary additions.
        isFirstLaunchFrame = true;
        _Seed(MergeFamily::MonsterFennominion);
        _Seed(MergeFamily::MonsterPompom);
        isFirstLaunchFrame = false;
    }
    nbMonsters = CountMonsters();
    if (cursor && !cursor->currentMergeGrid && GetGridInventory()) cursor->SetMergeGrid(GetGridInventory());
}

void GridManager::Update() {
    if (cursor) cursor->FollowPointer();
}

void GridManager::OnApplicationQuit() {
    OVBehaviour::OnApplicationQuit();
    if (MergeGrid* inventory = GetGridInventory()) inventory->Save();
}

void GridManager::_Seed(MergeFamily family) {
    MergeGrid* team = GetGridTeam();
    // An open cell first; a team locked shut still gets its monsters.
    MergeGridSlot* slot = team->GetEmptyGridSlot(false);
    if (!slot) slot = team->GetEmptyGridSlot(true);
    if (!slot) {
        eng::Log::Error("GridManager : the team grid has no cell for the first " + ToString(family));
        return;
    }
    const eng::ivec2 c = slot->cellPos();
    const bool locked = slot->isLocked;
    // Opened just for the placement. Only the slot's flag changes, not the stored count of open
    // cells, and the lock is put back right after Add.
    if (locked) slot->isLocked = false;
    MergeGridObject* object = team->Add(family, 0, c.x, c.y);
    if (locked) slot->SetIsLocked(true);
    if (MonsterBehaviour* monster = MonsterOfGridObject(object)) monster->StatHandler().Set_BaseStatMult(0.95f);
}

void GridManager::OnDestroy() {
    _connections.Clear();
    // Another manager may have taken the static pointers by now, so each is cleared only if it
    // still holds this one's value.
    if (Instance == this) Instance = nullptr;
    if (MonsterBehaviour::captureInventoryGrid == gridInventoryInventory.get())
        MonsterBehaviour::captureInventoryGrid = nullptr;
    OVBehaviour::OnDestroy();
}

bool GridManager::HasFreeSpace_AnyGrid() const {
    MergeGrid* team = GetGridTeam();
    MergeGrid* inventory = GetGridInventory();
    return (team && team->HasFreeSpace()) || (inventory && inventory->HasFreeSpace());
}

bool GridManager::AddMonster(MergeGridObjectMergeable_Monster* monsterToAdd) {
    if (!monsterToAdd) {
        eng::Log::Error("You tried to add a null monster");
        return false;
    }
    MergeGrid* team = GetGridTeam();
    // Free space alone is not enough: if Add refuses the monster, the inventory gets its turn
    // below.
    if (team && team->HasFreeSpace() && team->Add(monsterToAdd)) {
        // Only a monster placed in the team starts following the player; for the inventory nothing
        // more is done.
        if (MonsterBehaviour* monster = monsterToAdd->GetMonster(false)) {
            if (PLAYER) PLAYER->AddMonsterToFollowPlayer(monster);
            monster->isFollowing = true;
        }
        return true;
    }
    MergeGrid* inventory = GetGridInventory();
    if (inventory && inventory->HasFreeSpace() && inventory->Add(monsterToAdd)) return true;
    return false;
}

int GridManager::CountMonsters() const {
    int count = 0;
    for (MergeGrid* grid : {GetGridInventory(), GetGridTeam()}) {
        if (!grid) continue;
        for (const auto& row : grid->list2DSlots().listArrays)
            for (const auto& ref : row.listCells) {
                MergeGridSlot* slot = ref.get();
                auto* object = slot ? dynamic_cast<MergeGridObjectMergeable_Monster*>(slot->gridObject()) : nullptr;
                // An empty cell, an object of another kind, one being destroyed and a monster
                // object without its monster all count as nothing.
                if (object && !object->IsDestroyed() && object->GetMonster(false)) ++count;
            }
    }
    return count;
}

}  // namespace menagerie
