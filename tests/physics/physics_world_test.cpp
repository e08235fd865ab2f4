// The Bullet world on its own: pairs, events, filters and queries, without a scene.
#include <gtest/gtest.h>

#include "physics/physics_world.h"

using namespace eng;
using Kind = ContactEvent::Kind;

namespace {

ShapeDesc Sphere(float r) {
    ShapeDesc s;
    s.shape = ColliderShape::Sphere;
    s.radius = r;
    return s;
}
ShapeDesc Box(vec3 size) {
    ShapeDesc s;
    s.shape = ColliderShape::Box;
    s.size = size;
    return s;
}

// The height is the whole length, round ends included: radius 0.5 and height 2 reach 1 from the
// centre to each tip.
ShapeDesc Capsule(float r, float height) {
    ShapeDesc s;
    s.shape = ColliderShape::Capsule;
    s.radius = r;
    s.height = height;
    s.direction = 1;  // upright
    return s;
}

// GoogleTest builds a new fixture for each test, so each starts with an empty world and an empty
// log. The log gathers events over many steps until a test clears it, while `taken` holds those of
// the latest step.
struct WorldTest : ::testing::Test {
    PhysicsWorld world;
    std::vector<ContactEvent> log;
    std::vector<ContactEvent> taken;

    // No body is set, which is what makes the collider static. Two of these are never paired with
    // each other, so a test that expects events needs a body on one side.
    ColliderId Static(ShapeDesc shape, vec3 at, bool trigger = false, int layer = 0) {
        ColliderDesc d;
        d.shape = shape;
        d.isTrigger = trigger;
        d.layer = layer;
        d.pose.position = at;
        return world.AddCollider(d);
    }
    // The position is the collider's own place in the world, not an offset from the body, so
    // callers repeat the body's position. A child set off from its body uses the shape's centre
    // instead, as the raycast test does.
    ColliderId OnBody(BodyId body, ShapeDesc shape, vec3 at, bool trigger = false, int layer = 0) {
        ColliderDesc d;
        d.shape = shape;
        d.isTrigger = trigger;
        d.layer = layer;
        d.body = body;
        d.pose.position = at;
        return world.AddCollider(d);
    }
    BodyId Body(BodyType type, vec3 at, bool gravity = true) {
        BodyDesc d;
        d.type = type;
        d.position = at;
        d.useGravity = gravity;
        return world.AddBody(d, nullptr);
    }
    // Each step is 0.02 s, so 50 of them make one second. Events are taken after every step, which
    // keeps the log in the order they happened. This relies on TakeEvents replacing what `taken`
    // held: if it appended, older events would be copied into the log again and the counts of one
    // would fail.
    void Step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            world.Step(0.02f);
            world.TakeEvents(taken);
            log.insert(log.end(), taken.begin(), taken.end());
        }
    }
    // A kinematic body carrying a collider moved to `x` along the x axis.
    void MoveTo(BodyId body, ColliderId collider, vec3 at) {
        // The body and its collider each have a pose in world space, so both are sent to the same
        // place before the step that should see them there.
        world.MoveKinematicBody(body, at, quat(1, 0, 0, 0));
        ObjectPose p;
        p.position = at;
        world.SetColliderPose(collider, p);
    }
    int Count(Kind k) const {
        return static_cast<int>(
            std::count_if(log.begin(), log.end(), [k](const ContactEvent& e) { return e.kind == k; }));
    }
    std::vector<Kind> Kinds() const {
        std::vector<Kind> out;
        for (auto& e : log) out.push_back(e.kind);
        return out;
    }
};

}  // namespace

