/*
 * Runs two Bullet worlds, one for solid bodies and static colliders and one for triggers, and
 * turns their contacts and overlaps into queued enter, stay and exit events. Callers hold ids, and
 * hash maps lead from an id to a heap record that owns the Bullet objects. Step applies layer and
 * damping changes, notes speeds before impact, runs Bullet once, then updates the table of
 * touching pairs, whose events wait until TakeEvents collects them. Moving things by hand marks
 * boxes as stale, and queries refresh those first. Pairs point at collider records, so they must
 * be dropped before a record is freed.
 */
#include "physics/physics_world.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionShapes/btTriangleCallback.h>
#include <BulletCollision/CollisionShapes/btTriangleShape.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

namespace eng {

namespace {

// A new trigger pair must really overlap. A new solid pair need only touch to within a
// centimetre: a body sliding along another's side is held that little apart by the solver's
// early contacts and never overlaps it. An existing pair holds while within Bullet's contact
// breaking distance, which keeps resting contacts steady.
constexpr float kEnterDistance = 1e-4f;
constexpr float kSolidEnterDistance = 0.01f;
constexpr float kStayDistance = 0.02f;
// Floor for scaled radii and half extents, so a collider scaled to zero still gives Bullet a shape
// with some volume.
constexpr float kMinExtent = 1e-4f;
// Upper limit for a box's collision margin; BuildShape takes less for thin boxes.
constexpr float kDefaultMargin = 0.04f;

btVector3 ToBt(const vec3& v) { return {v.x, v.y, v.z}; }
vec3 FromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion ToBt(const quat& q) { return {q.x, q.y, q.z, q.w}; }
// The two libraries order the parts differently: the quat constructor takes w first, btQuaternion
// takes it last.
quat FromBt(const btQuaternion& q) { return quat(q.w(), q.x(), q.y(), q.z()); }
btTransform MakeTransform(const vec3& p, const quat& q) { return btTransform(ToBt(q), ToBt(p)); }

bool Finite(float f) { return std::isfinite(f); }
bool Finite(const vec3& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }

bool NearlyEqual(const vec3& a, const vec3& b) {
    const vec3 d = glm::abs(a - b);
    return d.x <= 1e-6f && d.y <= 1e-6f && d.z <= 1e-6f;
}
// The absolute value is needed because q and -q are the same rotation. The tolerance lets through
// a turn of roughly a twentieth of a degree.
bool NearlyEqual(const quat& a, const quat& b) { return std::abs(glm::dot(a, b)) >= 1.0f - 1e-7f; }
bool NearlyEqual(const ObjectPose& a, const ObjectPose& b) {
    return NearlyEqual(a.position, b.position) && NearlyEqual(a.rotation, b.rotation) && NearlyEqual(a.scale, b.scale);
}

// The smaller id goes into the high half, so both orders of a pair give one key: ids 7 and 3 give
// (3 << 32) | 7 either way round.
uint64_t PairKey(ColliderId a, ColliderId b) {
    if (a > b) std::swap(a, b);
    return (uint64_t(a) << 32) | b;
}

constexpr uint32_t kNoSlot = ~0u;

// Open addressing with linear probing and backward-shift deletion: once grown to the largest
// count it has held, inserting and erasing allocate nothing.
template <typename V>
class FlatMap {
public:
    // Probing ends at the first empty slot. Insert keeps at least half the table empty, so the
    // loop terminates for a missing key too. The returned pointer is good until the next Insert or
    // Erase, both of which may move entries.
    V* Find(uint64_t key) {
        if (_keys.empty()) return nullptr;
        for (size_t i = Home(key);; i = (i + 1) & _mask) {
            if (_keys[i] == key) return &_vals[i];
            if (_keys[i] == kEmpty) return nullptr;
        }
    }
    const V* Find(uint64_t key) const { return const_cast<FlatMap*>(this)->Find(key); }
    void Insert(uint64_t key, V value) {
        // Grows before the table would be more than half full: with 64 slots the 32nd entry still
        // fits, and the 33rd doubles the table to 128. This also makes the first insert allocate,
        // as an empty table has no slots to probe.
        if ((_count + 1) * 2 > _keys.size()) Grow();
        size_t i = Home(key);
        while (_keys[i] != kEmpty) {
            if (_keys[i] == key) {
                _vals[i] = value;
                return;
            }
            i = (i + 1) & _mask;
        }
        _keys[i] = key;
        _vals[i] = value;
        ++_count;
    }
    void Erase(uint64_t key) {
        if (_keys.empty()) return;
        size_t i = Home(key);
        while (_keys[i] != key) {
            if (_keys[i] == kEmpty) return;
            i = (i + 1) & _mask;
        }
        // Closes the gap at i so that no probe run is cut short by it. An entry at j moves into
        // the gap unless its home lies after the gap: with the gap at 5, an entry at 6 whose home
        // is 4 moves back to 5, while one whose home is 6 stays. The second form of the test
        // handles runs that wrap past the end of the table.
        for (size_t j = i;;) {
            j = (j + 1) & _mask;
            if (_keys[j] == kEmpty) break;
            const size_t home = Home(_keys[j]);
            // An entry whose home lies cyclically in (i, j] is already as near as it can be.
            const bool stays = i <= j ? (i < home && home <= j) : (i < home || home <= j);
            if (stays) continue;
            _keys[i] = _keys[j];
            _vals[i] = _vals[j];
            i = j;
        }
        _keys[i] = kEmpty;
        --_count;
    }
    size_t size() const { return _count; }

private:
    // Marks a free slot, so this value cannot be used as a key. Ids count up from 1 and a pair has
    // two different ids, which keeps real keys away from it.
    static constexpr uint64_t kEmpty = ~0ull;
    // Takes the top bits of the product: with 64 slots _shift is 58, which leaves 6 bits, a slot
    // from 0 to 63. Before the first Grow the shift is 64, which C++ does not define, so callers
    // must deal with the empty table first.
    size_t Home(uint64_t key) const { return size_t((key * 0x9E3779B97F4A7C15ull) >> _shift); }
    // The capacity stays a power of two, since _mask wraps indexes with a bitwise and, and _shift
    // is worked out from the number of trailing zeros. Entries are inserted again one by one
    // because their home slots depend on the size.
    void Grow() {
        std::vector<uint64_t> keys = std::move(_keys);
        std::vector<V> vals = std::move(_vals);
        const size_t capacity = keys.empty() ? 64 : keys.size() * 2;
        _keys.assign(capacity, kEmpty);
        _vals.assign(capacity, V{});
        _mask = capacity - 1;
        _shift = 64 - std::countr_zero(capacity);
        _count = 0;
        for (size_t i = 0; i < keys.size(); ++i)
            if (keys[i] != kEmpty) Insert(keys[i], vals[i]);
    }
    std::vector<uint64_t> _keys;
    std::vector<V> _vals;
    size_t _count = 0;
    size_t _mask = 0;
    int _shift = 64;
};

}  // namespace

struct BodyRec;
struct ColliderRec;

// What a Bullet collision object stands for.
struct ObjectTag {
    ColliderRec* collider = nullptr;  // standalone collider or trigger
    BodyRec* body = nullptr;          // a body's compound, or the body a trigger belongs to
    bool isBodyObject = false;
    int cachedPairs = 0;  // pairs Bullet's pair cache holds for this object
};

// Kept on the heap and not moved for its whole life: Bullet shapes, tags, pairs and the body's
// lists hold plain pointers to it.
struct ColliderRec {
    ColliderId id = kNoCollider;
    void* user = nullptr;
    ShapeDesc shape;
    bool isTrigger = false;
    int layer = 0;
    BodyRec* body = nullptr;
    ObjectPose pose;
    btTransform offset;  // shape frame relative to the body (attached) or the world (standalone)

    std::unique_ptr<btCollisionShape> btShape;
    // Mesh storage: Bullet's triangle meshes point into these.
    std::vector<btScalar> meshVertices;
    std::vector<int> meshIndices;
    std::unique_ptr<btTriangleIndexVertexArray> meshInterface;

    // Standalone colliders and triggers are objects of their own; the other colliders of a body
    // are children of its compound.
    std::unique_ptr<btCollisionObject> object;
    ObjectTag tag;
    // Index in Impl::colliders. Removal swaps the last record into the gap, and Forget then
    // updates that record's slot.
    size_t slot = 0;
    uint32_t firstPair = kNoSlot;    // head of the list of its touching pairs
    uint32_t triggerSlot = kNoSlot;  // place in the world's trigger list
    uint32_t childIndex = 0;         // place in its body's compound
    bool reportStay = true;

    // Colliders for which this holds have no `object` of their own, so ask this before touching
    // `object`. Moving, resizing or refiling such a collider goes through its body.
    bool InCompound() const { return body != nullptr && !isTrigger; }
};

// `rb` is declared after `compound`, so it is destroyed first and does not outlive the compound
// shape it may point at.
struct BodyRec {
    BodyId id = kNoBody;
    void* user = nullptr;
    BodyDesc desc;
    std::unique_ptr<btCompoundShape> compound;
    std::unique_ptr<btRigidBody> rb;
    std::vector<ColliderRec*> children;  // compound order
    std::vector<ColliderRec*> triggers;
    bool compoundDirty = false;
    // One collider sitting on the body's origin is the body's shape itself, not a compound of
    // one: Bullet's compound pair algorithms allocate whenever two bodies' boxes meet.
    bool direct = false;
    // Speed entering the current step, copied into new collision pairs. For a kinematic body it is
    // worked out from how far the body was moved since the last step.
    vec3 velocityBeforeStep{0.0f};
    ObjectTag tag;
    size_t slot = 0;
    btDbvtNode* leaf = nullptr;  // in the world's tree of bodies, while it has colliders
    // The body's box as RefreshBodyTree last measured it. The tree's leaf may be looser, so
    // QueryTrigger tests against this one as well.
    btVector3 aabbMin{0, 0, 0}, aabbMax{0, 0, 0};

    bool Dynamic() const { return desc.type == BodyType::Dynamic; }
};

namespace {

// Relies on every user pointer set on a collision object being an ObjectTag. Null for objects that
// have none, such as the probe of OverlapSphere.
ObjectTag* TagOf(const btCollisionObject* o) { return static_cast<ObjectTag*>(o->getUserPointer()); }

// Which collider a contact or hit on `object` (child `index` for compounds) is about.
ColliderRec* Resolve(const btCollisionObject* object, int index) {
    const ObjectTag* tag = TagOf(object);
    if (!tag) return nullptr;
    if (!tag->isBodyObject) return tag->collider;
    const auto& children = tag->body->children;
    // In direct mode Bullet sees a plain shape, so `index` is not a child number and must not be
    // used as one.
    if (tag->body->direct) return children.empty() ? nullptr : children.front();
    // Child numbers match `children` because RebuildCompound adds the shapes in that order.
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return children[index];
}

// Whether two objects may be tested at all (the body rules; layers are checked per collider).
bool PairAllowed(const ObjectTag* a, const ObjectTag* b) {
    if (!a || !b) return true;  // query objects
    BodyRec* ba = a->body;
    BodyRec* bb = b->body;
    // Parts of one body do not meet each other, its own triggers included.
    if (ba && ba == bb) return false;
    const bool trigger = (a->collider && a->collider->isTrigger) || (b->collider && b->collider->isTrigger);
    // For a trigger a body on either side is enough, even a kinematic one. Solid pairs need a
    // dynamic body, so kinematic against static or kinematic against kinematic gives no contact.
    if (trigger) return ba || bb;
    return (ba && ba->Dynamic()) || (bb && bb->Dynamic());
}

// Bullet calls this for each child pair of a compound. A body is filed under the layers of all its
// children together, so the broadphase may let through a pair in which these particular children
// should not meet. Shapes without a user pointer, such as the query probe, are let through.
bool LayersMeet(const btCollisionShape* s0, const btCollisionShape* s1) {
    const auto* c0 = static_cast<const ColliderRec*>(s0->getUserPointer());
    const auto* c1 = static_cast<const ColliderRec*>(s1->getUserPointer());
    if (!c0 || !c1) return true;
    return PhysicsLayers::LayersCollide(c0->layer, c1->layer);
}

bool IsTriggerTag(const ObjectTag* t) { return t && t->collider && t->collider->isTrigger; }

ObjectTag* TagOfProxy(const btBroadphaseProxy* p) {
    return TagOf(static_cast<const btCollisionObject*>(p->m_clientObject));
}

// Trigger pairs never enter Bullet's pair cache: the world tests them itself, as overlaps.
struct BroadphaseFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        // Both directions must agree: the group of one has to be in the mask of the other and the
        // other way round.
        if (!(p0->m_collisionFilterGroup & p1->m_collisionFilterMask) ||
            !(p1->m_collisionFilterGroup & p0->m_collisionFilterMask))
            return false;
        const ObjectTag* a = TagOfProxy(p0);
        const ObjectTag* b = TagOfProxy(p1);
        if (IsTriggerTag(a) || IsTriggerTag(b)) return false;
        return PairAllowed(a, b);
    }
};

