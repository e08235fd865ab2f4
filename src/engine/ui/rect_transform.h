// RectTransform: the interface layout of an object, beside its Transform. Values are in canvas
// units, y down: anchors (0, 0) are the parent's top-left corner and (1, 1) its bottom right.
//
// The rect's reference point is the point between the anchors given by the pivot; the pivot
// sits `anchoredPosition` from it; the size is the anchors' span plus `sizeDelta`. The Transform's
// local scale and its rotation about z apply around the pivot; its position is not used.
#pragma once
#include <array>

#include "core/math.h"
#include "scene/component.h"
#include "ui/rect.h"

namespace eng {

class Canvas;

class RectTransform : public Component {
public:
    vec2 anchorMin{0.5f, 0.5f};      // [Limit: 0..1] fraction of the parent's rect
    vec2 anchorMax{0.5f, 0.5f};      // [Limit: 0..1, >= anchorMin]
    vec2 pivot{0.5f, 0.5f};          // fraction of its own rect
    vec2 anchoredPosition{0.0f};     // [Units: canvas units]
    vec2 sizeDelta{100.0f, 100.0f};  // [Units: canvas units]
    bool ignoreLayout = false;       // layout groups leave it where it is

    // Its rect in its own frame (its parent's, before its own scale and turn), computed now from
    // the canvas down. Under no canvas: its size around its pivot.
    Rect rect() const;
    // Corners on the screen in pixels (top left, top right, bottom right, bottom left); false
    // when it is under no canvas or a world canvas that no camera sees.
    bool GetScreenCorners(std::array<vec2, 4>& corners) const;
    // The screen box around those corners; empty when there are none.
    Rect GetScreenRect() const;
    // A screen point in its own frame, relative to its pivot; false when it cannot be mapped
    // (no canvas, a zero scale, a world canvas seen edge-on).
    bool ScreenPointToLocalPoint(vec2 screenPoint, vec2& local) const;
    // The same as a fraction of its rect: (0, 0) top left, (1, 1) bottom right. False for a
    // rect of zero size too.
    bool ScreenPointToNormalizedPoint(vec2 screenPoint, vec2& normalized) const;
    bool ContainsScreenPoint(vec2 screenPoint) const;
    // Moves it (through anchoredPosition) so its pivot lies under the screen point.
    bool SetScreenPosition(vec2 screenPoint);
    // The canvas at the root of its interface, or null.
    Canvas* rootCanvas() const;

    // Width or height from the current anchors.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Fills the parent: anchors at its corners, no offsets.
    void Stretch();

    // Press feedback of buttons; multiplies the Transform's scale.
    vec2 feedbackScale{1.0f};

    void OnEnable() override;
    void OnDisable() override;
};

// How a child's rect follows from its parent's rect; shared by every layout path.
struct UILayoutStep {
    Rect rect;         // in the parent's frame
    Affine2 toCanvas;  // from its own frame to the canvas
};
UILayoutStep ComputeLayoutStep(const RectTransform* rect, const Transform& transform, const Rect& parentRect,
                               const Affine2& parentToCanvas);

}  // namespace eng
