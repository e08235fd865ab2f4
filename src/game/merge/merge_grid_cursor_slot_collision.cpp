/*
 * Finds cells by casting the pointer's ray at their colliders instead of computing them from one
 * grid's plane, so a drag can start in one grid and end in another. Each press, hold and release
 * asks TryGetSlot for the cell, then uses the plane of that cell's grid to measure travel and move
 * the object. Between cells, _previousHoveredGrid supplies the plane. Grabbing, hover notices and
 * dropping are those of the base cursor.
 */
#include "game/merge/merge_grid_cursor_slot_collision.h"

#include "core/log.h"
#include "core/time.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"
#include "physics/collider.h"
#include "physics/physics_system.h"
#include "scene/game_object.h"

namespace menagerie {

void MergeGridCursor_SlotCollision::Awake() {
    MergeGridCursor::Awake();
    // onRelease fires before the drop, so the slot read here is the cell the object came from, not
    // the one it is about to enter.
    _rotateOnRelease = onRelease.Connect([](MergeGridObject* held) {
        if (!held) return;
        MergeGridSlot* slot = held->gridSlot();
        if (!slot) {
            eng::Log::Error("Cant rotate, the object isn't linked to a GridSlot");
            return;
        }
        held->transform().SetRotation(slot->transform().rotation());
    });
}

MergeGridSlot* MergeGridCursor_SlotCollision::TryGetSlot(bool allowLockedSlots) {
    const eng::Camera* cam = camera();
    if (!cam) return nullptr;
    const eng::Ray ray = cam->ScreenPointToRay(PointerPosition());
    eng::PhysicsSystem& physics = eng::PhysicsSystem::Of(scene());
    // With a layer mask, only the single hit of a ray of limited length counts: if that is a
    // locked cell and locked ones are not allowed, the result is null. Without a mask, all hits
    // are walked and unsuitable ones passed over, so a cell behind another collider can still be
    // found.
    if (!layerSlotDetection.IsEmpty()) {
        eng::RaycastHit hit;
        if (!physics.Raycast(ray, hit, kSlotRayLength, layerSlotDetection, eng::QueryTriggerInteraction::Collide))
            return nullptr;
        MergeGridSlot* slot = hit.collider ? hit.collider->GetComponent<MergeGridSlot>() : nullptr;
        return slot && (allowLockedSlots || !slot->isLocked) ? slot : nullptr;
    }
    for (const eng::RaycastHit& hit : physics.RaycastAll(
             ray, eng::PhysicsSystem::kInfinity, eng::LayerMask::Everything(), eng::QueryTriggerInteraction::Collide)) {
        MergeGridSlot* slot = hit.collider ? hit.collider->GetComponent<MergeGridSlot>() : nullptr;
        if (slot && (allowLockedSlots || !slot->isLocked)) return slot;
    }
    return nullptr;
}

// Being out of a grid has no meaning here, and the overrides in this class decide by TryGetSlot
// instead of calling this.
bool MergeGridCursor_SlotCollision::IsCursorOutOfGrid() {
    eng::Log::Warning(gameObject().name() + " : This Cursor doesnt handle the \"OutOfGrid\" thing");
    return true;
}

void MergeGridCursor_SlotCollision::OnClick() {
    if (!isActiveAndEnabled()) return;
    _pointerData = PointerPosition();
    if (_IsRaycastBlocked()) {
        onClick.Invoke(nullptr);
        return;
    }
    MergeGridSlot* slot = TryGetSlot(false);
    if (!slot || slot->IsEmpty() || slot->isLocked) return;
    _GrabObject(slot->gridObject());
    // The grid is taken from the picked cell, so currentMergeGrid follows whichever grid the press
    // began in.
    MergeGrid* grid = slot->gridParent.get();
    currentMergeGrid.Reset(grid);
    _previousHoveredGrid.Reset(grid);
    std::optional<eng::vec3> p = grid ? _GetMouseToPlanePos(grid->plane()) : std::nullopt;
    // Without a point on the plane, the cell's own position serves as the start for the dead zone.
    _onClickPosOnPlane = p.value_or(slot->transform().position());
    _isInClickState = true;
    onClick.Invoke(currentHoldedObject());
}

void MergeGridCursor_SlotCollision::OnHoldClick() {
    MergeGridObject* held = currentHoldedObject();
    if (!held) return;
    // Locked cells count here, so the object still moves and turns over them.
    MergeGridSlot* under = TryGetSlot(true);
    const bool locked = under && under->isLocked;
    MergeGrid* hoveredGrid = under ? under->gridParent.get() : _previousHoveredGrid.get();
    const std::optional<eng::vec3> p = hoveredGrid ? _GetMouseToPlanePos(hoveredGrid->plane()) : std::nullopt;
    if (_isInClickState) {
        if (p && glm::distance(*p, _onClickPosOnPlane) > _deadZoneRadius) {
            _isInClickState = false;
        } else {
            // The grid of a locked cell is not remembered, so it does not supply the plane once
            // the pointer is between cells.
            if (!locked && hoveredGrid) _previousHoveredGrid.Reset(hoveredGrid);
            return;
        }
    }
    if (p) _MoveHoldedObject(*p);
    _ComputeHoveredObject();
    // Over a cell the object turns gradually to that cell's rotation, and between cells back
    // towards that of its own cell.
    const MergeGridSlot* facing = under ? under : held->gridSlot();
    if (facing) {
        eng::Transform& t = held->transform();
        t.SetRotation(eng::RotateTowards(t.rotation(), facing->transform().rotation(),
                                         _rotationSpeedHoldedObj * eng::Time::deltaTime));
    }
    // Over a locked cell the object has moved, but onHold stays silent and the remembered grid is
    // unchanged.
    if (locked) return;
    held->onHold.Invoke();
    if (hoveredGrid) _previousHoveredGrid.Reset(hoveredGrid);
}

void MergeGridCursor_SlotCollision::_ComputeHoveredObject() {
    // A locked cell counts as no cell, so moving over one, or off all cells, ends the current
    // hover. The plane cursor differs in keeping its hover when off the grid.
    MergeGridSlot* slot = TryGetSlot(false);
    MergeGridObject* under = slot ? slot->gridObject() : nullptr;
    _SetHoveredObject(under == currentHoldedObject() ? nullptr : under);
}

void MergeGridCursor_SlotCollision::OnReleaseClick() {
    if (isHoldingObject()) {
        const MergeGridSlot* under = TryGetSlot(true);
        // The travel is measured on the same choice of plane as in OnHoldClick: the cell under the
        // pointer first, then the remembered grid.
        MergeGrid* grid = under ? under->gridParent.get() : _previousHoveredGrid.get();
        if (grid) _LeaveClickStateIfBeyond(_GetMouseToPlanePos(grid->plane()));
    }
    onRelease.Invoke(currentHoldedObject());
    // Listeners of onRelease may have ended the hold, so the object is read again before it is
    // used.
    MergeGridObject* held = currentHoldedObject();
    if (!held) return;
    if (_ReleaseWasCanceled()) {
        // Neither a tap nor a drop: the object goes back into its cell below.
    } else if (_isInClickState) {
        held->onReleaseClick.Invoke();
    } else if (held->gridSlot()) {
        // An object a listener took out of its cell (thrown away) is not dropped anywhere.
        _DropOn(TryGetSlot(false));
    }
    held->onReleaseHold.Invoke();
    _ReleaseObject();
    _SetHoveredObject(nullptr);
}

}  // namespace menagerie
