// Layout groups place their children's rects themselves (the children's anchors, positions and,
// when controlled, sizes are overwritten on every layout). Children that are inactive or have
// ignoreLayout are left alone.
#pragma once
#include <vector>

#include "scene/component.h"
#include "ui/rect.h"
#include "ui/text.h"

namespace eng {

class RectTransform;

struct RectOffset {
    float left = 0.0f, right = 0.0f, top = 0.0f, bottom = 0.0f;  // [Units: canvas units]
};

class LayoutGroup : public Component {
public:
    RectOffset padding;
    TextAnchor childAlignment = TextAnchor::UpperLeft;

    // Writes the children's rects inside `own` (this object's rect, in its frame).
    virtual void Arrange(const Rect& own) = 0;

    void OnEnable() override;
    void OnDisable() override;

protected:
    std::vector<RectTransform*> LayoutChildren() const;
    // Puts a child's rect at (x, y, w, h) in this object's frame.
    static void Place(RectTransform& child, const Rect& own, const Rect& at);
};

// Children in a row (horizontal) or a column (vertical), in sibling order.
class HorizontalOrVerticalLayoutGroup : public LayoutGroup {
public:
    float spacing = 0.0f;            // [Units: canvas units] between neighbours
    bool childControlWidth = false;  // with force expand: every child gets an equal share
    bool childControlHeight = false;
    bool childForceExpandWidth = false;
    bool childForceExpandHeight = false;
    bool reverseArrangement = false;

    void Arrange(const Rect& own) override;

protected:
    explicit HorizontalOrVerticalLayoutGroup(bool vertical) : _vertical(vertical) {}

private:
    bool _vertical;
};

class HorizontalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    HorizontalLayoutGroup() : HorizontalOrVerticalLayoutGroup(false) {}
};

class VerticalLayoutGroup : public HorizontalOrVerticalLayoutGroup {
public:
    VerticalLayoutGroup() : HorizontalOrVerticalLayoutGroup(true) {}
};

enum class GridConstraint : uint8_t { Flexible, FixedColumnCount, FixedRowCount };

// Children in cells of one size, row by row from the top left.
class GridLayoutGroup : public LayoutGroup {
public:
    vec2 cellSize{100.0f, 100.0f};  // [Units: canvas units]
    vec2 spacing{0.0f};             // [Units: canvas units]
    GridConstraint constraint = GridConstraint::Flexible;
    int constraintCount = 2;  // [Limit: >= 1] columns or rows

    void Arrange(const Rect& own) override;
};

}  // namespace eng
