// Lights up the cell under the finger while an object is held over a grid, so the player sees
// where it will land.
#pragma once
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class MeshRenderer;
}

namespace menagerie {

class MergeGrid;
class MergeGridCursor;

class MergeGridCellHighlight : public OVBehaviour {
public:
    eng::Ref<MergeGridCursor> cursor;
    eng::Ref<MergeGrid> grid;
    eng::color highlightColor{1.0f, 0.86f, 0.38f, 1.0f};  // tint of the cell's tiles

    void LateUpdate() override;
    void OnDisable() override;

private:
    void Light(eng::GameObject* slot);
    eng::Ref<eng::GameObject> _lit;
};

}  // namespace menagerie
