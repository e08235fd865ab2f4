/*
 * Gives grid objects their visuals, their reactions to hover and release, and the merge that turns
 * two of them into one. Awake binds the object's events to virtual handlers, so a subclass changes
 * a reaction by overriding it, not by reconnecting. Hover and release feedback scales the visual
 * parent, while merge feedback moves and scales the object's own transform. A merge makes its
 * result first, then empties the cells, places the result and lets short timers destroy the two
 * old objects.
 */
#include "game/merge/merge_grid_object.h"

#include "core/log.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_slot.h"
#include "game/merge/ui_resource_star.h"
#include "game/util/extensions.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "tween/tween.h"

namespace menagerie {

// ---- MergeGridObject

eng::Transform& MergeGridObject::visualTransform() const {
    // Without a visual parent both kinds of feedback share the object's own transform, so killing
    // the visual tweens then also kills a merge animation.
    return _visualTransform ? _visualTransform->transform() : transform();
}

void MergeGridObject::Awake() {
    OVBehaviour::Awake();
    _selfConnections += onReleaseHold.Connect([this] { OnRelease(); });
    _selfConnections += onHold.Connect([this] { OnHold(); });
    _selfConnections += onIsHoveredByGridObject.Connect([this](MergeGridObject* o) { _OnStartBeingHovered(o); });
    _selfConnections += onStoppedBeingHovered.Connect([this] { _OnStopBeingHovered(); });
    _selfConnections += onSetVisual.Connect([this] { _isDirty = true; });
    // Fired last, when the object's own handlers are already connected.
    onSpawn.Invoke();
}

void MergeGridObject::OnDestroy() {
    OVBehaviour::OnDestroy();
    MergeGridSlot* slot = gridSlot();
    // The cell is emptied only if it still holds this object, since the back link alone does not
    // prove it. False, because the object is already being destroyed.
    if (slot && slot->gridObject() == this) slot->UnsetGridObject(false);
    eng::DOKill(transform());
    _KillVisualTweens();
}

// Writes the object's side of the link only. MergeGridSlot::SetGridObject and UnsetGridObject call
// it to keep both sides in step; calling it alone leaves the cell pointing elsewhere.
void MergeGridObject::SetGridSlot(MergeGridSlot* gridSlot) { _gridSlot.Reset(gridSlot); }

// Null, after an error in the log, when the catalogue, the family or the tier is missing. The new
// visual is not recorded here: the caller passes it to SetObjectVisual.
eng::GameObject* MergeGridObject::CreateObjectVisual(MergeFamily family, int tier) {
    const SO_MergeDatas* datas = mergeDatas();
    const SO_MergeFamily* asset = datas ? datas->GetFamily(family, false) : nullptr;
    const PrefabRef* prefab = asset ? asset->GetTier(tier) : nullptr;
    if (!prefab) {
        eng::Log::Error("No prefab of tier " + std::to_string(tier) + " in mergeFamilly " + ToString(family));
        return nullptr;
    }
    // Made under the visual parent straight away: SetObjectVisual then has nothing to move.
    return prefab->Instantiate(scene(), &visualTransform());
}

void MergeGridObject::SetObjectVisual(eng::GameObject* theObjectVisual) {
    if (theObjectVisual) {
        eng::Transform& t = theObjectVisual->transform();
        if (t.parent() != &visualTransform()) t.SetParent(&visualTransform(), false);
        t.SetLocalPosition(eng::vec3(0.0f));
    }
    // The previous visual is only forgotten, not destroyed; a caller that replaces one must
    // destroy it, as Evolve does.
    _currentVisualObject.Reset(theObjectVisual);
    onSetVisual.Invoke();
}

MergeObjectSave MergeGridObject::CreateSave() const {
    // An object kept out of the document gives the default record, tier 0 of family None.
    if (!_canBeSaved) return {};
    return {_tier, _family};
}

void MergeGridObject::OnRelease() {
    // An object in no cell has no centre to snap back to and stays where it is.
    if (!gridSlot()) return;
    transform().SetLocalPosition(eng::vec3(0.0f));
    // A hover scale may still be running and would pull against the release pulse, which takes 0.1
    // + 0.1 + 0.07 = 0.27 s and ends at scale 1. SetTarget ties the sequence to the visual, so the
    // next _KillVisualTweens finds it.
    _KillVisualTweens();
    eng::Transform& visual = visualTransform();
    eng::MakeSequence(&scene())
        .Append(eng::DOScale(visual, 0.9f, 0.1f))
        .Append(eng::DOScale(visual, 1.07f, 0.1f))
        .Append(eng::DOScale(visual, 1.0f, 0.07f))
        .SetTarget(visual);
}

void MergeGridObject::_OnStartBeingHovered(MergeGridObject*) { _isHovered = true; }
void MergeGridObject::_OnStopBeingHovered() { _isHovered = false; }

void MergeGridObject::_KillVisualTweens() { eng::DOKill(visualTransform()); }

// ---- MergeGridObjectMergeable

ResultCanMergeWith MergeGridObjectMergeable::CanMergeWith(MergeGridObject* target) {
    if (_family == MergeFamily::None)
        eng::Log::Warning("ObjectMergeable : family is " + ToString(_family) + ", is it normal ? " +
                          gameObject().name());
    if (!target) return ResultCanMergeWith::No;
    // Only this object's family rule is asked. A caller to whom either direction is good enough
    // must also ask the target, as _OnStartBeingHovered does.
    const SO_MergeDatas* datas = mergeDatas();
    const SO_MergeFamily* asset = datas ? datas->GetFamily(_family, false) : nullptr;
    if (asset && asset->CanMergeWith(_tier, target->family(), target->tier())) return ResultCanMergeWith::Yes;
    return ResultCanMergeWith::No;
}

bool MergeGridObjectMergeable::MergeWith(MergeGridObjectMergeable* receiver, bool reverseMerge) {
    if (!receiver || receiver == this) return false;
    MergeGridSlot* target = receiver->gridSlot();
    if (!target) {
        eng::Log::Error("MergeGridObjectMergeable : " + receiver->gameObject().name() + " is in no cell, no merge");
        return false;
    }
    // A locked cell takes nothing, not even a merge's result.
    if (target->isLocked) {
        eng::Log::Warning("MergeGridObjectMergeable : " + receiver->gameObject().name() +
                          " is in a locked cell, no merge");
        return false;
    }
    SO_MergeDatas* datas = mergeDatas();
    if (!datas) return false;
    MergeItemInfos result;
    // The rule's owner comes first in the question. For a giver Crystal of tier 1 and a receiver
    // Egg of tier 0, the Crystal rule is asked with (1, Egg, 0); with reverseMerge the Egg rule is
    // asked with (0, Crystal, 1).
    const SO_MergeFamily* rule = datas->GetFamily(reverseMerge ? receiver->family() : _family, false);
    if (rule) {
        if (reverseMerge)
            rule->GetMergeResult(receiver->tier(), _family, _tier, result);
        else
            rule->GetMergeResult(_tier, receiver->family(), receiver->tier(), result);
    }
    // The result is made before either object lets go: if it cannot be made, nothing is lost.
    MergeGridObject* created = datas->CreateGridObject(result.family, result.tier);
    // The rule's answer is not tested on its own: without a rule, result keeps its defaults, and a
    // null from CreateGridObject is what ends the merge.
    if (!created) {
        eng::Log::Warning("MergeGridObjectMergeable : " + ToString(_family) + std::to_string(_tier) + " and " +
                          ToString(receiver->family()) + std::to_string(receiver->tier()) +
                          " give no object that can be made; both stay");
        return false;
    }
    if (MergeGridSlot* own = gridSlot(); own && own->gridObject() == this) own->UnsetGridObject(false);
    // Must run while the receiver is still in its cell: the feedback takes its destination from
    // receiver->gridSlot(), which is null once the cell is emptied below. Listeners of onMergeGive
    // see the receiver in place too.
    _Feedback_OnMergeGive(receiver);
    onMergeGive.Invoke(this, receiver);
    // The receiver leaves its cell for the result; it is destroyed shortly after.
    if (target->gridObject() == receiver) target->UnsetGridObject(false);
    // The cell has to be empty by now, because SetGridObject refuses a second occupant.
    if (MergeGrid* grid = target->gridParent.get())
        grid->Add(created, target);
    else
        target->SetGridObject(created, true, true);
    // Called on the receiver, so its class decides how the merge looks, and after placement,
    // because the feedback takes the result's local scale as the one to end on.
    receiver->_Feedback_OnMergeReceive(created, receiver);
    if (auto* mergeable = dynamic_cast<MergeGridObjectMergeable*>(created))
        mergeable->onSpawnedViaMerge.Invoke(mergeable, this, receiver);
    return true;
}

// Raises the tier in place, keeping the same object and cell; GetNextEvolution makes a separate
// object instead.
eng::GameObject* MergeGridObjectMergeable::Evolve() {
    eng::GameObject* visual = CreateObjectVisual(_tier + 1);
    // Without the next tier's visual the tier does not exist: the object stays as it is.
    if (!visual) return nullptr;
    // The old tier's visual goes: left in place it would show under the new one.
    if (eng::GameObject* old = visualObject(); old && old != visual) scene().Destroy(*old);
    // Listeners of onSetVisual still read the old tier here, since it rises on the next line.
    SetObjectVisual(visual);
    _tier += 1;
    // The object does not change cells, so neither onSetObject nor onUnsetObject fires and the
    // cell must be marked by hand.
    if (MergeGridSlot* slot = gridSlot()) slot->SetDirty(true);
    return visual;
}

MergeGridObjectMergeable* MergeGridObjectMergeable::GetNextEvolution() {
    SO_MergeDatas* datas = mergeDatas();
    const SO_MergeFamily* asset = datas ? datas->GetFamily(_family, false) : nullptr;
    if (!asset) return nullptr;
    MergeGridObject* next = nullptr;
    // In a family with tiers 0 to 5, an object of tier 5 has no tier 6 and moves on to tier 0 of
    // the next family. Without a next family, tier 6 is requested anyway and CreateGridObject
    // decides.
    if (asset->DoesTierExist(_tier + 1) || !asset->hasNextFamily)
        next = datas->CreateGridObject(_family, _tier + 1);
    else
        next = datas->CreateGridObject(asset->nextFamily, 0);
    auto* mergeable = dynamic_cast<MergeGridObjectMergeable*>(next);
    // The caller gets null in this case and could not dispose of the object, so it is destroyed
    // here.
    if (next && !mergeable) scene().Destroy(next->gameObject());
    return mergeable;
}

void MergeGridObjectMergeable::_Feedback_OnMergeGive(MergeGridObjectMergeable* receiver) {
    MergeGridSlot* slot = receiver ? receiver->gridSlot() : nullptr;
    eng::Transform& t = transform();
    eng::DOKill(t);
    if (slot) eng::DOMove(t, slot->transform().position(), 0.05f);
    // The shrink lasts 0.07 s and the move 0.05 s, so the object has arrived before it is
    // destroyed. The weak reference covers an object that is gone earlier.
    eng::DOScale(t, 0.2f, 0.07f).OnComplete([ref = eng::Ref<MergeGridObjectMergeable>(this)] {
        if (ref) ref->scene().Destroy(ref->gameObject());
    });
}

void MergeGridObjectMergeable::_Feedback_OnMergeReceive(MergeGridObject* newObject, MergeGridObject* oldObject) {
    // The old object stays for 0.05 s, the time the giver needs to reach it and the delay before
    // the result appears.
    if (oldObject)
        eng::DelayedCall(
            0.05f,
            [ref = eng::Ref<MergeGridObject>(oldObject)] {
                if (ref) ref->scene().Destroy(ref->gameObject());
            },
            false, &scene());
    if (!newObject) return;
    eng::Transform& t = newObject->transform();
    // Read before the scale is zeroed, as the sequence must end on it. With b = 1 the result waits
    // at 0, starts at 0.2, then goes to 1.2, 0.8 and back to 1.
    const float b = t.localScale().x;
    t.SetLocalScale(eng::vec3(0.0f));
    eng::DOKill(t);
    eng::MakeSequence(&scene())
        .Append(eng::DOScale(t, b + 0.2f, 0.1f))
        .Append(eng::DOScale(t, b - 0.2f, 0.1f))
        .Append(eng::DOScale(t, b, 0.1f))
        .SetDelay(0.05f)
        .OnStart([&t] { t.SetLocalScale(eng::vec3(0.2f)); })
        .SetTarget(t);
}

void MergeGridObjectMergeable::ChangeToNotMergeableColor() {
    if (eng::GameObject* visual = visualObject()) ExtensionMethods::SetChildrenRenderersBrightnessColor(*visual, 0.5f);
}

void MergeGridObjectMergeable::ChangeToMergeableColor() {
    if (eng::GameObject* visual = visualObject()) ExtensionMethods::SetChildrenRenderersBrightnessColor(*visual, 2.0f);
}

void MergeGridObjectMergeable::_OnStartBeingHovered(MergeGridObject* objectThatHover) {
    MergeGridObject::_OnStartBeingHovered(objectThatHover);
    auto* other = dynamic_cast<MergeGridObjectMergeable*>(objectThatHover);
    if (!other) return;
    // Either family's rule may allow the pair, so both directions are tried.
    if (other->CanMergeWith(this) == ResultCanMergeWith::Yes || CanMergeWith(other) == ResultCanMergeWith::Yes) {
        _KillVisualTweens();
        eng::DOScale(visualTransform(), 1.35f, 0.15f);
    }
}

void MergeGridObjectMergeable::_OnStopBeingHovered() {
    MergeGridObject::_OnStopBeingHovered();
    // An object that never grew is at scale 1 and needs no tween; one caught halfway through
    // growing is brought back too.
    if (visualTransform().localScale() != eng::vec3(1.0f)) {
        _KillVisualTweens();
        eng::DOScale(visualTransform(), 1.0f, 0.2f).SetEase(eng::Ease::OutBack);
    }
}

void MergeGridObjectMergeable::OnDestroy() {
    MergeGridObject::OnDestroy();
    onMergeGive.Clear();
    onSpawnedViaMerge.Clear();
}

// ---- MergeGridObjectMergeable_Resource

void MergeGridObjectMergeable_Resource::Awake() {
    MergeGridObjectMergeable::Awake();
    _mergeSpawnConnection = onSpawnedViaMerge.Connect(
        [](MergeGridObjectMergeable*, MergeGridObjectMergeable*, MergeGridObjectMergeable*) {});
}

void MergeGridObjectMergeable_Resource::Start() {
    if (!_uiResourceStar) {
        eng::Log::Error("_uiMonsterStar is null. " + gameObject().name());
        return;
    }
    // The tier is read in Start, so the badge shows whatever SetTier has set by then.
    _uiResourceStar->SetTier(_tier);
    _uiResourceStar->UpdateStars();
}

void MergeGridObjectMergeable_Resource::OnDestroy() {
    _mergeSpawnConnection.Disconnect();
    MergeGridObjectMergeable::OnDestroy();
}

}  // namespace menagerie
