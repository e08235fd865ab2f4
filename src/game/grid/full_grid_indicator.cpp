/*
 * Keeps one marker object switched on or off through static calls that act on the current Instance
 * and do nothing without one. Awake connects it to the start of an exploration, the return and the
 * player's death; the start also hooks the inventory's add signal, which counts only while
 * exploring.
 */
#include "game/grid/full_grid_indicator.h"

#include "game/grid/grid_manager.h"
#include "game/merge/merge_grid.h"
#include "game/monster/entity_damageable.h"
#include "game/world/go_button.h"
#include "game/world/player.h"
#include "game/world/return_to_grid_trigger.h"
#include "scene/game_object.h"
#include "scene/transform.h"
#include "tween/tween.h"

namespace menagerie {

void FullGridIndicator::Awake() {
    OVBehaviour::Awake();
    Instance = this;
    _connections += ReturnToGridTrigger::onReturnToGrid.Connect([this] {
        _exploring = false;
        HideIndicator();
    });
    _connections += GoButton::onStartExploration.Connect([this] {
        _exploring = true;
        _Watch();
        ShowIfInventoryFull();
    });
    // The avatar's death sends it back to the grid behind a fade.
    _connections += EntityDamageable::onAnyEntityDeath.Connect([](EntityDamageable* entity) {
        // The null test keeps a null entity from matching a missing player.
        if (entity && entity == static_cast<EntityDamageable*>(PLAYER)) HideIndicator();
    });
    // Hidden after connecting; the signals are what switches the object on again later.
    gameObject().SetActive(false);
    eng::DOScale(transform(), _bounceScale, 0.5f).SetEase(eng::Ease::InOutSine).SetLoops(-1, eng::LoopType::Yoyo);
}

void FullGridIndicator::_Watch() {
    // Whoever puts something into the inventory out there, the marker learns it from the grid.
    MergeGrid* grid = _Inventory();
    // A later exploration usually finds the same grid and keeps its connection.
    if (!grid || _watched.get() == grid) return;
    _watched.Reset(grid);
    _inventoryConnection = grid->onAddObject.Connect([this](MergeGrid*, MergeGridObject*) {
        if (_exploring) ShowIfInventoryFull();
    });
}

void FullGridIndicator::OnDestroy() {
    _connections.Clear();
    _inventoryConnection.Disconnect();
    // The bounce repeats without end, so it has to be stopped here.
    eng::DOKill(transform());
    if (Instance == this) Instance = nullptr;
    OVBehaviour::OnDestroy();
}

MergeGrid* FullGridIndicator::_Inventory() const {
    if (MergeGrid* grid = inventory.get()) return grid;
    return GridManager::Instance ? GridManager::Instance->GetGridInventory() : nullptr;
}

void FullGridIndicator::ShowIndicator(bool show) {
    if (Instance) Instance->gameObject().SetActive(show);
}

void FullGridIndicator::ShowIfInventoryFull() {
    if (!Instance) return;
    MergeGrid* grid = Instance->_Inventory();
    // This never hides: a cell freed meanwhile leaves the marker up.
    if (grid && !grid->HasFreeSpace()) ShowIndicator(true);
}

}  // namespace menagerie
