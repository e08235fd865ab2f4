// Owns the haven bag's two grids: restores them and the stats of their monsters, seeds the team
// of a first run, counts monsters, and puts new monsters where there is room.
#pragma once
#include <vector>

#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "game/merge/merge_family.h"
#include "scene/object.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class MergeGrid;
class MergeGridObject;
class MergeGridObjectMergeable;
class MergeGridCursor;
class MergeGrid_MonsterTeam;
class MergeGridObjectMergeable_Monster;
class ReturnToGridTrigger;
class TrashBin;
void RegisterGridTypes(eng::TypeRegistry& reg);

class GridManager : public OVBehaviour {
public:
    static inline GridManager* Instance = nullptr;

    eng::Ref<ReturnToGridTrigger> returnToGridTrigger;
    eng::Ref<eng::GameObject> playerPoint;
    eng::Ref<TrashBin> bin;  // hidden until the tutorial reaches its crystal step
    eng::Ref<MergeGrid> gridInventoryInventory;
    int nbMonsters = 0;
    eng::Ref<MergeGridCursor> cursor;  // the cursor on this object; its grid is the inventory
    bool isFirstLaunchFrame = false;

    MergeGrid* GetGridInventory() const { return gridInventoryInventory.get(); }
    MergeGrid* GetGridTeam() const { return _gridMonsterTeam.get(); }
    bool HasFreeSpace_AnyGrid() const;
    // The team grid while it has an open free cell (the monster then follows the avatar), else the inventory.
    bool AddMonster(MergeGridObjectMergeable_Monster* monsterToAdd);
    // Monsters in the cells' current objects only: a merge's parents, on their way out, are not counted.
    int CountMonsters() const;
    void UpgradeGrid();

    // Every object of `monsterType` and `tier` (any tier for -1): the inventory's first, then the team's.
    std::vector<MergeGridObjectMergeable*> GetListGridObj(MergeFamily monsterType, int tier) const;
    std::vector<MergeGridObject*> GetListGridObjGeneric(MergeFamily monsterType, int tier) const;
    // The tutorial's lookups.
    MergeGridObject* GetFirstPompomInGridForTutorial() const;
    MergeGridObject* GetPompomTwoStarsInGridForTutorial() const;
    MergeGridObject* GetResourceTwoStarsInGridForTutorial() const;

    // Darkens every object that cannot merge with `selected`, either way; the release brightens
    // exactly the objects darkened then, whatever came or went meanwhile.
    void CheckAllEnhancementMergeableObject(MergeGridObject* selected);
    void ResetAllEnhancementMergeableObject(MergeGridObject* selected);
    const std::vector<eng::Ref<MergeGridObjectMergeable>>& dimmed() const { return _dimmed; }

    void Awake() override;
    void Start() override;
    void Update() override;
    // A change made in the quitting frame would otherwise miss its end-of-frame save.
    void OnApplicationQuit() override;
    void OnDestroy() override;

private:
    friend void RegisterGridTypes(eng::TypeRegistry&);
    friend struct GridTestAccess;  // tests wire the team grid in code

    eng::Ref<MergeGrid> _gridMonsterTeam;
    void _Hook(MergeGrid& grid);
    void _Seed(MergeFamily family);
    void _ConnectCursor();
    std::vector<eng::Ref<MergeGridObjectMergeable>> _dimmed;
    eng::ConnectionBag _cursorConnections;
    eng::ConnectionBag _connections;
};

}  // namespace menagerie
