/*
 * Ties the inventory and team grids to the monsters standing in them. Awake hooks both grids, so
 * that their save and load signals also save and restore the monsters, and each change recounts
 * them; Start then fills a team that has no document. At run time new monsters go through
 * AddMonster, while the cursor's press and release drive the darkening of objects that do not fit
 * the held one. The lookups and the count read the cells afresh on each call, so no second list of
 * objects has to be kept in step.
 */
#include "game/grid/grid_manager.h"

#include "core/log.h"
#include "game/core/game.h"
#include "game/grid/merge_grid_inventory.h"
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
    // A team grid that the game already has is left in place.
    if (GAME && !GAME->mergeGridMonsterTeam && _gridMonsterTeam) GAME->mergeGridMonsterTeam = _gridMonsterTeam;
    MonsterBehaviour::captureInventoryGrid = gridInventoryInventory.get();
    cursor.Reset(GetComponent<MergeGridCursor>());
    for (MergeGrid* grid : {GetGridInventory(), GetGridTeam()})
        if (grid) _Hook(*grid);
    nbMonsters = CountMonsters();
    _ConnectCursor();
}

void GridManager::_ConnectCursor() {
    // Cleared first, so that connecting again never leaves a press handled twice.
    _cursorConnections.Clear();
    if (MergeGridCursor* c = cursor.get()) {
        _cursorConnections += c->onClick.Connect([this](MergeGridObject* o) { CheckAllEnhancementMergeableObject(o); });
        _cursorConnections +=
            c->onRelease.Connect([this](MergeGridObject* o) { ResetAllEnhancementMergeableObject(o); });
    }
}

void GridManager::_Hook(MergeGrid& grid) {
    _connections += grid.onSave.Connect([](MergeGrid* g) { SaveGridMonsters(*g); });
    _connections += grid.onLoad.Connect([](MergeGrid* g) { LoadGridMonsters(*g); });
    _connections += grid.onIsDirty.Connect([this](MergeGrid*) { nbMonsters = CountMonsters(); });
    // A grid that woke first has loaded its objects already, before anyone could restore their stats.
    if (grid.documentRead()) LoadGridMonsters(grid);
}

void GridManager::Start() {
    // On the first frame every grid has loaded, whichever woke first: a team without a document
    // that reads is a first run (a damaged one was kept aside by the store).
    MergeGrid* team = GetGridTeam();
    if (team && !team->documentRead()) {
        // The flag is up just while the two seeds are placed: code that runs inside those Add
        // calls can see it, and it is down again before the recount.
        isFirstLaunchFrame = true;
        _Seed(MergeFamily::MonsterFennominion);
        _Seed(MergeFamily::MonsterPompom);
        isFirstLaunchFrame = false;
    }
    nbMonsters = CountMonsters();
    // A cursor that already works on a grid keeps it; the inventory is the fallback.
    if (cursor && !cursor->currentMergeGrid && GetGridInventory()) cursor->SetMergeGrid(GetGridInventory());
}

void GridManager::Update() {
    if (cursor) cursor->FollowPointer();
}

void GridManager::OnApplicationQuit() {
    OVBehaviour::OnApplicationQuit();
    if (MergeGrid* inventory = GetGridInventory()) inventory->Save();
}

// Puts one tier 0 monster of the family into the team. The team pointer is used unchecked, because
// Start calls this only after testing it.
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
    // The lock is lifted on the bare field just for the Add, then put back through SetIsLocked
    // once the monster is in the cell.
    if (locked) slot->isLocked = false;
    MergeGridObject* object = team->Add(family, 0, c.x, c.y);
    if (locked) slot->SetIsLocked(true);
    // First monsters start at 0.95 of their base stats, a fixed value in place of a rank draw.
    if (MonsterBehaviour* monster = MonsterOfGridObject(object)) monster->StatHandler().Set_BaseStatMult(0.95f);
}

void GridManager::OnDestroy() {
    _connections.Clear();
    _cursorConnections.Clear();
    if (Instance == this) Instance = nullptr;
    // Compared before clearing, so that a grid set by another manager since then is not wiped out.
    if (MonsterBehaviour::captureInventoryGrid == gridInventoryInventory.get())
        MonsterBehaviour::captureInventoryGrid = nullptr;
    OVBehaviour::OnDestroy();
}

bool GridManager::HasFreeSpace_AnyGrid() const {
    MergeGrid* team = GetGridTeam();
    MergeGrid* inventory = GetGridInventory();
    return (team && team->HasFreeSpace()) || (inventory && inventory->HasFreeSpace());
}

// Tries the team, then the inventory. Free space alone is not enough: the Add itself must succeed,
// and a refusal by the team still leaves the inventory to try. On false the object was accepted by
// neither grid, and the caller still has to deal with it.
bool GridManager::AddMonster(MergeGridObjectMergeable_Monster* monsterToAdd) {
    if (!monsterToAdd) {
        eng::Log::Error("You tried to add a null monster");
        return false;
    }
    MergeGrid* team = GetGridTeam();
    if (team && team->HasFreeSpace() && team->Add(monsterToAdd)) {
        if (MonsterBehaviour* monster = monsterToAdd->GetMonster(false)) {
            if (PLAYER) PLAYER->AddMonsterToFollowPlayer(monster);
            // Set even when there is no player to follow yet; a monster that lands in the
            // inventory does not get this flag here.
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
                // Three things drop out here: empty cells, objects that are not monsters, and
                // objects already destroyed but still referenced by their cell.
                if (object && !object->IsDestroyed() && object->GetMonster(false)) ++count;
            }
    }
    return count;
}

