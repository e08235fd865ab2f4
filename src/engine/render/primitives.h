// Procedural low-poly meshes, built on the CPU with one normal per face (flat shading). Sizes
// follow the usual engine primitives so designer scales mean the same: a 1 wu box, a sphere of
// diameter 1, a capsule and a cylinder 2 wu tall and 1 wu wide, a 10 x 10 wu ground patch.
// Faces wind counter-clockwise seen from outside.
#pragma once
#include <cstdint>
#include <vector>

#include "core/math.h"

namespace eng {
struct MeshShape;
}  // namespace eng

namespace eng::gfx {

enum class PrimitiveKind { Box, Sphere, Capsule, Cylinder, Cone, Torus, RoundedBox, Quad, Ground };

struct MeshVertex {
    vec3 position;
    vec3 normal;
};

struct MeshData {
    std::vector<MeshVertex> vertices;  // three per triangle
    vec3 boundsMin{0.0f}, boundsMax{0.0f};
    size_t triangleCount() const { return vertices.size() / 3; }
};

struct GroundPatchSettings {
    float size = 10.0f;        // [Units: wu] [Limit: > 0] side of the square patch
    int cells = 16;            // [Limit: 1..256] quads per side
    float amplitude = 0.25f;   // [Units: wu] [Limit: >= 0] height of the gentle hills
    float featureSize = 3.0f;  // [Units: wu] [Limit: > 0] width of one hill
    uint32_t seed = 1;         // the same seed gives the same ground
    bool flattenEdges = true;  // edges at height 0 so patches meet without seams
};

MeshData BuildPrimitive(PrimitiveKind kind);
// The triangles of a render data mesh description (renderdata/mesh.h), sized as it says.
MeshData BuildMeshShape(const MeshShape& shape);
MeshData BuildGroundPatch(const GroundPatchSettings& settings);
// Height of BuildGroundPatch's surface at a local (x, z), for placing things on it.
float GroundPatchHeight(const GroundPatchSettings& settings, float x, float z);

const char* PrimitiveKindName(PrimitiveKind kind);

}  // namespace eng::gfx
