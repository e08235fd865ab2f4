/*
 * Mirrors a scene's colliders and rigidbodies in a PhysicsWorld and turns that world's events into
 * component hooks. Sync compares each object's fields with the values last applied and sends on
 * what differs, bodies first. FixedStep syncs, steps, copies body poses back to the transforms and
 * drains the events into a report list; AfterFixedStep must follow, since it delivers that list.
 * Queries sync first if no sync has run in the current frame. Colliders and bodies refer to each
 * other through _body and _riders, which SetBody keeps matched.
 */
#include "physics/physics_system.h"

#include <cmath>

#include <fmt/format.h>

#include "core/log.h"
#include "core/time.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "scene/game_object.h"

namespace eng {

namespace {

// A size of exactly 0 with nothing negative: a volume switched off rather than broken data.
bool ZeroSized(const ShapeDesc& s) {
    // Picks the log level in AddToWorld: a box of (0, 2, 2) is a warning, while (-1, 0, 2) has a
    // negative side and is an error.
    switch (s.shape) {
        case ColliderShape::Sphere: return s.radius == 0.0f;
        case ColliderShape::Box:
            return glm::all(glm::greaterThanEqual(s.size, vec3(0.0f))) &&
                   (s.size.x == 0 || s.size.y == 0 || s.size.z == 0);
        case ColliderShape::Capsule: return s.radius == 0.0f && s.height >= 0.0f;
        case ColliderShape::Mesh: return false;
    }
    return false;
}

ObjectPose PoseOf(const Transform& t) {
    ObjectPose p;
    p.position = t.position();
    p.rotation = t.rotation();
    p.scale = t.lossyScale();
    return p;
}

}  // namespace

PhysicsSystem::PhysicsSystem(Scene& scene) : SceneSystem(scene), _world(std::make_unique<PhysicsWorld>()) {}

PhysicsSystem::~PhysicsSystem() {
    // The scene tears its objects down first; anything left only forgets us.
    for (Collider* c : _colliders) {
        // With _system null, a later OnDisable skips its call into the system that is gone.
        c->_system = nullptr;
        c->_id = kNoCollider;
        c->_body = nullptr;
    }
    for (Rigidbody* rb : _bodies) {
        rb->_system = nullptr;
        rb->_id = kNoBody;
        rb->_riders.clear();
    }
}

vec3 PhysicsSystem::gravity() const { return _world->gravity(); }
void PhysicsSystem::SetGravity(const vec3& g) { _world->SetGravity(g); }

// ----- registration

void PhysicsSystem::SetBody(Collider& c, Rigidbody* rb) {
    // _riders has no order, so removal moves the last rider into the freed place. With riders A,
    // B, C and A leaving, C takes slot 0 and its _riderSlot must become 0, or its own removal
    // would take out the wrong entry.
    if (c._body == rb) return;
    if (Rigidbody* old = c._body) {
        Collider* last = old->_riders.back();
        old->_riders[c._riderSlot] = last;
        last->_riderSlot = c._riderSlot;
        old->_riders.pop_back();
    }
    c._body = rb;
    if (rb) {
        c._riderSlot = rb->_riders.size();
        rb->_riders.push_back(&c);
    }
}

void PhysicsSystem::Register(Collider& c) {
    // A second call is harmless: registering twice would put the collider in _colliders twice with
    // only one slot remembered.
    if (c._system == this) return;
    c._system = this;
    c._slot = _colliders.size();
    _colliders.push_back(&c);
    // The body must be known before AddToWorld, which writes it into the description. A body that
    // registers later claims the collider through ReattachSubtree, so the order in which
    // components are enabled does not matter.
    SetBody(c, FindBody(c, c._chain));
    AddToWorld(c);
}

void PhysicsSystem::Unregister(Collider& c) {
    if (c._system != this) return;
    // Comes before SetBody below, because draining the exit events reads the collider's body for
    // the reports. A destroyed collider leaves without exit reports.
    RemoveFromWorld(c, !c.IsDestroyed());
    // The last collider fills the gap and takes over the slot number; when c is itself the last,
    // this changes nothing.
    _colliders[c._slot] = _colliders.back();
    _colliders[c._slot]->_slot = c._slot;
    _colliders.pop_back();
    c._system = nullptr;
    SetBody(c, nullptr);
    c._chain.clear();
}

// Covers both the waiting list and the one being delivered, since a hook can destroy a collider
// halfway through a batch. Entries are blanked, not erased, so the delivery loop's index stays
// right.
void PhysicsSystem::Forget(const Collider& c) {
    for (auto* list : {&_reports, &_delivering})
        for (Report& r : *list)
            if (r.a == &c || r.b == &c) r.a = r.b = nullptr;
}

// The report itself stays: its colliders may still be alive, and only the body pointer must not be
// used any more.
void PhysicsSystem::Forget(const Rigidbody& rb) {
    for (auto* list : {&_reports, &_delivering})
        for (Report& r : *list) {
            if (r.bodyA == &rb) r.bodyA = nullptr;
            if (r.bodyB == &rb) r.bodyB = nullptr;
        }
}

void PhysicsSystem::Register(Rigidbody& rb) {
    if (rb._system == this) return;
    rb._system = this;
    rb._slot = _bodies.size();
    _bodies.push_back(&rb);
    BodyDesc d;
    d.type = rb.isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
    d.position = rb.transform().position();
    d.rotation = rb.transform().rotation();
    // A mass of 0 is registered as 1. The next SyncBody then sees 0 differ from the applied 1 and
    // logs that the body keeps 1, unless it has already complained.
    d.mass = rb.mass > 0.0f && std::isfinite(rb.mass) ? rb.mass : 1.0f;
    d.drag = rb.drag;
    d.angularDrag = rb.angularDrag;
    d.useGravity = rb.useGravity;
    d.constraints = rb.constraints;
    // _applied holds what the world was last given; SyncBody compares the public fields with it.
    rb._applied = d;
    rb._id = _world->AddBody(d, &rb);
    rb._poseVersion = rb.transform().version();
    // Needs rb._system and rb._id set, because FindBody accepts only bodies that are registered
    // and in the world.
    ReattachSubtree(rb.transform());
}

void PhysicsSystem::Unregister(Rigidbody& rb) {
    if (rb._system != this) return;
    // The body and every collider on it leave together.
    _world->RemoveBody(rb._id, !rb.IsDestroyed());
    for (Collider* c : rb._riders)
        if (c->_id != kNoCollider) {
            if (c->IsDestroyed()) _world->ForgetCollider(c->_id);  // destroyed: silence
            c->_id = kNoCollider;
        }
    // Must run while the riders still point at rb, so the exit reports name the body they left.
    DrainEvents();
    rb._id = kNoBody;
    _bodies[rb._slot] = _bodies.back();
    _bodies[rb._slot]->_slot = rb._slot;
    _bodies.pop_back();
    rb._system = nullptr;
    std::vector<Collider*> riders;
    // Empties the list in one go, so _body can be cleared directly below without SetBody's slot
    // handling.
    riders.swap(rb._riders);
    for (Collider* c : riders) c->_body = nullptr;
    // Colliders that stay active go on as static ones, or with a body further up. When the
    // body's own object goes inactive they all go with it: its hooks run before its children's.
    if (!rb.gameObject().activeInHierarchy() || rb.IsDestroyed()) return;
    // Forced, because _body is already null: a rider that finds no other body would otherwise look
    // unchanged and stay out of the world.
    for (Collider* c : riders)
        if (c->_system == this && !c->IsDestroyed() && c->gameObject().activeInHierarchy()) Reattach(*c, true);
}

Rigidbody* PhysicsSystem::FindBody(const Collider& c, std::vector<const Transform*>& chain) const {
    chain.clear();
    for (const Transform* t = &c.transform(); t; t = t->parent()) {
        // The body's own object is part of the chain. Parents above it are not, since a change
        // there cannot give the collider another body.
        chain.push_back(t);
        // A body that is not registered with this system is passed over, and the search goes on to
        // the parents.
        if (Rigidbody* rb = t->gameObject().GetComponent<Rigidbody>(); rb && rb->_system == this && rb->_id != kNoBody)
            return rb;
    }
    return nullptr;
}

void PhysicsSystem::Reattach(Collider& c, bool force) {
    Rigidbody* rb = FindBody(c, c._chain);
    // Leaving the world asks for exit reports, so an unchanged body must not cause a needless
    // round trip.
    if (!force && rb == c._body) return;
    RemoveFromWorld(c, !c.IsDestroyed());
    SetBody(c, rb);
    AddToWorld(c);
}

void PhysicsSystem::ReattachSubtree(const Transform& root) {
    const GameObject& g = root.gameObject();
    // Children of an inactive object are inactive too. Their colliders look for a body when they
    // register again.
    if (!g.activeInHierarchy()) return;
    for (const auto& comp : g.components())
        if (auto* c = dynamic_cast<Collider*>(comp.get()); c && c->_system == this) Reattach(*c, false);
    for (const Transform* child : root.children()) ReattachSubtree(*child);
}

// The object stamp that decides whether a collider's side still has no stay listener.
static uint64_t StayStamp(const Collider& c) {
    uint64_t stamp = c.gameObject().componentStamp();
    if (const Rigidbody* rb = c.attachedRigidbody()) stamp = std::max(stamp, rb->gameObject().componentStamp());
    return stamp;
}

void PhysicsSystem::AddToWorld(Collider& c) {
    // The collider's place on its body is measured from where the body is now.
    if (c._body) SyncBody(*c._body);
    ColliderDesc d;
    c.FillShape(d.shape);
    d.shape.center = c.center;
    d.isTrigger = c.isTrigger;
    d.layer = c.gameObject().layer;
    d.body = c._body ? c._body->_id : kNoBody;
    d.pose = PoseOf(c.transform());
    // Stored as a Collider pointer, because DrainEvents and the queries cast the void pointer back
    // to exactly that type.
    d.user = &c;
    // Recorded before validation, so a rejected collider is not tried again each step:
    // SyncCollider sees no difference until a field changes.
    c._applied = d.shape;
    c._appliedTrigger = d.isTrigger;
    c._appliedLayer = d.layer;
    c._appliedScale = d.pose.scale;
    c._poseVersion = c.transform().version();
    if (c.IsDestroyed()) return;
    const std::string problem = ValidateShape(d.shape);
    if (!problem.empty()) {
        auto& said = c._loggedProblems;
        // Compared by message text, so a different problem on the same collider still gets its own
        // line.
        if (std::find(said.begin(), said.end(), problem) == said.end()) {
            said.push_back(problem);
            Log::Write(ZeroSized(d.shape) ? LogLevel::Warning : LogLevel::Error,
                       fmt::format("Physics : {} on {}: {}; the collider is left out", c.TypeName(),
                                   c.gameObject().Path(), problem));
        }
        return;
    }
    c._id = _world->AddCollider(d);
    // Back in the world (a zone switched on again): a side known to have no stay listener stays
    // so, unless its body or its objects' components changed meanwhile.
    if (c._reportsStay || c._stayCheckedBody != c._body || StayStamp(c) > c._stayCheckedAt)
        c._reportsStay = true;
    else if (c._id != kNoCollider)
        _world->SetColliderReportsStay(c._id, false);
}

void PhysicsSystem::RemoveFromWorld(Collider& c, bool reportExit) {
    if (c._id == kNoCollider) return;
    _world->RemoveCollider(c._id, reportExit);
    c._id = kNoCollider;
    // Drained at once, while the collider's pointers are still as they were; delivery waits for
    // AfterFixedStep.
    DrainEvents();
}

// ----- sync

void PhysicsSystem::SyncBody(Rigidbody& rb) {
    if (rb._id == kNoBody) return;
    BodyDesc& a = rb._applied;
    const BodyType type = rb.isKinematic ? BodyType::Kinematic : BodyType::Dynamic;
    // Handled first, as the new type also decides below whether a pose is moved to or teleported
    // to.
    if (type != a.type) {
        _world->SetBodyType(rb._id, type);
        a.type = type;
    }
    if (rb.mass != a.mass) {
        // With mass going from 2 to -1 the world keeps 2 and one error is logged. A later valid
        // change, say to 3, is applied and allows the next error. NaN differs from everything, so
        // without the flag it would be logged at every sync.
        if (rb.mass > 0.0f && std::isfinite(rb.mass)) {
            _world->SetBodyMass(rb._id, rb.mass);
            a.mass = rb.mass;
            rb._loggedMass = false;
        } else if (!rb._loggedMass) {
            Log::Errorf("Physics : Rigidbody on {}: mass is {}; it keeps {}", rb.gameObject().Path(), rb.mass, a.mass);
            rb._loggedMass = true;
        }
    }
    if (rb.drag != a.drag || rb.angularDrag != a.angularDrag) {
        _world->SetBodyDrag(rb._id, rb.drag, rb.angularDrag);
        a.drag = rb.drag;
        a.angularDrag = rb.angularDrag;
    }
    if (rb.useGravity != a.useGravity) {
        _world->SetBodyUseGravity(rb._id, rb.useGravity);
        a.useGravity = rb.useGravity;
    }
    if (rb.constraints != a.constraints) {
        _world->SetBodyConstraints(rb._id, rb.constraints);
        a.constraints = rb.constraints;
    }
    const bool kinematic = type == BodyType::Kinematic;
    const uint64_t version = rb.transform().version();
    // A requested move wins over a transform edit seen in the same sync, whose version is marked
    // as handled. If only the position was requested, the rotation comes from the body, and the
    // other way round.
    if (rb._movePosition || rb._moveRotation) {
        const vec3 p = rb._movePosition.value_or(_world->BodyPosition(rb._id));
        const quat q = rb._moveRotation.value_or(_world->BodyRotation(rb._id));
        if (kinematic)
            _world->MoveKinematicBody(rb._id, p, q);
        else
            _world->TeleportBody(rb._id, p, q);
        rb._movePosition.reset();
        rb._moveRotation.reset();
        // Makes FixedStep copy the pose to the transform even for a kinematic or sleeping body,
        // which it otherwise skips.
        rb._writeBack = true;
        rb._poseVersion = version;
    } else if (version != rb._poseVersion) {
        const vec3 p = rb.transform().position();
        const quat q = rb.transform().rotation();
        if (kinematic)
            _world->MoveKinematicBody(rb._id, p, q);
        else
            _world->TeleportBody(rb._id, p, q);
        rb._poseVersion = version;
    }
}

void PhysicsSystem::SyncStayInterest(Collider& c) {
    // Turns stays back on only when a component stamp has passed the one noted in AfterStay, as a
    // new component may listen. A change of body is dealt with in AddToWorld instead.
    if (c._reportsStay || c._id == kNoCollider || StayStamp(c) <= c._stayCheckedAt) return;
    c._reportsStay = true;
    _world->SetColliderReportsStay(c._id, true);
}

// After a stay reached this collider's side: if nothing there listens, its pairs stop making them.
void PhysicsSystem::AfterStay(Collider& c, Rigidbody* body) {
    if (!c._reportsStay || c._id == kNoCollider) return;
    auto listens = [](const GameObject& g) {
        for (const auto& comp : g.components())
            if (comp->listensToTriggerStay()) return true;
        return false;
    };
    if (listens(c.gameObject())) return;
    // Stays are delivered to the body's object too, so a listener there keeps them on. The pointer
    // comparison avoids searching the same object twice.
    if (body && &body->gameObject() != &c.gameObject() && listens(body->gameObject())) return;
    c._reportsStay = false;
    // The stamp and the body record what this answer was based on; a change in either makes it out
    // of date.
    c._stayCheckedAt = StayStamp(c);
    c._stayCheckedBody = c._body;
    _world->SetColliderReportsStay(c._id, false);
}

void PhysicsSystem::SyncCollider(Collider& c) {
    if (c.IsDestroyed()) {
        RemoveFromWorld(c, false);
        return;
    }
    if (!c._reportsStay) SyncStayInterest(c);
    // Has a parent changed anywhere between the collider and its body (or the root)?
    const Transform* t = &c.transform();
    bool moved = false;
    // Walks the current parents beside the remembered ones. For a collider without a body the walk
    // must end in null; a parent left over means the old root was itself given a parent.
    for (const Transform* expected : c._chain) {
        if (t != expected) {
            moved = true;
            break;
        }
        t = t->parent();
    }
    if (moved || (!c._body && t != nullptr)) Reattach(c, false);

    // Every collider is polled every step: the plain comparison first, the full shape only on a change.
    if (!c.ShapeIs(c._applied) || c.isTrigger != c._appliedTrigger) {
        ShapeDesc s;
        c.FillShape(s);
        s.center = c.center;
        // Only a valid shape with an unchanged trigger flag is swapped in place. Anything else is
        // removed and added again, where AddToWorld logs a bad shape or brings back a repaired
        // one.
        if (c._id != kNoCollider && c.isTrigger == c._appliedTrigger && ValidateShape(s).empty()) {
            _world->SetColliderShape(c._id, s);
            c._applied = s;
        } else {
            RemoveFromWorld(c, true);
            AddToWorld(c);
            return;
        }
    }
    if (c._id == kNoCollider) return;
    if (c.gameObject().layer != c._appliedLayer) {
        _world->SetColliderLayer(c._id, c.gameObject().layer);
        c._appliedLayer = c.gameObject().layer;
    }
    const uint64_t version = c.transform().version();
    if (version != c._poseVersion) {
        c._poseVersion = version;
        // On its body's own object a collider only changes with the object's scale.
        if (c._body && &c._body->transform() == &c.transform()) {
            const vec3 scale = c.transform().lossyScale();
            // The body carries the collider along, so a plain move of the shared object needs no
            // new pose.
            if (scale == c._appliedScale) return;
            c._appliedScale = scale;
        }
        const ObjectPose pose = PoseOf(c.transform());
        c._appliedScale = pose.scale;
        _world->SetColliderPose(c._id, pose);
    }
}

void PhysicsSystem::Sync() {
    // Bodies go first so that collider poses are sent against up-to-date bodies.
    for (size_t i = 0; i < _bodies.size(); ++i) SyncBody(*_bodies[i]);
    for (size_t i = 0; i < _colliders.size(); ++i) SyncCollider(*_colliders[i]);
    // Also set by the sync in FixedStep. Fields changed later in the same frame reach queries in
    // the next one, unless SyncTransforms is called.
    _syncedFrame = Time::frameCount;
}

void PhysicsSystem::SyncTransforms() { Sync(); }

void PhysicsSystem::SyncForQuery() {
    if (_syncedFrame != Time::frameCount) Sync();
}

// ----- stepping and reports

void PhysicsSystem::FixedStep(float dt) {
    Sync();
    _world->Step(dt);
    for (Rigidbody* rb : _bodies) {
        const bool dynamic = rb->_applied.type == BodyType::Dynamic;
        // Asleep bodies have not moved, and kinematic ones already follow their transform unless a
        // move was requested.
        if (!rb->_writeBack && (!dynamic || _world->IsSleeping(rb->_id))) continue;
        rb->transform().SetPositionAndRotation(_world->BodyPosition(rb->_id), _world->BodyRotation(rb->_id));
        // Takes note of our own write; otherwise the next SyncBody would take it for a game edit
        // and teleport the body.
        rb->_poseVersion = rb->transform().version();
        rb->_writeBack = false;
    }
    DrainEvents();
}

void PhysicsSystem::DrainEvents() {
    _world->TakeEvents(_events);
    for (const ContactEvent& e : _events) {
        auto* a = static_cast<Collider*>(e.userA);
        auto* b = static_cast<Collider*>(e.userB);
        // The bodies are noted now, since a collider may have changed or lost its body by the time
        // of delivery.
        Report r{e.kind, 0, a, b, a->attachedRigidbody(), b->attachedRigidbody()};
        if (e.kind == ContactEvent::Kind::CollisionEnter) {
            // Only CollisionEnter needs contact data, so it is kept apart and found by index: the
            // third such event in a batch gets 2.
            r.collision = static_cast<uint32_t>(_collisions.size());
            _collisions.push_back(e);
        }
        _reports.push_back(r);
    }
}

void PhysicsSystem::AfterFixedStep() {
    // Reports made while this batch is delivered wait for the next one.
    _delivering.swap(_reports);
    // Swapped together with the reports, because their collision indices refer to this list.
    _deliveringCollisions.swap(_collisions);
    for (size_t i = 0; i < _delivering.size(); ++i) Deliver(_delivering[i]);
    _delivering.clear();
    _deliveringCollisions.clear();
}

void PhysicsSystem::Deliver(const Report& report) {
    const Report r = report;  // a hook may forget a collider: the list entry changes under us
    // Forget blanks both pointers, so a report with a destroyed collider reaches neither side.
    if (!r.a || !r.b) return;
    Collider& a = *r.a;
    Collider& b = *r.b;
    DeliverTo(a.gameObject(), a, b, r.bodyB, r, true);
    // The body's object hears of it too, but only when it is a different object; otherwise its
    // components would be called twice.
    if (r.bodyA && &r.bodyA->gameObject() != &a.gameObject()) DeliverTo(r.bodyA->gameObject(), a, b, r.bodyB, r, true);
    DeliverTo(b.gameObject(), b, a, r.bodyA, r, false);
    if (r.bodyB && &r.bodyB->gameObject() != &b.gameObject()) DeliverTo(r.bodyB->gameObject(), b, a, r.bodyA, r, false);
    if (r.kind == ContactEvent::Kind::TriggerStay) {
        // Asked after delivery, so a listener that a hook has just added is still counted.
        AfterStay(a, r.bodyA);
        AfterStay(b, r.bodyB);
    }
}

void PhysicsSystem::DeliverTo(GameObject& receiver, Collider& self, Collider& other, Rigidbody* otherBody,
                              const Report& r, bool selfIsA) {
    if (receiver.IsDestroyed() || !receiver.activeInHierarchy()) return;
    if (r.kind == ContactEvent::Kind::CollisionEnter) {
        const ContactEvent& e = _deliveringCollisions[r.collision];
        // One shared object is refilled for each receiver, which is why its content holds only
        // during the call.
        Collision& collision = _collision;
        collision.collider = &other;
        collision.rigidbody = otherBody;
        collision.gameObject = collision.rigidbody ? &collision.rigidbody->gameObject() : &other.gameObject();
        collision.transform = &collision.gameObject->transform();
        // With A moving at 5 and B at 2 along x, A is told -3 and B is told 3.
        collision.relativeVelocity = selfIsA ? e.velocityB - e.velocityA : e.velocityA - e.velocityB;
        collision.contacts.clear();
        for (int k = 0; k < e.contactCount; ++k) {
            const ContactPointData& d = e.contacts[k];
            // The event's normal is from A's point of view, so it is turned round for B.
            collision.contacts.push_back({d.point, selfIsA ? d.normal : -d.normal, d.separation, &self, &other});
        }
    }
    // A hook may add components to the receiver; those wait for the next report.
    const size_t count = receiver.components().size();
    // The first bound leaves out components added by a hook, the second guards against a list that
    // has shrunk.
    for (size_t i = 0; i < count && i < receiver.components().size(); ++i) {
        // Checked before each component, since the previous hook may have destroyed or deactivated
        // the receiver.
        if (receiver.IsDestroyed() || !receiver.activeInHierarchy()) return;
        Component* comp = receiver.components()[i].get();
        if (comp->IsDestroyed()) continue;
        switch (r.kind) {
            case ContactEvent::Kind::TriggerEnter: comp->OnTriggerEnter(other); break;
            case ContactEvent::Kind::TriggerStay:
                if (comp->listensToTriggerStay()) comp->OnTriggerStay(other);
                break;
            case ContactEvent::Kind::TriggerExit: comp->OnTriggerExit(other); break;
            case ContactEvent::Kind::CollisionEnter: comp->OnCollisionEnter(_collision); break;
        }
    }
}

// ----- queries

bool PhysicsSystem::HitTriggers(QueryTriggerInteraction q) const {
    // Collide and Ignore override the system's setting; only UseGlobal reads queriesHitTriggers.
    return q == QueryTriggerInteraction::Collide || (q == QueryTriggerInteraction::UseGlobal && queriesHitTriggers);
}

bool PhysicsSystem::Raycast(const Ray& ray, RaycastHit& hit, float maxDistance, LayerMask mask,
                            QueryTriggerInteraction triggers) {
    SyncForQuery();
    QueryHit h;
    // On a miss hit keeps its old content, so callers must check the result first.
    if (!_world->Raycast(ray, maxDistance, mask, HitTriggers(triggers), h)) return false;
    hit.collider = static_cast<Collider*>(h.user);
    hit.point = h.point;
    hit.normal = h.normal;
    hit.distance = h.distance;
    return true;
}

std::vector<RaycastHit> PhysicsSystem::RaycastAll(const Ray& ray, float maxDistance, LayerMask mask,
                                                  QueryTriggerInteraction triggers) {
    SyncForQuery();
    // _hits is a buffer shared by the list queries; results are copied out so the next query
    // cannot change them.
    _world->RaycastAll(ray, maxDistance, mask, HitTriggers(triggers), _hits);
    std::vector<RaycastHit> out;
    out.reserve(_hits.size());
    for (const QueryHit& h : _hits) out.push_back({static_cast<Collider*>(h.user), h.point, h.normal, h.distance});
    return out;
}

std::vector<Collider*> PhysicsSystem::OverlapSphere(const vec3& center, float radius, LayerMask mask,
                                                    QueryTriggerInteraction triggers) {
    // Brings this frame's first query up to date with moved transforms and edited fields, as in
    // the ray casts.
    SyncForQuery();
    _world->OverlapSphere(center, radius, mask, HitTriggers(triggers), _hits);
    std::vector<Collider*> out;
    out.reserve(_hits.size());
    for (const QueryHit& h : _hits) out.push_back(static_cast<Collider*>(h.user));
    return out;
}

}  // namespace eng
