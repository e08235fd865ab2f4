// A polyline through designer- or code-set points (aim previews, guides).
#pragma once
#include <vector>

#include "renderdata/renderer.h"

namespace eng {

class LineRenderer : public Renderer {
public:
    std::vector<vec3> positions;  // world space, or local to the object without useWorldSpace
    bool useWorldSpace = true;
    bool loop = false;        // joins the last point to the first
    float startWidth = 0.1f;  // [Units: wu]
    float endWidth = 0.1f;    // [Units: wu]
    color startColor;
    color endColor;

    RendererKind kind() const override { return RendererKind::Line; }

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Grows with copies of the last point (or the origin), shrinks from the end. Negative: 0.
    void SetPositionCount(int count);
    // An index out of range is logged and ignored.
    void SetPosition(int index, const vec3& p);
    vec3 GetPosition(int index) const;  // zero for an index out of range
    void SetPositions(std::vector<vec3> points) { positions = std::move(points); }
    // A point in world space whatever useWorldSpace says.
    vec3 GetWorldPosition(int index) const;
};

}  // namespace eng
