/*
 * Switches the minimap panel and its icons on and off in response to game events, and moves the
 * minimap camera. Monster and resource icons look up their subject among their parents in Start,
 * subscribe to its events and draw once. Each redraw clears the icon's objects, then activates the
 * one that _GetUI returns for the state. Boss icons reuse this path by overriding the lookup and
 * adding a second pass.
 */
#include "game/hud/minimap.h"

#include "core/log.h"
#include "game/boss/boss_monster.h"
#include "game/world/go_button.h"
#include "game/world/player.h"
#include "game/world/return_to_grid_trigger.h"
#include "scene/game_object.h"

namespace menagerie {

namespace {
// _ClearUI walks this list, so a state with an object of its own must be in it, or that object
// would stay on after a change. Boss belongs here for the override of _GetUI.
constexpr MonsterState kMonsterStates[] = {MonsterState::Wild, MonsterState::Ally, MonsterState::Boss,
                                           MonsterState::Capturable};
}

// --- Panel --------------------------------------------------------------------------------

void UIMinimap::Start() {
    // The subscription stays in place while the panel is inactive, which is what lets an
    // exploration turn it back on.
    _exploreConnection = GoButton::onStartExploration.Connect([this] { gameObject().SetActive(true); });
    _returnConnection = ReturnToGridTrigger::onReturnToGrid.Connect([this] { gameObject().SetActive(false); });
    gameObject().SetActive(false);
}

void UIMinimap::OnDestroy() {
    OVBehaviour::OnDestroy();
    // The handlers capture this and the events are static, so they must not stay connected once
    // the panel is gone.
    _exploreConnection.Disconnect();
    _returnConnection.Disconnect();
}

// --- Icons --------------------------------------------------------------------------------

void UIMinimap_Icon::LateUpdate() {
    if (_lockRotation) transform().SetRotation(eng::LookRotation(_desiredLockedForward));
}

void UIMinimap_IconMonster::Start() {
    _monster.Reset(GetComponentInParent<MonsterBehaviour>(true));
    MonsterBehaviour* monster = _monster.get();
    // Without a monster nothing is subscribed, and the icon's objects keep whatever active state
    // they had.
    if (!monster) {
        eng::Log::Error("Monster is null");
        return;
    }
    // The event arguments are ignored: _UpdateUI reads the state afresh from the monster, so all
    // three events can share it.
    _wildConnection = monster->onWildStateChange.Connect([this](bool) { _UpdateUI(); });
    _deathConnection = monster->onDeath.Connect([this] { _UpdateUI(); });
    _catchConnection = monster->onCatch.Connect([this](MonsterBehaviour*) { _UpdateUI(); });
    _UpdateUI();
}

void UIMinimap_IconMonster::OnDestroy() {
    UIMinimap_Icon::OnDestroy();
    _wildConnection.Disconnect();
    _deathConnection.Disconnect();
    _catchConnection.Disconnect();
}

void UIMinimap_IconMonster::_UpdateUI() {
    MonsterBehaviour* monster = _monster.get();
    if (!monster) {
        eng::Log::Error("Monster is null");
        return;
    }
    // A monster that is not wild counts as Ally even when dead. Wild and alive gives Wild, wild
    // and dead gives Capturable; Boss never comes from here.
    MonsterState state = MonsterState::Ally;
    if (monster->isWild()) state = monster->isDead() ? MonsterState::Capturable : MonsterState::Wild;
    _ShowUI(state);
}

// Clearing first leaves at most one object active; a state without an object leaves the icon
// blank.
void UIMinimap_IconMonster::_ShowUI(MonsterState state) {
    _ClearUI();
    if (eng::GameObject* ui = _GetUI(state)) ui->SetActive(true);
}

eng::GameObject* UIMinimap_IconMonster::_GetUI(MonsterState state) {
    switch (state) {
        case MonsterState::Wild: return uiWild.get();
        case MonsterState::Ally: return uiAlly.get();
        case MonsterState::Capturable: return uiCapturable.get();
        default: return nullptr;
    }
}

void UIMinimap_IconMonster::_ClearUI() {
    // The lookup is virtual, so on a boss icon this also switches off uiBoss.
    for (MonsterState state : kMonsterStates)
        if (eng::GameObject* ui = _GetUI(state)) ui->SetActive(false);
}

eng::GameObject* UIMinimap_IconMonsterBoss::_GetUI(MonsterState state) {
    if (state == MonsterState::Boss) return uiBoss.get();
    return UIMinimap_IconMonster::_GetUI(state);
}

void UIMinimap_IconMonsterBoss::_UpdateUI() {
    // The base must run first: it may activate uiWild, for instance, and _ShowUI then clears that
    // before activating uiBoss. In the reverse order the base would clear the boss object. A
    // monster that is not a BossMonster keeps the base result.
    UIMinimap_IconMonster::_UpdateUI();
    if (dynamic_cast<BossMonster*>(_monster.get())) _ShowUI(MonsterState::Boss);
}

void UIMinimap_ResourceNode::Start() {
    _resourceNode.Reset(GetComponentInParent<ResourceZone>(true));
    ResourceZone* node = _resourceNode.get();
    if (!node) {
        eng::Log::Error("_resourceNode is null");
        return;
    }
    // Here the event itself decides the state; the node's health is read only once, for the first
    // drawing.
    _deathConnection = node->onDeath.Connect([this] { _ShowUI(ResourceNodeState::Collected); });
    _respawnConnection = node->onRespawn.Connect([this] { _ShowUI(ResourceNodeState::Collectable); });
    // A node already broken shows nothing until its next change.
    if (node->currentHealthPoint() > 0.0f) _ShowUI(ResourceNodeState::Collectable);
}

void UIMinimap_ResourceNode::OnDestroy() {
    OVBehaviour::OnDestroy();
    _deathConnection.Disconnect();
    _respawnConnection.Disconnect();
}

void UIMinimap_ResourceNode::_ShowUI(ResourceNodeState state) {
    _ClearUI();
    if (eng::GameObject* ui = _GetUI(state)) ui->SetActive(true);
}

eng::GameObject* UIMinimap_ResourceNode::_GetUI(ResourceNodeState state) {
    switch (state) {
        case ResourceNodeState::Collected: return uiCollected.get();
        case ResourceNodeState::Collectable: return uiCollectable.get();
    }
    return nullptr;
}

void UIMinimap_ResourceNode::_ClearUI() {
    for (ResourceNodeState state : {ResourceNodeState::Collectable, ResourceNodeState::Collected})
        if (eng::GameObject* ui = _GetUI(state)) ui->SetActive(false);
}

// --- Camera -------------------------------------------------------------------------------

void MinimapCameraFollow::LateUpdate() {
    // An assigned target wins over the player; with neither, the camera stays where it is.
    const eng::GameObject* followed = target ? target.get() : (PLAYER ? &PLAYER->gameObject() : nullptr);
    if (!followed) return;
    const eng::vec3 at = followed->transform().position();
    const eng::vec3 here = transform().position();
    // Only x and z follow. With the target at (12, 3, -7) and the camera at height 40, the camera
    // goes to (12, 40, -7).
    transform().SetPosition({at.x, here.y, at.z});
}

}  // namespace menagerie