TEST(ValidateShape, NamesWhatIsWrong) {
    auto mesh = std::make_shared<TriangleMesh>();
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
    auto noTriangles = std::make_shared<TriangleMesh>();
    noTriangles->vertices = mesh->vertices;
    // The copies share the three vertices and differ only in their indices. With three vertices
    // the valid indices are 0 to 2, so 7 is out of range. Two indices do not make even one
    // triangle and count as none, while four make one with an index left over, which is a
    // different message.
    auto badIndex = std::make_shared<TriangleMesh>(*mesh);
    badIndex->indices = {0, 1, 7};
    auto twoIndices = std::make_shared<TriangleMesh>(*mesh);
    twoIndices->indices = {0, 1};
    auto fourIndices = std::make_shared<TriangleMesh>(*mesh);
    fourIndices->indices = {0, 1, 2, 0};
    mesh->indices = {0, 1, 2};

    // The capsule keeps its default radius, height and direction, and the table expects that to be
    // valid. Each capsule case then spoils a single field, so the message can only come from that
    // field.
    ShapeDesc capsule;
    capsule.shape = ColliderShape::Capsule;
    ShapeDesc meshShape;
    meshShape.shape = ColliderShape::Mesh;
    auto meshOf = [&](const auto& m) {
        auto d = meshShape;
        d.mesh = m;
        return d;
    };

    const struct {
        ShapeDesc shape;
        const char* problem;  // empty when fine
    } cases[] = {
        {Sphere(0.5f), ""},
        {Sphere(0.0f), "radius is 0"},
        {Sphere(-1.0f), "radius is -1"},
        {Box(vec3(1, 0, 1)), "size is (1, 0, 1)"},
        {Box(vec3(1, 1, -2)), "size is (1, 1, -2)"},
        {[&] {
             auto c = capsule;
             c.radius = 0;
             return c;
         }(),
         "radius is 0"},
        {[&] {
             auto c = capsule;
             c.height = -1;
             return c;
         }(),
         "height is -1"},
        {[&] {
             auto c = capsule;
             c.direction = 3;
             return c;
         }(),
         "direction is 3"},
        {capsule, ""},
        {meshShape, "the mesh has no triangles"},
        {meshOf(noTriangles), "the mesh has no triangles"},
        {meshOf(twoIndices), "the mesh has no triangles"},
        {meshOf(fourIndices), "not a whole number of triangles"},
        {meshOf(badIndex), "index 7 is past its 3 vertices"},
        {meshOf(mesh), ""},
    };
    // A faulty shape has to mention the expected words somewhere in its message, so the text
    // around them may change. A good shape must give no message at all.
    for (const auto& c : cases) {
        const std::string problem = ValidateShape(c.shape);
        if (*c.problem == '\0')
            EXPECT_EQ(problem, "");
        else
            EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
    // The world applies the same rule when a collider is added: a faulty shape gets kNoCollider
    // back and leaves nothing behind in the count.
    PhysicsWorld world;
    ColliderDesc bad;
    bad.shape = Sphere(0);
    EXPECT_EQ(world.AddCollider(bad), kNoCollider);
    EXPECT_EQ(world.ColliderCount(), 0u);
}

TEST_F(WorldTest, KinematicSphereThroughStaticTriggerEntersStaysAndExitsOnce) {
    const ColliderId trigger = Static(Box(vec3(2, 2, 2)), vec3(0, 0, 0), true);
    const BodyId body = Body(BodyType::Kinematic, vec3(-3, 0, 0));
    const ColliderId ball = OnBody(body, Sphere(0.25f), vec3(-3, 0, 0));
    // The ball advances 0.1 per step, far less than the box's width of 2, so it cannot jump over
    // the trigger. It starts and ends well outside, which gives one entry and one exit.
    for (float x = -3.0f; x <= 3.0f; x += 0.1f) {
        MoveTo(body, ball, vec3(x, 0, 0));
        Step();
    }
    // This has to stop the test when the log is empty, because front and back of an empty vector
    // are undefined.
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().kind, Kind::TriggerEnter);
    EXPECT_EQ(log.back().kind, Kind::TriggerExit);
    EXPECT_EQ(Count(Kind::TriggerEnter), 1);
    EXPECT_EQ(Count(Kind::TriggerExit), 1);
    // Inside from about x = -1.25 to 1.25: some 25 steps.
    EXPECT_GE(Count(Kind::TriggerStay), 20);
    // The box reaches 1 and the ball 0.25, so they overlap over 2.5 units, or 25 steps of 0.1. The
    // bounds leave room for rounding in the summed x and for how the first and last steps are
    // counted.
    EXPECT_LE(Count(Kind::TriggerStay), 28);
    const auto& e = log.front();
    // Either collider may come first in an event, so both orders are accepted.
    EXPECT_TRUE((e.a == trigger && e.b == ball) || (e.a == ball && e.b == trigger));
    EXPECT_EQ(Count(Kind::CollisionEnter), 0);
}

