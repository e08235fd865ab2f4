/*
 * Resolves interface rects from anchors, pivot and offsets, and converts between screen pixels and
 * a widget's own frame. ComputeLayoutStep derives one child from its parent; ComputeLive repeats
 * it from the root canvas down to one object. The geometry queries run that walk afresh on each
 * call, so they see field changes at once but cost time in proportion to depth. Screen points
 * travel the other way, through the canvas and then the inverse of the accumulated map.
 */
#include "ui/rect_transform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "scene/game_object.h"
#include "scene/scene.h"
#include "ui/canvas.h"
#include "ui/layout_group.h"
#include "ui/ui_system.h"

namespace eng {

// An object without a RectTransform is transparent to layout: its children see the rect and map of
// the object above it, and its own scale and rotation are ignored.
UILayoutStep ComputeLayoutStep(const RectTransform* rt, const Transform& transform, const Rect& parentRect,
                               const Affine2& parentToCanvas) {
    if (!rt) return {parentRect, parentToCanvas};
    const vec2 parentMin = parentRect.min(), parentSize = parentRect.size();
    const vec2 anchorLo = parentMin + parentSize * rt->anchorMin;
    const vec2 anchorHi = parentMin + parentSize * rt->anchorMax;
    // Equal anchors make sizeDelta the size itself. Anchors 0 and 1 in a 400 wide parent with a
    // sizeDelta of -20 give 380.
    const vec2 size = (anchorHi - anchorLo) + rt->sizeDelta;
    // In a 400 x 200 parent at the origin, centred anchors and pivot with an offset of (10, 0) put
    // the pivot at (210, 100); a 100 x 100 rect then starts at (160, 50).
    const vec2 pivotPos = anchorLo + (anchorHi - anchorLo) * rt->pivot + rt->anchoredPosition;
    UILayoutStep step;
    step.rect = {pivotPos.x - size.x * rt->pivot.x, pivotPos.y - size.y * rt->pivot.y, size.x, size.y};

    const vec3& s = transform.localScale();
    const vec2 scale = vec2(s.x, s.y) * rt->feedbackScale;
    const quat& q = transform.localRotation();
    const bool rotated = q.x != 0.0f || q.y != 0.0f || q.z != 0.0f;
    // Without scale or turn the pivot drops out of the map, so the parent's map is passed on
    // exactly, with no rounding from the products below.
    if (scale == vec2(1.0f) && !rotated) {
        step.toCanvas = parentToCanvas;
        return step;
    }
    Affine2 local = Affine2::Scale(scale);
    if (rotated) {
        // Only the turn about the view axis matters to a flat widget.
        const vec3 x = q * vec3(1.0f, 0.0f, 0.0f);
        // The angle is read from where the x axis ends up. Scale applies first, then the turn.
        local = Affine2::Rotate(std::atan2(x.y, x.x)) * local;
    }
    // Reads right to left: pivot to the origin, scale and turn, pivot back, then the parent's map.
    // This order keeps the pivot fixed.
    step.toCanvas = parentToCanvas * Affine2::Translate(pivotPos) * local * Affine2::Translate(-pivotPos);
    return step;
}

namespace {

// parentToCanvas is kept beside the step because anchoredPosition is measured in the parent's
// frame, before the object's own scale and turn.
struct LiveLayout {
    Canvas* canvas = nullptr;
    UILayoutStep step;
    Affine2 parentToCanvas;
};

// Walks from the root canvas down to `g` with the same steps the layout pass takes.
bool ComputeLive(const GameObject& g, LiveLayout& out) {
    std::vector<const GameObject*> chain;
    size_t rootAt = 0;
    Canvas* root = nullptr;
    // The chain runs from the object upwards. Later canvases overwrite earlier ones, so the
    // topmost wins and nested canvases are laid out as ordinary objects.
    for (const Transform* t = &g.transform(); t; t = t->parent()) {
        chain.push_back(&t->gameObject());
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) {
            root = c;
            rootAt = chain.size() - 1;
        }
    }
    if (!root) return false;
    out.canvas = root;
    out.step = {root->CanvasRect(), Affine2{}};
    out.parentToCanvas = Affine2{};
    // Visits rootAt - 1 down to 0. When the object is the root canvas itself the loop does not run
    // and the result is CanvasRect.
    for (size_t i = rootAt; i-- > 0;) {
        const GameObject& parent = *chain[i + 1];
        const GameObject& child = *chain[i];
        // The group must write the child's fields before the step below reads them. A const query
        // can therefore change the anchors, position and size of a whole row of siblings.
        if (LayoutGroup* group = parent.GetComponent<LayoutGroup>(); group && group->enabled())
            group->Arrange(out.step.rect);
        out.parentToCanvas = out.step.toCanvas;
        out.step =
            ComputeLayoutStep(child.GetComponent<RectTransform>(), child.transform(), out.step.rect, out.step.toCanvas);
    }
    return true;
}

vec2 PivotPoint(const Rect& r, vec2 pivot) { return r.min() + r.size() * pivot; }

}  // namespace

