/*
 * The panel keeps no list of cells: a grid passes its locked ones to ShowForNextLocked, which
 * hides the panel or moves it over the first, then sets price and option. Between those calls the
 * panel listens to the Key balance only to keep its text current; switching between Keys and ad is
 * left to the grid.
 */
#include "game/grid/merge_grid_slot_unlock_canvas.h"

#include <fmt/format.h>

#include "game/core/currency_manager.h"
#include "game/merge/merge_grid_slot.h"
#include "scene/game_object.h"
#include "scene/transform.h"
#include "ui/text.h"

namespace menagerie {

void MergeGridSlotUnlockCanvas::Awake() {
    OVBehaviour::Awake();
    _currencyConnection = CurrencyManager::onCurrencyValueChange.Connect([this](CurrencyType type) {
        if (type == CurrencyType::Key) UpdateKeyText();
    });
}

// It may have been hidden before it ever woke; the balance may have moved meanwhile.
void MergeGridSlotUnlockCanvas::OnEnable() { UpdateKeyText(); }

void MergeGridSlotUnlockCanvas::OnDestroy() {
    _currencyConnection.Disconnect();
    OVBehaviour::OnDestroy();
}

bool MergeGridSlotUnlockCanvas::keyOptionShown() const { return unlockKey && unlockKey->activeSelf(); }

void MergeGridSlotUnlockCanvas::SetKeyNeeded(int n) {
    _keyNeeded = n;
    UpdateKeyText();
}

void MergeGridSlotUnlockCanvas::UpdateKeyText() {
    eng::Text* text = keyText.get();
    if (!text) return;
    const CurrencyManager* currencies = CurrencyManager::Instance;
    // Without a currency manager the balance reads as zero, so a price of 2 shows as 0/2.
    const int owned = currencies ? currencies->GetCurrency(CurrencyType::Key) : 0;
    text->SetText(fmt::format("{0}/{1}", owned, _keyNeeded));
}

void MergeGridSlotUnlockCanvas::CanUseKeyToUnlock(bool canUse) {
    if (unlockKey) unlockKey->SetActive(canUse);
    if (unlockAd) unlockAd->SetActive(!canUse);
}

void MergeGridSlotUnlockCanvas::PlaceOver(const MergeGridSlot& slot) {
    transform().SetPosition(slot.transform().position() + offset);
    // Moved first, then shown, so the panel does not appear over the previous cell. A panel
    // already active is only moved.
    if (!gameObject().activeSelf()) Display();
}

void MergeGridSlotUnlockCanvas::ShowForNextLocked(const std::vector<eng::Ref<MergeGridSlot>>& lockedSlots,
                                                  int keyNeeded, bool canUseKey) {
    // A first reference whose cell is gone counts as no cell, and the panel hides.
    MergeGridSlot* next = lockedSlots.empty() ? nullptr : lockedSlots.front().get();
    if (!next) {
        Hide();
        return;
    }
    PlaceOver(*next);
    SetKeyNeeded(keyNeeded);
    CanUseKeyToUnlock(canUseKey);
}

bool MergeGridSlotUnlockCanvas::CanBuyNext(const std::vector<eng::Ref<MergeGridSlot>>& lockedSlots, int keyNeeded) {
    const CurrencyManager* currencies = CurrencyManager::Instance;
    // The list is tested first, so a full purse offers nothing once every cell is open.
    return !lockedSlots.empty() && currencies && currencies->CanBuy(CurrencyType::Key, keyNeeded);
}

}  // namespace menagerie