// Bullet's hashed pair cache scans every pair whenever an object leaves. Counting each object's
// pairs lets an object without any (every trigger, most static colliders) leave at once.
struct CountingPairCache final : btHashedOverlappingPairCache {
    // Keeps ObjectTag::cachedPairs in step with the cache. Call it for both proxies of a pair, or
    // HasPairs will later skip a removal that was needed.
    static void Count(btBroadphaseProxy* p, int delta) {
        if (ObjectTag* t = TagOfProxy(p)) t->cachedPairs += delta;
    }
    // An object without a tag has no count, so it is treated as having pairs and gets Bullet's
    // full scan.
    static bool HasPairs(btBroadphaseProxy* p) {
        const ObjectTag* t = TagOfProxy(p);
        return !t || t->cachedPairs > 0;
    }
    btBroadphasePair* addOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1) override {
        // The size is compared before and after because Bullet may return a pair it already had,
        // or none when the filter refuses it. Neither may be counted.
        const int before = GetCount();
        btBroadphasePair* pair = btHashedOverlappingPairCache::addOverlappingPair(p0, p1);
        if (GetCount() > before) {
            Count(p0, 1);
            Count(p1, 1);
        }
        return pair;
    }
    // Bullet's bulk removal comes through here as well, so the counts also fall when an object
    // leaves with several pairs.
    void* removeOverlappingPair(btBroadphaseProxy* p0, btBroadphaseProxy* p1, btDispatcher* d) override {
        const int before = GetCount();
        void* info = btHashedOverlappingPairCache::removeOverlappingPair(p0, p1, d);
        if (GetCount() < before) {
            Count(p0, -1);
            Count(p1, -1);
        }
        return info;
    }
    void removeOverlappingPairsContainingProxy(btBroadphaseProxy* p, btDispatcher* d) override {
        if (HasPairs(p)) btHashedOverlappingPairCache::removeOverlappingPairsContainingProxy(p, d);
    }
    void cleanProxyFromPairs(btBroadphaseProxy* p, btDispatcher* d) override {
        if (HasPairs(p)) btHashedOverlappingPairCache::cleanProxyFromPairs(p, d);
    }
};

struct Dispatcher final : btCollisionDispatcher {
    using btCollisionDispatcher::btCollisionDispatcher;
    // Replaces Bullet's own test, so the check that at least one side is awake has to be repeated
    // here. Without it two sleeping objects would be collided on each step.
    bool needsCollision(const btCollisionObject* a, const btCollisionObject* b) override {
        if (!a->isActive() && !b->isActive()) return false;
        if (!a->checkCollideWith(b) || !b->checkCollideWith(a)) return false;
        return PairAllowed(TagOf(a), TagOf(b));
    }
};

float MaxAbs(float a, float b) { return std::max(std::abs(a), std::abs(b)); }

// ----- overlap tests for trigger pairs: distances between placed shapes, negative when they
// overlap. Spheres against spheres, capsules and boxes are exact in closed form; other convex
// pairs go through GJK (and EPA when they overlap deeply); a concave mesh is measured by its
// triangles near the other shape.

// Sphere of radius r at p against `shape` placed at t; false when the shape is not a simple one.
bool SphereDistance(const btVector3& p, btScalar r, const btCollisionShape& shape, const btTransform& t,
                    btScalar& distance) {
    switch (shape.getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            distance = (p - t.getOrigin()).length() - r - static_cast<const btSphereShape&>(shape).getRadius();
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            const auto& capsule = static_cast<const btCapsuleShape&>(shape);
            const btVector3 axis = t.getBasis().getColumn(capsule.getUpAxis());
            const btScalar half = capsule.getHalfHeight();
            const btVector3 d = p - t.getOrigin();
            // Nearest point on the capsule's inner segment, as a position along its axis limited
            // to the cylinder's half height. With half 1 and a sphere centre 3 along the axis, it
            // is measured from the end point at 1, which gives the round cap.
            const btScalar along = btMax(-half, btMin(half, d.dot(axis)));
            distance = (d - axis * along).length() - r - capsule.getRadius();
            return true;
        }
        case BOX_SHAPE_PROXYTYPE: {
            const btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            const btVector3 local = t.invXform(p);
            // How far the centre lies outside the box on each axis, zero on axes where it is
            // within. With half extents of 1 and a local centre of (2, 0, 0) this is (1, 0, 0), so
            // a sphere of radius 0.5 is 0.5 away.
            const btVector3 outside(btMax(btFabs(local.x()) - h.x(), btScalar(0)),
                                    btMax(btFabs(local.y()) - h.y(), btScalar(0)),
                                    btMax(btFabs(local.z()) - h.z(), btScalar(0)));
            const btScalar out = outside.length();
            if (out > 0) {
                distance = out - r;
            } else {
                // The centre is inside, so the way out through the nearest face counts. With half
                // extents of 1 and a local centre of (0.8, 0, 0) the depth is 0.2, and a sphere of
                // radius 0.5 gets -0.7.
                const btScalar depth =
                    btMin(btMin(h.x() - btFabs(local.x()), h.y() - btFabs(local.y())), h.z() - btFabs(local.z()));
                distance = -depth - r;
            }
            return true;
        }
        default: return false;
    }
}

btScalar ConvexDistance(const btConvexShape& a, const btTransform& ta, const btConvexShape& b, const btTransform& tb) {
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver epa;
    btGjkPairDetector gjk(&a, &b, &simplex, &epa);
    // The input's maximum distance is left at its huge default. Shapes that are apart therefore
    // still give a result, and a missing one can be read as overlap.
    btDiscreteCollisionDetectorInterface::ClosestPointInput in;
    in.m_transformA = ta;
    in.m_transformB = tb;
    btPointCollector out;
    gjk.getClosestPoints(in, out, nullptr);
    // Without a result the shapes overlap too deeply for EPA to say how much: they overlap.
    return out.m_hasResult ? out.m_distance : btScalar(0);
}

// Collects the smallest distance from one convex shape to the triangles Bullet hands over.
// Triangles come in the mesh's own frame, so the convex shape is brought into that frame instead
// of moving each triangle.
struct NearestTriangle final : btTriangleCallback {
    const btConvexShape* convex = nullptr;
    btTransform convexInMesh;
    btScalar best = BT_LARGE_FLOAT;
    btScalar enough = 0;  // any triangle this near settles it
    void processTriangle(btVector3* triangle, int, int) override {
        // The walk over the mesh cannot be stopped from here, so the remaining triangles are
        // passed over cheaply once one is near enough.
        if (best <= enough) return;
        btTriangleShape t(triangle[0], triangle[1], triangle[2]);
        // A triangle shape has a margin by default, which would make the mesh surface count as
        // thicker than it is.
        t.setMargin(0);
        best = btMin(best, ConvexDistance(*convex, convexInMesh, t, btTransform::getIdentity()));
    }
};

// Only the surface counts: a shape inside a closed mesh that comes near none of its triangles is
// not touching it. When no triangle is near, the result is the huge starting value, which exceeds
// any reach used here.
btScalar MeshDistance(const btConcaveShape& mesh, const btTransform& tm, const btCollisionShape& other,
                      const btTransform& to, btScalar reach) {
    if (!other.isConvex()) return BT_LARGE_FLOAT;  // two meshes never meet here
    NearestTriangle near;
    near.convex = static_cast<const btConvexShape*>(&other);
    near.convexInMesh = tm.inverse() * to;
    near.enough = reach;
    btVector3 lo, hi;
    // The box is widened by `reach`, as a triangle just outside the shape's own box can still be
    // within the distance that matters.
    other.getAabb(near.convexInMesh, lo, hi);
    const btVector3 pad(reach, reach, reach);
    mesh.processAllTriangles(&near, lo - pad, hi + pad);
    return near.best;
}

// Distance between two colliders, measured no further than needed to tell it from `reach`.
btScalar PairDistance(const btCollisionShape& a, const btTransform& ta, const btCollisionShape& b,
                      const btTransform& tb, btScalar reach) {
    // The cheap sphere formulas come first. They give up on hulls and meshes, and such pairs go on
    // to the concave and convex cases below.
    btScalar d = 0;
    if (a.getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
        SphereDistance(ta.getOrigin(), static_cast<const btSphereShape&>(a).getRadius(), b, tb, d))
        return d;
    if (b.getShapeType() == SPHERE_SHAPE_PROXYTYPE &&
        SphereDistance(tb.getOrigin(), static_cast<const btSphereShape&>(b).getRadius(), a, ta, d))
        return d;
    if (a.isConcave()) return MeshDistance(static_cast<const btConcaveShape&>(a), ta, b, tb, reach);
    if (b.isConcave()) return MeshDistance(static_cast<const btConcaveShape&>(b), tb, a, ta, reach);
    if (!a.isConvex() || !b.isConvex()) return BT_LARGE_FLOAT;
    return ConvexDistance(static_cast<const btConvexShape&>(a), ta, static_cast<const btConvexShape&>(b), tb);
}

}  // namespace

// Returns an empty text for a usable shape, otherwise the reason. AddCollider and SetColliderShape
// refuse a shape with a reason, so BuildShape may rely on these rules.
std::string ValidateShape(const ShapeDesc& s) {
    switch (s.shape) {
        case ColliderShape::Sphere:
            // Written as a negated comparison so that NaN, for which every comparison is false, is
            // refused too. Infinity is left to Finite.
            if (!(s.radius > 0.0f) || !Finite(s.radius)) return fmt::format("radius is {}", s.radius);
            break;
        case ColliderShape::Box:
            if (!(s.size.x > 0.0f && s.size.y > 0.0f && s.size.z > 0.0f) || !Finite(s.size))
                return fmt::format("size is ({}, {}, {})", s.size.x, s.size.y, s.size.z);
            break;
        case ColliderShape::Capsule:
            if (!(s.radius > 0.0f) || !Finite(s.radius)) return fmt::format("radius is {}", s.radius);
            // Zero height is allowed: BuildShape then gets a cylinder of length 0, which is a
            // sphere.
            if (!(s.height >= 0.0f) || !Finite(s.height)) return fmt::format("height is {}", s.height);
            // BuildShape uses the direction as an index into the scale, so it has to be 0, 1 or 2.
            if (s.direction < 0 || s.direction > 2) return fmt::format("direction is {} (0, 1 or 2)", s.direction);
            break;
        case ColliderShape::Mesh: {
            if (!s.mesh || s.mesh->indices.size() < 3) return "the mesh has no triangles";
            if (s.mesh->indices.size() % 3 != 0)
                return fmt::format("the mesh has {} indices, not a whole number of triangles", s.mesh->indices.size());
            // Bullet reads vertices through these indices without checking them itself, so a wrong
            // one would read outside the array.
            for (uint32_t i : s.mesh->indices)
                if (i >= s.mesh->vertices.size())
                    return fmt::format("the mesh index {} is past its {} vertices", i, s.mesh->vertices.size());
            for (const vec3& v : s.mesh->vertices)
                if (!Finite(v)) return "the mesh has a vertex that is not a number";
            break;
        }
    }
    if (!Finite(s.center)) return "center is not a number";
    return {};
}

