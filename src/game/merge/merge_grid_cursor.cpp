/*
 * Runs one press as a small state machine: OnClick picks an object and enters the click state,
 * OnHoldClick drags it once the pointer has left the dead zone, and OnReleaseClick ends the press
 * as a tap, a drop or a cancel. Pointer positions become cells by casting a camera ray onto the
 * grid's plane and rounding in the grid parent's local space. The held and hovered objects are
 * shared by all three steps, and the object stays linked to its cell while it is dragged.
 */
#include "game/merge/merge_grid_cursor.h"

#include <cmath>

#include <fmt/format.h>

#include "core/log.h"
#include "core/time.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"
#include "input/input.h"
#include "scene/game_object.h"
#include "ui/event_system.h"

namespace menagerie {

namespace {
// Round half to even, whatever the floating-point environment says.
int RoundHalfToEven(float v) {
    // The floor leaves a fraction in 0 to 1, and an exact half goes to the even neighbour: 2.5
    // gives 2, 3.5 gives 4, -0.5 gives 0. The parity test is != 0 because r % 2 is -1 for a
    // negative odd r.
    const float f = std::floor(v);
    const float diff = v - f;
    int r = static_cast<int>(f);
    if (diff > 0.5f || (diff == 0.5f && (r % 2 != 0))) ++r;
    return r;
}
}  // namespace

void MergeGridCursor::Awake() {
    OVBehaviour::Awake();
    _FindCamera();
}

void MergeGridCursor::Start() {
    // The camera may come later in the scene than the cursor.
    if (!_mainCamera) _FindCamera();
    if (!_mainCamera)
        eng::Log::Error("Your camera must be tagged as MainCamera or your ovCamera referenced in \"Cam\"");
}

void MergeGridCursor::_FindCamera() {
    // A camera that is already set is kept, so calling this again from Start is harmless.
    if (!_mainCamera) _mainCamera.Reset(eng::Camera::main());
}

eng::vec2 MergeGridCursor::PointerPosition() const { return eng::Input::mousePosition(); }

std::optional<eng::vec3> MergeGridCursor::_GetMouseToPlanePos(const eng::Plane& plane) const {
    const eng::Camera* cam = camera();
    if (!cam) return std::nullopt;
    const eng::Ray ray = cam->ScreenPointToRay(PointerPosition());
    float enter = 0.0f;
    if (!plane.Raycast(ray, enter)) return std::nullopt;
    return ray.GetPoint(enter);
}

// Cell (0,0) is centred on the grid parent's origin, with columns along local x and rows along
// local z. With a pitch of 2, a local x of 3.2 gives 1.6 and so column 2. The result is not
// checked against the grid's bounds, and a zero pitch gives index 0 on that axis.
eng::ivec2 MergeGridCursor::WorldToCell(MergeGrid& grid, const eng::vec3& world) {
    const eng::vec3 local = grid.gridParent().InverseTransformPoint(world);
    const eng::vec2 pitch = grid.cellSize() * grid.cellScale();
    const float x = pitch.x != 0.0f ? local.x / pitch.x : 0.0f;
    const float y = pitch.y != 0.0f ? local.z / pitch.y : 0.0f;
    // Far outside any grid: clamp before converting so the cell stays a valid integer.
    constexpr float kFar = 1.0e6f;
    return {RoundHalfToEven(std::clamp(x, -kFar, kFar)), RoundHalfToEven(std::clamp(y, -kFar, kFar))};
}

std::optional<eng::ivec2> MergeGridCursor::_MouseToCellPos(MergeGrid& grid) const {
    const std::optional<eng::vec3> p = _GetMouseToPlanePos(grid.plane());
    if (!p) return std::nullopt;
    return WorldToCell(grid, *p);
}

// Tests the position stored in _pointerData, not the live pointer, so the caller must store it
// first.
bool MergeGridCursor::_IsRaycastBlocked() const {
    const eng::EventSystem* events = eng::EventSystem::current();
    if (!events) return false;
    std::vector<eng::UIRaycastHit> hits;
    events->RaycastAll(_pointerData, hits);
    for (const eng::UIRaycastHit& hit : hits)
        if (hit.gameObject && blockingLayers.Contains(hit.gameObject->layer)) return true;
    return false;
}

// Also true without a grid, without a camera or when the ray misses the plane. A false result
// therefore tells callers that currentMergeGrid is set and that _MouseToCellPos has a value, and
// they dereference both without another check.
bool MergeGridCursor::IsCursorOutOfGrid() {
    MergeGrid* grid = currentMergeGrid.get();
    if (!grid) return true;
    const std::optional<eng::ivec2> cell = _MouseToCellPos(*grid);
    return !cell || !grid->IsInsideBounds(cell->x, cell->y);
}

void MergeGridCursor::_GrabObject(MergeGridObject* object) {
    if (!object) return;
    // A second grab is refused and the first object stays held.
    if (isHoldingObject()) {
        eng::Log::Error("You are currently holding an object. wtf");
        return;
    }
    _currentHoldedObject.Reset(object);
    object->onGrab.Invoke();
}

void MergeGridCursor::FollowPointer() {
    if (eng::Input::GetMouseButtonDown())
        OnClick();
    else if (eng::Input::GetMouseButton())
        OnHoldClick();
    else if (eng::Input::GetMouseButtonUp())
        OnReleaseClick();
}

void MergeGridCursor::OnClick() {
    if (!isActiveAndEnabled()) return;
    _pointerData = PointerPosition();
    if (_IsRaycastBlocked() || IsCursorOutOfGrid()) {
        onClick.Invoke(nullptr);
        return;
    }
    MergeGrid& grid = *currentMergeGrid;
    const eng::ivec2 cell = *_MouseToCellPos(grid);
    MergeGridSlot* slot = grid.GetSlot(cell.x, cell.y, true);
    // An empty or locked cell picks nothing, yet the press still goes on to onClick below.
    if (!slot)
        eng::Log::Error(fmt::format("MergeGridCursor : slot is null at {};{}", cell.x, cell.y));
    else if (slot->gridObject() && !slot->isLocked)
        _GrabObject(slot->gridObject());
    _onClickPosOnPlane = _GetMouseToPlanePos(grid.plane()).value_or(eng::vec3(0.0f));
    _isInClickState = true;
    onClick.Invoke(currentHoldedObject());
}

void MergeGridCursor::OnHoldClick() {
    MergeGridObject* held = currentHoldedObject();
    if (!held || !currentMergeGrid) return;
    const std::optional<eng::vec3> p = _GetMouseToPlanePos(currentMergeGrid->plane());
    // Inside the dead zone the object does not move and nothing is hovered. With a radius of 0.25,
    // a travel of 0.2 is still a click, while 0.3 starts the drag in this same frame. Coming back
    // near the start does not restore the click state.
    if (_isInClickState) {
        if (p && glm::distance(*p, _onClickPosOnPlane) > _deadZoneRadius)
            _isInClickState = false;
        else
            return;
    }
    if (p) _MoveHoldedObject(*p);
    _ComputeHoveredObject();
    held->onHold.Invoke();
}

void MergeGridCursor::_MoveHoldedObject(const eng::vec3& pointOnPlane) {
    MergeGridObject* held = currentHoldedObject();
    if (!held) return;
    eng::Transform& t = held->transform();
    const eng::vec3 current = t.position();
    const eng::vec3 goal = pointOnPlane + offsetPosHoldedObject;
    // Each frame aims at 90% of the remaining way, which eases the object in.
    const eng::vec3 target = current + (goal - current) * 0.9f;
    const eng::vec3 delta = target - current;
    eng::vec3 step = delta * eng::Time::deltaTime * _speedObjectFollowCursor;
    const float deltaLength = glm::length(delta);
    // The step is capped at that target so a long frame cannot overshoot. At speed 60 and 1 unit
    // from the goal, delta is 0.9: a frame of 1/120 s moves 0.45, one of 1/60 s moves 0.9, and one
    // of 1/30 s would move 1.8 but is cut to 0.9.
    if (glm::length(step) > deltaLength && deltaLength > 0.0f) step = glm::normalize(step) * deltaLength;
    t.SetPosition(current + step);
}

void MergeGridCursor::_ComputeHoveredObject() {
    // Off the grid the last hovered object is left as it is.
    if (IsCursorOutOfGrid()) return;
    MergeGrid& grid = *currentMergeGrid;
    const eng::ivec2 cell = *_MouseToCellPos(grid);
    MergeGridSlot* slot = grid.GetSlot(cell.x, cell.y, true);
    if (!slot) {
        eng::Log::Error("MergeGridCursor : tempSlot is null");
        return;
    }
    MergeGridObject* under = slot->gridObject();
    // The held object is still in its own cell's slot, so over that cell it would otherwise count
    // as hovering itself.
    _SetHoveredObject(under == currentHoldedObject() ? nullptr : under);
}

void MergeGridCursor::_SetHoveredObject(MergeGridObject* hovered) {
    MergeGridObject* previous = currentHoveredObject();
    if (previous == hovered) return;  // told once: its reaction asks the rule and starts a tween
    // The old object is told before the reference changes, the new one after, so each listener
    // finds its own object in currentHoveredObject().
    if (previous) previous->onStoppedBeingHovered.Invoke();
    _currentHoveredObject.Reset(hovered);
    if (hovered) hovered->onIsHoveredByGridObject.Invoke(currentHoldedObject());
}

void MergeGridCursor::_DropOn(MergeGridSlot* slot) {
    MergeGridObject* held = currentHoldedObject();
    // Dropping on nothing, on a locked cell or back on its own cell changes nothing, and the
    // object keeps its cell.
    if (!held || !slot || slot->isLocked || slot == held->gridSlot()) return;
    if (slot->IsEmpty()) {
        slot->SetGridObject(held, true, true);
        return;
    }
    auto* giver = dynamic_cast<MergeGridObjectMergeable*>(held);
    auto* other = dynamic_cast<MergeGridObjectMergeable*>(slot->gridObject());
    // Both objects must be mergeable, otherwise an occupied cell leaves the two as they were.
    if (!giver || !other) return;
    // The held object's rule first; where only the target's rule accepts, the merge runs reversed.
    if (giver->CanMergeWith(other) == ResultCanMergeWith::Yes)
        giver->MergeWith(other, false);
    else if (other->CanMergeWith(giver) == ResultCanMergeWith::Yes)
        giver->MergeWith(other, true);
}

void MergeGridCursor::_LeaveClickStateIfBeyond(const std::optional<eng::vec3>& releasePointOnPlane) {
    if (_isInClickState && releasePointOnPlane &&
        glm::distance(*releasePointOnPlane, _onClickPosOnPlane) > _deadZoneRadius)
        _isInClickState = false;
}

bool MergeGridCursor::_ReleaseWasCanceled() { return eng::Input::pointerCanceled(); }

void MergeGridCursor::OnReleaseClick() {
    MergeGridObject* held = currentHoldedObject();
    if (held && currentMergeGrid) _LeaveClickStateIfBeyond(_GetMouseToPlanePos(currentMergeGrid->plane()));
    onRelease.Invoke(held);
    // Read again because a listener of onRelease may have made the cursor let go of the object.
    held = currentHoldedObject();
    if (!held) return;
    if (_ReleaseWasCanceled()) {
        // Neither a tap nor a drop: the object goes back into its cell below.
    } else if (_isInClickState) {
        held->onReleaseClick.Invoke();
    } else if (held->gridSlot() && !IsCursorOutOfGrid()) {
        // An object a listener took out of its cell (thrown away) is not dropped anywhere.
        MergeGrid& grid = *currentMergeGrid;
        const eng::ivec2 cell = *_MouseToCellPos(grid);
        _DropOn(grid.GetSlot(cell.x, cell.y, true));
    }
    held->onReleaseHold.Invoke();
    // The hold is cleared only after onReleaseHold, whose listeners still see the object as held,
    // and before the hover ends, whose listeners no longer do.
    _ReleaseObject();
    _SetHoveredObject(nullptr);
}

}  // namespace menagerie
