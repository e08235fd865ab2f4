#include "renderdata/mesh_renderer.h"

#include <cmath>

#include "scene/transform.h"

namespace eng {

void MeshRenderer::GetWorldBounds(vec3& center, vec3& halfExtents) const {
    const mat4& m = transform().localToWorldMatrix();
    const vec3 e = mesh.LocalHalfExtents();
    center = vec3(m[3]);
    // Extents of a transformed box: sum of the absolute axis columns.
    halfExtents = glm::abs(vec3(m[0])) * e.x + glm::abs(vec3(m[1])) * e.y + glm::abs(vec3(m[2])) * e.z;
}

}  // namespace eng