// Member order matters. The Bullet parts are built from top to bottom because the worlds take
// pointers to those above them, and they are destroyed the other way round. The records come later
// still, so they go before the worlds, which is why the destructor first takes their objects out.
struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    Dispatcher dispatcher{&config};
    CountingPairCache pairCache;
    btDbvtBroadphase broadphase{&pairCache};
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    BroadphaseFilter filter;
    // Triggers live in a collision world of their own that never looks for pairs: Bullet keeps
    // their boxes and answers queries; the world tests their pairs itself (QueryTrigger).
    btNullPairCache noPairs;
    btDbvtBroadphase triggerBroadphase{&noPairs};
    btCollisionWorld triggerWorld{&dispatcher, &triggerBroadphase, &config};

    std::vector<std::unique_ptr<BodyRec>> bodies;
    std::vector<std::unique_ptr<ColliderRec>> colliders;
    FlatMap<BodyRec*> bodyById;
    FlatMap<ColliderRec*> colliderById;
    std::vector<ColliderRec*> triggers;  // every trigger collider, each queried once a step
    // What a trigger may meet, kept apart so a trigger walks only what it can pair with: the
    // bodies (a tree of their boxes, refreshed each step), the other triggers (in triggerWorld)
    // and the static colliders (in Bullet's broadphase), each skipped when no layer there meets.
    btDbvt bodyTree;
    // Colliders per layer for three groups: solid ones without a body, triggers without a body and
    // triggers on a body. The masks hold a bit for each layer whose count is above zero, so a
    // trigger can skip a whole tree with one test.
    std::array<int, 32> staticLayerCount{}, staticTriggerLayerCount{}, bodyTriggerLayerCount{};
    uint32_t staticLayers = 0, staticTriggerLayers = 0, bodyTriggerLayers = 0;
    // Ids count up from 1 and are not handed out again after a removal, so an old id finds nothing
    // rather than a newer object.
    uint32_t nextBodyId = 1;
    uint32_t nextColliderId = 1;
    uint32_t layerVersion = 0;
    // Step length the damping was last worked out for. Zero until the first step, which then sets
    // the damping of the bodies added before it.
    float dampingDt = 0.0f;
    // Poses set since the last step; the step refreshes every box, queries do it on demand.
    bool aabbsStale = false;

    // Makes the boxes match poses set by hand. Queries call it first, otherwise a ray would be
    // tested against the place where an object used to be.
    void FreshAabbs() {
        if (!aabbsStale) return;
        world.updateAabbs();
        triggerWorld.updateAabbs();
        aabbsStale = false;
    }

    // Touching pairs. Each lives in a slot of `pairPool`, is found by its key in `pairByKey`, is
    // listed in `live` and in a list of each of its colliders, so adding or dropping one costs
    // the same however many there are, and a collider leaves with its own pairs only.
    struct Pair {
        ColliderRec* c[2] = {nullptr, nullptr};
        uint32_t next[2] = {kNoSlot, kNoSlot};  // the next pair of c[s]
        uint32_t prev[2] = {kNoSlot, kNoSlot};
        uint32_t live = kNoSlot;  // place in `live` while touching, else in `nearPairs`
        uint32_t stamp = 0;       // the step that last saw it touch (or, near, have contacts)
        float distance = 0.0f;    // collision pairs: the nearest contact of that step
        // Good only during the step that set `stamp`: Bullet may free or reuse a manifold
        // afterwards. CollisionEvent reads it within the same CollectPairs call.
        const btPersistentManifold* manifold = nullptr;
        // Collision pairs: the bodies' velocities before the step Bullet first saw them coming.
        // Bullet already slows a body on a contact ahead of it, so that is the speed it hit with.
        vec3 velocityA{0.0f}, velocityB{0.0f};
        bool flipped = false;  // the manifold's body0 is c[1]
        bool trigger = false;
        bool touching = false;
    };
    std::vector<Pair> pairPool;
    std::vector<uint32_t> freePairs;
    std::vector<uint32_t> live;
    FlatMap<uint32_t> pairByKey;
    // Bullet makes contacts slightly ahead of a touch. Pairs wait here, keeping the speed they
    // were first seen with, until they are close enough to report or their contacts disappear.
    std::vector<uint32_t> nearPairs;           // collision pairs with contacts, not touching yet
    std::vector<const btDbvtNode*> nodeStack;  // scratch: broadphase walk
    uint32_t stamp = 0;

    Impl() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.getPairCache()->setOverlapFilterCallback(&filter);
        // Many bodies move every step: finding their pairs in one pass beats one per move.
        broadphase.m_deferedcollide = true;
        // The trigger world never collides its boxes with each other (not even as they move).
        triggerBroadphase.m_deferedcollide = true;
        // Bullet would refresh every box every step, and a refreshed box leaves the broadphase's
        // set of resting objects: static colliders would be collided with each other each step.
        // Only moving things are refreshed; a static collider moved by hand refreshes its own.
        world.setForceUpdateAllAabbs(false);
        // These two hooks are global to Bullet, not part of a world. Several worlds can set them,
        // since each stores the same function and the layer table is shared.
        gCompoundChildShapePairCallback = &LayersMeet;
        gCompoundCompoundChildShapePairCallback = &LayersMeet;
        layerVersion = PhysicsLayers::Version();
    }

    // The records are destroyed before the worlds, and a world's own destructor still visits the
    // objects left in it. Taking them out here keeps it from reading freed memory.
    ~Impl() {
        for (auto& c : colliders) RemoveObject(*c);
        for (auto& b : bodies)
            if (b->rb->getBroadphaseHandle()) world.removeRigidBody(b->rb.get());
    }

    // Null for an id that was never handed out or whose body is gone. The public methods rely on
    // this to ignore such ids.
    BodyRec* Body(BodyId id) const {
        BodyRec* const* b = bodyById.Find(id);
        return b ? *b : nullptr;
    }
    ColliderRec* Collider(ColliderId id) const {
        ColliderRec* const* c = colliderById.Find(id);
        return c ? *c : nullptr;
    }

    // ----- shapes

    void BuildShape(ColliderRec& c) {
        // Builds the Bullet shape from the shape description and the current scale. It empties the
        // mesh storage, so a caller replacing a shape that is in use must move the old shape and
        // its storage aside first, as SetColliderShape does. `c.body` and `c.isTrigger` must be
        // set by now, because they decide how a mesh is built.
        const ShapeDesc& s = c.shape;
        const vec3 sc = glm::abs(c.pose.scale);
        std::unique_ptr<btCollisionShape> shape;
        c.meshInterface.reset();
        c.meshVertices.clear();
        c.meshIndices.clear();
        switch (s.shape) {
            case ColliderShape::Sphere: {
                // A sphere cannot be stretched, so the largest axis counts: radius 0.5 with scale
                // (1, 2, -3) gives 1.5.
                const float r = std::max(kMinExtent, s.radius * std::max({sc.x, sc.y, sc.z}));
                shape = std::make_unique<btSphereShape>(r);
                break;
            }
            case ColliderShape::Box: {
                const vec3 half = glm::max(vec3(kMinExtent), s.size * 0.5f * sc);
                auto box = std::make_unique<btBoxShape>(ToBt(half));
                // The margin is at most a fifth of the thinnest half extent: a box with half
                // extents of 0.1 gets 0.02 rather than 0.04. The outer size stays the same, as
                // Bullet's box counts its margin inwards.
                box->setMargin(std::min(kDefaultMargin, 0.2f * std::min({half.x, half.y, half.z})));
                shape = std::move(box);
                break;
            }
            case ColliderShape::Capsule: {
                const int ax = s.direction;
                const float along = sc[ax];
                const float across = ax == 0 ? MaxAbs(sc.y, sc.z) : ax == 1 ? MaxAbs(sc.x, sc.z) : MaxAbs(sc.x, sc.y);
                const float r = std::max(kMinExtent, s.radius * across);
                // The given height includes both caps, while Bullet wants the cylinder between
                // them. Height 2 and radius 0.5 give 1; height 0.5 with the same radius would give
                // -0.5 and is raised to 0.
                const float cylinder = std::max(0.0f, s.height * along - 2.0f * r);
                if (ax == 0)
                    shape = std::make_unique<btCapsuleShapeX>(r, cylinder);
                else if (ax == 1)
                    shape = std::make_unique<btCapsuleShape>(r, cylinder);
                else
                    shape = std::make_unique<btCapsuleShapeZ>(r, cylinder);
                break;
            }
            case ColliderShape::Mesh: {
                // The sign is kept here, unlike for the other shapes, because a mirrored mesh is a
                // different shape.
                const vec3 signedScale = c.pose.scale;
                // The triangle mesh below is for static scenery only. A mesh on a body, or one
                // used as a trigger, is replaced by its convex hull, so hollows in it are filled.
                const bool hull = s.convex || c.isTrigger || c.body != nullptr;
                if (hull) {
                    auto h = std::make_unique<btConvexHullShape>();
                    // `false` puts off the bounding box until all points are in; recalcLocalAabb
                    // then works it out once.
                    for (const vec3& v : s.mesh->vertices) h->addPoint(ToBt(v * signedScale), false);
                    h->recalcLocalAabb();
                    h->setMargin(0.01f);
                    shape = std::move(h);
                } else {
                    c.meshVertices.reserve(s.mesh->vertices.size() * 3);
                    for (const vec3& v : s.mesh->vertices) {
                        const vec3 w = v * signedScale;
                        c.meshVertices.insert(c.meshVertices.end(), {w.x, w.y, w.z});
                    }
                    c.meshIndices.assign(s.mesh->indices.begin(), s.mesh->indices.end());
                    // Bullet keeps these pointers and copies nothing, so they are taken after both
                    // arrays are filled. Changing the arrays while the shape lives would leave it
                    // reading freed memory.
                    c.meshInterface = std::make_unique<btTriangleIndexVertexArray>(
                        static_cast<int>(c.meshIndices.size() / 3), c.meshIndices.data(), 3 * sizeof(int),
                        static_cast<int>(s.mesh->vertices.size()), c.meshVertices.data(), 3 * sizeof(btScalar));
                    shape = std::make_unique<btBvhTriangleMeshShape>(c.meshInterface.get(), true);
                }
                break;
            }
        }
        // LayersMeet finds a child's layer through this pointer.
        shape->setUserPointer(&c);
        c.btShape = std::move(shape);
        UpdateOffset(c);
    }

    // The shape's frame: the object's pose plus the scaled, rotated centre.
    btTransform ShapeWorldTransform(const ColliderRec& c) const {
        // The centre is scaled before it is rotated. With the object at (10, 0, 0), scale 2, no
        // rotation and centre (1, 0, 0), the shape sits at (12, 0, 0).
        const vec3 p = c.pose.position + c.pose.rotation * (c.shape.center * c.pose.scale);
        return MakeTransform(p, c.pose.rotation);
    }

    // Uses the body's present transform, so pose and body must belong to the same moment. With the
    // body at (5, 0, 0) and the shape at (6, 0, 0), both unrotated, the offset is (1, 0, 0).
    void UpdateOffset(ColliderRec& c) {
        const btTransform shapeWorld = ShapeWorldTransform(c);
        if (c.body)
            c.offset = BodyTransform(*c.body).inverse() * shapeWorld;
        else
            c.offset = shapeWorld;
    }

    btTransform BodyTransform(const BodyRec& b) const { return b.rb->getWorldTransform(); }

    // ----- filters

    static int Group(int layer) { return int(1u << (layer & 31)); }
    static int Mask(int layer) { return int(PhysicsLayers::CollisionMask(layer)); }

    // Bullet has one filter per object, so a body gets the union of its children's layers and
    // masks, and LayersMeet later sorts out the single children. A body without colliders gets
    // zero for both and meets nothing.
    void BodyFilter(const BodyRec& b, int& group, int& mask) const {
        uint32_t g = 0, m = 0;
        for (const ColliderRec* c : b.children) {
            g |= uint32_t(Group(c->layer));
            m |= uint32_t(Mask(c->layer));
        }
        group = int(g);
        mask = int(m);
    }

    btCollisionWorld& WorldOf(const ColliderRec& c) { return c.isTrigger ? triggerWorld : world; }
    void AddObject(ColliderRec& c) {
        WorldOf(c).addCollisionObject(c.object.get(), Group(c.layer), Mask(c.layer));
        if (!c.isTrigger) FileAsResting(*c.object);
    }

    // Bullet files a new box among the moving ones for two steps before it settles among the
    // resting ones, and on each of those steps collides it with every moving box: a zone of a
    // thousand props switched on would cost two heavy steps. A static collider settles at once.
    void FileAsResting(btCollisionObject& o) {
        // Does by hand what Bullet does when a box settles: out of its present stage list, from
        // the tree of moving boxes to the tree of resting ones, then to the head of the resting
        // list. Moving boxes still find it, since Bullet collides their tree with the resting one.
        auto* proxy = static_cast<btDbvtProxy*>(o.getBroadphaseHandle());
        constexpr int kResting = btDbvtBroadphase::STAGECOUNT;
        if (!proxy || proxy->stage == kResting) return;
        btDbvtProxy*& stage = broadphase.m_stageRoots[proxy->stage];
        // A null links[0] means the proxy is the head of its list, and then the list's root has to
        // move on.
        if (proxy->links[0])
            proxy->links[0]->links[1] = proxy->links[1];
        else
            stage = proxy->links[1];
        if (proxy->links[1]) proxy->links[1]->links[0] = proxy->links[0];
        broadphase.m_sets[0].remove(proxy->leaf);
        proxy->leaf = broadphase.m_sets[1].insert(btDbvtVolume::FromMM(proxy->m_aabbMin, proxy->m_aabbMax), proxy);
        proxy->stage = kResting;
        btDbvtProxy*& resting = broadphase.m_stageRoots[kResting];
        proxy->links[0] = nullptr;
        proxy->links[1] = resting;
        if (resting) resting->links[0] = proxy;
        resting = proxy;
        // Tells Bullet that the tree of resting boxes has changed, so that it goes on balancing it
        // step by step.
        broadphase.m_fixedleft = broadphase.m_sets[1].m_leaves;
    }
    // May be called for any collider: parts of a compound have no object, and an object outside
    // its world has no broadphase handle.
    void RemoveObject(ColliderRec& c) {
        if (c.object && c.object->getBroadphaseHandle()) WorldOf(c).removeCollisionObject(c.object.get());
    }

    void AddBodyToWorld(BodyRec& b) {
        int group = 0, mask = 0;
        BodyFilter(b, group, mask);
        world.addRigidBody(b.rb.get(), group, mask);
        // Has to come after adding, because Bullet gives a body the world's gravity when it enters
        // unless the flag is already set.
        ApplyGravity(b);
    }
    void RemoveBodyFromWorld(BodyRec& b) {
        if (b.rb->getBroadphaseHandle()) world.removeRigidBody(b.rb.get());
    }

    // Re-adding is how Bullet forgets stale pairs and finds new ones after a filter change.
    void ReAddBody(BodyRec& b) {
        RemoveBodyFromWorld(b);
        AddBodyToWorld(b);
    }

    // ----- bodies

    void ApplyGravity(BodyRec& b) {
        // The flag and the value go together: without the flag, a later change of the world's
        // gravity would also reach a body that should float.
        int flags = b.rb->getFlags();
        if (b.desc.useGravity) {
            b.rb->setFlags(flags & ~BT_DISABLE_WORLD_GRAVITY);
            b.rb->setGravity(world.getGravity());
        } else {
            b.rb->setFlags(flags | BT_DISABLE_WORLD_GRAVITY);
            b.rb->setGravity(btVector3(0, 0, 0));
        }
    }

    // Zero mass is Bullet's sign for a body that forces do not move, so a kinematic body gets it
    // while desc.mass keeps the real value for a later change of type.
    void ApplyMass(BodyRec& b) {
        if (b.Dynamic()) {
            btVector3 inertia(0, 0, 0);
            // A body without colliders has no shape to work out an inertia from. It keeps zero,
            // which Bullet treats as unable to be turned by torque.
            if (!b.children.empty()) b.rb->getCollisionShape()->calculateLocalInertia(b.desc.mass, inertia);
            b.rb->setMassProps(b.desc.mass, inertia);
        } else {
            b.rb->setMassProps(0, btVector3(0, 0, 0));
        }
        // setMassProps changes the inertia in the body's own frame; this brings the world-frame
        // copy, which the solver uses, up to date.
        b.rb->updateInertiaTensor();
    }

    void ApplyType(BodyRec& b) {
        int flags = b.rb->getCollisionFlags();
        if (b.Dynamic()) {
            b.rb->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
            // forceActivationState is needed because the ordinary setter refuses to leave
            // DISABLE_DEACTIVATION, the state a kinematic body is in.
            b.rb->forceActivationState(ACTIVE_TAG);
            b.rb->setDeactivationTime(0);
        } else {
            b.rb->setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
            // A kinematic body must not fall asleep, or its new poses would no longer push what it
            // touches.
            b.rb->forceActivationState(DISABLE_DEACTIVATION);
            b.rb->setLinearVelocity(btVector3(0, 0, 0));
            b.rb->setAngularVelocity(btVector3(0, 0, 0));
        }
        ApplyMass(b);
    }

    void ApplyConstraints(BodyRec& b) {
        const uint32_t c = b.desc.constraints;
        using namespace RigidbodyConstraints;
        // A factor of 0 stops solver and forces on that axis: FreezePositionY alone gives (1, 0,
        // 1).
        b.rb->setLinearFactor(
            btVector3(c & FreezePositionX ? 0 : 1, c & FreezePositionY ? 0 : 1, c & FreezePositionZ ? 0 : 1));
        b.rb->setAngularFactor(
            btVector3(c & FreezeRotationX ? 0 : 1, c & FreezeRotationY ? 0 : 1, c & FreezeRotationZ ? 0 : 1));
    }

    // Per-second drag as Bullet's per-step damping: v *= max(0, 1 - drag * dt) each step.
    static float Damping(float drag, float dt) {
        // Bullet multiplies the speed by (1 - damping)^dt on each step, so the wanted factor per
        // step is raised to 1/dt here. With drag 2 and dt 0.02 a step keeps 0.96; 0.96^50 is about
        // 0.13, so the damping is about 0.87. Drag 60 at that dt would keep less than nothing; it
        // is cut to 0 and the body stops in one step.
        if (dt <= 0.0f || drag <= 0.0f) return 0.0f;
        const float kept = std::max(0.0f, 1.0f - drag * dt);
        return std::clamp(1.0f - std::pow(kept, 1.0f / dt), 0.0f, 1.0f);
    }
    void ApplyDamping(BodyRec& b, float dt) {
        b.rb->setDamping(Damping(b.desc.drag, dt), Damping(b.desc.angularDrag, dt));
    }

    // The absolute value of w accepts both quaternions for no rotation. An offset within a
    // millionth of a unit counts as none.
    static bool IsIdentity(const btTransform& t) {
        return t.getOrigin().length2() < 1e-12f && std::abs(t.getRotation().getW()) >= 1.0f - 1e-7f;
    }

    // Needed whenever the body's list of colliders or one of their shapes changes. The body leaves
    // the world first because Bullet's cached pairs and contacts still refer to the old shape, and
    // adding it again works out its filter anew.
    void RebuildCompound(BodyRec& b) {
        const bool inWorld = b.rb->getBroadphaseHandle() != nullptr;
        if (inWorld) RemoveBodyFromWorld(b);
        b.direct = b.children.size() == 1 && IsIdentity(b.children.front()->offset);
        if (b.direct) {
            b.rb->setCollisionShape(b.children.front()->btShape.get());
        } else {
            // `false` leaves out the compound's own box tree. The list is filled in the order of
            // `children`, on which Resolve and SetColliderPose depend.
            auto fresh = std::make_unique<btCompoundShape>(false, static_cast<int>(b.children.size()));
            for (ColliderRec* c : b.children) fresh->addChildShape(c->offset, c->btShape.get());
            // The body must be switched to the new compound before the next line frees the old
            // one.
            b.rb->setCollisionShape(fresh.get());
            b.compound = std::move(fresh);
        }
        // Bullet takes the body's origin as the centre of mass; the inertia follows the shape, so
        // it is worked out again here.
        ApplyMass(b);
        if (inWorld) AddBodyToWorld(b);
        b.compoundDirty = false;
        DropFromBodyTree(b);  // measured afresh at the next step
    }

    // An attached trigger is an object of its own and does not follow its body by itself. This
    // sets its transform but not its box, which has to be refreshed before the next search.
    void MoveAttachedTriggers(BodyRec& b) {
        const btTransform t = BodyTransform(b);
        for (ColliderRec* c : b.triggers) c->object->setWorldTransform(t * c->offset);
    }

    // ----- pairs

    static int Side(const Pair& p, const ColliderRec* c) { return p.c[0] == c ? 0 : 1; }

    // The layer, body and trigger flag must be the same when a collider is counted out as when it
    // was counted in, so a layer change counts out first and in again afterwards. Compound parts
    // are left out because triggers find them through the tree of bodies.
    void CountLayer(const ColliderRec& c, int delta) {
        if (c.InCompound()) return;
        auto& count = !c.isTrigger ? staticLayerCount : c.body ? bodyTriggerLayerCount : staticTriggerLayerCount;
        uint32_t& mask = !c.isTrigger ? staticLayers : c.body ? bodyTriggerLayers : staticTriggerLayers;
        count[c.layer] += delta;
        if (count[c.layer] > 0)
            mask |= 1u << c.layer;
        else
            mask &= ~(1u << c.layer);
    }

    // The tree of bodies follows them; a body's box is measured where it is now.
    void RefreshBodyTree() {
        for (auto& bp : bodies) {
            BodyRec& b = *bp;
            // Such a body has nothing a trigger could meet. Removing the leaf also keeps the walk
            // from arriving at a body outside the world.
            if (b.children.empty() || !b.rb->getBroadphaseHandle()) {
                if (b.leaf) bodyTree.remove(b.leaf);
                b.leaf = nullptr;
                continue;
            }
            // A sleeping body has not moved, so its old box still holds. Whoever changes the shape
            // of a sleeping body must drop the leaf, or the change would go unnoticed here.
            if (b.leaf && b.rb->getActivationState() == ISLAND_SLEEPING) continue;
            if (b.Dynamic()) {
                // Measured from the pose after the step, as Bullet's own box dates from before the
                // move.
                b.rb->getCollisionShape()->getAabb(b.rb->getWorldTransform(), b.aabbMin, b.aabbMax);
            } else {
                // A kinematic body stays where the step found it: Bullet's box is fresh.
                const btBroadphaseProxy* proxy = b.rb->getBroadphaseHandle();
                b.aabbMin = proxy->m_aabbMin;
                b.aabbMax = proxy->m_aabbMax;
            }
            // Not const, because update() widens the box in place when the leaf no longer contains
            // it.
            btDbvtVolume box = btDbvtVolume::FromMM(b.aabbMin, b.aabbMax);
            // Leaves are padded so a walking body is re-filed only every few steps.
            if (!b.leaf)
                b.leaf = bodyTree.insert(box, &b);
            else
                bodyTree.update(b.leaf, box, btVector3(0, 0, 0), btScalar(0.5));
        }
    }

    // A null leaf makes RefreshBodyTree measure the body again even while it sleeps.
    void DropFromBodyTree(BodyRec& b) {
        if (b.leaf) bodyTree.remove(b.leaf);
        b.leaf = nullptr;
    }

    // Takes a collider out of Bullet and the world's lists; its pairs are already gone.
    void Forget(ColliderRec& c) {
        CountLayer(c, -1);
        RemoveObject(c);
        if (c.triggerSlot != kNoSlot) {
            // The last trigger takes the freed place and learns its new index. If `c` is the last
            // one itself, this changes nothing.
            ColliderRec* last = triggers.back();
            triggers[c.triggerSlot] = last;
            last->triggerSlot = c.triggerSlot;
            triggers.pop_back();
        }
        colliderById.Erase(c.id);
        // Read before the record goes: pop_back destroys it, and `c` must not be used after that.
        // The collider must already be off its body's list, or that list must be cleared by the
        // caller.
        const size_t slot = c.slot;
        std::swap(colliders[slot], colliders.back());
        colliders[slot]->slot = slot;
        colliders.pop_back();
    }

    // May enlarge the pool, which invalidates references to pairs; hold the slot number across
    // this call. The new pair carries the current stamp, so it counts as seen in this step, but it
    // is in no list until Link and its caller file it.
    uint32_t NewPair(ColliderRec* a, ColliderRec* b, bool trigger) {
        uint32_t slot;
        if (!freePairs.empty()) {
            slot = freePairs.back();
            freePairs.pop_back();
        } else {
            slot = static_cast<uint32_t>(pairPool.size());
            pairPool.emplace_back();
        }
        Pair& p = pairPool[slot];
        p = Pair{};
        p.c[0] = a;
        p.c[1] = b;
        p.trigger = trigger;
        p.stamp = stamp;
        pairByKey.Insert(PairKey(a->id, b->id), slot);
        return slot;
    }

    // Into its colliders' lists, so it leaves with either of them.
    void Link(uint32_t slot) {
        // Puts the pair at the head of both lists. A pair can be side 0 for one neighbour and side
        // 1 for the next, hence Side() when the old head's link is set.
        Pair& p = pairPool[slot];
        for (int s = 0; s < 2; ++s) {
            ColliderRec* c = p.c[s];
            p.prev[s] = kNoSlot;
            p.next[s] = c->firstPair;
            if (c->firstPair != kNoSlot) {
                Pair& head = pairPool[c->firstPair];
                head.prev[Side(head, c)] = slot;
            }
            c->firstPair = slot;
        }
    }

    // `Pair::live` serves both lists, so a pair that was waiting must leave nearPairs before this
    // overwrites its place.
    void StartTouching(uint32_t slot) {
        Pair& p = pairPool[slot];
        p.touching = true;
        p.live = static_cast<uint32_t>(live.size());
        live.push_back(slot);
    }

    // Removes in constant time by moving the last entry into the gap: taking place 0 out of [4, 9,
    // 2] leaves [2, 9], and pair 2 learns that it is now at 0. The order of the list is not kept.
    static void SwapRemove(std::vector<uint32_t>& list, std::vector<Pair>& pool, uint32_t at) {
        const uint32_t last = list.back();
        list[at] = last;
        pool[last].live = at;
        list.pop_back();
    }

    // The key is built from the colliders' ids, so both records must still exist here, and the key
    // must go before the pointers are cleared.
    void FreePair(uint32_t slot) {
        Pair& p = pairPool[slot];
        pairByKey.Erase(PairKey(p.c[0]->id, p.c[1]->id));
        p.c[0] = p.c[1] = nullptr;
        freePairs.push_back(slot);
    }

    // Takes the pair out of both colliders' lists, then out of live or nearPairs, then frees its
    // slot. It queues no event; a caller that wants an exit has to add it beforehand.
    void RemovePair(uint32_t slot) {
        Pair& p = pairPool[slot];
        for (int s = 0; s < 2; ++s) {
            ColliderRec* c = p.c[s];
            if (p.prev[s] != kNoSlot) {
                Pair& q = pairPool[p.prev[s]];
                q.next[Side(q, c)] = p.next[s];
            } else {
                c->firstPair = p.next[s];
            }
            if (p.next[s] != kNoSlot) {
                Pair& q = pairPool[p.next[s]];
                q.prev[Side(q, c)] = p.prev[s];
            }
        }
        SwapRemove(p.touching ? live : nearPairs, pairPool, p.live);
        FreePair(slot);
    }

    // Copies ids and user pointers now, as the pair may be gone when the event is read. Side a is
    // the trigger whose query found the pair.
    static ContactEvent TriggerEvent(ContactEvent::Kind kind, const Pair& p) {
        ContactEvent e;
        e.kind = kind;
        e.a = p.c[0]->id;
        e.b = p.c[1]->id;
        e.userA = p.c[0]->user;
        e.userB = p.c[1]->user;
        return e;
    }

    // Takes the head of the list until none is left, since RemovePair moves the head on. Solid
    // pairs go without an event; only touching trigger pairs can report an exit.
    void DropPairs(ColliderRec& c, bool reportExit, std::vector<ContactEvent>& events) {
        while (c.firstPair != kNoSlot) {
            const uint32_t slot = c.firstPair;
            if (reportExit && pairPool[slot].trigger && pairPool[slot].touching)
                events.push_back(TriggerEvent(ContactEvent::Kind::TriggerExit, pairPool[slot]));
            RemovePair(slot);
        }
    }

    // A contact point of Bullet's between two solid colliders.
    void NoteContact(ColliderRec* ca, ColliderRec* cb, float distance, const btPersistentManifold* m) {
        if (uint32_t* found = pairByKey.Find(PairKey(ca->id, cb->id))) {
            Pair& p = pairPool[*found];
            // Two colliders can share several contact points. The first one in a step replaces the
            // old distance, and later ones count only if nearer, so the distance ends as the
            // smallest of this step.
            if (p.stamp != stamp || distance < p.distance) {
                p.stamp = stamp;
                p.distance = distance;
                p.manifold = m;
                p.flipped = p.c[0] != ca;
            }
            return;
        }
        const uint32_t slot = NewPair(ca, cb, false);
        Link(slot);
        Pair& p = pairPool[slot];
        p.distance = distance;
        p.manifold = m;
        // Taken only when the pair is new and kept from then on, because Bullet may already have
        // slowed the body by the step in which the touch is reported. A collider without a body is
        // standing still.
        p.velocityA = ca->body ? ca->body->velocityBeforeStep : vec3(0.0f);
        p.velocityB = cb->body ? cb->body->velocityBeforeStep : vec3(0.0f);
        // A new pair waits here even if it already touches; CollectPairs moves it on in the same
        // step.
        p.live = static_cast<uint32_t>(nearPairs.size());
        nearPairs.push_back(slot);
    }

    void TestTriggerPair(ColliderRec& t, const btTransform& tt, ColliderRec& c, const btTransform& tc,
                         std::vector<ContactEvent>& events) {
        uint32_t* found = pairByKey.Find(PairKey(t.id, c.id));
        // A known pair may drift to 0.02 before it ends, a new one must come within 0.0001. At a
        // gap of 0.01 an old pair stays and a new one does not begin.
        const float reach = found ? kStayDistance : kEnterDistance;
        // Leaving without a stamp is how a pair ends: CollectPairs sees the old stamp and reports
        // the exit.
        if (PairDistance(*t.btShape, tt, *c.btShape, tc, reach) > reach) return;
        if (found) {
            Pair& p = pairPool[*found];
            p.stamp = stamp;
            // One interested side is enough. The stamp above is set either way, so silence about
            // stays does not end the pair.
            if (t.reportStay || c.reportStay) events.push_back(TriggerEvent(ContactEvent::Kind::TriggerStay, p));
            return;
        }
        const uint32_t slot = NewPair(&t, &c, true);
        Link(slot);
        StartTouching(slot);
        events.push_back(TriggerEvent(ContactEvent::Kind::TriggerEnter, pairPool[slot]));
    }

    // Calls visit(leaf data) for every leaf of `tree` whose box meets `box`.
    template <typename Visit>
    void Walk(const btDbvtNode* root, const btDbvtVolume& box, Visit&& visit) {
        // The stack is shared to avoid allocating for each walk, so `visit` must not start another
        // walk.
        if (!root) return;
        nodeStack.clear();
        nodeStack.push_back(root);
        while (!nodeStack.empty()) {
            const btDbvtNode* node = nodeStack.back();
            nodeStack.pop_back();
            if (!Intersect(node->volume, box)) continue;
            if (node->isinternal()) {
                nodeStack.push_back(node->childs[0]);
                nodeStack.push_back(node->childs[1]);
            } else {
                visit(node->data);
            }
        }
    }

    // Every collider whose box meets the trigger's, tested as an overlap.
    void QueryTrigger(ColliderRec& t, std::vector<ContactEvent>& events) {
        btBroadphaseProxy* own = t.object->getBroadphaseHandle();
        if (!own) return;
        const btTransform tt = t.object->getWorldTransform();
        // Boxes are widened by the stay distance. Otherwise a pair with a small gap that still
        // holds might not be found and would end too early.
        const btVector3 pad(kStayDistance, kStayDistance, kStayDistance);
        const btVector3 lo = own->m_aabbMin - pad;
        const btVector3 hi = own->m_aabbMax + pad;
        const btDbvtVolume box = btDbvtVolume::FromMM(lo, hi);
        const uint32_t layers = PhysicsLayers::CollisionMask(t.layer);

        Walk(bodyTree.m_root, box, [&](void* data) {
            BodyRec& b = *static_cast<BodyRec*>(data);
            // The leaf may be looser than the body, so its measured box is tested too before the
            // single colliders are. A body's own triggers skip it.
            if (&b == t.body || !TestAabbAgainstAabb2(lo, hi, b.aabbMin, b.aabbMax)) return;
            const btTransform bt = b.rb->getWorldTransform();
            // The layer is checked for each child, as one body may carry colliders on different
            // layers.
            for (ColliderRec* child : b.children)
                if ((layers >> child->layer) & 1u) TestTriggerPair(t, tt, *child, bt * child->offset, events);
        });
        // Another trigger or a static collider pairs only if one side has a body.
        auto standalone = [&](const void* data, bool fromTriggerWorld) {
            const auto* proxy = static_cast<const btBroadphaseProxy*>(data);
            // One direction of the layer test is enough because the collision matrix is symmetric.
            if (proxy == own || !(uint32_t(proxy->m_collisionFilterGroup) & layers) ||
                !TestAabbAgainstAabb2(lo, hi, proxy->m_aabbMin, proxy->m_aabbMax))
                return;
            ObjectTag* tag = TagOfProxy(proxy);
            if (!tag || tag->isBodyObject || !PairAllowed(&t.tag, tag)) return;
            ColliderRec* c = tag->collider;
            // Two triggers: the one with the lower id tests the pair.
            if (fromTriggerWorld && c->id < t.id) return;
            TestTriggerPair(t, tt, *c, c->object->getWorldTransform(), events);
        };
        // Two triggers without a body never pair.
        const uint32_t triggerLayers = t.body ? bodyTriggerLayers | staticTriggerLayers : bodyTriggerLayers;
        // Both sets have to be walked: Bullet keeps recently moved boxes in one and resting boxes
        // in the other.
        if (layers & triggerLayers)
            for (const btDbvt& set : triggerBroadphase.m_sets)
                Walk(set.m_root, box, [&](void* data) { standalone(data, true); });
        // A static collider has no body, so the trigger must have one for the pair to count.
        if (t.body && (layers & staticLayers))
            for (const btDbvt& set : broadphase.m_sets)
                Walk(set.m_root, box, [&](void* data) { standalone(data, false); });
    }

    void CollectPairs(std::vector<ContactEvent>& events) {
        // Makes all existing pairs out of date at once; what still touches gets the new stamp
        // below. Contacts come first, then waiting pairs, then triggers, and the search for parted
        // pairs comes last because it needs every stamp.
        ++stamp;
        // Solid pairs from Bullet's contacts.
        const int manifolds = dispatcher.getNumManifolds();
        for (int i = 0; i < manifolds; ++i) {
            const btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
            const int n = m->getNumContacts();
            for (int k = 0; k < n; ++k) {
                const btManifoldPoint& pt = m->getContactPoint(k);
                ColliderRec* ca = Resolve(m->getBody0(), pt.m_index0);
                ColliderRec* cb = Resolve(m->getBody1(), pt.m_index1);
                if (!ca || !cb || ca == cb) continue;
                NoteContact(ca, cb, pt.getDistance(), m);
            }
        }
        // No increment in the header: removing an entry puts the last one in its place, and that
        // one has to be looked at next.
        for (size_t i = 0; i < nearPairs.size();) {
            const uint32_t slot = nearPairs[i];
            Pair& p = pairPool[slot];
            if (p.stamp != stamp) {
                RemovePair(slot);  // its contacts are gone
                continue;
            }
            // A body coming closer waits here while its gap is, say, 0.03, and is reported once
            // the gap is 0.01 or less.
            if (p.distance > kSolidEnterDistance) {
                ++i;
                continue;
            }
            SwapRemove(nearPairs, pairPool, static_cast<uint32_t>(i));
            StartTouching(slot);
            events.push_back(CollisionEvent(p));
        }
        // Trigger pairs, tested by the world itself on fresh trigger boxes.
        triggerWorld.updateAabbs();
        // Must follow the simulation step and come before the queries, which read the boxes
        // measured here.
        RefreshBodyTree();
        for (ColliderRec* t : triggers) QueryTrigger(*t, events);
        // Whatever this step did not see touching has parted.
        for (size_t i = 0; i < live.size();) {
            const uint32_t slot = live[i];
            const Pair& p = pairPool[slot];
            // A solid pair may still have contacts and yet be too far apart. At a gap of 0.03 it
            // ends here, and if its contacts last it starts again as a waiting pair with a newly
            // noted speed.
            if (p.stamp == stamp && (p.trigger || p.distance <= kStayDistance)) {
                ++i;
                continue;
            }
            // Only triggers report parting; a solid pair is dropped silently.
            if (p.trigger) events.push_back(TriggerEvent(ContactEvent::Kind::TriggerExit, p));
            RemovePair(slot);
        }
    }

    static ContactEvent CollisionEvent(const Pair& p) {
        const ColliderRec* ca = p.c[0];
        const ColliderRec* cb = p.c[1];
        const btPersistentManifold& m = *p.manifold;
        const bool flipped = p.flipped;
        ContactEvent e;
        e.kind = ContactEvent::Kind::CollisionEnter;
        e.a = ca->id;
        e.b = cb->id;
        e.userA = ca->user;
        e.userB = cb->user;
        e.velocityA = p.velocityA;
        e.velocityB = p.velocityB;
        // Limited to the event's fixed array; further contact points are left out.
        const int n = std::min(m.getNumContacts(), static_cast<int>(e.contacts.size()));
        for (int k = 0; k < n; ++k) {
            const btManifoldPoint& pt = m.getContactPoint(k);
            ContactPointData& d = e.contacts[e.contactCount++];
            d.point = FromBt((pt.getPositionWorldOnA() + pt.getPositionWorldOnB()) * 0.5f);
            // Bullet's normal points from body1 towards body0.
            const vec3 n01 = FromBt(pt.m_normalWorldOnB);
            // After the turn the normal points from b towards a, whichever of them Bullet had as
            // body0.
            d.normal = flipped ? -n01 : n01;
            d.separation = pt.getDistance();
        }
        return e;
    }
};

