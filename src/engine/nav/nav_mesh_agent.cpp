#include "nav/nav_mesh_agent.h"

#include <cmath>

#include "core/log.h"
#include "nav/nav_system.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng {

namespace {
// Below this the agent is standing, and its facing is left alone.
constexpr float kTurnSpeed = 0.1f;
// A change of the object's position smaller than this is rounding, not a move.
constexpr float kMoveEpsilon = 1e-4f;
}  // namespace

NavAgentParams NavMeshAgent::params() const {
    NavAgentParams p;
    p.speed = speed;
    p.acceleration = acceleration;
    p.radius = radius;
    p.height = height;
    p.stoppingDistance = stoppingDistance;
    p.autoBraking = autoBraking;
    p.avoidance = obstacleAvoidance;
    return p;
}

const NavWorld* NavMeshAgent::World() const { return _system && !_id.IsNull() ? &_system->world() : nullptr; }
NavWorld* NavMeshAgent::World() { return _system && !_id.IsNull() ? &_system->world() : nullptr; }

void NavMeshAgent::OnEnable() {
    _system = &scene().GetSystem<NavSystem>();
    _pushed = params();
    _written = transform().position();
    _lift = 0.0f;
    _id = _system->world().AddAgent(gameObject().Path(), _written, _pushed);
    _system->Register(*this);
}

void NavMeshAgent::OnDisable() {
    if (!_system) return;
    _system->world().RemoveAgent(_id);
    _system->Unregister(*this);
    _id = {};
    _system = nullptr;
}

bool NavMeshAgent::SetDestination(const vec3& target) {
    NavWorld* w = World();
    if (!w) {
        Log::Warningf("NavMeshAgent : {} is not enabled; its destination ({:.2f}, {:.2f}, {:.2f}) is refused",
                      gameObject().Path(), target.x, target.y, target.z);
        return false;
    }
    SyncIn(*w);  // a move made this frame counts from where the object is now
    return w->SetDestination(_id, target);
}

vec3 NavMeshAgent::destination() const {
    const NavWorld* w = World();
    return w ? w->Destination(_id) : transform().position();
}

void NavMeshAgent::ResetPath() {
    if (NavWorld* w = World()) w->ResetPath(_id);
}

bool NavMeshAgent::isStopped() const {
    const NavWorld* w = World();
    return w && w->IsStopped(_id);
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (NavWorld* w = World()) w->SetStopped(_id, stopped);
}

bool NavMeshAgent::Warp(const vec3& position) {
    NavWorld* w = World();
    if (!w) {
        Log::Warningf("NavMeshAgent : {} is not enabled; it cannot warp", gameObject().Path());
        return false;
    }
    if (!w->Warp(_id, position)) return false;
    _lift = 0.0f;
    transform().SetPosition(w->Position(_id));
    _written = transform().position();
    return true;
}

bool NavMeshAgent::isOnNavMesh() const {
    const NavWorld* w = World();
    return w && w->IsOnMesh(_id);
}
vec3 NavMeshAgent::velocity() const {
    const NavWorld* w = World();
    return w ? w->Velocity(_id) : vec3(0.0f);
}
bool NavMeshAgent::hasPath() const {
    const NavWorld* w = World();
    return w && w->HasPath(_id);
}
bool NavMeshAgent::pathPending() const {
    const NavWorld* w = World();
    return w && w->PathPending(_id);
}
NavPathStatus NavMeshAgent::pathStatus() const {
    const NavWorld* w = World();
    return w ? w->PathStatus(_id) : NavPathStatus::Invalid;
}
float NavMeshAgent::remainingDistance() const {
    const NavWorld* w = World();
    return w ? w->RemainingDistance(_id) : 0.0f;
}
bool NavMeshAgent::reachedDestination() const {
    const NavWorld* w = World();
    return w && w->ReachedDestination(_id);
}

void NavMeshAgent::SyncIn(NavWorld& world) {
    const NavAgentParams p = params();
    if (!(p == _pushed)) {
        _pushed = p;
        world.SetParams(_id, p);
    }
    const vec3 now = transform().position();
    const vec3 moved = now - _written;
    if (glm::length(moved) <= kMoveEpsilon) return;
    _written = now;  // off the mesh nothing is written back; remember what we saw
    if (glm::length(vec2(moved.x, moved.z)) <= kMoveEpsilon && world.IsOnMesh(_id)) {
        // A hop or a bob: the agent walks on below it and the object keeps its height.
        _lift += moved.y;
        return;
    }
    if (world.Follow(_id, now - vec3(0.0f, _lift, 0.0f))) {
        // The object stays at the height it was moved to, above or below the mesh.
        _lift = now.y - world.Position(_id).y;
    } else {
        _lift = 0.0f;  // placed afresh: it stands on the mesh
    }
}

void NavMeshAgent::SyncOut(const NavWorld& world, float dt) {
    if (!world.IsOnMesh(_id)) return;
    Transform& t = transform();
    const vec3 p = world.Position(_id) + vec3(0.0f, _lift, 0.0f);
    if (glm::distance(p, t.position()) > kMoveEpsilon) t.SetPosition(p);  // a standing agent leaves its pose alone
    _written = t.position();
    if (!updateRotation || dt <= 0.0f) return;
    const vec3 v = world.Velocity(_id);
    if (glm::length(vec2(v.x, v.z)) < kTurnSpeed) return;
    const vec3 f = t.forward();
    const float current = std::atan2(f.x, f.z);
    const float wanted = std::atan2(v.x, v.z);
    float delta = std::remainder(wanted - current, glm::two_pi<float>());
    const float step = glm::radians(std::max(angularSpeed, 0.0f)) * dt;
    delta = std::clamp(delta, -step, step);
    t.SetRotation(glm::angleAxis(current + delta, axis::up));
}

}  // namespace eng
