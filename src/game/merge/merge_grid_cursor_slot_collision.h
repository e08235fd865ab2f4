// The cursor of grids whose cells carry colliders: a physics ray finds the cell under the finger,
// so one cursor serves several grids (the haven bag's inventory and team).
#pragma once
#include "game/merge/merge_grid_cursor.h"
#include "game/merge/merge_types.h"
#include "physics/layers.h"

namespace menagerie {

class MergeGridCursor_SlotCollision : public MergeGridCursor {
public:
    eng::LayerMask layerSlotDetection;  // layers of the cells' colliders; empty: every layer

    // The cell under the finger; locked cells only when allowed.
    MergeGridSlot* TryGetSlot(bool allowLockedSlots);

    void OnClick() override;
    void OnHoldClick() override;
    void OnReleaseClick() override;
    bool IsCursorOutOfGrid() override;

    void Awake() override;

    static constexpr float kSlotRayLength = 40.0f;  // [Units: wu]

protected:
    void _ComputeHoveredObject() override;

private:
    friend void RegisterMergeTypes(eng::TypeRegistry&);

    float _rotationSpeedHoldedObj = 450.0f;  // [Units: degrees/s] turn of the held object towards the cell under it
    eng::Ref<MergeGrid> _previousHoveredGrid;
    eng::ScopedConnection _rotateOnRelease;
};

}  // namespace menagerie