PhysicsWorld::PhysicsWorld() : _impl(std::make_unique<Impl>()) {}
PhysicsWorld::~PhysicsWorld() = default;

vec3 PhysicsWorld::gravity() const { return FromBt(_impl->world.getGravity()); }

void PhysicsWorld::SetGravity(const vec3& g) {
    _impl->world.setGravity(ToBt(g));
    // Bullet passes new gravity only to bodies that are awake, so it is set on each one here. This
    // does not wake a sleeping body.
    for (auto& b : _impl->bodies) _impl->ApplyGravity(*b);
}

// ----- bodies

BodyId PhysicsWorld::AddBody(const BodyDesc& desc, void* user) {
    // On the heap, so that the tag, the map and Bullet can keep pointers to it after the
    // unique_ptr has moved into the list.
    auto rec = std::make_unique<BodyRec>();
    BodyRec& b = *rec;
    b.id = _impl->nextBodyId++;
    b.user = user;
    b.desc = desc;
    // Zero, negative and NaN masses become 1, so a dynamic body cannot end up with the zero mass
    // that Bullet reads as immovable.
    b.desc.mass = desc.mass > 0.0f ? desc.mass : 1.0f;
    b.compound = std::make_unique<btCompoundShape>(false);
    btRigidBody::btRigidBodyConstructionInfo info(b.desc.mass, nullptr, b.compound.get());
    b.rb = std::make_unique<btRigidBody>(info);
    b.rb->setWorldTransform(MakeTransform(desc.position, desc.rotation));
    // Same pose in both, so that the body does not seem to have jumped here from the origin in its
    // first step.
    b.rb->setInterpolationWorldTransform(b.rb->getWorldTransform());
    // The tag has to be in place before the body enters the world, as the pair filter reads it.
    // The body starts without colliders, so its filter is empty until AddCollider rebuilds it.
    b.tag.body = &b;
    b.tag.isBodyObject = true;
    b.rb->setUserPointer(&b.tag);
    _impl->ApplyType(b);
    _impl->ApplyConstraints(b);
    if (_impl->dampingDt > 0.0f) _impl->ApplyDamping(b, _impl->dampingDt);
    _impl->AddBodyToWorld(b);
    b.slot = _impl->bodies.size();
    _impl->bodyById.Insert(b.id, &b);
    _impl->bodies.push_back(std::move(rec));
    return b.id;
}

