/*
 * Computes rects for the children of a row, column or grid and writes them into their
 * RectTransforms. Each Arrange collects the participating children, measures the whole block,
 * aligns that block in the padded area and then hands one rect per child to Place. Nothing is kept
 * between calls, so changed fields take effect at the next Arrange. Sizes that are not controlled
 * are read from the child's sizeDelta, which Place writes back unchanged.
 */
#include "ui/layout_group.h"

#include <algorithm>
#include <cmath>

#include "scene/game_object.h"
#include "scene/scene.h"
#include "ui/rect_transform.h"
#include "ui/ui_system.h"

namespace eng {

namespace {

// Where a block of `size` sits inside `space` for an alignment: 0 start, 0.5 centre, 1 end.
float AlignX(TextAnchor a) { return static_cast<float>(static_cast<int>(a) % 3) * 0.5f; }
// Anchor values run across three columns, then down: value 5 gives x 1.0 (5 % 3 = 2) and y 0.5 (5
// / 3 = 1).
float AlignY(TextAnchor a) { return static_cast<float>(static_cast<int>(a) / 3) * 0.5f; }

}  // namespace

void LayoutGroup::OnEnable() { scene().GetSystem<UISystem>().Attach(*this); }
void LayoutGroup::OnDisable() { scene().GetSystem<UISystem>().Detach(*this); }

// Direct children only, in sibling order. It tests activeSelf, so an inactive ancestor does not
// empty the list.
std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> out;
    for (Transform* c : transform().children()) {
        if (!c->gameObject().activeSelf()) continue;
        RectTransform* rt = c->gameObject().GetComponent<RectTransform>();
        if (rt && !rt->ignoreLayout) out.push_back(rt);
    }
    return out;
}

void LayoutGroup::Place(RectTransform& child, const Rect& own, const Rect& at) {
    // Anchored to the parent's top-left corner, so position and size read directly.
    child.anchorMin = vec2(0.0f);
    child.anchorMax = vec2(0.0f);
    child.sizeDelta = at.size();
    // Inverts ComputeLayoutStep for zero anchors. With own at (10, 10), a 100 x 40 rect at (30,
    // 50) and a centred pivot, this is (20, 40) + (50, 20) = (70, 60).
    child.anchoredPosition = at.min() - own.min() + at.size() * child.pivot;
}

void HorizontalOrVerticalLayoutGroup::Arrange(const Rect& own) {
    std::vector<RectTransform*> children = LayoutChildren();
    if (children.empty()) return;
    if (reverseArrangement) std::reverse(children.begin(), children.end());
    // Indexes into vec2, 0 for x and 1 for y, so one body serves rows and columns.
    const int main = _vertical ? 1 : 0, cross = 1 - main;
    const vec2 innerMin{own.x + padding.left, own.y + padding.top};
    const vec2 inner{std::max(0.0f, own.width - padding.left - padding.right),
                     std::max(0.0f, own.height - padding.top - padding.bottom)};
    const bool controlMain = _vertical ? childControlHeight : childControlWidth;
    const bool expandMain = _vertical ? childForceExpandHeight : childForceExpandWidth;
    const bool controlCross = _vertical ? childControlWidth : childControlHeight;
    const float n = static_cast<float>(children.size());
    // Three children in 320 units with spacing 10 get (320 - 20) / 3 = 100 each. The floor of 0
    // covers spacing that uses up all the room.
    const float share = std::max(0.0f, (inner[main] - spacing * (n - 1.0f)) / n);

    float total = 0.0f;
    // Must pick sizes by the same condition as the placing loop, or the block would be aligned by
    // a wrong length. Control without force expand keeps the child's own size.
    for (RectTransform* c : children) total += (controlMain && expandMain) ? share : c->sizeDelta[main];
    total += spacing * (n - 1.0f);
    const float alignMain = _vertical ? AlignY(childAlignment) : AlignX(childAlignment);
    const float alignCross = _vertical ? AlignX(childAlignment) : AlignY(childAlignment);

    // With 300 units inside and a total of 220, centre alignment starts 40 in. An overflowing
    // block makes the difference negative, so a centred one sticks out equally at both ends.
    float cursor = innerMin[main] + (inner[main] - total) * alignMain;
    for (RectTransform* c : children) {
        vec2 size = c->sizeDelta;
        if (controlMain && expandMain) size[main] = share;
        // Cross control fills the inner extent whatever the force-expand flags say, which leaves
        // no slack for alignCross.
        if (controlCross) size[cross] = inner[cross];
        vec2 at;
        at[main] = cursor;
        at[cross] = innerMin[cross] + (inner[cross] - size[cross]) * alignCross;
        Place(*c, own, {at.x, at.y, size.x, size.y});
        cursor += size[main] + spacing;
    }
}

void GridLayoutGroup::Arrange(const Rect& own) {
    const std::vector<RectTransform*> children = LayoutChildren();
    if (children.empty()) return;
    const int n = static_cast<int>(children.size());
    const float innerW = std::max(0.0f, own.width - padding.left - padding.right);
    const float innerH = std::max(0.0f, own.height - padding.top - padding.bottom);
    const int count = std::max(1, constraintCount);
    int columns = 1;
    switch (constraint) {
        case GridConstraint::FixedColumnCount: columns = count; break;
        // Rounds up: 7 children in 3 rows need (7 + 2) / 3 = 3 columns.
        case GridConstraint::FixedRowCount: columns = (n + count - 1) / count; break;
        case GridConstraint::Flexible: {
            const float step = cellSize.x + spacing.x;
            // The last column has no gap after it, so one spacing is added to the width: (320 +
            // 10) / 110 gives 3 columns of 100. A step of zero or less cannot be divided by and
            // puts all children in one row.
            columns = step > 0.0f ? static_cast<int>(std::floor((innerW + spacing.x) / step)) : n;
            break;
        }
    }
    // A cell wider than the area yields 0 columns, which would divide by zero below. The early
    // return for no children keeps n at 1 or more, as clamp needs.
    columns = std::clamp(columns, 1, n);
    const int rows = (n + columns - 1) / columns;
    const float blockW = static_cast<float>(columns) * cellSize.x + static_cast<float>(columns - 1) * spacing.x;
    const float blockH = static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y;
    // The full block is aligned, not each row, so a partly filled last row still starts at the
    // left column.
    const float x0 = own.x + padding.left + (innerW - blockW) * AlignX(childAlignment);
    const float y0 = own.y + padding.top + (innerH - blockH) * AlignY(childAlignment);
    for (int i = 0; i < n; ++i) {
        const float col = static_cast<float>(i % columns), row = static_cast<float>(i / columns);
        Place(*children[static_cast<size_t>(i)], own,
              {x0 + col * (cellSize.x + spacing.x), y0 + row * (cellSize.y + spacing.y), cellSize.x, cellSize.y});
    }
}

}  // namespace eng
