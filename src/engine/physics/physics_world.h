// PhysicsWorld: one Bullet world behind plain handles. It knows nothing of scenes or components:
// PhysicsSystem feeds it poses and shapes and turns its contact events into component reports.
//
// Rules it keeps:
// - Colliders of a body form one compound body (a lone collider on the body's origin is the
//   body's shape itself); trigger colliders are objects of their own that move with their body.
// - A pair is tested only when at least one side belongs to a body. Two non-trigger colliders
//   meet only when one of them belongs to a dynamic body. Colliders of one body never meet each
//   other. Layers must meet in the PhysicsLayers matrix.
// - A pair starts touching on a step where its colliders overlap and stops once they are
//   apart by more than a small contact slop, so resting contacts do not flicker.
// - Trigger pairs are tested as overlaps by the world itself, never by Bullet's contact
//   pipeline. Touching pairs are kept in an index that adds and drops a pair in constant time;
//   a collider that leaves drops only its own pairs.
// - The world's own part of a step allocates nothing once its containers have grown to the
//   scene's size (Bullet's broadphase still allocates a node now and then).
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/math.h"
#include "physics/layers.h"

namespace eng {

using BodyId = uint32_t;
using ColliderId = uint32_t;
inline constexpr uint32_t kNoBody = 0;
inline constexpr uint32_t kNoCollider = 0;

enum class ColliderShape : uint8_t { Sphere, Box, Capsule, Mesh };

struct TriangleMesh {
    std::vector<vec3> vertices;
    std::vector<uint32_t> indices;  // three per triangle
};

// A collider's shape in the owning object's local units, before the object's scale.
struct ShapeDesc {
    ColliderShape shape = ColliderShape::Sphere;
    vec3 center{0.0f};                         // offset in the object's local space
    float radius = 0.5f;                       // sphere, capsule [Limit: > 0]
    vec3 size{1.0f};                           // box, full extents [Limit: > 0 on each axis]
    float height = 2.0f;                       // capsule, end to end with both caps [Limit: >= 0]
    int direction = 1;                         // capsule axis: 0 x, 1 y, 2 z
    std::shared_ptr<const TriangleMesh> mesh;  // mesh [Limit: at least one triangle]
    bool convex = false;                       // mesh: collide as its convex hull (always so for triggers and bodies)

    friend bool operator==(const ShapeDesc&, const ShapeDesc&) = default;
};

// Empty when the shape can be built; otherwise what is wrong with it, e.g. "radius is 0".
std::string ValidateShape(const ShapeDesc& shape);

enum class BodyType : uint8_t { Dynamic, Kinematic };

enum class ForceMode : uint8_t {
    Force,           // newtons, over the step
    Acceleration,    // m/s², over the step, whatever the mass
    Impulse,         // N·s, at once
    VelocityChange,  // m/s, at once, whatever the mass
};

// Bits of a body's constraints (world axes).
namespace RigidbodyConstraints {
inline constexpr uint32_t None = 0;
inline constexpr uint32_t FreezePositionX = 1u << 1;
inline constexpr uint32_t FreezePositionY = 1u << 2;
inline constexpr uint32_t FreezePositionZ = 1u << 3;
inline constexpr uint32_t FreezeRotationX = 1u << 4;
inline constexpr uint32_t FreezeRotationY = 1u << 5;
inline constexpr uint32_t FreezeRotationZ = 1u << 6;
inline constexpr uint32_t FreezePosition = FreezePositionX | FreezePositionY | FreezePositionZ;
inline constexpr uint32_t FreezeRotation = FreezeRotationX | FreezeRotationY | FreezeRotationZ;
inline constexpr uint32_t FreezeAll = FreezePosition | FreezeRotation;
}  // namespace RigidbodyConstraints

struct BodyDesc {
    BodyType type = BodyType::Dynamic;
    vec3 position{0.0f};
    quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    float mass = 1.0f;          // kg [Limit: > 0]
    float drag = 0.0f;          // linear damping per second [Limit: >= 0]
    float angularDrag = 0.05f;  // angular damping per second [Limit: >= 0]
    bool useGravity = true;
    uint32_t constraints = RigidbodyConstraints::None;
};

// Where a collider's object is: world position, rotation and scale.
struct ObjectPose {
    vec3 position{0.0f};
    quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    vec3 scale{1.0f};
};

struct ColliderDesc {
    ShapeDesc shape;
    bool isTrigger = false;
    int layer = 0;          // [Limit: 0..31]
    BodyId body = kNoBody;  // the body it belongs to, or none (a static collider)
    ObjectPose pose;        // of the collider's object
    void* user = nullptr;   // handed back in events and hits
};

struct ContactPointData {
    vec3 point{0.0f};
    vec3 normal{0.0f};  // points from b towards a
    float separation = 0.0f;
};

struct ContactEvent {
    enum class Kind : uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
    Kind kind = Kind::TriggerEnter;
    ColliderId a = kNoCollider, b = kNoCollider;
    void* userA = nullptr;
    void* userB = nullptr;
    // Collision only.
    vec3 velocityA{0.0f}, velocityB{0.0f};  // the bodies' velocities before the step
    int contactCount = 0;
    std::array<ContactPointData, 4> contacts{};
};

struct QueryHit {
    ColliderId collider = kNoCollider;
    void* user = nullptr;
    vec3 point{0.0f};
    vec3 normal{0.0f};
    float distance = 0.0f;
};

class PhysicsWorld {
public:
    // Rays longer than this are cut here, so "unlimited" stays numerically sane.
    static constexpr float kMaxRayDistance = 10000.0f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    vec3 gravity() const;
    void SetGravity(const vec3& g);