void GridManager::UpgradeGrid() {
    // An inventory grid of another class gives a null cast, and the call then does nothing.
    if (auto* inventory = dynamic_cast<MergeGrid_Inventory*>(GetGridInventory())) inventory->UpgradeGrid();
}

namespace {
// Row by row, each cell's current object.
template <typename F>
void ForEachObject(const MergeGrid* grid, F&& f) {
    // A missing grid counts as an empty one, so the callers can pass both getters unchecked. The
    // callback cannot stop the walk.
    if (!grid) return;
    for (const auto& row : grid->list2DSlots().listArrays)
        for (const auto& ref : row.listCells) {
            const MergeGridSlot* slot = ref.get();
            MergeGridObject* object = slot ? slot->gridObject() : nullptr;
            if (object && !object->IsDestroyed()) f(object);
        }
}
}  // namespace

// The generic lookup narrowed to mergeable objects, in the same order.
std::vector<MergeGridObjectMergeable*> GridManager::GetListGridObj(MergeFamily monsterType, int tier) const {
    std::vector<MergeGridObjectMergeable*> out;
    for (MergeGridObject* object : GetListGridObjGeneric(monsterType, tier))
        if (auto* mergeable = dynamic_cast<MergeGridObjectMergeable*>(object)) out.push_back(mergeable);
    return out;
}

std::vector<MergeGridObject*> GridManager::GetListGridObjGeneric(MergeFamily monsterType, int tier) const {
    std::vector<MergeGridObject*> out;
    for (const MergeGrid* grid : {GetGridInventory(), GetGridTeam()})
        ForEachObject(grid, [&](MergeGridObject* object) {
            // With tier -1 the family alone decides; with tier 1, say, an object of tier 0 or 2 is
            // passed over.
            if (object->family() == monsterType && (tier == -1 || object->tier() == tier)) out.push_back(object);
        });
    return out;
}

MergeGridObject* GridManager::GetFirstPompomInGridForTutorial() const {
    MergeGridObject* found = nullptr;
    for (const MergeGrid* grid : {GetGridTeam(), GetGridInventory()})
        ForEachObject(grid, [&](MergeGridObject* object) {
            // The walk runs on to its end, so this test is what keeps the first match. The team is
            // walked before the inventory, and so wins when both hold one.
            if (found) return;
            const MonsterBehaviour* monster = object->GetComponentInChildren<MonsterBehaviour>();
            if (monster && monster->family == MergeFamily::MonsterPompom) found = object;
        });
    return found;
}

MergeGridObject* GridManager::GetPompomTwoStarsInGridForTutorial() const {
    MergeGridObject* found = nullptr;
    ForEachObject(GetGridInventory(), [&](MergeGridObject* object) {
        if (found) return;
        const MonsterBehaviour* monster = object->GetComponentInChildren<MonsterBehaviour>(true);
        // Tiers count from 0, so the two stars of the name are familyTier 1. Unlike the first
        // lookup, this one searches the inventory alone.
        if (monster && monster->family == MergeFamily::MonsterPompom && monster->familyTier == 1) found = object;
    });
    return found;
}

MergeGridObject* GridManager::GetResourceTwoStarsInGridForTutorial() const {
    MergeGridObject* found = nullptr;
    ForEachObject(GetGridInventory(), [&](MergeGridObject* object) {
        if (!found && object->family() == MergeFamily::Crystal && object->tier() == 1) found = object;
    });
    return found;
}

void GridManager::CheckAllEnhancementMergeableObject(MergeGridObject* selected) {
    // A press without its release (the cursor went away) leaves nothing darkened twice.
    ResetAllEnhancementMergeableObject(nullptr);
    if (!selected) return;
    // Stays null when the selected object is not mergeable; nothing can then merge with it, and
    // every other mergeable object is darkened.
    auto* held = dynamic_cast<MergeGridObjectMergeable*>(selected);
    for (const MergeGrid* grid : {GetGridTeam(), GetGridInventory()})
        ForEachObject(grid, [&](MergeGridObject* object) {
            auto* other = dynamic_cast<MergeGridObjectMergeable*>(object);
            if (!other || object == selected) return;
            // Each side is asked, because CanMergeWith may answer differently from the other end;
            // one Yes is enough to stay bright.
            const bool mergeable = held && (held->CanMergeWith(other) == ResultCanMergeWith::Yes ||
                                            other->CanMergeWith(held) == ResultCanMergeWith::Yes);
            if (mergeable) return;
            other->ChangeToNotMergeableColor();
            // Remembered by reference: an object that merges away before the release must not be
            // touched then.
            _dimmed.emplace_back(other);
        });
}

// The argument is ignored. The list alone decides what is brightened, which is why null can be
// passed to clear an earlier press.
void GridManager::ResetAllEnhancementMergeableObject(MergeGridObject* /*selected*/) {
    for (const auto& ref : _dimmed)
        if (MergeGridObjectMergeable* object = ref.get(); object && !object->IsDestroyed())
            object->ChangeToMergeableColor();
    _dimmed.clear();
}

}  // namespace menagerie