// Removes the body together with its colliders. With reportExit, touching triggers queue their
// exits first; without it, events already queued for these colliders are thrown away too.
void PhysicsWorld::RemoveBody(BodyId id, bool reportExit) {
    BodyRec* b = _impl->Body(id);
    if (!b) return;
    // All its colliders at once: the compound is not rebuilt for each of them.
    for (ColliderRec* c : b->children) _impl->DropPairs(*c, reportExit, _events);
    for (ColliderRec* c : b->triggers) _impl->DropPairs(*c, reportExit, _events);
    // The ids are copied because each Forget below frees a record.
    std::vector<ColliderId> gone;
    gone.reserve(b->children.size() + b->triggers.size());
    for (ColliderRec* c : b->children) gone.push_back(c->id);
    for (ColliderRec* c : b->triggers) gone.push_back(c->id);
    b->children.clear();
    // The body leaves the world before its colliders are freed, since its shape still points at
    // theirs.
    _impl->RemoveBodyFromWorld(*b);
    for (ColliderId c : gone) {
        if (!reportExit) ForgetCollider(c);
        _impl->Forget(*_impl->Collider(c));
    }
    b->triggers.clear();
    _impl->DropFromBodyTree(*b);
    _impl->bodyById.Erase(id);
    // Copied because pop_back destroys the record that holds it.
    const size_t slot = b->slot;
    auto& list = _impl->bodies;
    std::swap(list[slot], list.back());
    list[slot]->slot = slot;
    list.pop_back();
}