TEST_F(WorldTest, PairsWithoutABodyOrBetweenKinematicsAreNeverTested) {
    Static(Box(vec3(2, 2, 2)), vec3(0, 0, 0), true);
    Static(Sphere(0.5f), vec3(0, 0, 0));  // static in static trigger: nothing
    // This second group stands at x = 5, clear of the box at the origin that reaches only x = 1,
    // so neither group can cause a pair in the other.
    const BodyId k1 = Body(BodyType::Kinematic, vec3(5, 0, 0));
    const BodyId k2 = Body(BodyType::Kinematic, vec3(5, 0, 0));
    OnBody(k1, Sphere(0.5f), vec3(5, 0, 0));
    OnBody(k2, Sphere(0.5f), vec3(5, 0, 0));    // kinematic against kinematic: no contact
    Static(Box(vec3(1, 1, 1)), vec3(5, 0, 0));  // kinematic against static: no contact
    Step(3);
    EXPECT_TRUE(log.empty());
    // The missing events alone could mean that a contact was found but not reported; a count of
    // zero shows that no pair is kept either.
    EXPECT_EQ(world.TouchingPairCount(), 0u);
}

TEST_F(WorldTest, DynamicBodyLandingReportsOneCollisionWithUpwardNormal) {
    // The box is 1 high and centred at -0.5, so its top is at y = 0 and a ball of radius 0.5 comes
    // to rest with its centre at 0.5.
    const ColliderId ground = Static(Box(vec3(20, 1, 20)), vec3(0, -0.5f, 0));
    const BodyId body = Body(BodyType::Dynamic, vec3(0, 1, 0));
    const ColliderId ball = OnBody(body, Sphere(0.5f), vec3(0, 1, 0));
    Step(150);  // lands within half a second and rests
    // The 150 steps last 3 s, most of it at rest. Still having one entry shows that a resting ball
    // does not lose and regain its contact.
    ASSERT_EQ(Count(Kind::CollisionEnter), 1);
    const ContactEvent& e = log.front();
    ASSERT_GT(e.contactCount, 0);
    const bool ballIsA = e.a == ball;
    EXPECT_EQ(ballIsA ? e.b : e.a, ground);
    // The normal points towards collider a, so it is turned round when the ball is b. Seen from
    // the ball it must point up, out of the ground.
    const vec3 normalOnBall = ballIsA ? e.contacts[0].normal : -e.contacts[0].normal;
    EXPECT_GT(normalOnBall.y, 0.9f);
    // Falling 0.5 from rest gives about 3.1 m/s, so -1 leaves a wide margin. A velocity read after
    // the solver had stopped the ball would be near zero and fail.
    EXPECT_LT((ballIsA ? e.velocityA : e.velocityB).y, -1.0f);  // the speed it hit with
    EXPECT_NEAR(world.BodyPosition(body).y, 0.5f, 0.05f);
    EXPECT_EQ(world.TouchingPairCount(), 1u);
}

// A body sliding along another's side touches it, though the solver never lets them overlap:
// the avatar grazing a stunned monster must catch it.
TEST_F(WorldTest, ABodyGrazingAnotherReportsTheCollision) {
    const BodyId still = Body(BodyType::Kinematic, vec3(0, 0.5f, 0), false);
    OnBody(still, Sphere(0.35f), vec3(0, 0.5f, 0));
    // The two radii add up to 0.7 and the paths are 0.5 apart in x, so the capsule meets the
    // sphere off centre and is pushed aside. Gravity is off for both, which keeps their heights,
    // and so the geometry, fixed.
    const BodyId mover = Body(BodyType::Dynamic, vec3(-0.5f, 0.8f, 3), false);
    OnBody(mover, Capsule(0.35f, 1.6f), vec3(-0.5f, 0.8f, 3));
    for (int i = 0; i < 60; ++i) {
        // The velocity is set again before each step because the contact changes it. At 5 units
        // per second a step covers 0.1, so 60 steps take a free body 6 units, from z = 3 to z =
        // -3, right past the sphere.
        world.SetVelocity(mover, vec3(0, 0, -5));
        Step();
    }
    EXPECT_EQ(Count(Kind::CollisionEnter), 1);
    // Well apart, nothing.
    log.clear();
    // Now the paths are 0.8 apart against radii of 0.7. The remaining gap of 0.1 must not count as
    // a touch, which limits how generous the contact margin can be.
    const BodyId far = Body(BodyType::Dynamic, vec3(-0.8f, 0.8f, 3), false);
    OnBody(far, Capsule(0.35f, 1.6f), vec3(-0.8f, 0.8f, 3));
    for (int i = 0; i < 60; ++i) {
        world.SetVelocity(far, vec3(0, 0, -5));
        Step();
    }
    EXPECT_EQ(Count(Kind::CollisionEnter), 0);
}

