/*
 * Links a cell with the object lying in it and announces changes of that link. SetGridObject and
 * UnsetGridObject update both sides, the cell's reference and the object's back link, then fire
 * events that mark the cell dirty and reach watchers through onIsDirty. Collidable cells add a
 * collider for the cursor's ray, and inventory cells a pair of visuals that follow the lock.
 */
#include "game/merge/merge_grid_slot.h"

#include "core/log.h"
#include "game/merge/merge_grid_object.h"
#include "physics/collider.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "tween/tween.h"

namespace menagerie {

eng::Transform& MergeGridSlot::objectParent() const { return _objectParent ? _objectParent->transform() : transform(); }

void MergeGridSlot::Awake() {
    OVBehaviour::Awake();
    _selfConnections += onSetObject.Connect([this] { SetDirty(true); });
    _selfConnections += onUnsetObject.Connect([this] { SetDirty(true); });
}

bool MergeGridSlot::SetGridObject(MergeGridObject* gridObject, bool shoulTeleport, bool shouldParent) {
    if (!gridObject) {
        UnsetGridObject(false);
        return true;
    }
    // Setting the object the cell already holds is allowed: it is aligned and placed again, and
    // the events fire.
    if (MergeGridObject* occupant = this->gridObject(); occupant && occupant != gridObject) {
        eng::Log::Error("MergeGridSlot : " + gameObject().name() + " already holds " + occupant->gameObject().name() +
                        "; " + gridObject->gameObject().name() + " stays where it was");
        return false;
    }
    MergeGridSlot* previous = gridObject->gridSlot();
    // UnsetGridObject clears the object's back link, so it must come before SetGridSlot(this)
    // below. It also marks the old cell dirty, so a move dirties both cells.
    if (previous && previous != this && previous->gridObject() == gridObject) previous->UnsetGridObject(false);
    _gridObject.Reset(gridObject);
    eng::Transform& t = gridObject->transform();
    // Turns the object by the shortest way until its up axis matches the cell's: up (0,1,0) in a
    // cell whose up is (1,0,0) gives a quarter turn.
    t.SetRotation(eng::FromToRotation(t.up(), transform().up()) * t.rotation());
    if (shouldParent) t.SetParent(&objectParent(), true);
    // After the parenting, so that zero means the centre of the new parent.
    if (shoulTeleport) t.SetLocalPosition(eng::vec3(0.0f));
    gridObject->SetGridSlot(this);
    // Fires although the visual is the same; listeners must expect it on a change of cell.
    gridObject->onSetVisual.Invoke();
    onSetObject.Invoke();
    return true;
}

void MergeGridSlot::UnsetGridObject(bool shouldDestroy) {
    MergeGridObject* object = _gridObject.get();
    if (!object) return;
    // Both sides are cleared before the event, so listeners find the cell empty. A destroyed
    // object then has no cell left to leave, and onUnsetObject does not fire twice.
    object->SetGridSlot(nullptr);
    _gridObject.Reset();
    onUnsetObject.Invoke();
    if (shouldDestroy) scene().Destroy(object->gameObject());
}

void MergeGridSlot::SetDirty(bool value) {
    _isDirty = value;
    // Only marking is announced; clearing the flag is silent.
    if (value) onIsDirty.Invoke();
}

MergeSlotSave MergeGridSlot::CreateSave() const {
    MergeSlotSave save;
    const MergeGridObject* object = gridObject();
    save.isEmpty = object == nullptr;
    if (object) save.objectSave = object->CreateSave();
    return save;
}

// ---- collisionable and inventory cells

void MergeGridSlot_Collisionable::Awake() {
    MergeGridSlot::Awake();
    if (!_collider) _collider.Reset(GetComponent<eng::Collider>());
    if (!_collider) {
        eng::Log::Error("MergeGridSlot_Collisionable : no collider on " + gameObject().name() +
                        ", the cursor cannot find it");
        return;
    }
    _collider->SetEnabled(true);
}

void MergeGridSlot_Inventory::Awake() {
    MergeGridSlot_Collisionable::Awake();
    if (lockedVisual) lockedVisual->SetActive(isLocked);
    if (unlockedVisual) unlockedVisual->SetActive(!isLocked);
}

void MergeGridSlot_Inventory::SetIsLocked(bool locked) {
    isLocked = locked;
    // Ends a running lock animation first, so that two never scale the same visual. isLocked has
    // already changed; only the visuals lag behind.
    if (lockedVisual) eng::DOKill(lockedVisual->transform());
    if (unlockedVisual) eng::DOKill(unlockedVisual->transform());
    if (locked) {
        if (lockedVisual) lockedVisual->SetActive(true);
        if (unlockedVisual) unlockedVisual->SetActive(false);
        return;
    }
    // Runs after this function may have returned, so it keeps copies of the references and tests
    // them again.
    auto reveal = [locked = lockedVisual, unlocked = unlockedVisual] {
        if (unlocked) {
            unlocked->SetActive(true);
            unlocked->transform().SetLocalScale(eng::vec3(0.0f));
            eng::DOScale(unlocked->transform(), 1.0f, 0.4f).SetEase(eng::Ease::OutBack);
        }
        if (locked) locked->SetActive(false);
    };
    if (!lockedVisual) {
        reveal();
        return;
    }
    eng::DOScale(lockedVisual->transform(), 0.0f, 0.4f).SetEase(eng::Ease::InBack).OnComplete(reveal);
}

}  // namespace menagerie
