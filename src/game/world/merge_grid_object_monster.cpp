/*
 * Ties a grid object to the monster among its children and keeps the two in step. The monster
 * supplies the family and tier used for merging, and its wild or tamed side decides its layer and
 * whether its stars show. Awake finds the monster and listens for merges and visual changes;
 * Start, once there is a monster, listens for the return to the grid, which parks it, and for the
 * exploration, which frees its agent. After a merge, the new object takes its stat multiplier from
 * its parents.
 */
#include "game/world/merge_grid_object_monster.h"

#include "core/log.h"
#include "game/util/extensions.h"
#include "game/world/go_button.h"
#include "game/world/monster_behaviour.h"
#include "game/world/return_to_grid_trigger.h"
#include "game/world/ui_monster_star.h"
#include "nav/nav_mesh_agent.h"
#include "physics/layers.h"
#include "scene/game_object.h"

namespace menagerie {

namespace {
const eng::quat kIdentity(1.0f, 0.0f, 0.0f, 0.0f);
}

// Returns the cached monster unless it is destroyed. With false, a missing monster quietly gives
// null, which suits callers that can skip their work; with true, it logs a warning, searches the
// children and caches what it finds.
MonsterBehaviour* MergeGridObjectMergeable_Monster::GetMonster(bool tryGetComponent) {
    if (_monster && !_monster->IsDestroyed()) return _monster.get();
    if (!tryGetComponent) return nullptr;
    eng::Log::Warning(gameObject().name() + " : Tried to GetMonster but var is null. Trying to GetComponent...");
    return TryGetMonsterBehaviour();
}

MonsterBehaviour* MergeGridObjectMergeable_Monster::TryGetMonsterBehaviour() {
    // The cache is overwritten even when the search finds nothing, so a former monster is not kept
    // by mistake. Inactive children count too.
    _monster.Reset(GetComponentInChildren<MonsterBehaviour>(true));
    if (!_monster) eng::Log::Error(gameObject().name() + " : Cant get monster");
    return _monster.get();
}

void MergeGridObjectMergeable_Monster::UpdateMergeInfos() {
    MonsterBehaviour* monster = GetMonster(false);
    if (!monster) return;
    // Copies, not links: they must be refreshed after the monster changes, and they keep their
    // last values when there is no monster.
    _family = monster->family;
    _tier = monster->familyTier;
}

void MergeGridObjectMergeable_Monster::ResetPositions() {
    MonsterBehaviour* monster = GetMonster(false);
    if (!monster || monster->isWild()) return;
    // The agent goes off before the transforms are written, so that it does not steer the monster
    // away from its cell. EnableAgent turns it back on when the exploration starts.
    if (eng::NavMeshAgent* agent = monster->agent()) agent->SetEnabled(false);
    // Both levels are reset: this object returns to its parent's origin, then the monster, which
    // may have walked off on its own, returns to this object's.
    transform().SetLocalPosition(eng::vec3(0.0f));
    transform().SetRotation(kIdentity);
    monster->transform().SetLocalPosition(eng::vec3(0.0f));
    monster->transform().SetRotation(kIdentity);
}

void MergeGridObjectMergeable_Monster::EnableAgent() {
    MonsterBehaviour* monster = GetMonster(false);
    if (!monster) return;
    if (eng::NavMeshAgent* agent = monster->agent()) agent->SetEnabled(true);
}

// Scales the current colour, not a stored original, so each call must be paired with one to
// ChangeToMergeableColor. A brightness of 0.8 goes to 0.4 and back to 0.8, but two darkening calls
// in a row leave 0.2.
void MergeGridObjectMergeable_Monster::ChangeToNotMergeableColor() {
    if (MonsterBehaviour* monster = GetMonster(false))
        ExtensionMethods::SetChildrenRenderersBrightnessColor(monster->renderers(), 0.5f);
}

void MergeGridObjectMergeable_Monster::ChangeToMergeableColor() {
    if (MonsterBehaviour* monster = GetMonster(false))
        ExtensionMethods::SetChildrenRenderersBrightnessColor(monster->renderers(), 2.0f);
}

// The better parent wins: 1.2 and 1.5 give 1.5. A missing monster gives the neutral 1, and a
// multiplier not flagged as set is only logged and still takes part.
float MergeGridObjectMergeable_Monster::_GetHighestStatMult(MonsterBehaviour* monster1, MonsterBehaviour* monster2) {
    if (!monster1 || !monster2) {
        eng::Log::Warning("One or two StatHandler are null");
        return 1.0f;
    }
    MonsterStatHandler& a = monster1->StatHandler();
    MonsterStatHandler& b = monster2->StatHandler();
    if (!a.wasValueSetted_StatMult() || !b.wasValueSetted_StatMult())
        eng::Log::Warning(
            "Huh, one or two of the stat are not flaged as generated. This might cause unwanted behavior. " +
            monster1->gameObject().name() + monster2->gameObject().name());
    return std::max(a.baseStatMultiplier(), b.baseStatMultiplier());
}

// Accepts the pair in either order, with null allowed on both sides; when both are resources, the
// first is returned.
MergeGridObjectMergeable_Resource* MergeGridObjectMergeable_Monster::TryToGetGridObjResource(MergeGridObject* obj1,
                                                                                             MergeGridObject* obj2) {
    if (auto* r = dynamic_cast<MergeGridObjectMergeable_Resource*>(obj1)) return r;
    return dynamic_cast<MergeGridObjectMergeable_Resource*>(obj2);
}

MergeGridObjectMergeable_Monster* MergeGridObjectMergeable_Monster::TryToGetGridObjMonster(MergeGridObject* obj1,
                                                                                           MergeGridObject* obj2) {
    if (auto* m = dynamic_cast<MergeGridObjectMergeable_Monster*>(obj1)) return m;
    return dynamic_cast<MergeGridObjectMergeable_Monster*>(obj2);
}

void MergeGridObjectMergeable_Monster::Awake() {
    MergeGridObjectMergeable::Awake();
    _monster.Reset(GetComponentInChildren<MonsterBehaviour>(true));
    _mergeSpawnConnection =
        onSpawnedViaMerge.Connect([this](MergeGridObjectMergeable*, MergeGridObjectMergeable* giver,
                                         MergeGridObjectMergeable* receiver) { _OnSpawnedViaMerge(giver, receiver); });
    // A new visual can bring another monster, so the monster is searched again first and the badge
    // is then bound to it.
    _setVisualConnection = onSetVisual.Connect([this] {
        TryGetMonsterBehaviour();
        _FindStarBadge();
    });
    _FindStarBadge();
    // A template that already holds its monster shows it as its visual.
    if (MonsterBehaviour* monster = _monster.get()) {
        UpdateMergeInfos();
        SetObjectVisual(&monster->gameObject());
    }
}

void MergeGridObjectMergeable_Monster::_FindStarBadge() {
    _uiMonsterStar.Reset(GetComponentInChildren<UIMonsterStar>(false));
    if (_uiMonsterStar && _monster) _uiMonsterStar->SetMonster(_monster.get());
}

void MergeGridObjectMergeable_Monster::Start() {
    if (!_monster) _monster.Reset(GetComponentInChildren<MonsterBehaviour>(false));
    MonsterBehaviour* monster = _monster.get();
    // Without a monster nothing below is set up, the grid and exploration connections included.
    if (!monster) return;
    _returnConnection = ReturnToGridTrigger::onReturnToGrid.Connect([this] { ResetPositions(); });
    _exploreConnection = GoButton::onStartExploration.Connect([this] { EnableAgent(); });
    if (!_uiMonsterStar) _FindStarBadge();
    if (!_uiMonsterStar) {
        eng::Log::Error("_uiMonsterStar is null. " + gameObject().name());
    } else {
        _uiMonsterStar->SetMonster(monster);
        _uiMonsterStar->UpdateStars();
    }
    UpdateMergeInfos();
    // The layer is chosen from the side the monster has at this moment; a later change of side
    // does not pass through here again.
    monster->gameObject().layer = eng::PhysicsLayers::NameToLayer(monster->isWild() ? "Monster" : "PlayerMonster");
    if (_uiMonsterStar) _uiMonsterStar->Show(!monster->isWild());
}

void MergeGridObjectMergeable_Monster::OnDestroy() {
    MergeGridObjectMergeable::OnDestroy();
    // The handlers capture this object, and the grid and exploration events are static and outlive
    // it, so a connection left open would call into a destroyed object.
    _returnConnection.Disconnect();
    _exploreConnection.Disconnect();
    _mergeSpawnConnection.Disconnect();
    _setVisualConnection.Disconnect();
}

// Runs on the newly made object, with its two parents as giver and receiver. A resource parent is
// tested first, as it has no multiplier to compare: the monster parent's passes on unchanged, so
// 1.3 stays 1.3. Two monster parents pass on the higher of theirs.
void MergeGridObjectMergeable_Monster::_OnSpawnedViaMerge(MergeGridObjectMergeable* giver,
                                                          MergeGridObjectMergeable* receiver) {
    if (TryToGetGridObjResource(giver, receiver)) {
        MergeGridObjectMergeable_Monster* parentObject = TryToGetGridObjMonster(giver, receiver);
        if (!parentObject) {
            eng::Log::Error(gameObject().name() + " : a merge with a resource had no monster parent");
            return;
        }
        MonsterBehaviour* parent = parentObject->GetMonster(false);
        if (!parent) {
            eng::Log::Error("Cant get monsterGenitor");
            return;
        }
        // Searches if needed, since the new object may not have cached its monster yet; the
        // parents are asked without a search.
        if (MonsterBehaviour* monster = GetMonster(true))
            monster->StatHandler().Set_BaseStatMult(parent->StatHandler().baseStatMultiplier());
        return;
    }
    auto* g = dynamic_cast<MergeGridObjectMergeable_Monster*>(giver);
    auto* r = dynamic_cast<MergeGridObjectMergeable_Monster*>(receiver);
    // Other kinds of pairs are no concern of this class and leave the multiplier as it is, without
    // a log.
    if (!g || !r) return;
    MonsterBehaviour* gm = g->GetMonster(false);
    MonsterBehaviour* rm = r->GetMonster(false);
    if (!gm || !rm) {
        eng::Log::Error("Null monster");
        return;
    }
    if (MonsterBehaviour* monster = GetMonster(true))
        monster->StatHandler().Set_BaseStatMult(_GetHighestStatMult(gm, rm));
}

}  // namespace menagerie