TEST_F(WorldTest, LayerMatrixFiltersAndALayerChangeIsSeenAtOnce) {
    // The layer matrix is shared by the whole program, not owned by the world, so the test starts
    // from the defaults and puts them back after its own change.
    PhysicsLayers::ResetToDefaults();
    const int bullet = PhysicsLayers::NameToLayer("PlayerBullet");
    const int monster = PhysicsLayers::NameToLayer("Monster");
    const BodyId a = Body(BodyType::Kinematic, vec3(0, 0, 0));
    const ColliderId shot = OnBody(a, Sphere(0.5f), vec3(0, 0, 0), true, bullet);
    // The centres are 0.5 apart and the radii add up to 1, so the spheres overlap from the start
    // and never move. Only the layers decide whether they form a pair. As triggers they can meet
    // although both bodies are kinematic.
    const BodyId b = Body(BodyType::Kinematic, vec3(0.5f, 0, 0));
    const ColliderId other = OnBody(b, Sphere(0.5f), vec3(0.5f, 0, 0), true, bullet);
    Step(2);
    EXPECT_TRUE(log.empty());  // PlayerBullet ignores PlayerBullet

    world.SetColliderLayer(other, monster);
    Step();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].kind, Kind::TriggerEnter);

    // Ignoring the two layers ends a pair that is still overlapping, so an exit is reported.
    // Restoring the defaults makes the same pair enter again, again without any movement.
    PhysicsLayers::IgnoreLayerCollision(bullet, monster);
    Step();
    EXPECT_EQ(log.back().kind, Kind::TriggerExit);
    PhysicsLayers::ResetToDefaults();
    Step();
    EXPECT_EQ(log.back().kind, Kind::TriggerEnter);
    (void)shot;
}

TEST_F(WorldTest, RemovingReportsExitOnlyWhenAskedAndForgetsPendingEvents) {
    Static(Box(vec3(2, 2, 2)), vec3(0, 0, 0), true);
    const BodyId b1 = Body(BodyType::Kinematic, vec3(0, 0, 0));
    const ColliderId c1 = OnBody(b1, Sphere(0.25f), vec3(0, 0, 0));
    // Both balls lie inside the box and also overlap each other, but solid colliders on kinematic
    // bodies form no pair. That leaves exactly two entries, one for each ball with the trigger.
    const BodyId b2 = Body(BodyType::Kinematic, vec3(0.5f, 0, 0));
    const ColliderId c2 = OnBody(b2, Sphere(0.25f), vec3(0.5f, 0, 0));
    Step();
    ASSERT_EQ(Count(Kind::TriggerEnter), 2);
    log.clear();

    world.RemoveCollider(c1, true);   // deactivated: the trigger hears it leave
    world.RemoveCollider(c2, false);  // destroyed: silence
    std::vector<ContactEvent> events;
    // No step is run in between: the removal itself queues the exit, ready to be taken at once.
    world.TakeEvents(events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::TriggerExit);
    EXPECT_TRUE(events[0].a == c1 || events[0].b == c1);

    // A pending exit is dropped once its collider is gone for good.
    const ColliderId c3 = OnBody(b1, Sphere(0.25f), vec3(0, 0, 0));
    Step();
    log.clear();
    world.RemoveCollider(c3, true);
    // PendingEvents looks at the queue without emptying it, so the exit is still there for
    // ForgetCollider to drop. The two steps afterwards show that it does not come back later.
    EXPECT_EQ(world.PendingEvents().size(), 1u);
    world.ForgetCollider(c3);
    EXPECT_TRUE(world.PendingEvents().empty());
    Step(2);
    EXPECT_TRUE(log.empty());
}

