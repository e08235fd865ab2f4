/*
 * Maps the pointer to a cell of the grid in LateUpdate while the cursor holds an object, and
 * remembers the tinted cell in _lit. With nothing held, or the pointer off the plane or out of
 * bounds, the target is null and the tint goes; disabling the component clears it too.
 */
#include "game/merge/merge_grid_cell_highlight.h"

#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_cursor.h"
#include "game/merge/merge_grid_slot.h"
#include "renderdata/mesh_renderer.h"

namespace menagerie {

namespace {
// Only the cell's own tiles: the object standing on it keeps its colours.
void Tint(eng::GameObject& slot, const eng::color* c) {
    for (eng::Transform* child : slot.transform().children()) {
        if (child->gameObject().GetComponent<MergeGridObject>()) continue;
        for (eng::MeshRenderer* r : child->gameObject().GetComponentsInChildren<eng::MeshRenderer>(true)) {
            eng::MaterialPropertyBlock block;
            // Start from the renderer's present block, so tinting changes only the colour and
            // keeps its other overrides.
            r->GetPropertyBlock(block);
            if (c)
                block.SetColor("_Color", *c);
            else
                block.Clear();
            r->SetPropertyBlock(block);
        }
    }
}
}  // namespace

void MergeGridCellHighlight::LateUpdate() {
    MergeGridCursor* c = cursor.get();
    MergeGrid* g = grid.get();
    eng::GameObject* target = nullptr;
    if (c && g && c->isHoldingObject()) {
        if (const auto cell = c->_MouseToCellPos(*g))
            if (g->IsInsideBounds(cell->x, cell->y))
                if (MergeGridSlot* slot = g->GetSlot(cell->x, cell->y, false)) target = &slot->gameObject();
    }
    // Property blocks are rewritten only when the target changes, not on every frame.
    if (target != _lit.get()) Light(target);
}

void MergeGridCellHighlight::OnDisable() { Light(nullptr); }

void MergeGridCellHighlight::Light(eng::GameObject* slot) {
    // The old cell is restored before _lit moves on, since _lit is the only record of what is
    // tinted.
    if (eng::GameObject* old = _lit.get()) Tint(*old, nullptr);
    _lit.Reset(slot);
    if (slot) Tint(*slot, &highlightColor);
}

}  // namespace menagerie
