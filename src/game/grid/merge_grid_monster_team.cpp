/*
 * The stored count of open cells is the single source here. ApplyLocks turns it into lock flags
 * and into _lockedSlots, the closed cells in row order, and UnlockNexSlot advances both by one
 * cell. The Key path pays and unlocks within the click, while the ad path unlocks later, from the
 * ad's callback. Changes to the lock list or the Key balance run through _EvaluateKeyButton, which
 * stores whether a Key purchase is possible and then redraws the canvas from that result.
 */
#include "game/grid/merge_grid_monster_team.h"

#include <algorithm>

#include <fmt/format.h>

#include "core/log.h"
#include "game/core/currency_manager.h"
#include "game/core/data_manager.h"
#include "game/grid/merge_grid_slot_unlock_canvas.h"
#include "game/merge/merge_grid_slot.h"
#include "game/services/ads_manager.h"
#include "game/services/ov_manager.h"
#include "ui/button.h"

namespace menagerie {

void MergeGrid_MonsterTeam::Awake() {
    // Written before the grid loads: a later reader never sees a team without its open cells.
    if (DataManager* data = dataManager(); data && !data->HasKey(UNLOCKED_SLOTS))
        data->SetInt(UNLOCKED_SLOTS, startingUnlockedSlot);
    MergeGrid::Awake();
    // Needs the cells in place, so it follows the base Awake.
    ApplyLocks();
    _balanceConnection = CurrencyManager::onCurrencyValueChange.Connect([this](CurrencyType type) {
        if (type == CurrencyType::Key) _EvaluateKeyButton();
    });
    if (MergeGridSlotUnlockCanvas* canvas = unlockCanvas.get()) {
        if (canvas->unlockButtonKey)
            _buttonConnections += canvas->unlockButtonKey->onClick.Connect([this] { OnClickUnlockKey(); });
        if (canvas->unlockButtonAd)
            _buttonConnections += canvas->unlockButtonAd->onClick.Connect([this] { OnClickUnlockAd(); });
    }
    _RefreshCanvas();
}

void MergeGrid_MonsterTeam::Start() {
    // The currencies may have woken after this grid.
    _EvaluateKeyButton();
}

void MergeGrid_MonsterTeam::OnDestroy() {
    // The handlers capture a bare this, so they are cut before the base tears the grid down.
    _balanceConnection.Disconnect();
    _buttonConnections.Clear();
    MergeGrid::OnDestroy();
}

int MergeGrid_MonsterTeam::UnlockedSlots() const {
    const int cells = gridSize().x * gridSize().y;
    const DataManager* data = dataManager();
    const int stored = data ? data->GetInt(UNLOCKED_SLOTS, startingUnlockedSlot) : startingUnlockedSlot;
    // On a grid of 12 cells a stored 20 reads as 12 and a stored -3 as 0.
    return std::clamp(stored, 0, cells);
}

void MergeGrid_MonsterTeam::ApplyLocks() {
    const int cells = gridSize().x * gridSize().y;
    DataManager* data = dataManager();
    const int stored = data ? data->GetInt(UNLOCKED_SLOTS, startingUnlockedSlot) : startingUnlockedSlot;
    const int open = std::clamp(stored, 0, cells);
    if (open != stored) {
        eng::Log::Warning(
            fmt::format("MergeGrid_MonsterTeam : the stored {} ({}) is not a count of the {} cells; "
                        "{} are open",
                        UNLOCKED_SLOTS, stored, cells, open));
        if (data) data->SetInt(UNLOCKED_SLOTS, open);
    }
    // Row by row from (0, 0), whatever order the cells were made in.
    _lockedSlots.clear();
    int index = 0;
    for (const auto& row : list2DSlots().listArrays)
        for (const auto& ref : row.listCells) {
            MergeGridSlot* slot = ref.get();
            if (!slot) continue;
            // The index advances only for cells that exist, so empty references use up none of the
            // open count. With open at 4, indexes 0 to 3 stay open and the fifth cell is the first
            // locked one.
            const bool locked = index++ >= open;
            if (slot->isLocked != locked) slot->SetIsLocked(locked);
            if (locked) _lockedSlots.emplace_back(slot);
        }
    _EvaluateKeyButton();
}

void MergeGrid_MonsterTeam::UnlockNexSlot() {
    if (_lockedSlots.empty()) return;
    // The new count is computed from the clamped value, so 4 becomes 5. Without a data manager the
    // cell still opens, but nothing records it.
    if (DataManager* data = dataManager()) data->SetInt(UNLOCKED_SLOTS, UnlockedSlots() + 1);
    // Copied out before the erase, which destroys the list's own reference. The front is the next
    // cell in row order, so the list and the stored count stay in step.
    MergeGridSlot* slot = _lockedSlots.front().get();
    _lockedSlots.erase(_lockedSlots.begin());
    if (slot) slot->SetIsLocked(false);
    _EvaluateKeyButton();
}

bool MergeGrid_MonsterTeam::OnClickUnlockKey() {
    if (_lockedSlots.empty()) return false;
    CurrencyManager* currencies = CurrencyManager::Instance;
    // A refusal returns before anything is deducted. With 3 Keys and a price of 2, the first click
    // leaves 1 and the second is turned down.
    if (!currencies || !currencies->CanBuy(CurrencyType::Key, keyToUnlockSlot)) {
        eng::Log::Info(
            fmt::format("MergeGrid_MonsterTeam : a cell costs {} Keys; nothing is unlocked", keyToUnlockSlot));
        _EvaluateKeyButton();
        return false;
    }
    currencies->SubCurrency(CurrencyType::Key, keyToUnlockSlot);
    UnlockNexSlot();
    return true;
}

void MergeGrid_MonsterTeam::OnClickUnlockAd() {
    if (_lockedSlots.empty()) return;
    AdsManager* ads = OVMANAGER ? OVMANAGER->adsManager() : nullptr;
    if (!ads) {
        eng::Log::Warning("MergeGrid_MonsterTeam : no ads manager, no rewarded ad");
        return;
    }
    // The answer can arrive after the grid is gone, so the callback holds a reference and tests
    // it. UnlockNexSlot checks the list again, since the last cell may have been bought while the
    // ad ran.
    ads->ShowRewarded([self = eng::Ref<MergeGrid_MonsterTeam>(this)](bool success) {
        if (success && self) self->UnlockNexSlot();
    });
}

void MergeGrid_MonsterTeam::_EvaluateKeyButton() {
    _canUseKeyToUnlock = MergeGridSlotUnlockCanvas::CanBuyNext(_lockedSlots, keyToUnlockSlot);
    _RefreshCanvas();
}

void MergeGrid_MonsterTeam::_RefreshCanvas() {
    if (MergeGridSlotUnlockCanvas* canvas = unlockCanvas.get())
        canvas->ShowForNextLocked(_lockedSlots, keyToUnlockSlot, _canUseKeyToUnlock);
}

}  // namespace menagerie
