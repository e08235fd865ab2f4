/*
 * Turns the colliders below one game object into the input of a navigation mesh build and hands it
 * to the scene's NavSystem. Gather sorts them by layer: walkable ones become triangles, the others
 * a flat outline with a height range, both in world space. The local helpers reduce box, sphere
 * and capsule shapes to eight box corners, from which either form is made. Build gathers afresh on
 * every call and keeps no geometry in between, so a changed collider counts from the next Build
 * on.
 */
#include "nav/nav_mesh_surface.h"

#include <algorithm>
#include <array>

#include "core/log.h"
#include "nav/nav_mesh_obstacle.h"
#include "nav/nav_system.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "physics/rigidbody.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng {

namespace {

// The eight corners of a local box (centre, half extents) in world space, corner i taking +x
// for bit 0, +y for bit 1 and +z for bit 2.
std::array<vec3, 8> WorldCorners(const mat4& toWorld, const vec3& center, const vec3& half) {
    std::array<vec3, 8> out;
    for (int i = 0; i < 8; ++i) {
        const vec3 local{(i & 1) ? half.x : -half.x, (i & 2) ? half.y : -half.y, (i & 4) ? half.z : -half.z};
        out[static_cast<size_t>(i)] = vec3(toWorld * vec4(center + local, 1.0f));
    }
    return out;
}

// Adds the twelve triangles of a box whose corners are numbered as WorldCorners numbers them.
// kFaces goes round each face in order but with mixed winding, so every triangle is tested against
// the middle of the box and turned outward, which also holds under a mirroring transform.
void AddHull(NavMeshGeometry& g, const std::array<vec3, 8>& c) {
    const auto base = static_cast<uint32_t>(g.vertices.size());
    g.vertices.insert(g.vertices.end(), c.begin(), c.end());
    vec3 mid(0.0f);
    for (const vec3& p : c) mid += p / 8.0f;
    static constexpr uint32_t kFaces[6][4] = {{0, 1, 3, 2}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                              {2, 3, 7, 6}, {0, 2, 6, 4}, {1, 3, 7, 5}};
    for (const auto& f : kFaces)
        for (const std::array<uint32_t, 3>& t : {std::array<uint32_t, 3>{f[0], f[1], f[2]}, {f[0], f[2], f[3]}}) {
            uint32_t i = t[0], j = t[1], k = t[2];
            const vec3 normal = glm::cross(c[j] - c[i], c[k] - c[i]);
            // A normal that points towards the middle is reversed by swapping two corners. With
            // half extents of 1, triangle 0, 1, 3 lies at z = -1 but has the normal (0, 0, 4),
            // into the box, so it becomes 0, 3, 1.
            if (glm::dot(normal, (c[i] + c[j] + c[k]) / 3.0f - mid) < 0) std::swap(j, k);
            g.triangles.insert(g.triangles.end(), {base + i, base + j, base + k});
        }
}

// The convex outline of points seen from above (monotone chain), counter-clockwise.
std::vector<vec3> Footprint(std::vector<vec3> points) {
    // The sweeps below rely on this order: by x, and by z where x is equal.
    std::sort(points.begin(), points.end(),
              [](const vec3& a, const vec3& b) { return a.x < b.x || (a.x == b.x && a.z < b.z); });
    auto cross = [](const vec3& o, const vec3& a, const vec3& b) {
        return (a.x - o.x) * (b.z - o.z) - (a.z - o.z) * (b.x - o.x);
    };
    std::vector<vec3> hull(points.size() * 2);
    size_t k = 0;
    for (const vec3& p : points) {
        while (k >= 2 && cross(hull[k - 2], hull[k - 1], p) <= 1e-6f) --k;
        hull[k++] = p;
    }
    // The way back builds the other side of the outline; `lower` stops it from popping points of
    // the finished first side.
    for (size_t i = points.size() - 1, lower = k + 1; i-- > 0;) {
        while (k >= lower && cross(hull[k - 2], hull[k - 1], points[i]) <= 1e-6f) --k;
        hull[k++] = points[i];
    }
    // The second sweep ends on the starting point again, so the last entry is dropped. An upright
    // box gives 4 points from its 8 corners, because top and bottom corners coincide from above
    // and repeats are popped.
    hull.resize(k > 1 ? k - 1 : k);
    return hull;
}

// The local box a collider's shape fills; false for a shape without one.
bool LocalBox(const Collider& c, vec3& center, vec3& half) {
    center = c.center;
    if (const auto* box = dynamic_cast<const BoxCollider*>(&c)) {
        half = box->size * 0.5f;
    } else if (const auto* sphere = dynamic_cast<const SphereCollider*>(&c)) {
        half = vec3(sphere->radius);
    } else if (const auto* capsule = dynamic_cast<const CapsuleCollider*>(&c)) {
        half = vec3(capsule->radius);
        // The height includes the round caps, so a capsule is at least a sphere: radius 0.5 and
        // height 2 give a half extent of 1 along its axis, height 0.6 gives 0.5.
        half[std::clamp(capsule->direction, 0, 2)] = std::max(capsule->radius, capsule->height * 0.5f);
    } else {
        return false;
    }
    return half.x > 0 && half.y > 0 && half.z > 0;
}

}  // namespace

