// The input of a navigation mesh: walkable triangles in world space and areas kept off the mesh.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

#include "core/math.h"

namespace eng {

// A vertical prism over a convex outline; nothing inside it is walkable.
struct NavBlockedArea {
    std::vector<vec3> outline;  // Convex outline, in either order; y is ignored. [Limit: >= 3 points] [Units: wu]
    float minY = 0.0f;          // Bottom of the prism. [Units: wu]
    float maxY = 0.0f;          // Top of the prism. [Limit: > minY] [Units: wu]

    // A box turned about the vertical axis.
    static NavBlockedArea Box(const vec3& center, const vec3& halfExtents, float yawDegrees = 0.0f);
};

struct NavMeshGeometry {
    std::vector<vec3> vertices;  // [Units: wu]
    // Three vertex indices a triangle. A face is walkable when (b - a) x (c - a) points up and
    // its slope is gentle enough; faces turned the other way count as ceilings.
    std::vector<uint32_t> triangles;
    std::vector<NavBlockedArea> blockedAreas;

    // Appends a mesh; its indices are relative to `vertices`.
    void AddTriangles(std::span<const vec3> vertices, std::span<const uint32_t> indices);
    // Two triangles over four corners given around the quad, turned to face up.
    void AddQuad(const vec3& a, const vec3& b, const vec3& c, const vec3& d);
    // A closed box turned about the vertical axis: its top is walkable, its sides are walls.
    void AddBox(const vec3& center, const vec3& halfExtents, float yawDegrees = 0.0f);

    size_t TriangleCount() const { return triangles.size() / 3; }
};

}  // namespace eng
