#include "renderdata/trail_renderer.h"

#include <algorithm>

#include "core/time.h"
#include "scene/transform.h"

namespace eng {

vec3 TrailRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return transform().position();
    return _points[static_cast<size_t>(index)].position;
}

// With `time` 0.5, a point born at 10.0 gives 0.4 at 10.2. A `time` of zero or less gives 1, which
// avoids the division.
float TrailRenderer::AgeFraction(const TrailPoint& p) const {
    return time > 0.0f ? std::clamp(static_cast<float>(Time::time - p.birth) / time, 0.0f, 1.0f) : 1.0f;
}

void TrailRenderer::LateUpdate() {
    const double now = Time::time;
    const double life = std::max(time, 1e-3f);
    // Expiry runs before the `emitting` check, so a trail that stopped emitting still fades away.
    std::erase_if(_points, [&](const TrailPoint& p) { return now - p.birth >= life; });
    if (!emitting) return;
    const vec3 here = transform().position();
    if (!_points.empty()) {
        const vec3 d = here - _points.back().position;
        // Compares squared lengths to save a root: 0.1 spacing means 0.01 here.
        if (glm::dot(d, d) < minVertexDistance * minVertexDistance) return;
    }
    _points.push_back({here, now});
}

}  // namespace eng
