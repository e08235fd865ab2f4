// A ribbon left behind a moving object. Points are recorded after every frame's updates while
// `emitting`, and fade out after `time` seconds of game time.
#pragma once
#include <vector>

#include "renderdata/renderer.h"

namespace eng {

struct TrailPoint {
    vec3 position{0.0f};  // world space
    double birth = 0.0;   // [Units: s] game time it was laid
};

class TrailRenderer : public Renderer {
public:
    float time = 0.5f;               // [Units: s] [Limit: > 0] life of a point
    float minVertexDistance = 0.1f;  // [Units: wu] [Limit: >= 0] spacing of recorded points
    float startWidth = 0.3f;         // [Units: wu] at the object
    float endWidth = 0.0f;           // [Units: wu] at the oldest point
    color startColor;
    color endColor{1, 1, 1, 0};
    bool emitting = true;

    RendererKind kind() const override { return RendererKind::Trail; }

    void Clear() { _points.clear(); }
    int positionCount() const { return static_cast<int>(_points.size()); }
    vec3 GetPosition(int index) const;  // the object's position for an index out of range
    // Oldest first.
    const std::vector<TrailPoint>& points() const { return _points; }
    // 0 at the newest end, 1 at a point `time` seconds old.
    float AgeFraction(const TrailPoint& p) const;

    void LateUpdate() override;

private:
    std::vector<TrailPoint> _points;
};

}  // namespace eng
