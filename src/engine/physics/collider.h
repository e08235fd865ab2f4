// Colliders: the shapes objects collide and trigger with. Designer fields are plain members; a
// change takes effect at the next physics step (or the next query of a frame).
//
// A collider belongs to the nearest Rigidbody on its object or a parent; without one it is
// static. Triggers report overlaps (OnTriggerEnter / Stay / Exit) and never push anything.
// Two colliders without a Rigidbody never report anything to each other: whatever moves
// (monsters, shots, drops) needs a Rigidbody, kinematic when code or navigation moves it.
// Disabling a collider, or deactivating its object, while it overlaps a trigger sends the exit
// report at the next step (to every side still active); destroying it sends nothing.
//
// Layers: a collider is on its object's layer, and two colliders meet only where the layer
// matrix lets their layers meet; a trigger is no exception. So a trigger added to a monster's own
// object shares the monster's layer and meets everything the object meets: the ground and every
// prop. A volume that looks for something in particular goes on a child object on a layer of
// its own: a monster's sight sphere goes on a child on the "Sight" layer, which meets only
// "Player", "Monster" and "PlayerMonster" (whatever a sight must find, resource nodes included,
// goes on one of those, or its layer is added to the Sight row of assets/physics/layers.json).
//
// A collider with a bad size is left out of the world, with one log line naming its object
// (a warning for a size of 0, which some designs use to switch a volume off; an error for a
// negative size or a mesh without triangles). Each problem is said once per collider.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "core/math.h"
#include "physics/physics_world.h"
#include "scene/component.h"

namespace eng {

class Rigidbody;
class PhysicsSystem;

class Collider : public Component {
public:
    bool isTrigger = false;
    vec3 center{0.0f};  // in the object's local space

    // The body this collider moves with, or null for a static collider.
    Rigidbody* attachedRigidbody() const { return _body; }
    // False while it is disabled, inactive or left out for a bad size.
    bool IsInWorld() const { return _id != kNoCollider; }
    // What is wrong with its fields, empty when nothing is.
    std::string Problem() const;
    virtual const char* TypeName() const = 0;

    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

protected:
    virtual void FillShape(ShapeDesc& shape) const = 0;
    // Whether its fields still make this shape (cheaper than filling one to compare).
    virtual bool ShapeIs(const ShapeDesc& shape) const = 0;

private:
    friend class PhysicsSystem;
    PhysicsSystem* _system = nullptr;
    size_t _slot = 0;
    ColliderId _id = kNoCollider;
    Rigidbody* _body = nullptr;
    size_t _riderSlot = 0;  // place among its body's colliders
    // The transforms from this object up to its body's object (or the root): a change of
    // parent anywhere on it may change which body it belongs to.
    std::vector<const Transform*> _chain;
    ShapeDesc _applied;
    bool _appliedTrigger = false;
    int _appliedLayer = 0;
    uint64_t _poseVersion = ~0ull;
    vec3 _appliedScale{1.0f};
    bool _reportsStay = true;
    uint64_t _stayCheckedAt = 0;                  // component stamp of its objects when its stays were turned off
    const Rigidbody* _stayCheckedBody = nullptr;  // and the body it had then
    std::vector<std::string> _loggedProblems;     // each said once in the collider's life
};

class SphereCollider final : public Collider {
public:
    float radius = 0.5f;  // [Limit: > 0]
    const char* TypeName() const override { return "SphereCollider"; }

protected:
    void FillShape(ShapeDesc& s) const override;
    bool ShapeIs(const ShapeDesc& s) const override { return s.radius == radius && s.center == center; }
};

class BoxCollider final : public Collider {
public:
    vec3 size{1.0f};  // full extents [Limit: > 0 on each axis]
    const char* TypeName() const override { return "BoxCollider"; }

protected:
    void FillShape(ShapeDesc& s) const override;
    bool ShapeIs(const ShapeDesc& s) const override { return s.size == size && s.center == center; }
};

class CapsuleCollider final : public Collider {
public:
    float radius = 0.5f;  // [Limit: > 0]
    float height = 2.0f;  // end to end with both caps [Limit: >= 0]; below 2 × radius it is a sphere
    int direction = 1;    // axis: 0 x, 1 y, 2 z
    const char* TypeName() const override { return "CapsuleCollider"; }

protected:
    void FillShape(ShapeDesc& s) const override;
    bool ShapeIs(const ShapeDesc& s) const override {
        return s.radius == radius && s.height == height && s.direction == direction && s.center == center;
    }
};

// Triangles in the object's local space. A concave mesh only suits static colliders: on a body
// or as a trigger the convex hull of its vertices is used.
class MeshCollider final : public Collider {
public:
    std::shared_ptr<const TriangleMesh> sharedMesh;  // [Limit: at least one triangle]
    bool convex = false;
    const char* TypeName() const override { return "MeshCollider"; }

protected:
    void FillShape(ShapeDesc& s) const override;
    bool ShapeIs(const ShapeDesc& s) const override {
        return s.mesh == sharedMesh && s.convex == convex && s.center == center;
    }
};

}  // namespace eng
