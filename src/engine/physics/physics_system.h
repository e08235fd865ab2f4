// PhysicsSystem: the scene's physics world. Once per fixed step it reads the poses and fields of
// every collider and body, steps the simulation, writes dynamic bodies back to their
// transforms, and then delivers the step's reports.
//
// Reports go to every component of both objects of a pair, and also to those of the object
// carrying a collider's Rigidbody when that is another (a parent) object, as engines usually
// do. Disabled components hear them too, so a report can enable a component; objects that are
// inactive or destroyed do not. A report whose receiver was destroyed by an earlier report of
// the same batch is skipped. A collider whose object or component was destroyed leaves the
// world before the next step, silently.
//
// Stay reports are made only for colliders whose objects have a component that overrides
// OnTriggerStay: once a side has heard a stay without any such component, its pairs stop
// making them, until a component is added to one of its objects.
//
// Queries see the world as of the last step, with the poses of the current frame read once,
// at the frame's first query (SyncTransforms reads them again after moving things).
#pragma once
#include <limits>
#include <memory>
#include <vector>

#include "core/math.h"
#include "physics/collision.h"
#include "physics/layers.h"
#include "physics/physics_world.h"
#include "scene/object.h"
#include "scene/scene.h"

namespace eng {

class Collider;
class Rigidbody;

class PhysicsSystem final : public SceneSystem {
public:
    explicit PhysicsSystem(Scene& scene);
    ~PhysicsSystem() override;

    static PhysicsSystem& Of(Scene& scene) { return scene.GetSystem<PhysicsSystem>(); }

    // Whether queries asked with UseGlobal see triggers.
    bool queriesHitTriggers = true;
    vec3 gravity() const;
    void SetGravity(const vec3& g);

    void FixedStep(float dt) override;
    void AfterFixedStep() override;

    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The nearest hit along the ray.
    bool Raycast(const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                 LayerMask mask = PhysicsLayers::DefaultRaycastLayers(),
                 QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Every collider along the ray, nearest first.
    std::vector<RaycastHit> RaycastAll(const Ray& ray, float maxDistance = kInfinity,
                                       LayerMask mask = PhysicsLayers::DefaultRaycastLayers(),
                                       QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    std::vector<Collider*> OverlapSphere(const vec3& center, float radius, LayerMask mask = LayerMask::Everything(),
                                         QueryTriggerInteraction triggers = QueryTriggerInteraction::UseGlobal);
    // Reads every pose and field now.
    void SyncTransforms();

    size_t colliderCount() const { return _colliders.size(); }
    size_t bodyCount() const { return _bodies.size(); }
    const PhysicsWorld& world() const { return *_world; }

private:
    friend class Collider;
    friend class Rigidbody;

    // The bodies are those of the moment the report was made. Plain pointers: a collider or
    // body that is torn down takes itself out of the pending reports (Forget).
    struct Report {
        ContactEvent::Kind kind;
        uint32_t collision;  // index into the collision events, collision reports only
        Collider* a;
        Collider* b;
        Rigidbody* bodyA;
        Rigidbody* bodyB;
    };

    void Register(Collider& c);
    void Unregister(Collider& c);
    void Register(Rigidbody& rb);
    void Unregister(Rigidbody& rb);
    void Forget(const Collider& c);
    void Forget(const Rigidbody& rb);
    void SetBody(Collider& c, Rigidbody* rb);
    void SyncStayInterest(Collider& c);
    void AfterStay(Collider& c, Rigidbody* body);

    void Sync();
    void SyncBody(Rigidbody& rb);
    void SyncCollider(Collider& c);
    void AddToWorld(Collider& c);
    void RemoveFromWorld(Collider& c, bool reportExit);
    // Finds the collider's body anew and re-enters it into the world if that changed.
    void Reattach(Collider& c, bool force);
    Rigidbody* FindBody(const Collider& c, std::vector<const Transform*>& chain) const;
    void ReattachSubtree(const Transform& root);
    void DrainEvents();
    void Deliver(const Report& r);
    void DeliverTo(GameObject& receiver, Collider& self, Collider& other, Rigidbody* otherBody, const Report& r,
                   bool selfIsA);
    bool HitTriggers(QueryTriggerInteraction q) const;
    void SyncForQuery();

    std::unique_ptr<PhysicsWorld> _world;
    std::vector<Collider*> _colliders;
    std::vector<Rigidbody*> _bodies;
    // Reports waiting for the next delivery, and the batch being delivered; both keep their
    // capacity from step to step.
    std::vector<Report> _reports;
    std::vector<ContactEvent> _collisions;
    std::vector<Report> _delivering;
    std::vector<ContactEvent> _deliveringCollisions;
    std::vector<ContactEvent> _events;  // scratch: what the world handed over
    Collision _collision;               // scratch: the collision being delivered
    std::vector<QueryHit> _hits;
    int64_t _syncedFrame = -1;
};

}  // namespace eng
