/*
 * Shows the badge that matches a monster's stat multiplier. Awake finds the owner and subscribes
 * to its multiplier, so Start can already draw the badge and, for a living wild monster, hide it.
 * The owner's death shows it again, and a return to the grid refreshes it.
 */
#include "game/hud/ui_monster_rank.h"

#include "camera/camera.h"
#include "core/log.h"
#include "game/camera/cam.h"
#include "game/monster/monster_rank.h"
#include "game/world/monster_behaviour.h"
#include "game/world/return_to_grid_trigger.h"
#include "scene/game_object.h"
#include "ui/canvas.h"

namespace menagerie {

void UIMonsterRank::Awake() {
    OVBehaviour::Awake();
    SetMonster(GetComponentInParent<MonsterBehaviour>(true));
    if (eng::Canvas* canvas = GetComponentInChildren<eng::Canvas>(true))
        if (CAM && CAM->ovCameraWorldUI) canvas->worldCamera = CAM->ovCameraWorldUI;
    _returnConnection = ReturnToGridTrigger::onReturnToGrid.Connect([this] { UpdateUI(); });
}

void UIMonsterRank::SetMonster(MonsterBehaviour* monster) {
    // Dropping the old subscription first keeps a former owner from refreshing this badge. Passing
    // null leaves it without an owner.
    _statConnection.Disconnect();
    _owner.Reset(monster);
    if (monster) _statConnection = monster->StatHandler().onSetBaseStatMult.Connect([this] { UpdateUI(); });
}

void UIMonsterRank::Start() {
    MonsterBehaviour* monster = _owner.get();
    if (!monster) return;
    UpdateUI();
    _deathConnection = monster->onDeath.Connect([this] { ShowUpdateUI(); });
    // Hiding comes after the death subscription, whose handler reactivates the object.
    if (monster->isWild() && !monster->isDead()) gameObject().SetActive(false);
}

void UIMonsterRank::OnDestroy() {
    OVBehaviour::OnDestroy();
    _statConnection.Disconnect();
    _returnConnection.Disconnect();
    _deathConnection.Disconnect();
}

void UIMonsterRank::UpdateUI() {
    MonsterBehaviour* monster = _owner.get();
    if (!monster) {
        eng::Log::Warning(gameObject().name() + "| Cant update UI. owner is null");
        return;
    }
    const EMonsterRank rank = ManagerMonsterRank::GetRankFromStatMult(monster->StatHandler().baseStatMultiplier());
    // Returning before the loop below leaves the badge shown so far untouched.
    if (rank == EMonsterRank::NONE) {
        eng::Log::Warning(gameObject().name() + "| Cant show rank NONE");
        return;
    }
    for (const auto& entry : listRankUI)
        if (entry) entry->SetActive(false);
    const auto index = static_cast<size_t>(rank);
    // Rank 0 lights entry 0 and rank 8 lights entry 8. The bounds check covers a list that is too
    // short, and an empty entry shows nothing.
    if (index < listRankUI.size() && listRankUI[index]) listRankUI[index]->SetActive(true);
}

void UIMonsterRank::ShowUpdateUI() {
    // Activation does not depend on the refresh, so the object is shown even if UpdateUI returns
    // early.
    gameObject().SetActive(true);
    UpdateUI();
}

}  // namespace menagerie
