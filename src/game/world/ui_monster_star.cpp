/*
 * Shows a monster's star badge on the grid and hides it during exploration, driven by two world
 * events it listens to from Start until OnDestroy. Show switches the whole canvas while
 * UpdateStars picks the stars on it, so neither does the other's work.
 */
#include "game/world/ui_monster_star.h"

#include "core/log.h"
#include "game/merge/ui_resource_star.h"
#include "game/world/go_button.h"
#include "game/world/monster_behaviour.h"
#include "game/world/return_to_grid_trigger.h"
#include "scene/game_object.h"

namespace menagerie {

void UIMonsterStar::Awake() {
    OVBehaviour::Awake();
    // Points at the member lists in tier order: tier 4 gives group 4 / 3 = 1, gold, with stars 0
    // to 4 % 3 = 1.
    _arrStars = {&_arrStarsSilver, &_arrStarsGold, &_arrStarsRubis};
}

void UIMonsterStar::Start() {
    _returnConnection = ReturnToGridTrigger::onReturnToGrid.Connect([this] { ShowOnGrid(); });
    _exploreConnection = GoButton::onStartExploration.Connect([this] { HideOnExploration(); });
    // A wild monster roams without a grid object, so nobody else hides its stars.
    if (!monster) SetMonster(GetComponentInParent<MonsterBehaviour>(true));
    if (monster && monster->isWild()) Show(false);
}

void UIMonsterStar::OnDestroy() {
    OVBehaviour::OnDestroy();
    _returnConnection.Disconnect();
    _exploreConnection.Disconnect();
}

void UIMonsterStar::SetMonster(MonsterBehaviour* m) { monster.Reset(m); }

void UIMonsterStar::UpdateStars() {
    if (!monster) return;
    ShowTierStars(_arrStars, monster->familyTier);
}

void UIMonsterStar::Show(bool enable) {
    if (!canvas) {
        eng::Log::Warning("Canvas null on " + gameObject().name());
        return;
    }
    canvas->SetActive(enable);
}

void UIMonsterStar::ShowOnGrid() { Show(monster && !monster->isWild()); }

void UIMonsterStar::HideOnExploration() { Show(false); }

}  // namespace menagerie
