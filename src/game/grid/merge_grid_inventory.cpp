/*
 * Grows the inventory grid level by level. With showNextLevel the grid is built at the next
 * level's size, and the cells beyond the current level are locked and opened one at a time for
 * keys or an ad. Two stored numbers, the level and the count of opened cells, are enough to
 * rebuild the locks, because the cells are walked in the same order each time. Opening the last
 * locked cell raises the level, which resizes the grid and makes a new set of locks.
 */
#include "game/grid/merge_grid_inventory.h"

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

eng::ivec2 MergeGrid_Inventory::GetGridDimension(int level) const {
    if (gridLevelsData.empty()) return gridSize();
    const int last = static_cast<int>(gridLevelsData.size()) - 1;
    // Clamped, so asking for the level after the last gives the last one's size: with 3 levels,
    // level 3 reads entry 2. Nothing then lies beyond the current level, and no cell is locked.
    return gridLevelsData[static_cast<size_t>(std::clamp(level, 0, last))].dimensions;
}

eng::ivec2 MergeGrid_Inventory::GetGridDimension() const {
    return GetGridDimension(_gridLevel + (showNextLevel ? 1 : 0));
}

int MergeGrid_Inventory::keyNeeded() const {
    const size_t next = static_cast<size_t>(_gridLevel + 1);
    // The price is held by the level being unlocked, not the current one; past the last level it
    // is 0.
    return next < gridLevelsData.size() ? gridLevelsData[next].keyToUnlockSlot : 0;
}

