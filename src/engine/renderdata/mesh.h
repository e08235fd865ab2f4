// Procedural mesh descriptions. Game code and designers say which primitive and how big; the
// window builds the triangles. All sizes in world units of the object's local space, centred on
// the object's origin unless said otherwise.
#pragma once
#include <cstdint>

#include "core/math.h"

namespace eng {

enum class MeshKind : uint8_t {
    None = 0,     // draws nothing
    Box,          // size: full extents
    RoundedBox,   // size: full extents; radius: corner rounding [Limit: <= half the smallest extent]
    Sphere,       // radius
    Capsule,      // radius; height: total along local Y, caps included [Limit: >= 2 radius]
    Cylinder,     // radius; height along local Y
    Cone,         // radius of the base; height along local Y, base at -height/2
    Torus,        // radius: centre of the tube from the axis; tubeRadius; lies in the XZ plane
    Plane,        // size.x by size.z in the XZ plane, facing +Y; subdivisions per side
    GroundPatch,  // an organic flat patch in the XZ plane: radius, roughness of its edge, seed
};

const char* MeshKindName(MeshKind kind);

struct MeshShape {
    MeshKind kind = MeshKind::Box;
    vec3 size{1.0f};           // [Units: wu] Box, RoundedBox, Plane (x and z)
    float radius = 0.5f;       // [Units: wu] [Limit: > 0]
    float height = 1.0f;       // [Units: wu] [Limit: > 0]
    float tubeRadius = 0.15f;  // [Units: wu] Torus only [Limit: < radius]
    float roughness = 0.2f;    // GroundPatch edge wobble, fraction of the radius [Limit: 0..1]
    int segments = 16;         // [Limit: 3..128] round shapes' tessellation, Plane subdivisions
    uint32_t seed = 0;         // GroundPatch outline

    // Half extents of the local bounding box, centred on the origin.
    vec3 LocalHalfExtents() const;

    static MeshShape Box(const vec3& size) { return {MeshKind::Box, size}; }
    static MeshShape Sphere(float radius) {
        MeshShape m;
        m.kind = MeshKind::Sphere;
        m.radius = radius;
        return m;
    }
    static MeshShape Round(MeshKind kind, float radius, float height) {
        MeshShape m;
        m.kind = kind;
        m.radius = radius;
        m.height = height;
        return m;
    }
    friend bool operator==(const MeshShape&, const MeshShape&) = default;
};

}  // namespace eng