TEST_F(WorldTest, TriggerOnDynamicBodyFollowsItAndCollidersOfOneBodyNeverMeet) {
    const ColliderId ground = Static(Box(vec3(20, 1, 20)), vec3(0, -0.5f, 0));
    const BodyId body = Body(BodyType::Dynamic, vec3(0, 3, 0));
    const ColliderId hull = OnBody(body, Sphere(0.5f), vec3(0, 3, 0));
    // The sight sphere reaches 2 and starts at y = 3, so it is 1 above the ground. It can meet the
    // ground only if it falls with the body, which is what the later check for that pair proves.
    const ColliderId sight = OnBody(body, Sphere(2.0f), vec3(0, 3, 0), true);
    const BodyId probeBody = Body(BodyType::Kinematic, vec3(3, 0.5f, 0));
    const ColliderId probe = OnBody(probeBody, Sphere(0.1f), vec3(3, 0.5f, 0));
    // Two seconds are enough to fall 2.5 and come to rest. All the way down the probe is at least
    // 3 away sideways, beyond the 2.1 that sight and probe reach together.
    Step(100);
    auto involves = [](const ContactEvent& e, ColliderId x, ColliderId y) {
        return (e.a == x && e.b == y) || (e.a == y && e.b == x);
    };
    for (const auto& e : log) {
        EXPECT_FALSE(involves(e, hull, sight));   // one body never meets itself
        EXPECT_FALSE(involves(e, sight, probe));  // 3 apart: out of reach
    }
    EXPECT_TRUE(std::any_of(log.begin(), log.end(), [&](auto& e) { return involves(e, sight, ground); }));
    log.clear();
    // At x = 2 the probe is 1 away: within reach of the sight sphere, but beyond the 0.6 that hull
    // and probe reach together. The entry must therefore come from the trigger, which has to
    // follow a teleport as well as a fall.
    world.TeleportBody(body, vec3(2, 0.5f, 0), quat(1, 0, 0, 0));
    Step();
    EXPECT_TRUE(std::any_of(log.begin(), log.end(),
                            [&](auto& e) { return e.kind == Kind::TriggerEnter && involves(e, sight, probe); }));
}

TEST_F(WorldTest, FrozenAxesGravityOffAndForceModes) {
    const BodyId floating = Body(BodyType::Dynamic, vec3(0, 5, 0), false);
    OnBody(floating, Sphere(0.5f), vec3(0, 5, 0));
    world.SetBodyConstraints(floating, RigidbodyConstraints::FreezePositionX);
    world.SetVelocity(floating, vec3(3, 0, 2));
    // In one second the body would move 3 along x and 2 along z. The frozen axis must take away
    // the first without slowing the second, and y stays at 5 because gravity is off.
    Step(50);
    EXPECT_NEAR(world.BodyPosition(floating).x, 0.0f, 1e-4f);
    EXPECT_NEAR(world.BodyPosition(floating).y, 5.0f, 1e-4f);
    EXPECT_NEAR(world.BodyPosition(floating).z, 2.0f, 0.05f);

    world.SetVelocity(floating, vec3(0));
    world.SetBodyMass(floating, 2.0f);
    // An impulse is divided by the mass and acts at once: 4 / 2 = 2, read before any step. The
    // velocity change that follows ignores the mass, so it adds exactly 1 and gives 3.
    world.AddForce(floating, vec3(0, 0, 4), ForceMode::Impulse);
    EXPECT_NEAR(world.Velocity(floating).z, 2.0f, 1e-4f);
    world.AddForce(floating, vec3(0, 0, 1), ForceMode::VelocityChange);
    EXPECT_NEAR(world.Velocity(floating).z, 3.0f, 1e-4f);
    world.SetVelocity(floating, vec3(0));
    // An acceleration ignores the mass too but needs a step to act. If it were treated as a force
    // on this mass of 2, the result would be 0.1 instead of 0.2.
    world.AddForce(floating, vec3(0, 0, 10), ForceMode::Acceleration);
    Step();
    EXPECT_NEAR(world.Velocity(floating).z, 0.2f, 1e-3f);  // 10 m/s² for 0.02 s

    // The later bodies stand 10 units apart along x, so none of them can touch another and disturb
    // the measured speeds.
    const BodyId falling = Body(BodyType::Dynamic, vec3(10, 50, 0));
    OnBody(falling, Sphere(0.5f), vec3(10, 50, 0));
    Step(50);  // one second of free fall
    EXPECT_NEAR(world.Velocity(falling).y, -9.81f, 0.2f);

    // Drag 5 per second takes 10 % off each 0.02 s step.
    const BodyId dragged = Body(BodyType::Dynamic, vec3(20, 5, 0), false);
    OnBody(dragged, Sphere(0.5f), vec3(20, 5, 0));
    world.SetBodyDrag(dragged, 5.0f, 0.05f);
    world.SetVelocity(dragged, vec3(10, 0, 0));
    Step();
    EXPECT_NEAR(world.Velocity(dragged).x, 9.0f, 0.05f);
}