Rect RectTransform::rect() const {
    LiveLayout live;
    if (!ComputeLive(gameObject(), live))
        return {-sizeDelta.x * pivot.x, -sizeDelta.y * pivot.y, sizeDelta.x, sizeDelta.y};
    return live.step.rect;
}

// Only climbs the parents, so unlike the rect queries it does not run layout groups.
Canvas* RectTransform::rootCanvas() const {
    Canvas* root = nullptr;
    for (const Transform* t = &transform(); t; t = t->parent())
        if (Canvas* c = t->gameObject().GetComponent<Canvas>()) root = c;
    return root;
}

// The corners may be partly overwritten when this returns false, so use them only on true.
bool RectTransform::GetScreenCorners(std::array<vec2, 4>& corners) const {
    LiveLayout live;
    if (!ComputeLive(gameObject(), live)) return false;
    const auto canvasCorners = Corners(live.step.rect, live.step.toCanvas);
    for (size_t i = 0; i < 4; ++i)
        if (!live.canvas->CanvasToScreenPoint(canvasCorners[i], corners[i])) return false;
    return true;
}

// The box is axis-aligned: a 100 px square turned by 45 degrees gives one about 141 px wide.
Rect RectTransform::GetScreenRect() const {
    std::array<vec2, 4> c;
    if (!GetScreenCorners(c)) return {};
    vec2 lo = c[0], hi = c[0];
    for (const vec2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return Rect::MinMax(lo, hi);
}

bool RectTransform::ScreenPointToLocalPoint(vec2 screenPoint, vec2& local) const {
    LiveLayout live;
    vec2 canvasPoint, own;
    Affine2 inverse;
    if (!ComputeLive(gameObject(), live) || !live.canvas->ScreenToCanvasPoint(screenPoint, canvasPoint) ||
        !live.step.toCanvas.Invert(inverse))
        return false;
    own = inverse.Apply(canvasPoint);
    local = own - PivotPoint(live.step.rect, pivot);
    return true;
}

bool RectTransform::ScreenPointToNormalizedPoint(vec2 screenPoint, vec2& normalized) const {
    LiveLayout live;
    vec2 canvasPoint;
    Affine2 inverse;
    if (!ComputeLive(gameObject(), live) || !live.canvas->ScreenToCanvasPoint(screenPoint, canvasPoint) ||
        !live.step.toCanvas.Invert(inverse))
        return false;
    const Rect& r = live.step.rect;
    // Keeps the division below away from zero; the negated form also turns NaN sizes down.
    if (!(r.width > 0.0f) || !(r.height > 0.0f)) return false;
    normalized = (inverse.Apply(canvasPoint) - r.min()) / r.size();
    return true;
}

bool RectTransform::ContainsScreenPoint(vec2 screenPoint) const {
    vec2 n;
    // The upper edges are excluded, as in Rect::Contains, so neighbours do not both claim a shared
    // edge.
    return ScreenPointToNormalizedPoint(screenPoint, n) && n.x >= 0.0f && n.x < 1.0f && n.y >= 0.0f && n.y < 1.0f;
}

// Adds the gap between the wanted and the current pivot point: from (100, 50) to (130, 40) shifts
// the offset by (30, -10). A layout group on the parent overwrites the result at its next Arrange.
// On failure nothing moves.
bool RectTransform::SetScreenPosition(vec2 screenPoint) {
    LiveLayout live;
    vec2 canvasPoint;
    Affine2 inverse;
    if (!ComputeLive(gameObject(), live) || !live.canvas->ScreenToCanvasPoint(screenPoint, canvasPoint) ||
        !live.parentToCanvas.Invert(inverse))
        return false;
    // The pivot does not move under the object's own scale and turn, so work in the parent's frame.
    anchoredPosition += inverse.Apply(canvasPoint) - PivotPoint(live.step.rect, pivot);
    return true;
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    if (axis != 0 && axis != 1) return;
    float parentSize = 0.0f;
    if (const Transform* p = transform().parent()) {
        if (const RectTransform* pr = p->gameObject().GetComponent<RectTransform>())
            parentSize = pr->rect().size()[axis];
        else if (const Canvas* c = p->gameObject().GetComponent<Canvas>())
            parentSize = c->CanvasRect().size()[axis];
    }
    // Solves the size formula for sizeDelta: 300 wide in a 400 wide parent with anchors 0 and 1
    // needs -100. With equal anchors, or a parent without a rect, it is simply the size.
    sizeDelta[axis] = size - parentSize * (anchorMax[axis] - anchorMin[axis]);
}

void RectTransform::Stretch() {
    anchorMin = vec2(0.0f);
    anchorMax = vec2(1.0f);
    anchoredPosition = vec2(0.0f);
    sizeDelta = vec2(0.0f);
}

void RectTransform::OnEnable() { scene().GetSystem<UISystem>().Attach(*this); }
void RectTransform::OnDisable() { scene().GetSystem<UISystem>().Detach(*this); }

}  // namespace eng