bool PhysicsWorld::HasBody(BodyId id) const { return _impl->Body(id) != nullptr; }

void PhysicsWorld::SetBodyType(BodyId id, BodyType type) {
    BodyRec* b = _impl->Body(id);
    if (!b || b->desc.type == type) return;
    b->desc.type = type;
    _impl->ApplyType(*b);
    _impl->RebuildCompound(*b);  // re-adds it; a kinematic body may take its one collider's shape
    for (ColliderRec* t : b->triggers) {
        _impl->RemoveObject(*t);
        _impl->AddObject(*t);
    }
}

// Values that are not above zero, NaN included, are ignored. On a kinematic body the mass is
// stored and takes effect when it becomes dynamic.
void PhysicsWorld::SetBodyMass(BodyId id, float mass) {
    BodyRec* b = _impl->Body(id);
    if (!b || !(mass > 0.0f)) return;
    b->desc.mass = mass;
    _impl->ApplyMass(*b);
}

void PhysicsWorld::SetBodyDrag(BodyId id, float drag, float angularDrag) {
    BodyRec* b = _impl->Body(id);
    if (!b) return;
    b->desc.drag = std::max(0.0f, drag);
    b->desc.angularDrag = std::max(0.0f, angularDrag);
    // Before the first step there is no step length to convert the drag with; Step then does it
    // for every body.
    if (_impl->dampingDt > 0.0f) _impl->ApplyDamping(*b, _impl->dampingDt);
}

void PhysicsWorld::SetBodyUseGravity(BodyId id, bool useGravity) {
    BodyRec* b = _impl->Body(id);
    if (!b || b->desc.useGravity == useGravity) return;
    b->desc.useGravity = useGravity;
    _impl->ApplyGravity(*b);
    // A sleeping body would otherwise hang in the air after gravity is switched on.
    b->rb->activate(true);
}

void PhysicsWorld::SetBodyConstraints(BodyId id, uint32_t constraints) {
    BodyRec* b = _impl->Body(id);
    if (!b) return;
    b->desc.constraints = constraints;
    _impl->ApplyConstraints(*b);
}

// Places the body without giving it speed from the jump: both poses are set, so no distance shows
// up between them. The velocity it already had is left alone.
void PhysicsWorld::TeleportBody(BodyId id, const vec3& position, const quat& rotation) {
    BodyRec* b = _impl->Body(id);
    if (!b) return;
    const btTransform t = MakeTransform(position, rotation);
    b->rb->setWorldTransform(t);
    b->rb->setInterpolationWorldTransform(t);
    b->rb->activate(true);
    _impl->MoveAttachedTriggers(*b);
    _impl->aabbsStale = true;
}