TEST_F(WorldTest, RaycastHonoursMaskTriggersDistanceAndCompoundChildren) {
    const int monster = 9;
    // Along the x axis the ray meets the zone at 4.5, the near sphere at 6.5, the far one at 8 and
    // the wall at 9.5. The expectations below follow from these four distances.
    const ColliderId wall = Static(Box(vec3(1, 10, 10)), vec3(10, 0, 0));
    const ColliderId zone = Static(Box(vec3(1, 10, 10)), vec3(5, 0, 0), true);
    const BodyId body = Body(BodyType::Kinematic, vec3(7, 0, 0));
    const ColliderId near = OnBody(body, Sphere(0.5f), vec3(7, 0, 0), false, monster);
    ColliderDesc far;
    far.shape = Sphere(0.5f);
    // The far sphere shares the body's pose and is moved 1.5 along x by its shape's centre, which
    // puts it at 8.5. It is on layer 0 and its sibling on layer 9, so a mask must be applied to
    // each collider and not to the body as a whole.
    far.shape.center = vec3(1.5f, 0, 0);
    far.body = body;
    far.layer = 0;
    far.pose.position = vec3(7, 0, 0);
    const ColliderId farChild = world.AddCollider(far);
    Step();

    // The direction has length 2, yet the hit distance must be 4.5 in world units and not 2.25
    // lengths of the direction.
    const Ray ray{vec3(0, 0, 0), vec3(2, 0, 0)};  // any length of direction will do
    QueryHit hit;
    ASSERT_TRUE(world.Raycast(ray, 100, LayerMask::Everything(), true, hit));
    EXPECT_EQ(hit.collider, zone);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    ASSERT_TRUE(world.Raycast(ray, 100, LayerMask::Everything(), false, hit));
    EXPECT_EQ(hit.collider, near);
    EXPECT_NEAR(hit.point.x, 6.5f, 1e-2f);
    ASSERT_TRUE(world.Raycast(ray, 100, ~LayerMask::Layer(monster), false, hit));
    EXPECT_EQ(hit.collider, farChild);  // the same body's child on another layer
    // The nearest surface is at 4.5, past the limit of 3. The next call has a direction of zero
    // length, which must give no hit rather than a division by zero.
    EXPECT_FALSE(world.Raycast(ray, 3.0f, LayerMask::Everything(), true, hit));
    EXPECT_FALSE(world.Raycast(Ray{vec3(0), vec3(0)}, 100, LayerMask::Everything(), true, hit));

    std::vector<QueryHit> hits;
    // A distance above the world's maximum is accepted and still finds all four, sorted from
    // nearest to farthest.
    world.RaycastAll(ray, PhysicsWorld::kMaxRayDistance * 10, LayerMask::Everything(), true, hits);
    ASSERT_EQ(hits.size(), 4u);
    EXPECT_EQ(hits[0].collider, zone);
    EXPECT_EQ(hits[1].collider, near);
    EXPECT_EQ(hits[2].collider, farChild);
    EXPECT_EQ(hits[3].collider, wall);
    for (size_t i = 1; i < hits.size(); ++i) EXPECT_LT(hits[i - 1].distance, hits[i].distance);
    // The zone is on layer 0 but is a trigger, and the near sphere is on another layer, so the far
    // sphere and the wall remain. The vector is reused, and a size of 2 also shows that the
    // earlier hits were cleared.
    world.RaycastAll(ray, 100, LayerMask::Layer(0), false, hits);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].collider, farChild);
}

