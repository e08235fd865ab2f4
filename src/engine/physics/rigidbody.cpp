/*
 * Forwards a component's calls to the body that PhysicsSystem keeps for it in the world, found by
 * _id. Velocity, force and torque calls go through Synced(), while pose and sleep calls reach the
 * world without syncing. With no body, reads fall back to a default and writes to the world are
 * dropped.
 */
#include "physics/rigidbody.h"

#include "physics/physics_system.h"

namespace eng {

void Rigidbody::OnEnable() { PhysicsSystem::Of(scene()).Register(*this); }

void Rigidbody::OnDisable() {
    if (_system) _system->Unregister(*this);
}

void Rigidbody::OnDestroy() {
    // Looked up through the scene, not _system, and skipped when the scene has no physics system.
    if (auto* physics = scene().FindSystem<PhysicsSystem>()) physics->Forget(*this);
}

// Field changes made since the last step apply first, so a body just made kinematic is not
// pushed as a dynamic one.
PhysicsSystem* Rigidbody::Synced() const {
    // Forces and velocities set before the body exists are lost, not queued.
    if (!_system || _id == kNoBody) return nullptr;
    // SyncBody takes a mutable component, so const getters need the cast.
    _system->SyncBody(const_cast<Rigidbody&>(*this));
    return _system;
}

vec3 Rigidbody::velocity() const {
    PhysicsSystem* s = Synced();
    return s ? s->world().Velocity(_id) : vec3(0.0f);
}

void Rigidbody::SetVelocity(const vec3& v) {
    if (PhysicsSystem* s = Synced()) s->_world->SetVelocity(_id, v);
}

vec3 Rigidbody::angularVelocity() const {
    PhysicsSystem* s = Synced();
    return s ? s->world().AngularVelocity(_id) : vec3(0.0f);
}

void Rigidbody::SetAngularVelocity(const vec3& w) {
    if (PhysicsSystem* s = Synced()) s->_world->SetAngularVelocity(_id, w);
}

void Rigidbody::AddForce(const vec3& force, ForceMode mode) {
    if (PhysicsSystem* s = Synced()) s->_world->AddForce(_id, force, mode);
}

void Rigidbody::AddTorque(const vec3& torque, ForceMode mode) {
    if (PhysicsSystem* s = Synced()) s->_world->AddTorque(_id, torque, mode);
}

// Only stores the target: position() is unchanged by this call, and a later call replaces it.
void Rigidbody::MovePosition(const vec3& p) { _movePosition = p; }
// Stored at unit length: (2, 0, 0, 0) becomes (1, 0, 0, 0).
void Rigidbody::MoveRotation(const quat& q) { _moveRotation = glm::normalize(q); }

vec3 Rigidbody::position() const {
    // Reads the transform until a body exists.
    return _system && _id != kNoBody ? _system->world().BodyPosition(_id) : transform().position();
}

quat Rigidbody::rotation() const {
    return _system && _id != kNoBody ? _system->world().BodyRotation(_id) : transform().rotation();
}

bool Rigidbody::IsSleeping() const { return _system && _id != kNoBody && _system->world().IsSleeping(_id); }

void Rigidbody::WakeUp() {
    if (_system && _id != kNoBody) _system->_world->WakeUp(_id);
}

}  // namespace eng
