/*
 * Builds flat-shaded triangle meshes on the CPU. Lathe, RoundedCube, OrganicPatch,
 * BuildGroundPatch and a few inline shapes work out positions and pass them to a Builder, which
 * gives each triangle its own three vertices and face normal, and Done adds the bounds.
 * BuildPrimitive makes fixed shapes, while BuildMeshShape clamps a description's values before it
 * uses them. The order of corners matters throughout: it sets both the normal's direction and the
 * side that survives face culling. The noise functions depend just on their seed and position, so
 * the same settings rebuild the same surface.
 */
#include "render/primitives.h"

#include "core/hash.h"

#include <algorithm>
#include <cmath>

#include "renderdata/mesh.h"

namespace eng::gfx {

namespace {

constexpr float kPi = 3.14159265358979f;

// Collects loose triangles without an index buffer. Vertices are not shared, because neighbouring
// faces need different normals at the same corner.
struct Builder {
    MeshData mesh;
    void Tri(const vec3& a, const vec3& b, const vec3& c) {
        // The cross product points to the side from which a, b, c run counter-clockwise, so
        // swapping two corners turns the normal inside out. Its length is twice the triangle's
        // area.
        const vec3 n = glm::cross(b - a, c - a);
        const float len = glm::length(n);
        if (len < 1e-9f) return;  // collapsed at a pole
        const vec3 u = n / len;
        mesh.vertices.push_back({a, u});
        mesh.vertices.push_back({b, u});
        mesh.vertices.push_back({c, u});
    }
    void Quad(const vec3& a, const vec3& b, const vec3& c, const vec3& d) {  // a b c d counter-clockwise
        Tri(a, b, c);
        Tri(a, c, d);
    }
    // Moves the mesh out, so a Builder is good for one shape. A mesh without vertices keeps its
    // zero bounds.
    MeshData Done() {
        if (!mesh.vertices.empty()) {
            mesh.boundsMin = mesh.boundsMax = mesh.vertices[0].position;
            for (const auto& v : mesh.vertices) {
                mesh.boundsMin = glm::min(mesh.boundsMin, v.position);
                mesh.boundsMax = glm::max(mesh.boundsMax, v.position);
            }
        }
        return std::move(mesh);
    }
};

// Revolves a profile of (radius, height) points about the Y axis. The profile runs up the outer
// surface (bottom to top); a closed profile also joins its last point to its first.
MeshData Lathe(const std::vector<vec2>& profile, int segments, bool closed) {
    Builder b;
    // The modulo brings the last column back to exactly the first angle, so the seam closes
    // without a crack: with 12 segments, column 12 is column 0.
    auto at = [&](const vec2& p, int j) {
        const float t = 2.0f * kPi * float(j % segments) / float(segments);
        return vec3(p.x * std::cos(t), p.y, p.x * std::sin(t));
    };
    const size_t n = profile.size();
    // An open profile of n points has n - 1 bands and needs at least one point, as the subtraction
    // is unsigned. A sphere of 8 bands and 12 segments asks for 192 triangles; the 24 that
    // collapse at the poles are dropped by Tri, leaving 168.
    const size_t spans = closed ? n : n - 1;
    for (size_t k = 0; k < spans; ++k) {
        const vec2& p0 = profile[k];
        const vec2& p1 = profile[(k + 1) % n];
        for (int j = 0; j < segments; ++j) {
            const vec3 a = at(p0, j), bq = at(p0, j + 1), c = at(p1, j + 1), d = at(p1, j);
            b.Tri(a, d, c);
            b.Tri(a, c, bq);
        }
    }
    return b.Done();
}

// A cube of `steps` quads per face edge, each vertex pushed onto a rounded box of corner radius
// `radius` (0 keeps the sharp cube).
MeshData RoundedCube(int steps, float radius, vec3 size = vec3(1.0f)) {
    Builder b;
    const vec3 half = size * 0.5f;
    // A radius above the smallest half extent would turn the inner box inside out and break the
    // clamp in `shape`.
    radius = std::clamp(radius, 0.0f, std::min({half.x, half.y, half.z}));
    const vec3 inner = half - vec3(radius);
    auto shape = [&](vec3 p) {
        p *= size;
        if (radius <= 0.0f) return p;
        // The nearest point of the inner box is the centre of the rounding. With size 1 and radius
        // 0.12 the inner box reaches 0.38, so the corner (0.5, 0.5, 0.5) moves to about 0.449 on
        // each axis, while a point in the flat middle of a face stays at 0.5.
        const vec3 core = glm::clamp(p, -inner, inner);
        const vec3 d = p - core;
        const float len = glm::length(d);
        return len > 1e-6f ? core + d / len * radius : p;
    };
    // Each face: its normal and two in-plane axes with u x v = normal.
    const vec3 faces[6][3] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}, {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    for (const auto& f : faces) {
        auto point = [&](int i, int j) {
            const float u = float(i) / float(steps) - 0.5f, v = float(j) / float(steps) - 0.5f;
            return shape(f[0] * 0.5f + f[1] * u + f[2] * v);
        };
        for (int i = 0; i < steps; ++i)
            for (int j = 0; j < steps; ++j) b.Quad(point(i, j), point(i + 1, j), point(i + 1, j + 1), point(i, j + 1));
    }
    return b.Done();
}

// A repeatable pseudo-random value from 0 to 1 for one grid corner. Negative coordinates wrap when
// cast to unsigned, which is well defined.
float Lattice(uint32_t seed, int x, int z) {
    const uint32_t h =
        HashU32(seed * 0x9e3779b9U ^ HashU32(uint32_t(x) * 0x85ebca6bU ^ HashU32(uint32_t(z) * 0xc2b2ae35U)));
    return float(h) / float(0xffffffffU);
}

// Blends the four corner values around the point. floor, unlike a cast to int, keeps the fractions
// in 0..1 for negative coordinates too. The cubic easing has zero slope at the cell borders, which
// hides the grid: a fraction of 0.25 becomes about 0.156.
float ValueNoise(uint32_t seed, float x, float z) {
    const float fx = std::floor(x), fz = std::floor(z);
    const int ix = int(fx), iz = int(fz);
    float u = x - fx, v = z - fz;
    u = u * u * (3.0f - 2.0f * u);
    v = v * v * (3.0f - 2.0f * v);
    const float a = Lattice(seed, ix, iz), b = Lattice(seed, ix + 1, iz);
    const float c = Lattice(seed, ix, iz + 1), d = Lattice(seed, ix + 1, iz + 1);
    return (a + (b - a) * u) + ((c + (d - c) * u) - (a + (b - a) * u)) * v;
}

std::vector<vec2> SphereProfile(float radius, int rings) {
    std::vector<vec2> p;
    for (int i = 0; i <= rings; ++i) {
        const float a = -kPi / 2 + kPi * float(i) / float(rings);
        p.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    // The cosine of a quarter turn is not exactly 0 in float. Forcing the radius to 0 makes the
    // pole a single point, so Tri can drop the collapsed triangles instead of keeping slivers with
    // odd normals.
    p.front().x = p.back().x = 0.0f;
    return p;
}

// Two half spheres `body` above and below the centre, joined by the straight side.
std::vector<vec2> CapsuleProfile(float radius, float body, int capRings) {
    std::vector<vec2> p;
    for (int i = 0; i <= capRings; ++i) {
        const float a = -kPi / 2 + kPi / 2 * float(i) / float(capRings);
        p.push_back({radius * std::cos(a), -body + radius * std::sin(a)});
    }
    // The lower cap ends and the upper one starts at full radius, so the band between them is the
    // straight side. With `body` 0 the two points coincide and that band vanishes.
    for (int i = 0; i <= capRings; ++i) {
        const float a = kPi / 2 * float(i) / float(capRings);
        p.push_back({radius * std::cos(a), body + radius * std::sin(a)});
    }
    p.front().x = p.back().x = 0.0f;
    return p;
}

// A flat, organic patch: a disc whose edge wobbles, with gentle bumps that die out at the edge.
MeshData OrganicPatch(float radius, float roughness, uint32_t seed, int segments) {
    Builder b;
    // Radius 20 gives 10 rings; radius 5 would give 2 and is raised to 4.
    const int rings = std::clamp(int(radius / 2.0f), 4, 16);  // bumps need vertices to show
    roughness = std::clamp(roughness, 0.0f, 1.0f);
    auto edge = [&](int j) {
        const float t = float(j % segments) / float(segments);
        // Periodic noise around the rim: sample a circle through the value noise.
        const float a = t * 2.0f * kPi;
        // The circle's end meets its start, so the rim has no step. The result is scaled to -1..1:
        // radius 5 with roughness 0.2 puts the rim between 4 and 6, and the clamp of roughness to
        // 1 keeps it from going below 0.
        const float n = ValueNoise(seed, 3.0f + std::cos(a) * 1.6f, 3.0f + std::sin(a) * 1.6f) * 2.0f - 1.0f;
        return radius * (1.0f + roughness * n);
    };
    auto point = [&](int ring, int j) {
        const float a = 2.0f * kPi * float(j % segments) / float(segments);
        const float f = float(ring) / float(rings);
        const float r = edge(j) * f;
        const vec2 xz{std::cos(a) * r, std::sin(a) * r};
        // A few centimetres up or down over a few metres: enough to catch the light, never
        // enough to bury what stands on the patch.
        const float feature = std::clamp(radius * 0.4f, 1e-3f, 3.0f);
        const float amplitude = std::min(0.03f * radius, 0.12f);
        // A radius of 5 gives an amplitude of 0.12, so bumps stay within 0.06 of the plane before
        // the fade.
        const float bump = (ValueNoise(seed + 31, xz.x / feature, xz.y / feature) - 0.5f) * amplitude * (1.0f - f * f);
        return vec3(xz.x, ring == rings ? 0.0f : bump, xz.y);
    };
    for (int ring = 0; ring < rings; ++ring)
        for (int j = 0; j < segments; ++j) {
            const vec3 a = point(ring, j), bq = point(ring, j + 1), c = point(ring + 1, j + 1), d = point(ring + 1, j);
            // Seen from above (looking down -Y), counter-clockwise.
            b.Tri(a, bq, c);
            b.Tri(a, c, d);
        }
    return b.Done();
}

}  // namespace

// Two layers of noise weighted 0.7 and 0.3 stay in 0..1 and are then stretched to plus or minus
// the amplitude. The mesh samples this at its vertices; between them its flat facets cut across
// the curve, so heights there can differ a little.
float GroundPatchHeight(const GroundPatchSettings& s, float x, float z) {
    const float f = std::max(s.featureSize, 0.01f);
    float h = ValueNoise(s.seed, x / f, z / f) * 0.7f + ValueNoise(s.seed + 17, x * 2.0f / f, z * 2.0f / f) * 0.3f;
    h = (h - 0.5f) * 2.0f * s.amplitude;
    if (s.flattenEdges) {
        const float half = s.size * 0.5f;
        const float edge = std::min(half - std::abs(x), half - std::abs(z));
        // The fade takes the outer 15% of the side. For size 10 that is 1.5 wu: at x = 4.25, z = 0
        // the edge is 0.75 away, the fade is 0.5 and the height is halved. Beyond the patch the
        // height is 0.
        const float fade = std::clamp(edge / std::max(s.size * 0.15f, 1e-3f), 0.0f, 1.0f);
        h *= fade * fade * (3.0f - 2.0f * fade);
    }
    return h;
}

MeshData BuildGroundPatch(const GroundPatchSettings& s) {
    Builder b;
    const int n = std::clamp(s.cells, 1, 256);
    const float size = std::max(s.size, 0.01f);
    auto point = [&](int i, int j) {
        const float x = (float(i) / float(n) - 0.5f) * size, z = (float(j) / float(n) - 0.5f) * size;
        return vec3(x, GroundPatchHeight(s, x, z), z);
    };
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            // Alternate the diagonal so the facets do not all lean one way.
            const vec3 p00 = point(i, j), p10 = point(i + 1, j), p11 = point(i + 1, j + 1), p01 = point(i, j + 1);
            if ((i + j) % 2 == 0) {
                b.Tri(p00, p01, p11);
                b.Tri(p00, p11, p10);
            } else {
                b.Tri(p00, p01, p10);
                b.Tri(p10, p01, p11);
            }
        }
    return b.Done();
}

// Renderer::Init calls this once per enumerator value and stores the result at that index. A value
// outside the enum gives an empty mesh.
MeshData BuildPrimitive(PrimitiveKind kind) {
    switch (kind) {
        case PrimitiveKind::Box: return RoundedCube(1, 0.0f);
        case PrimitiveKind::RoundedBox: return RoundedCube(3, 0.12f);
        case PrimitiveKind::Sphere: {
            std::vector<vec2> p;
            const int rings = 8;
            for (int i = 0; i <= rings; ++i) {
                const float a = -kPi / 2 + kPi * float(i) / float(rings);
                p.push_back({0.5f * std::cos(a), 0.5f * std::sin(a)});
            }
            p.front().x = p.back().x = 0.0f;
            return Lathe(p, 12, false);
        }
        case PrimitiveKind::Capsule: {
            std::vector<vec2> p;
            const int cap = 4;
            for (int i = 0; i <= cap; ++i) {
                const float a = -kPi / 2 + kPi / 2 * float(i) / float(cap);
                p.push_back({0.5f * std::cos(a), -0.5f + 0.5f * std::sin(a)});
            }
            for (int i = 0; i <= cap; ++i) {
                const float a = kPi / 2 * float(i) / float(cap);
                p.push_back({0.5f * std::cos(a), 0.5f + 0.5f * std::sin(a)});
            }
            p.front().x = p.back().x = 0.0f;
            return Lathe(p, 12, false);
        }
        // Starting and ending the profile on the axis closes the shape with flat caps.
        case PrimitiveKind::Cylinder: return Lathe({{0, -1}, {0.5f, -1}, {0.5f, 1}, {0, 1}}, 16, false);
        case PrimitiveKind::Cone: return Lathe({{0, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}, 16, false);
        case PrimitiveKind::Torus: {
            std::vector<vec2> p;
            const int sides = 8;
            for (int i = 0; i < sides; ++i) {
                const float a = 2.0f * kPi * float(i) / float(sides);
                // Starts at the outer rim and first goes up, which is the direction Lathe needs
                // for outward faces.
                p.push_back({0.4f + 0.15f * std::cos(a), 0.15f * std::sin(a)});
            }
            return Lathe(p, 16, true);
        }
        case PrimitiveKind::Quad: {
            Builder b;  // faces -Z, towards a camera looking along +Z
            b.Quad({0.5f, -0.5f, 0}, {-0.5f, -0.5f, 0}, {-0.5f, 0.5f, 0}, {0.5f, 0.5f, 0});
            return b.Done();
        }
        case PrimitiveKind::Ground: return BuildGroundPatch({});
    }
    return {};
}

// The lower limits keep zero or negative sizes from collapsing or inverting a shape, and the
// limits on segments bound the vertex count.
MeshData BuildMeshShape(const MeshShape& m) {
    const int segments = std::clamp(m.segments, 3, 128);
    const float r = std::max(m.radius, 1e-4f);
    const float h = std::max(m.height, 1e-4f);
    switch (m.kind) {
        case MeshKind::None: return {};
        case MeshKind::Box: return RoundedCube(1, 0.0f, glm::max(m.size, vec3(1e-4f)));
        case MeshKind::RoundedBox: return RoundedCube(3, m.radius, glm::max(m.size, vec3(1e-4f)));
        case MeshKind::Sphere: return Lathe(SphereProfile(r, std::max(segments / 2, 2)), segments, false);
        case MeshKind::Capsule: {
            // `height` includes the caps: height 2 and radius 0.5 leave 0.5 on either side of the
            // centre. A height below the diameter gives a plain sphere, taller than asked.
            const float body = std::max(h * 0.5f - r, 0.0f);
            return Lathe(CapsuleProfile(r, body, std::max(segments / 4, 2)), segments, false);
        }
        case MeshKind::Cylinder: return Lathe({{0, -h / 2}, {r, -h / 2}, {r, h / 2}, {0, h / 2}}, segments, false);
        case MeshKind::Cone: return Lathe({{0, -h / 2}, {r, -h / 2}, {0, h / 2}}, segments, false);
        case MeshKind::Torus: {
            std::vector<vec2> p;
            const int sides = std::max(segments / 2, 3);
            // A tube wider than the ring radius would push the profile across the axis.
            const float tube = std::clamp(m.tubeRadius, 1e-4f, r);
            for (int i = 0; i < sides; ++i) {
                const float a = 2.0f * kPi * float(i) / float(sides);
                p.push_back({r + tube * std::cos(a), tube * std::sin(a)});
            }
            return Lathe(p, segments, true);
        }
        case MeshKind::Plane: {
            Builder b;
            // Uses the segment count along both sides, so the cost grows with its square: 128
            // segments make 32768 triangles. size.y plays no part.
            const int n = segments;
            const float sx = std::max(m.size.x, 1e-4f), sz = std::max(m.size.z, 1e-4f);
            auto at = [&](int i, int j) { return vec3((float(i) / n - 0.5f) * sx, 0.0f, (float(j) / n - 0.5f) * sz); };
            for (int i = 0; i < n; ++i)
                for (int j = 0; j < n; ++j) b.Quad(at(i, j), at(i, j + 1), at(i + 1, j + 1), at(i + 1, j));
            return b.Done();
        }
        case MeshKind::GroundPatch: return OrganicPatch(r, m.roughness, m.seed, std::max(segments, 8));
    }
    return {};
}

const char* PrimitiveKindName(PrimitiveKind kind) {
    switch (kind) {
        case PrimitiveKind::Box: return "Box";
        case PrimitiveKind::Sphere: return "Sphere";
        case PrimitiveKind::Capsule: return "Capsule";
        case PrimitiveKind::Cylinder: return "Cylinder";
        case PrimitiveKind::Cone: return "Cone";
        case PrimitiveKind::Torus: return "Torus";
        case PrimitiveKind::RoundedBox: return "RoundedBox";
        case PrimitiveKind::Quad: return "Quad";
        case PrimitiveKind::Ground: return "Ground";
    }
    return "?";
}

}  // namespace eng::gfx