TEST_F(WorldTest, OverlapSphereFindsEachColliderOnce) {
    // The first three colliders each come within 0.5 of the origin, inside the query's radius of
    // 1. The sphere at x = 5 comes no nearer than 4.5 and must be left out.
    const ColliderId a = Static(Sphere(0.5f), vec3(1, 0, 0));
    const ColliderId t = Static(Box(vec3(1, 1, 1)), vec3(-1, 0, 0), true);
    Static(Sphere(0.5f), vec3(5, 0, 0));
    const BodyId body = Body(BodyType::Kinematic, vec3(0, 1, 0));
    const ColliderId onBody = OnBody(body, Box(vec3(1, 1, 1)), vec3(0, 1, 0), false, 3);
    Step();
    std::vector<QueryHit> hits;
    world.OverlapSphere(vec3(0), 1.0f, LayerMask::Everything(), true, hits);
    std::vector<ColliderId> ids;
    for (auto& h : hits) ids.push_back(h.collider);
    // The query promises no order here, so both lists are sorted. Comparing whole lists also
    // catches a collider that is reported twice.
    std::sort(ids.begin(), ids.end());
    std::vector<ColliderId> expected{a, t, onBody};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(ids, expected);
    // Leaving out layer 3 drops the box on the body, and leaving out triggers drops the other box,
    // so only the solid sphere is left.
    world.OverlapSphere(vec3(0), 1.0f, ~LayerMask::Layer(3), false, hits);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, a);
}

TEST_F(WorldTest, MeshColliderIsSolidGroundAndScaleRebuildsShapes) {
    auto mesh = std::make_shared<TriangleMesh>();
    // Two triangles form a flat square of 20 by 20 at y = 0. They share a diagonal under the spot
    // where the ball lands, and the landing must still count as one collision.
    mesh->vertices = {{-10, 0, -10}, {10, 0, -10}, {10, 0, 10}, {-10, 0, 10}};
    mesh->indices = {0, 1, 2, 0, 2, 3};
    ShapeDesc ground;
    ground.shape = ColliderShape::Mesh;
    ground.mesh = mesh;
    Static(ground, vec3(0));
    const BodyId body = Body(BodyType::Dynamic, vec3(0, 2, 0));
    const ColliderId ball = OnBody(body, Sphere(0.5f), vec3(0, 2, 0));
    Step(100);
    EXPECT_EQ(Count(Kind::CollisionEnter), 1);
    EXPECT_NEAR(world.BodyPosition(body).y, 0.5f, 0.05f);

    // Doubling the object's scale doubles the radius: the ball rises to rest at 1.
    ObjectPose pose;
    // The body's present position is kept, so the scale is the only change. The grown ball starts
    // 0.5 deep in the ground and has two seconds to be pushed up to its new height.
    pose.position = world.BodyPosition(body);
    pose.scale = vec3(2);
    world.SetColliderPose(ball, pose);
    Step(100);
    EXPECT_NEAR(world.BodyPosition(body).y, 1.0f, 0.05f);
}