// Moves the body so that it pushes what it meets. Several calls between two steps count as one
// move, from the pose of the last step to the latest one given.
void PhysicsWorld::MoveKinematicBody(BodyId id, const vec3& position, const quat& rotation) {
    BodyRec* b = _impl->Body(id);
    if (!b) return;
    if (b->Dynamic()) {
        TeleportBody(id, position, rotation);
        return;
    }
    // The last step's pose stays as the interpolation pose: Bullet derives the kinematic
    // velocity from it at the next step.
    b->rb->setWorldTransform(MakeTransform(position, rotation));
    _impl->MoveAttachedTriggers(*b);
    _impl->aabbsStale = true;
}

vec3 PhysicsWorld::BodyPosition(BodyId id) const {
    const BodyRec* b = _impl->Body(id);
    return b ? FromBt(_impl->BodyTransform(*b).getOrigin()) : vec3(0.0f);
}

quat PhysicsWorld::BodyRotation(BodyId id) const {
    const BodyRec* b = _impl->Body(id);
    return b ? FromBt(_impl->BodyTransform(*b).getRotation()) : quat(1, 0, 0, 0);
}

vec3 PhysicsWorld::Velocity(BodyId id) const {
    const BodyRec* b = _impl->Body(id);
    return b ? FromBt(b->rb->getLinearVelocity()) : vec3(0.0f);
}

void PhysicsWorld::SetVelocity(BodyId id, const vec3& v) {
    BodyRec* b = _impl->Body(id);
    if (!b || !b->Dynamic()) return;
    // The factor removes movement along frozen axes, which a velocity set directly would otherwise
    // bring back.
    b->rb->setLinearVelocity(ToBt(v) * b->rb->getLinearFactor());
    // Setting zero does not wake a sleeping body, so code that stops a body each frame lets it
    // rest.
    if (glm::dot(v, v) > 0.0f) b->rb->activate(true);
}

vec3 PhysicsWorld::AngularVelocity(BodyId id) const {
    const BodyRec* b = _impl->Body(id);
    return b ? FromBt(b->rb->getAngularVelocity()) : vec3(0.0f);
}

void PhysicsWorld::SetAngularVelocity(BodyId id, const vec3& w) {
    BodyRec* b = _impl->Body(id);
    if (!b || !b->Dynamic()) return;
    b->rb->setAngularVelocity(ToBt(w) * b->rb->getAngularFactor());
    if (glm::dot(w, w) > 0.0f) b->rb->activate(true);
}

// Force and Acceleration act during the next step, after which Bullet clears them; Impulse and
// VelocityChange alter the velocity at once. Acceleration multiplies by the mass so that Bullet's
// division cancels it: 3 on a mass of 2 becomes a force of 6. Kinematic bodies ignore all four.
void PhysicsWorld::AddForce(BodyId id, const vec3& force, ForceMode mode) {
    BodyRec* b = _impl->Body(id);
    if (!b || !b->Dynamic()) return;
    btRigidBody& rb = *b->rb;
    const btVector3 f = ToBt(force);
    switch (mode) {
        case ForceMode::Force: rb.applyCentralForce(f); break;
        case ForceMode::Acceleration: rb.applyCentralForce(f * b->desc.mass); break;
        case ForceMode::Impulse: rb.applyCentralImpulse(f); break;
        // Bullet applies the frozen axes to forces and impulses itself; a velocity written
        // directly needs the factor by hand.
        case ForceMode::VelocityChange: rb.setLinearVelocity(rb.getLinearVelocity() + f * rb.getLinearFactor()); break;
    }
    rb.activate(true);
}

void PhysicsWorld::AddTorque(BodyId id, const vec3& torque, ForceMode mode) {
    BodyRec* b = _impl->Body(id);
    if (!b || !b->Dynamic()) return;
    btRigidBody& rb = *b->rb;
    const btVector3 t = ToBt(torque);
    switch (mode) {
        case ForceMode::Force: rb.applyTorque(t); break;
        // Multiplies by the inertia, which is the inverse of what Bullet stores, so that the
        // body's mass and shape cancel out and the given angular acceleration remains.
        case ForceMode::Acceleration: rb.applyTorque(rb.getInvInertiaTensorWorld().inverse() * t); break;
        case ForceMode::Impulse: rb.applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange:
            rb.setAngularVelocity(rb.getAngularVelocity() + t * rb.getAngularFactor());
            break;
    }
    rb.activate(true);
}

bool PhysicsWorld::IsSleeping(BodyId id) const {
    const BodyRec* b = _impl->Body(id);
    return b && b->rb->getActivationState() == ISLAND_SLEEPING;
}

void PhysicsWorld::WakeUp(BodyId id) {
    if (BodyRec* b = _impl->Body(id)) b->rb->activate(true);
}

// ----- colliders

