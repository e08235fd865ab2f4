// One cell of a merge grid; it holds at most one grid object.
#pragma once
#include "core/event.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "game/merge/merge_grid_save.h"
#include "game/merge/merge_types.h"
#include "scene/object.h"

namespace eng {
class Collider;
}

namespace menagerie {

class MergeGrid;
class MergeGridObject;

class MergeGridSlot : public OVBehaviour {
public:
    bool isLocked = false;           // takes nothing through Add and is skipped by the free-cell search
    eng::Ref<MergeGrid> gridParent;  // the owning grid, set when the grid makes the cell
    eng::Event<> onSetObject;
    eng::Event<> onUnsetObject;
    eng::Event<> onIsDirty;

    eng::ivec2 cellPos() const { return _cellPos; }
    eng::GameObject* visualSelf() const { return _visualSelf.get(); }
    MergeGridObject* gridObject() const { return _gridObject.get(); }
    eng::Transform& objectParent() const;

    bool IsEmpty() const { return !_gridObject; }
    // Takes `gridObject` out of any other cell and keeps it; null empties the cell. A cell that
    // holds another object refuses (an error, false): the occupant would live on under the cell,
    // outside the document. Take it out first.
    bool SetGridObject(MergeGridObject* gridObject, bool shoulTeleport, bool shouldParent);
    void UnsetGridObject(bool shouldDestroy);
    void SetDirty(bool value);
    virtual void SetIsLocked(bool locked) { isLocked = locked; }
    MergeSlotSave CreateSave() const;

    void Awake() override;

private:
    friend void RegisterMergeTypes(eng::TypeRegistry&);
    friend class MergeGrid;  // places the cell

    eng::ivec2 _cellPos{0, 0};                // (column, row), set when the grid makes the cell
    eng::Ref<eng::GameObject> _visualSelf;    // designer-set visual of the cell
    eng::Ref<eng::GameObject> _objectParent;  // designer-set parent of the cell's object; the cell itself when unset
    eng::Ref<MergeGridObject> _gridObject;
    bool _isDirty = false;
    eng::ConnectionBag _selfConnections;
};

// A cell with its own collider, found by the slot-collision cursor's ray.
class MergeGridSlot_Collisionable : public MergeGridSlot {
public:
    void Awake() override;

protected:
    bool _showGizmoCollider = false;

private:
    friend void RegisterMergeTypes(eng::TypeRegistry&);

    eng::Ref<eng::Collider> _collider;  // the cell's own collider, fetched and switched on at creation
};

// An inventory or team cell: shows its locked or unlocked visual.
class MergeGridSlot_Inventory : public MergeGridSlot_Collisionable {
public:
    MergeGridSlot_Inventory() { _showGizmoCollider = true; }

    eng::Ref<eng::GameObject> unlockedVisual;
    eng::Ref<eng::GameObject> lockedVisual;

    // Locking shows the lock at once; unlocking shrinks the lock away and pops the open cell in.
    void SetIsLocked(bool locked) override;
    void Awake() override;
};

}  // namespace menagerie