// The world tests trigger pairs itself: every shape against every other, just overlapping and
// just apart, and a concave mesh as a wall.
TEST(TriggerOverlap, EachShapePairTouchesWhenItOverlapsAndNotWhenApart) {
    auto hull = std::make_shared<TriangleMesh>();  // a unit cube as a convex hull
    // The nested loops fix the order of the vertices, and the index list depends on it: x changes
    // slowest and z fastest, so vertex 1 is (-0.5, -0.5, 0.5) and vertex 4 is (0.5, -0.5, -0.5).
    // The first two triangles are the face at x = -0.5.
    for (float x : {-0.5f, 0.5f})
        for (float y : {-0.5f, 0.5f})
            for (float z : {-0.5f, 0.5f}) hull->vertices.push_back({x, y, z});
    hull->indices = {0, 1, 2, 1, 3, 2, 4, 6, 5, 5, 6, 7, 0, 4, 1, 1, 4, 5,
                     2, 3, 6, 3, 7, 6, 0, 2, 4, 2, 6, 4, 1, 5, 3, 3, 5, 7};
    auto wall = std::make_shared<TriangleMesh>();  // a wall in the plane x = 0
    wall->vertices = {{0, -5, -5}, {0, 5, -5}, {0, 5, 5}, {0, -5, 5}};
    wall->indices = {0, 1, 2, 0, 2, 3};
    auto shape = [&](const char* what) {
        ShapeDesc s;
        const std::string w = what;
        if (w == "sphere") {
            s.shape = ColliderShape::Sphere;
        } else if (w == "box") {
            s = Box(vec3(1));
        } else if (w == "capsule") {  // upright: half a unit wide
            s.shape = ColliderShape::Capsule;
            s.radius = 0.5f;
            s.height = 2.0f;
        } else if (w == "capsule-x") {  // lying along x: a unit from centre to tip
            s.shape = ColliderShape::Capsule;
            s.radius = 0.5f;
            s.height = 2.0f;
            s.direction = 0;
        } else {
            s.shape = ColliderShape::Mesh;
            s.mesh = hull;
            s.convex = true;
        }
        return s;
    };
    // This must agree with the sizes set in `shape`, as the distance between the colliders is
    // worked out from it.
    auto reach = [](const std::string& w) { return w == "capsule-x" ? 1.0f : 0.5f; };  // along x
    const char* shapes[] = {"sphere", "box", "capsule", "capsule-x", "hull"};
    for (const char* trigger : shapes)
        for (const char* other : shapes)
            for (const float gap : {-0.05f, 0.05f}) {
                // A new world for each combination means the pair count can only be 0 or 1 and
                // nothing is left over from the combination before.
                PhysicsWorld world;
                BodyDesc bd;
                bd.type = BodyType::Kinematic;
                const BodyId body = world.AddBody(bd, nullptr);
                ColliderDesc t;
                t.shape = shape(trigger);
                t.isTrigger = true;
                // The trigger sits on a kinematic body because two colliders without a body are
                // never tested against each other.
                t.body = body;
                world.AddCollider(t);
                ColliderDesc o;
                o.shape = shape(other);
                // Both centres lie on the x axis, so the gap is the true distance between the
                // surfaces. A sphere and a lying capsule reach 0.5 + 1 = 1.5, so they are placed
                // at 1.45 to overlap and at 1.55 to stay apart.
                o.pose.position = vec3(reach(trigger) + reach(other) + gap, 0, 0);
                world.AddCollider(o);
                world.Step(0.02f);
                EXPECT_EQ(world.TouchingPairCount(), gap < 0 ? 1u : 0u)
                    << trigger << " trigger, " << other << ", gap " << gap;
            }
    for (const char* trigger : shapes)
        for (const float gap : {-0.05f, 0.05f}) {
            PhysicsWorld world;
            BodyDesc bd;
            bd.type = BodyType::Kinematic;
            const BodyId body = world.AddBody(bd, nullptr);
            ColliderDesc t;
            t.shape = shape(trigger);
            t.isTrigger = true;
            t.body = body;
            world.AddCollider(t);
            ColliderDesc w;
            w.shape.shape = ColliderShape::Mesh;
            w.shape.mesh = wall;
            // The wall has no thickness, so only the trigger's reach counts: a lying capsule is
            // tested with the wall at 0.95 and at 1.05. The wall extends 5 each way in y and z,
            // which keeps its edges out of play.
            w.pose.position = vec3(reach(trigger) + gap, 0, 0);
            world.AddCollider(w);
            world.Step(0.02f);
            // The trigger's centre faces the diagonal shared by the wall's two triangles, so it
            // can touch both at once; the mesh must still count as a single pair.
            EXPECT_EQ(world.TouchingPairCount(), gap < 0 ? 1u : 0u) << trigger << " trigger by a wall, gap " << gap;
        }
}