    // Bodies.
    BodyId AddBody(const BodyDesc& desc, void* user);
    // Colliders still on the body are removed with it, all at once; with `reportExit` their
    // trigger pairs get TriggerExit events, without they are dropped silently.
    void RemoveBody(BodyId body, bool reportExit = false);
    bool HasBody(BodyId body) const;
    void SetBodyType(BodyId body, BodyType type);
    void SetBodyMass(BodyId body, float mass);
    void SetBodyDrag(BodyId body, float drag, float angularDrag);
    void SetBodyUseGravity(BodyId body, bool useGravity);
    void SetBodyConstraints(BodyId body, uint32_t constraints);
    // Puts the body there at once (velocity kept): a teleport.
    void TeleportBody(BodyId body, const vec3& position, const quat& rotation);
    // Kinematic bodies: reach this pose during the next step, pushing what is in the way.
    void MoveKinematicBody(BodyId body, const vec3& position, const quat& rotation);
    vec3 BodyPosition(BodyId body) const;
    quat BodyRotation(BodyId body) const;
    vec3 Velocity(BodyId body) const;
    void SetVelocity(BodyId body, const vec3& v);
    vec3 AngularVelocity(BodyId body) const;  // radians per second
    void SetAngularVelocity(BodyId body, const vec3& w);
    void AddForce(BodyId body, const vec3& force, ForceMode mode);
    void AddTorque(BodyId body, const vec3& torque, ForceMode mode);
    bool IsSleeping(BodyId body) const;
    void WakeUp(BodyId body);

    // Colliders. The shape must pass ValidateShape.
    ColliderId AddCollider(const ColliderDesc& desc);
    // With `reportExit`, every trigger pair it was in gets a TriggerExit event; without, its
    // pairs and every pending event naming it are dropped silently.
    void RemoveCollider(ColliderId collider, bool reportExit);
    // Drops pending events naming a collider that was already removed.
    void ForgetCollider(ColliderId collider);
    bool HasCollider(ColliderId collider) const;
    // Where the collider's object now is; cheap when nothing changed.
    void SetColliderPose(ColliderId collider, const ObjectPose& pose);
    void SetColliderShape(ColliderId collider, const ShapeDesc& shape);
    void SetColliderLayer(ColliderId collider, int layer);
    // Whether the trigger pairs of this collider report TriggerStay (a pair reports it when
    // either of its colliders does). On by default.
    void SetColliderReportsStay(ColliderId collider, bool reportStay);

    // One simulation step of `dt` seconds. Appends its contact events.
    void Step(float dt);
    // Hands over the events gathered since the last call (into `out`, whose old contents go and
    // whose capacity the world keeps for the next ones), in order: exits of removed colliders
    // first, then for each step its collision enters, its trigger enters and stays, its exits.
    void TakeEvents(std::vector<ContactEvent>& out);
    const std::vector<ContactEvent>& PendingEvents() const { return _events; }

    // Queries against the state of the last step (and poses set since).
    bool Raycast(const Ray& ray, float maxDistance, LayerMask mask, bool hitTriggers, QueryHit& hit) const;
    // Every hit, nearest first; one per collider.
    void RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, bool hitTriggers,
                    std::vector<QueryHit>& hits) const;
    // Colliders overlapping the sphere, each once.
    void OverlapSphere(const vec3& center, float radius, LayerMask mask, bool hitTriggers,
                       std::vector<QueryHit>& hits) const;

    size_t BodyCount() const;
    size_t ColliderCount() const;
    // Pairs touching after the last step.
    size_t TouchingPairCount() const;
    // Of those, the trigger pairs (walks them: for tools, not per step).
    size_t TouchingTriggerPairCount() const;

    struct Impl;

private:
    std::unique_ptr<Impl> _impl;
    std::vector<ContactEvent> _events;
};

}  // namespace eng
