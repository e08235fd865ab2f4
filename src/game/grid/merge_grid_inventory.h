// The haven bag's inventory grid. It grows level by level; the cells of the next level are shown
// locked and bought one at a time for Keys or a rewarded ad, and buying the last one moves the
// grid to that level.
#pragma once
#include <vector>

#include "game/merge/merge_grid.h"
#include "scene/object.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class MergeGridSlot;
class MergeGridSlotUnlockCanvas;

struct GridLevelData {
    eng::ivec2 dimensions{1, 1};  // (columns, rows)
    int keyToUnlockSlot = 0;      // Keys per cell of this level while it is the next one
};

class MergeGrid_Inventory : public MergeGrid {
public:
    static constexpr const char* GRID_LEVEL = "GridLevel";
    static constexpr const char* UNLOCKED_SLOTS = "UnlockedInventorySlots";

    bool showNextLevel = true;
    std::vector<GridLevelData> gridLevelsData;

    int gridLevel() const { return _gridLevel; }
    const std::vector<eng::Ref<MergeGridSlot>>& lockedSlots() const { return _lockedSlots; }
    eng::ivec2 GetGridDimension() const;
    eng::ivec2 GetGridDimension(int level) const;
    // Keys for the next cell (the next level's price); 0 at the last level.
    int keyNeeded() const;
    bool canUseKeyToUnlock() const { return _canUseKeyToUnlock; }

    // Brings the cells to `newDimension` (objects keep their column and row; nothing is rebuilt
    // when the size does not change) and locks the cells not yet bought. Without
    // saveCurrentContent the objects are then loaded from the store.
    void ChangeGridDimension(eng::ivec2 newDimension, bool saveCurrentContent);
    void UpgradeGrid();
    void UnlockNexSlot();
    bool OnClickUnlockKey();
    void OnClickUnlockAd();

    // The unlock buttons over the next locked cell; hidden when no cell is locked.
    eng::Ref<MergeGridSlotUnlockCanvas> unlockCanvas;

    std::string SnapshotName() const override { return "inventory"; }
    int SnapshotLevel() const override { return _gridLevel; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend void RegisterGridTypes(eng::TypeRegistry&);
    void _ApplyLocks();
    void _EvaluateKeyButton();

    std::vector<eng::Ref<MergeGridSlot>> _lockedSlots;
    int _gridLevel = 0;
    bool _canUseKeyToUnlock = false;
    void _RefreshCanvas();
    eng::ScopedConnection _balanceConnection;
    eng::ConnectionBag _buttonConnections;
};

}  // namespace menagerie