ColliderId PhysicsWorld::AddCollider(const ColliderDesc& desc) {
    if (!ValidateShape(desc.shape).empty()) return kNoCollider;
    // An unknown body id gives null, and the collider then becomes a standalone one.
    BodyRec* body = desc.body != kNoBody ? _impl->Body(desc.body) : nullptr;
    auto rec = std::make_unique<ColliderRec>();
    ColliderRec& c = *rec;
    c.id = _impl->nextColliderId++;
    c.user = desc.user;
    c.shape = desc.shape;
    c.isTrigger = desc.isTrigger;
    // The layer indexes the count arrays and is used as a shift, so it must lie within 0 to 31.
    c.layer = std::clamp(desc.layer, 0, 31);
    // Body and pose must be set before BuildShape, which chooses between hull and triangle mesh by
    // the body and works out the offset from both.
    c.body = body;
    c.pose = desc.pose;
    _impl->BuildShape(c);

    // A solid collider on a body gets no collision object; it becomes part of the body's shape.
    if (c.InCompound()) {
        body->children.push_back(&c);
        body->compoundDirty = true;
        _impl->RebuildCompound(*body);
    } else {
        c.object = std::make_unique<btCollisionObject>();
        c.object->setCollisionShape(c.btShape.get());
        int flags = btCollisionObject::CF_STATIC_OBJECT;
        // Keeps solid things from being pushed out of a trigger.
        if (c.isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
        c.object->setCollisionFlags(flags);
        // Triggers are always checked; plain static colliders rest like Bullet's static bodies.
        c.object->forceActivationState(c.isTrigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        // For an attached trigger the offset is relative to the body, otherwise it is already the
        // world transform.
        c.object->setWorldTransform(body ? _impl->BodyTransform(*body) * c.offset : c.offset);
        // To be filled before AddObject, because Bullet's callbacks read the tag.
        c.tag.collider = &c;
        c.tag.body = body;
        c.object->setUserPointer(&c.tag);
        if (body) body->triggers.push_back(&c);
        _impl->AddObject(c);
    }
    if (c.isTrigger) {
        c.triggerSlot = static_cast<uint32_t>(_impl->triggers.size());
        _impl->triggers.push_back(&c);
    }
    // Comes after layer, body and trigger flag are final, as they decide which count goes up.
    _impl->CountLayer(c, 1);
    c.slot = _impl->colliders.size();
    _impl->colliderById.Insert(c.id, &c);
    _impl->colliders.push_back(std::move(rec));
    return c.id;
}

// Order matters: pairs go while both of their records exist, the body is rebuilt without this
// collider while its shape is still alive, and Forget frees the record last.
void PhysicsWorld::RemoveCollider(ColliderId id, bool reportExit) {
    ColliderRec* c = _impl->Collider(id);
    if (!c) return;
    _impl->DropPairs(*c, reportExit, _events);
    // Without reportExit the owner wants to hear nothing more, so events from earlier steps that
    // nobody has fetched yet are thrown away as well.
    if (!reportExit) ForgetCollider(id);
    if (c->InCompound()) {
        std::erase(c->body->children, c);
        _impl->RebuildCompound(*c->body);
    } else if (c->body) {
        std::erase(c->body->triggers, c);
    }
    _impl->Forget(*c);
}

// Events carry plain user pointers, so those naming a collider whose owner is going must leave the
// queue before TakeEvents hands them on.
void PhysicsWorld::ForgetCollider(ColliderId id) {
    std::erase_if(_events, [id](const ContactEvent& e) { return e.a == id || e.b == id; });
}

bool PhysicsWorld::HasCollider(ColliderId id) const { return _impl->Collider(id) != nullptr; }

// A change within the tolerance is not stored, so slow movement adds up against the old pose until
// it is large enough to act on.
void PhysicsWorld::SetColliderPose(ColliderId id, const ObjectPose& pose) {
    ColliderRec* c = _impl->Collider(id);
    if (!c || NearlyEqual(c->pose, pose)) return;
    const bool rescaled = !NearlyEqual(c->pose.scale, pose.scale);
    c->pose = pose;
    if (rescaled) {
        // Scale is baked into the shape, so it has to be built again. The description is passed as
        // a copy because SetColliderShape assigns to the very member it would otherwise refer to.
        SetColliderShape(id, ShapeDesc(c->shape));
        return;
    }
    const btTransform before = c->offset;
    _impl->UpdateOffset(*c);
    // A collider riding on its body keeps its offset while the body moves.
    if (c->body && NearlyEqual(FromBt(before.getOrigin()), FromBt(c->offset.getOrigin())) &&
        NearlyEqual(FromBt(before.getRotation()), FromBt(c->offset.getRotation()))) {
        // The old value is restored exactly, so tiny rounding differences do not build up while a
        // body carries its colliders around.
        c->offset = before;
        return;
    }
    if (c->InCompound()) {
        BodyRec& b = *c->body;
        // A body in direct mode has no room for an offset, so a shape leaving the origin needs a
        // compound. A single shape coming back to the origin can go direct again.
        if (b.direct || (b.children.size() == 1 && Impl::IsIdentity(c->offset))) {
            _impl->RebuildCompound(b);
        } else {
            const auto& kids = b.children;
            // The place in `children` is also the child's number in the compound.
            const int index = static_cast<int>(std::find(kids.begin(), kids.end(), c) - kids.begin());
            b.compound->updateChildTransform(index, c->offset, true);
            _impl->world.updateSingleAabb(b.rb.get());  // the body may be asleep
            _impl->DropFromBodyTree(b);                 // and so not measured at the next step
        }
    } else if (c->body) {
        c->object->setWorldTransform(_impl->BodyTransform(*c->body) * c->offset);
    } else {
        c->object->setWorldTransform(c->offset);
        // The world refreshes only moving objects by itself, so a static collider moved by hand
        // has to have its box updated here.
        if (!c->isTrigger) _impl->world.updateSingleAabb(c->object.get());
    }
    _impl->aabbsStale = true;
}

// An unusable shape is ignored and the old one stays. Touching pairs are kept; the next step
// decides from the new shape whether they still hold.
void PhysicsWorld::SetColliderShape(ColliderId id, const ShapeDesc& shape) {
    ColliderRec* c = _impl->Collider(id);
    if (!c || !ValidateShape(shape).empty()) return;
    // Bullet objects still point at the old shape until it is swapped below.
    auto old = std::move(c->btShape);
    // The old triangle mesh reads from these buffers. Moving the vectors keeps the buffers where
    // they are, and the locals free them only at the end, after Bullet has been given the new
    // shape.
    auto oldInterface = std::move(c->meshInterface);
    auto oldVertices = std::move(c->meshVertices);
    auto oldIndices = std::move(c->meshIndices);
    c->shape = shape;
    _impl->BuildShape(*c);
    if (c->InCompound()) {
        _impl->RebuildCompound(*c->body);
    } else {
        const bool inWorld = c->object->getBroadphaseHandle() != nullptr;
        // Out and in again, so that contacts worked out for the old shape are forgotten and the
        // box is measured anew.
        if (inWorld) _impl->RemoveObject(*c);
        c->object->setCollisionShape(c->btShape.get());
        c->object->setWorldTransform(c->body ? _impl->BodyTransform(*c->body) * c->offset : c->offset);
        if (inWorld) _impl->AddObject(*c);
    }
}

// Filters are fixed when an object enters its world, so the object, or the whole body, is added
// again. Touching pairs are not ended here: if the layers no longer meet, the next step does not
// see the pair and drops it.
void PhysicsWorld::SetColliderLayer(ColliderId id, int layer) {
    ColliderRec* c = _impl->Collider(id);
    layer = std::clamp(layer, 0, 31);
    if (!c || c->layer == layer) return;
    _impl->CountLayer(*c, -1);
    c->layer = layer;
    _impl->CountLayer(*c, 1);
    if (c->InCompound()) {
        _impl->ReAddBody(*c->body);
    } else {
        _impl->RemoveObject(*c);
        _impl->AddObject(*c);
    }
}

void PhysicsWorld::SetColliderReportsStay(ColliderId id, bool reportStay) {
    if (ColliderRec* c = _impl->Collider(id)) c->reportStay = reportStay;
}

// ----- stepping

void PhysicsWorld::Step(float dt) {
    Impl& w = *_impl;
    // Zero, negative and NaN steps do nothing, so no events arise from them either.
    if (!(dt > 0.0f)) return;
    // The layer matrix has changed since the objects were filed; adding them again is what makes
    // Bullet read the new masks.
    if (w.layerVersion != PhysicsLayers::Version()) {
        w.layerVersion = PhysicsLayers::Version();
        for (auto& b : w.bodies) w.ReAddBody(*b);
        for (auto& c : w.colliders)
            if (c->object) {
                w.RemoveObject(*c);
                w.AddObject(*c);
            }
    }
    // Damping is worked out for one step length, so a different dt needs new values to give the
    // same drag.
    if (dt != w.dampingDt) {
        w.dampingDt = dt;
        for (auto& b : w.bodies) w.ApplyDamping(*b, dt);
    }
    for (auto& bp : w.bodies) {
        BodyRec& b = *bp;
        if (b.compoundDirty) w.RebuildCompound(b);
        if (b.Dynamic()) {
            // Has to be read before the simulation, which changes it on impact.
            b.velocityBeforeStep = FromBt(b.rb->getLinearVelocity());
        } else {
            // A kinematic body has no velocity of its own here; it comes from the distance moved:
            // 0.1 in a step of 0.02 is a speed of 5.
            const btVector3 moved =
                b.rb->getWorldTransform().getOrigin() - b.rb->getInterpolationWorldTransform().getOrigin();
            b.velocityBeforeStep = FromBt(moved / dt);
        }
    }
    // Zero substeps makes Bullet advance by exactly dt in one go instead of splitting time into
    // its own fixed steps.
    w.world.stepSimulation(dt, 0);
    w.aabbsStale = false;
    // Keep a moved body's triggers with it so queries before the next step find them there.
    for (auto& b : w.bodies) {
        // Kinematic bodies are left out because their triggers were moved when the pose was set.
        if (!b->Dynamic() || b->triggers.empty()) continue;
        w.MoveAttachedTriggers(*b);
        w.aabbsStale = true;
    }
    // Comes after the triggers were moved, so overlaps are tested at the poses this step ended
    // with. Events are appended, so those of several steps add up until TakeEvents.
    w.CollectPairs(_events);
}

// Whatever `out` held is dropped. The swap gives its buffer to the queue, so passing the same
// vector on each call avoids new allocations.
void PhysicsWorld::TakeEvents(std::vector<ContactEvent>& out) {
    out.clear();
    out.swap(_events);
}

// ----- queries

namespace {

// One object serves both worlds in turn. In nearest mode the fraction reached in the first carries
// over and shortens the ray for the second.
struct RayFilter : btCollisionWorld::RayResultCallback {
    LayerMask mask;
    bool hitTriggers;
    bool collectAll;
    btVector3 from, to;
    float length;
    std::vector<QueryHit>* all = nullptr;
    QueryHit best;
    bool found = false;

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        // For a body this is only a first sieve, as its group combines the layers of all its
        // colliders; addSingleResult checks the collider that was hit.
        if (!(uint32_t(proxy->m_collisionFilterGroup) & mask.value)) return false;
        const ObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        if (!tag) return false;
        if (!hitTriggers && tag->collider && tag->collider->isTrigger) return false;
        return true;
    }

    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        // For a compound Bullet puts the child number into the field for the triangle. For a
        // standalone mesh it really is a triangle, and Resolve ignores it.
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        ColliderRec* c = Resolve(r.m_collisionObject, index);
        // Returning the present fraction leaves the ray at its length, so a collider the mask
        // excludes does not hide those behind it.
        if (!c || !mask.Contains(c->layer)) return m_closestHitFraction;
        QueryHit hit;
        hit.collider = c->id;
        hit.user = c->user;
        // The fraction runs from 0 to 1 over the whole ray: 0.25 on a ray of length 40 is a
        // distance of 10.
        hit.distance = r.m_hitFraction * length;
        hit.point = FromBt(from.lerp(to, r.m_hitFraction));
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        // A normal of almost no length is passed on as it is, since normalizing it would divide by
        // nearly zero.
        hit.normal = FromBt(n.fuzzyZero() ? n : n.normalized());
        if (collectAll) {
            all->push_back(hit);
            // The ray is not shortened, so hits further along keep coming.
            return m_closestHitFraction;
        }
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        best = hit;
        found = true;
        return r.m_hitFraction;
    }
};

// Turns origin and direction into the two end points Bullet wants, and returns false for a ray
// that cannot be cast. The direction may have any length above the limit: from the origin along
// (0, 0, 2) with distance 10, the end is (0, 0, 10).
bool RayEnds(const Ray& ray, float maxDistance, btVector3& from, btVector3& to, float& length) {
    const float dirLength = glm::length(ray.direction);
    if (!(dirLength > 1e-6f) || !(maxDistance > 0.0f) || !Finite(ray.origin)) return false;
    // The distance may be infinite, which would give an end point that cannot be calculated with,
    // so it is capped.
    length = std::min(maxDistance, PhysicsWorld::kMaxRayDistance);
    from = ToBt(ray.origin);
    to = ToBt(ray.origin + ray.direction / dirLength * length);
    return true;
}

}  // namespace

bool PhysicsWorld::Raycast(const Ray& ray, float maxDistance, LayerMask mask, bool hitTriggers, QueryHit& hit) const {
    RayFilter cb;
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    cb.collectAll = false;
    if (!RayEnds(ray, maxDistance, cb.from, cb.to, cb.length)) return false;
    _impl->FreshAabbs();
    _impl->world.rayTest(cb.from, cb.to, cb);
    if (hitTriggers) _impl->triggerWorld.rayTest(cb.from, cb.to, cb);  // only nearer hits count
    // `hit` is left untouched when nothing was found.
    if (cb.found) hit = cb.best;
    return cb.found;
}

void PhysicsWorld::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask, bool hitTriggers,
                              std::vector<QueryHit>& hits) const {
    hits.clear();
    RayFilter cb;
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    cb.collectAll = true;
    cb.all = &hits;
    if (!RayEnds(ray, maxDistance, cb.from, cb.to, cb.length)) return;
    _impl->FreshAabbs();
    _impl->world.rayTest(cb.from, cb.to, cb);
    if (hitTriggers) _impl->triggerWorld.rayTest(cb.from, cb.to, cb);
    // Sorting comes first because the filter below keeps the first hit it meets for each collider,
    // which is then the nearest. Equal distances stay in the order they were found.
    std::stable_sort(hits.begin(), hits.end(),
                     [](const QueryHit& a, const QueryHit& b) { return a.distance < b.distance; });
    // A concave mesh can be crossed more than once; keep its nearest hit.
    std::vector<QueryHit> unique;
    unique.reserve(hits.size());
    for (const QueryHit& h : hits)
        if (std::none_of(unique.begin(), unique.end(), [&](const QueryHit& u) { return u.collider == h.collider; }))
            unique.push_back(h);
    hits.swap(unique);
}

void PhysicsWorld::OverlapSphere(const vec3& center, float radius, LayerMask mask, bool hitTriggers,
                                 std::vector<QueryHit>& hits) const {
    hits.clear();
    // Receives the contact points between the probe and one object after another. It notes each
    // collider once, in the order found and not by distance.
    struct Callback : btCollisionWorld::ContactResultCallback {
        LayerMask mask;
        bool hitTriggers;
        const btCollisionObject* probe;
        std::vector<QueryHit>* hits;
        bool needsCollision(btBroadphaseProxy* proxy) const override {
            if (!(uint32_t(proxy->m_collisionFilterGroup) & mask.value)) return false;
            const ObjectTag* tag = TagOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
            if (!tag) return false;
            return hitTriggers || !(tag->collider && tag->collider->isTrigger);
        }
        btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                                 const btCollisionObjectWrapper* w1, int, int index1) override {
            // Bullet also reports points that are merely near; a positive distance means that
            // there is still a gap.
            if (cp.getDistance() > 0.0f) return 0;
            // Bullet may hand over the two objects in either order, so the collider is looked for
            // on the side that is not the probe.
            const bool firstIsProbe = w0->getCollisionObject() == probe;
            ColliderRec* c =
                firstIsProbe ? Resolve(w1->getCollisionObject(), index1) : Resolve(w0->getCollisionObject(), index0);
            if (!c || !mask.Contains(c->layer)) return 0;
            // A collider can give several contact points, of which the first one stands for it.
            for (const QueryHit& h : *hits)
                if (h.collider == c->id) return 0;
            QueryHit hit;
            hit.collider = c->id;
            hit.user = c->user;
            hit.point = FromBt(firstIsProbe ? cp.getPositionWorldOnB() : cp.getPositionWorldOnA());
            hits->push_back(hit);
            return 0;
        }
    };
    // A radius of zero or less becomes a tiny sphere, so the call works as a test of a point.
    btSphereShape sphere(std::max(kMinExtent, radius));
    // Not added to a world and without a tag. The callback leaves it out by address, and
    // LayersMeet lets it through because its shape has no user pointer.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(MakeTransform(center, quat(1, 0, 0, 0)));
    Callback cb;
    cb.mask = mask;
    cb.hitTriggers = hitTriggers;
    cb.probe = &probe;
    cb.hits = &hits;
    _impl->FreshAabbs();
    _impl->world.contactTest(&probe, cb);
    if (hitTriggers) _impl->triggerWorld.contactTest(&probe, cb);
}

size_t PhysicsWorld::BodyCount() const { return _impl->bodies.size(); }
size_t PhysicsWorld::ColliderCount() const { return _impl->colliders.size(); }
// Pairs that are still coming closer sit in nearPairs and are not counted.
size_t PhysicsWorld::TouchingPairCount() const { return _impl->live.size(); }

size_t PhysicsWorld::TouchingTriggerPairCount() const {
    size_t n = 0;
    for (const uint32_t slot : _impl->live) n += _impl->pairPool[slot].trigger ? 1 : 0;
    return n;
}

}  // namespace eng
