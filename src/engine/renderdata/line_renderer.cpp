/*
 * Edits and reads the points of a line, tolerating bad indices: writes are logged and dropped,
 * reads give zero.
 */
#include "renderdata/line_renderer.h"

#include "core/log.h"
#include "scene/game_object.h"
#include "scene/transform.h"

namespace eng {

void LineRenderer::SetPositionCount(int count) {
    const size_t n = count > 0 ? static_cast<size_t>(count) : 0;
    // Copied before the resize, which may move the storage.
    const vec3 fill = positions.empty() ? vec3(0.0f) : positions.back();
    positions.resize(n, fill);
}

void LineRenderer::SetPosition(int index, const vec3& p) {
    if (index < 0 || index >= positionCount()) {
        Log::Warningf("LineRenderer : index {} out of range ({} points) on {}", index, positionCount(),
                      gameObject().Path());
        return;
    }
    positions[static_cast<size_t>(index)] = p;
}

vec3 LineRenderer::GetPosition(int index) const {
    if (index < 0 || index >= positionCount()) return vec3(0.0f);
    return positions[static_cast<size_t>(index)];
}

vec3 LineRenderer::GetWorldPosition(int index) const {
    // In local mode an index out of range yields the object's origin in world space, because zero
    // is transformed too.
    const vec3 p = GetPosition(index);
    return useWorldSpace ? p : transform().TransformPoint(p);
}

}  // namespace eng
