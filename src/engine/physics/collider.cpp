/*
 * Ties colliders to their scene's PhysicsSystem and describes each kind's fields as a ShapeDesc.
 * Enabling registers a collider, disabling unregisters it, and destroying it also drops pending
 * reports that name it.
 */
#include "physics/collider.h"

#include "physics/collision.h"
#include "physics/physics_system.h"
#include "physics/rigidbody.h"
#include "scene/game_object.h"

namespace eng {

std::string Collider::Problem() const {
    ShapeDesc s;
    FillShape(s);
    // The FillShape overrides leave the center alone, so whoever fills a shape sets it as well.
    s.center = center;
    return ValidateShape(s);
}

void Collider::OnEnable() { PhysicsSystem::Of(scene()).Register(*this); }

void Collider::OnDisable() {
    if (_system) _system->Unregister(*this);
}

void Collider::OnDestroy() {
    // Unregister clears _system, so after OnDisable the system can only be reached through the
    // scene.
    if (auto* physics = scene().FindSystem<PhysicsSystem>()) physics->Forget(*this);
}

void SphereCollider::FillShape(ShapeDesc& s) const {
    s.shape = ColliderShape::Sphere;
    s.radius = radius;
}

void BoxCollider::FillShape(ShapeDesc& s) const {
    s.shape = ColliderShape::Box;
    s.size = size;
}

void CapsuleCollider::FillShape(ShapeDesc& s) const {
    s.shape = ColliderShape::Capsule;
    s.radius = radius;
    s.height = height;
    s.direction = direction;
}

void MeshCollider::FillShape(ShapeDesc& s) const {
    s.shape = ColliderShape::Mesh;
    s.mesh = sharedMesh;
    s.convex = convex;
}

Transform* RaycastHit::transform() const {
    if (!collider) return nullptr;
    if (Rigidbody* rb = collider->attachedRigidbody()) return &rb->transform();
    return &collider->transform();
}

}  // namespace eng
