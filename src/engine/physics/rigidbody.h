// Rigidbody: puts its object (and the colliders on it and its children) under the physics
// engine. Dynamic bodies are moved by the simulation and write their pose to the transform
// after each step; kinematic bodies follow their transform and push dynamic bodies out of the
// way. Moving the transform of a dynamic body by hand teleports it at the next step.
//
// Designer fields are plain members read at every step; velocities and forces act at once.
#pragma once
#include <cstdint>
#include <optional>
#include <vector>

#include "core/math.h"
#include "physics/physics_world.h"
#include "scene/component.h"

namespace eng {

class PhysicsSystem;
class Collider;

class Rigidbody final : public Component {
public:
    float mass = 1.0f;          // kg [Limit: > 0]
    float drag = 0.0f;          // linear damping per second [Limit: >= 0]
    float angularDrag = 0.05f;  // angular damping per second [Limit: >= 0]
    bool useGravity = true;
    bool isKinematic = false;
    uint32_t constraints = RigidbodyConstraints::None;  // world axes

    vec3 velocity() const;
    // Ignored on kinematic bodies; frozen axes stay still.
    void SetVelocity(const vec3& v);
    vec3 angularVelocity() const;  // radians per second
    void SetAngularVelocity(const vec3& w);
    void AddForce(const vec3& force, ForceMode mode = ForceMode::Force);
    void AddTorque(const vec3& torque, ForceMode mode = ForceMode::Force);

    // The pose the body reaches in the next step (its transform follows after the step).
    void MovePosition(const vec3& position);
    void MoveRotation(const quat& rotation);
    vec3 position() const;
    quat rotation() const;

    bool IsSleeping() const;
    void WakeUp();
    bool IsInWorld() const { return _id != kNoBody; }

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    friend class PhysicsSystem;
    PhysicsSystem* Synced() const;

    PhysicsSystem* _system = nullptr;
    size_t _slot = 0;
    BodyId _id = kNoBody;
    BodyDesc _applied;
    uint64_t _poseVersion = ~0ull;
    std::optional<vec3> _movePosition;
    std::optional<quat> _moveRotation;
    bool _writeBack = false;
    bool _loggedMass = false;
    std::vector<Collider*> _riders;  // the colliders that move with it
};

}  // namespace eng