NavMeshGeometry NavMeshSurface::Gather() const {
    NavMeshGeometry g;
    LayerMask walkable;
    for (const std::string& name : walkableLayers) {
        const int layer = PhysicsLayers::NameToLayer(name);
        if (layer < 0)
            Log::Warningf("NavMeshSurface : {} : walkable layer \"{}\" is not a physics layer; it is ignored",
                          gameObject().Path(), name);
        walkable = walkable | LayerMask::Layer(layer);
    }
    for (const Collider* c : gameObject().GetComponentsInChildren<Collider>(true)) {
        // The search above also returns colliders on inactive objects; what counts here is the
        // collider's own enabled flag.
        if (!c->enabled() || c->isTrigger) continue;
        const GameObject& owner = c->gameObject();
        if (owner.GetComponentInParent<Rigidbody>(true) || owner.GetComponentInParent<NavMeshObstacle>(true)) continue;
        const mat4& toWorld = c->transform().localToWorldMatrix();
        const bool floor = walkable.Contains(owner.layer);
        if (const auto* mesh = dynamic_cast<const MeshCollider*>(c)) {
            if (!mesh->sharedMesh || mesh->sharedMesh->indices.size() < 3) continue;
            std::vector<vec3> points;
            for (const vec3& v : mesh->sharedMesh->vertices) points.push_back(vec3(toWorld * vec4(v, 1.0f)));
            if (floor) {
                g.AddTriangles(points, mesh->sharedMesh->indices);
                continue;
            }
            NavBlockedArea area;
            area.minY = area.maxY = points.empty() ? 0.0f : points[0].y;
            for (const vec3& p : points) {
                area.minY = std::min(area.minY, p.y);
                area.maxY = std::max(area.maxY, p.y);
            }
            area.outline = Footprint(points);
            // Lowered by one climbable step so that the floor the prop stands on falls inside the
            // range: a foot at 0 with the default climb of 0.4 starts at -0.4.
            area.minY -= buildSettings.agentMaxClimb;
            // Fewer than three outline points means the mesh is a line or a point from above, such
            // as an upright quad, and covers no ground.
            if (area.outline.size() >= 3 && area.maxY > area.minY) g.blockedAreas.push_back(std::move(area));
            continue;
        }
        vec3 center, half;
        if (!LocalBox(*c, center, half)) continue;
        const std::array<vec3, 8> corners = WorldCorners(toWorld, center, half);
        if (floor) {
            AddHull(g, corners);
            continue;
        }
        // A prop: its ground is caught a step below its foot, where the floor under it lies.
        NavBlockedArea area;
        area.outline = Footprint({corners.begin(), corners.end()});
        area.minY = area.maxY = corners[0].y;
        for (const vec3& p : corners) {
            area.minY = std::min(area.minY, p.y);
            area.maxY = std::max(area.maxY, p.y);
        }
        area.minY -= buildSettings.agentMaxClimb;
        if (area.outline.size() >= 3) g.blockedAreas.push_back(std::move(area));
    }
    return g;
}

NavBuildResult NavMeshSurface::Build() {
    const NavMeshGeometry g = Gather();
    // Returning before NavSystem is called leaves the mesh already in use untouched.
    if (g.triangles.empty()) {
        Log::Errorf("NavMeshSurface : {} has no walkable ground: no solid collider under it is on a walkable layer",
                    gameObject().Path());
        return {};
    }
    const NavBuildResult r = scene().GetSystem<NavSystem>().BuildNavMesh(g, buildSettings, cacheFile);
    if (r.ok)
        Log::Infof(
            "NavMeshSurface : {} : {} tile layers of navigation mesh ({} tiles built, the others cached); {} "
            "props kept clear",
            gameObject().Path(), r.tiles, r.rebuiltTiles, g.blockedAreas.size());
    return r;
}

// The result is dropped here, so a failed build at load time shows in the log alone.
void NavMeshSurface::Awake() { Build(); }

}  // namespace eng
