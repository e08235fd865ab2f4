/*
 * Keeps one obstacle in the navigation world in step with an object's transform and shape fields.
 * Enabling cuts the shape at once; each later SyncIn returns early unless an input changed, then
 * measures the new world shape against `_cut`, the one last cut. Because `_cut` moves only with a
 * new cut, small drifts add up until they pass the threshold.
 */
#include "nav/nav_mesh_obstacle.h"

#include <cmath>

#include "core/log.h"
#include "nav/nav_system.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng {

NavMeshObstacle::WorldShape NavMeshObstacle::Current() const {
    const Transform& t = transform();
    const vec3 scale = glm::abs(t.lossyScale());
    const vec3 world = t.TransformPoint(center);
    const vec3 forward = t.forward();
    WorldShape s;
    s.shape = shape;
    s.yawDegrees = glm::degrees(std::atan2(forward.x, forward.z));
    if (shape == NavObstacleShape::Box) {
        s.center = world;
        s.halfExtents = 0.5f * size * scale;
    } else {
        // A cylinder stays round, so the larger horizontal scale wins: size (2, 3, 2) at scale (1,
        // 2, 1.5) gives radius 1.5 and height 6, with the bottom 3 below the centre.
        const float h = size.y * scale.y;
        s.halfExtents = {0.5f * size.x * std::max(scale.x, scale.z), h, 0.0f};
        s.center = world - vec3(0.0f, 0.5f * h, 0.0f);
    }
    return s;
}

bool NavMeshObstacle::FarFrom(const WorldShape& a, const WorldShape& b) const {
    if (a.shape != b.shape) return true;
    const float threshold = std::max(moveThreshold, 0.0f);
    if (glm::distance(a.center, b.center) > threshold) return true;
    const vec3 d = glm::abs(a.halfExtents - b.halfExtents);
    if (std::max({d.x, d.y, d.z}) > threshold) return true;
    // A turn moves the shape's edge by about the angle times its reach.
    float turn = std::fmod(std::abs(a.yawDegrees - b.yawDegrees), 360.0f);
    // Takes the short way round: 350 degrees apart counts as 10. At a reach of 2 that is about
    // 0.35, over a threshold of 0.1.
    turn = std::min(turn, 360.0f - turn);
    const float reach = glm::length(vec2(a.halfExtents.x, a.halfExtents.z));
    return a.shape == NavObstacleShape::Box && glm::radians(turn) * reach > threshold;
}

void NavMeshObstacle::Cut(NavWorld& world, const WorldShape& s) {
    if (!_id.IsNull()) world.RemoveObstacle(_id);
    // Stored even when adding fails; the null id then makes SyncIn try again at the next change of
    // an input.
    _cut = s;
    _id = s.shape == NavObstacleShape::Box ? world.AddBoxObstacle(s.center, s.halfExtents, s.yawDegrees)
                                           : world.AddCylinderObstacle(s.center, s.halfExtents.x, s.halfExtents.y);
    if (_id.IsNull()) Log::Warningf("NavMeshObstacle : {} is not cut into the navigation mesh", gameObject().Path());
}

void NavMeshObstacle::SyncIn(NavWorld& world) {
    const uint64_t version = transform().version();
    if (version == _checkedVersion && center == _checkedCenter && size == _checkedSize && shape == _checkedShape)
        return;
    _checkedVersion = version;
    _checkedCenter = center;
    _checkedSize = size;
    _checkedShape = shape;
    const WorldShape now = Current();
    if (_id.IsNull() || FarFrom(now, _cut)) Cut(world, now);
}

void NavMeshObstacle::OnEnable() {
    _system = &scene().GetSystem<NavSystem>();
    _system->Register(*this);
    // Recorded so that the next SyncIn does not repeat the check for the shape cut here.
    _checkedVersion = transform().version();
    _checkedCenter = center;
    _checkedSize = size;
    _checkedShape = shape;
    Cut(_system->world(), Current());
}

void NavMeshObstacle::OnDisable() {
    if (!_system) return;
    if (!_id.IsNull()) _system->world().RemoveObstacle(_id);
    _id = {};
    _system->Unregister(*this);
    _system = nullptr;
}

}  // namespace eng
