// The haven bag's team grid: the monsters lying on it follow the avatar out. Its cells open one
// by one, row by row from (0, 0), for Keys or a rewarded ad; the count of open cells is stored.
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

class MergeGrid_MonsterTeam : public MergeGrid {
public:
    static constexpr const char* UNLOCKED_SLOTS = "UnlockedMonsterSlots";

    int startingUnlockedSlot = 4;  // cells open on a first run
    int keyToUnlockSlot = 2;       // Keys per cell

    const std::vector<eng::Ref<MergeGridSlot>>& lockedSlots() const { return _lockedSlots; }
    // The stored count of open cells, brought into 0..cells.
    int UnlockedSlots() const;
    // Whether the Key button may be offered now; re-evaluated on every balance change, unlock and lock-out.
    bool canUseKeyToUnlock() const { return _canUseKeyToUnlock; }
    int keyNeeded() const { return keyToUnlockSlot; }

    void UnlockNexSlot();
    // The Key button: the price is checked at the click, not only when the balance last changed.
    bool OnClickUnlockKey();
    // The rewarded-ad button: the cell opens only when the ad reports it was watched.
    void OnClickUnlockAd();
    // Locks every cell beyond the stored count; the cells and their objects stay as they are.
    void ApplyLocks();

    // The unlock buttons over the next locked cell; hidden when no cell is locked.
    eng::Ref<MergeGridSlotUnlockCanvas> unlockCanvas;

    std::string SnapshotName() const override { return "team"; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend void RegisterGridTypes(eng::TypeRegistry&);
    void _EvaluateKeyButton();

    std::vector<eng::Ref<MergeGridSlot>> _lockedSlots;
    bool _canUseKeyToUnlock = false;
    void _RefreshCanvas();
    eng::ScopedConnection _balanceConnection;
    eng::ConnectionBag _buttonConnections;
};

}  // namespace menagerie
