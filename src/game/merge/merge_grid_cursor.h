// Turns the finger into pick-up, drag and drop of grid objects. The plane cursor works on one
// grid by projecting the finger onto its plane; the slot-collision cursor casts a ray at the
// cells' colliders and so serves several grids at once.
#pragma once
#include <optional>

#include "camera/camera.h"
#include "core/event.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_types.h"
#include "physics/layers.h"
#include "scene/object.h"

namespace menagerie {

class MergeGrid;
class MergeGridSlot;
class MergeGridObject;

class MergeGridCursor : public OVBehaviour {
public:
    eng::Ref<MergeGrid> currentMergeGrid;                      // the grid the plane cursor works on
    eng::LayerMask blockingLayers = eng::LayerMask::Layer(5);  // interface layers that block grid input
    eng::vec3 offsetPosHoldedObject{0, 1, 0};                  // [Units: wu] held object above the finger's point

    eng::Event<MergeGridObject*> onClick;    // every press: the picked object, or null
    eng::Event<MergeGridObject*> onRelease;  // every release, first thing: the held object, or null

    MergeGridObject* currentHoldedObject() const { return _currentHoldedObject.get(); }
    bool isHoldingObject() const { return currentHoldedObject() != nullptr; }
    MergeGridObject* currentHoveredObject() const { return _currentHoveredObject.get(); }
    void SetMergeGrid(MergeGrid* grid) { currentMergeGrid.Reset(grid); }

    virtual void OnClick();
    virtual void OnHoldClick();
    virtual void OnReleaseClick();
    // One frame of the pointer: press, hold or release, whichever the input says (a grid's
    // manager calls it every frame).
    void FollowPointer();
    virtual bool IsCursorOutOfGrid();
    // The cell a world point falls in.
    static eng::ivec2 WorldToCell(MergeGrid& grid, const eng::vec3& world);
    eng::Camera* camera() const { return _mainCamera.get(); }
    eng::vec2 PointerPosition() const;

    void Awake() override;
    void Start() override;

protected:
    void _ReleaseObject() { _currentHoldedObject.Reset(); }
    virtual void _MoveHoldedObject(const eng::vec3& pointOnPlane);
    virtual void _ComputeHoveredObject();
    // The object under the held one; a newly hovered object is told once, not every frame.
    virtual void _SetHoveredObject(MergeGridObject* hovered);
    // The finger's point on a plane; nothing when the ray misses it (or there is no camera).
    std::optional<eng::vec3> _GetMouseToPlanePos(const eng::Plane& plane) const;
    // The finger's cell on a grid, rounded half to even; nothing when the finger misses its plane.
    std::optional<eng::ivec2> _MouseToCellPos(MergeGrid& grid) const;
    bool _IsRaycastBlocked() const;
    void _GrabObject(MergeGridObject* object);
    void _FindCamera();
    // Drops the held object on `slot` (a free cell takes it, an occupied one may merge). Both
    // objects are asked, the held one first, as the hover asks them.
    void _DropOn(MergeGridSlot* slot);
    // A release beyond the dead zone ends the click state even if no hold frame saw the finger there.
    void _LeaveClickStateIfBeyond(const std::optional<eng::vec3>& releasePointOnPlane);
    // The system let go (focus lost, a call, a cancelled touch), not the player: a release then
    // is no tap and no drop.
    static bool _ReleaseWasCanceled();

    float _deadZoneRadius = 0.25f;  // [Units: wu] travel on the plane before a press is a drag
    eng::vec2 _pointerData{0.0f};   // pointer position of the current press
    bool _isInClickState = false;   // the press has not left the dead zone
    eng::vec3 _onClickPosOnPlane{0.0f};

private:
    friend void RegisterMergeTypes(eng::TypeRegistry&);
    friend class MergeGridCellHighlight;  // lights the cell under the finger
    friend struct MergeTestAccess;

    float _speedObjectFollowCursor = 60.0f;  // [Limit: > 0] follow speed factor
    eng::Ref<eng::Camera> _mainCamera;
    eng::Ref<MergeGridObject> _currentHoldedObject;
    eng::Ref<MergeGridObject> _currentHoveredObject;
};

}  // namespace menagerie
