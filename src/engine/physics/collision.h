// What collision reports and ray casts hand to game code.
#pragma once
#include <vector>

#include "core/math.h"
#include "physics/collider.h"

namespace eng {

class GameObject;
class Rigidbody;
class Transform;

struct ContactPoint {
    vec3 point{0.0f};
    vec3 normal{0.0f};        // points from the other collider towards this one
    float separation = 0.0f;  // negative while overlapping
    Collider* thisCollider = nullptr;
    Collider* otherCollider = nullptr;
};

// Handed to OnCollisionEnter, seen from the receiving side: everything named here is the other
// party's. Valid during the call.
struct Collision {
    Collider* collider = nullptr;      // the other collider
    Rigidbody* rigidbody = nullptr;    // the other collider's body, if any
    GameObject* gameObject = nullptr;  // the other body's object, else the other collider's
    Transform* transform = nullptr;    // that object's transform
    vec3 relativeVelocity{0.0f};       // the other's velocity minus this one's, before the step
    std::vector<ContactPoint> contacts;
};

struct RaycastHit {
    Collider* collider = nullptr;
    vec3 point{0.0f};
    vec3 normal{0.0f};
    float distance = 0.0f;

    Rigidbody* rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }
    // The body's transform if the collider has one, else the collider's.
    Transform* transform() const;
};

enum class QueryTriggerInteraction : uint8_t {
    UseGlobal,  // PhysicsSystem::queriesHitTriggers decides
    Ignore,
    Collide,
};

}  // namespace eng
