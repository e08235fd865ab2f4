/*
 * Turns a mesh description into the name of its kind and into the half extents of its local box,
 * which MeshRenderer::GetWorldBounds then carries into world space.
 */
#include "renderdata/mesh.h"

#include <algorithm>

namespace eng {

const char* MeshKindName(MeshKind kind) {
    switch (kind) {
        case MeshKind::None: return "None";
        case MeshKind::Box: return "Box";
        case MeshKind::RoundedBox: return "RoundedBox";
        case MeshKind::Sphere: return "Sphere";
        case MeshKind::Capsule: return "Capsule";
        case MeshKind::Cylinder: return "Cylinder";
        case MeshKind::Cone: return "Cone";
        case MeshKind::Torus: return "Torus";
        case MeshKind::Plane: return "Plane";
        case MeshKind::GroundPatch: return "GroundPatch";
    }
    return "None";
}

vec3 MeshShape::LocalHalfExtents() const {
    switch (kind) {
        case MeshKind::None: return vec3(0.0f);
        case MeshKind::Box:
        case MeshKind::RoundedBox: return size * 0.5f;
        case MeshKind::Sphere: return vec3(radius);
        // The caps alone reach out to the radius, so a small height cannot shrink the box below
        // them: radius 0.5 with height 0.6 gives 0.5 along Y, not 0.3.
        case MeshKind::Capsule: return {radius, std::max(height * 0.5f, radius), radius};
        case MeshKind::Cylinder:
        case MeshKind::Cone: return {radius, height * 0.5f, radius};
        case MeshKind::Torus: return {radius + tubeRadius, tubeRadius, radius + tubeRadius};
        case MeshKind::Plane: return {size.x * 0.5f, 0.0f, size.z * 0.5f};
        case MeshKind::GroundPatch: {
            // The wobble is a fraction of the radius, so the box takes its full outward reach:
            // radius 0.5 with roughness 0.2 gives 0.6.
            const float r = radius * (1.0f + std::clamp(roughness, 0.0f, 1.0f));
            return {r, 0.0f, r};
        }
    }
    return vec3(0.0f);
}

}  // namespace eng