void MergeGrid_Inventory::Awake() {
    DataManager* data = dataManager();
    const int levels = std::max(1, static_cast<int>(gridLevelsData.size()));
    const int stored = data ? data->GetInt(GRID_LEVEL, 0) : 0;
    _gridLevel = std::clamp(stored, 0, levels - 1);
    if (_gridLevel != stored)
        eng::Log::Warning(fmt::format("MergeGrid_Inventory : the stored {} ({}) is not a level; level {} is used",
                                      GRID_LEVEL, stored, _gridLevel));
    // The cells are made at the level's size at once and the document fills them.
    SetGridSize(GetGridDimension());
    MergeGrid::Awake();
    // Has to follow the base Awake, since it walks the cells made there.
    _ApplyLocks();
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

// Asked again once the objects have woken, as the key balance may not have been there during
// Awake.
void MergeGrid_Inventory::Start() { _EvaluateKeyButton(); }

void MergeGrid_Inventory::OnDestroy() {
    _balanceConnection.Disconnect();
    _buttonConnections.Clear();
    MergeGrid::OnDestroy();
}

void MergeGrid_Inventory::_ApplyLocks() {
    _lockedSlots.clear();
    const eng::ivec2 current = GetGridDimension(_gridLevel);
    // Row by row through the cells outside the current level's rectangle.
    std::vector<MergeGridSlot*> beyond;
    for (const auto& row : list2DSlots().listArrays)
        for (const auto& ref : row.listCells) {
            MergeGridSlot* slot = ref.get();
            if (!slot) continue;
            const eng::ivec2 c = slot->cellPos();
            // With a current level of 4 by 3 shown at 5 by 4, the cells with x = 4 or y = 3 are
            // beyond, 8 in all.
            if (showNextLevel && (c.x >= current.x || c.y >= current.y))
                beyond.push_back(slot);
            else if (slot->isLocked)
                slot->SetIsLocked(false);
        }
    DataManager* data = dataManager();
    const int stored = data ? data->GetInt(UNLOCKED_SLOTS, 0) : 0;
    const int bought = std::clamp(stored, 0, static_cast<int>(beyond.size()));
    if (bought != stored) {
        eng::Log::Warning(
            fmt::format("MergeGrid_Inventory : the stored {} ({}) is not a count of the {} cells "
                        "of the next level; {} are open",
                        UNLOCKED_SLOTS, stored, beyond.size(), bought));
        // Written back because UnlockNexSlot adds 1 to the stored value and needs a valid start.
        if (data) data->SetInt(UNLOCKED_SLOTS, bought);
    }
    for (size_t i = 0; i < beyond.size(); ++i) {
        // The first cells of the walk are the opened ones: with 3 bought of 8, indices 0 to 2 are
        // open and 3 to 7 locked.
        const bool locked = static_cast<int>(i) >= bought;
        if (beyond[i]->isLocked != locked) beyond[i]->SetIsLocked(locked);
        if (locked) _lockedSlots.emplace_back(beyond[i]);
    }
    _EvaluateKeyButton();
}

void MergeGrid_Inventory::ChangeGridDimension(eng::ivec2 newDimension, bool saveCurrentContent) {
    ResizeKeepingObjects(newDimension);
    _ApplyLocks();
    // Without saveCurrentContent, the stored content is loaded over the objects carried through
    // the resize.
    if (!saveCurrentContent) Load();
}

void MergeGrid_Inventory::UpgradeGrid() {
    if (_gridLevel + 1 >= static_cast<int>(gridLevelsData.size())) return;
    ++_gridLevel;
    if (DataManager* data = dataManager()) {
        data->SetInt(GRID_LEVEL, _gridLevel);
        // The count belongs to one level, so it restarts with the new one; this must happen before
        // the resize, which reads it for the locks.
        data->SetInt(UNLOCKED_SLOTS, 0);
    }
    ChangeGridDimension(GetGridDimension(), true);
}

void MergeGrid_Inventory::UnlockNexSlot() {
    if (_lockedSlots.empty()) return;
    // The last cell is not counted: raising the level puts it inside the current rectangle, where
    // it is opened.
    if (_lockedSlots.size() == 1) {
        UpgradeGrid();
        return;
    }
    if (DataManager* data = dataManager()) data->SetInt(UNLOCKED_SLOTS, data->GetInt(UNLOCKED_SLOTS, 0) + 1);
    // The front is the next cell in walk order, so the raised count opens the same cells after a
    // restart.
    MergeGridSlot* slot = _lockedSlots.front().get();
    _lockedSlots.erase(_lockedSlots.begin());
    if (slot) slot->SetIsLocked(false);
    _EvaluateKeyButton();
}

bool MergeGrid_Inventory::OnClickUnlockKey() {
    if (_lockedSlots.empty()) return false;
    const int price = keyNeeded();
    CurrencyManager* currencies = CurrencyManager::Instance;
    if (!currencies || !currencies->CanBuy(CurrencyType::Key, price)) {
        eng::Log::Info(fmt::format("MergeGrid_Inventory : a cell costs {} Keys; nothing is unlocked", price));
        _EvaluateKeyButton();
        return false;
    }
    // Paid before the unlock, at the price read above: an upgrade inside it moves keyNeeded on to
    // the following level.
    currencies->SubCurrency(CurrencyType::Key, price);
    UnlockNexSlot();
    return true;
}

void MergeGrid_Inventory::OnClickUnlockAd() {
    if (_lockedSlots.empty()) return;
    AdsManager* ads = OVMANAGER ? OVMANAGER->adsManager() : nullptr;
    if (!ads) {
        eng::Log::Warning("MergeGrid_Inventory : no ads manager, no rewarded ad");
        return;
    }
    // The ad may outlast this grid, so the callback holds a reference and tests it. UnlockNexSlot
    // checks again for locked cells.
    ads->ShowRewarded([self = eng::Ref<MergeGrid_Inventory>(this)](bool success) {
        if (success && self) self->UnlockNexSlot();
    });
}

void MergeGrid_Inventory::_EvaluateKeyButton() {
    _canUseKeyToUnlock = MergeGridSlotUnlockCanvas::CanBuyNext(_lockedSlots, keyNeeded());
    _RefreshCanvas();
}

void MergeGrid_Inventory::_RefreshCanvas() {
    if (MergeGridSlotUnlockCanvas* canvas = unlockCanvas.get())
        canvas->ShowForNextLocked(_lockedSlots, keyNeeded(), _canUseKeyToUnlock);
}

}  // namespace menagerie
