// Physics in a running scene: reports to components, activation and destruction, queries and
// bad colliders.
#include <gtest/gtest.h>

#include <functional>
#include <map>

#include "app/app.h"
#include "core/log.h"
#include "core/time.h"
#include "physics/collider.h"
#include "physics/collision.h"
#include "physics/physics_system.h"
#include "physics/rigidbody.h"
#include "scene/scene.h"

using namespace eng;

namespace {

// Notes every report as "what:other object".
struct Recorder : Component {
    std::vector<std::string> notes;
    // Copies, so a test can look at a report after the step that delivered it.
    std::vector<Collision> collisions;
    void OnTriggerEnter(Collider& other) override { notes.push_back("enter:" + other.gameObject().name()); }
    void OnTriggerStay(Collider& other) override { notes.push_back("stay:" + other.gameObject().name()); }
    void OnTriggerExit(Collider& other) override { notes.push_back("exit:" + other.gameObject().name()); }
    void OnCollisionEnter(const Collision& c) override {
        notes.push_back("hit:" + c.gameObject->name());
        collisions.push_back(c);
    }
    int Count(const std::string& note) const { return static_cast<int>(std::count(notes.begin(), notes.end(), note)); }
    int CountPrefix(const std::string& prefix) const {
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix: "hit:" matches "hit:Ball".
        return static_cast<int>(
            std::count_if(notes.begin(), notes.end(), [&](auto& n) { return n.rfind(prefix, 0) == 0; }));
    }
};

struct PhysicsScene : ::testing::Test {
    // The body runs after the members below are built, so time and layers are reset once the scene
    // and app exist but before the test adds any objects.
    PhysicsScene() {
        Time::Reset();
        PhysicsLayers::ResetToDefaults();
    }
    ~PhysicsScene() override { PhysicsLayers::ResetToDefaults(); }
    // Declaration order matters: App and PhysicsSystem::Of both take the scene, so it must be
    // built first, and it is destroyed last.
    Scene scene{"Physics"};
    App app{scene};
    PhysicsSystem& physics = PhysicsSystem::Of(scene);

    // One frame holding exactly one fixed step.
    void Steps(int n) {
        // A frame of 0.02 s fits one fixed step, so n frames give n steps. Tests that need another
        // ratio call Frame themselves: 0.04 gives two steps, 0.001 none.
        for (int i = 0; i < n; ++i) app.Frame(0.02f);
    }

    // A trigger box with no body of its own. The size is the full width: the default 2 at z = 5
    // spans z 4 to 6.
    GameObject& Zone(const char* name, vec3 at, vec3 size = vec3(2)) {
        GameObject& g = scene.CreateObject(name);
        g.transform().SetPosition(at);
        auto& box = g.AddComponent<BoxCollider>();
        box.size = size;
        box.isTrigger = true;
        return g;
    }
    // A kinematic body with a ball collider on a child, as monsters are built.
    GameObject& Walker(const char* name, vec3 at, GameObject** hull = nullptr) {
        GameObject& g = scene.CreateObject(name);
        g.transform().SetPosition(at);
        g.AddComponent<Rigidbody>().isKinematic = true;
        // The collider sits on the child, so reports and hits name "WalkerHull", not "Walker".
        GameObject& child = scene.CreateObject(std::string(name) + "Hull", &g.transform());
        child.AddComponent<SphereCollider>().radius = 0.25f;
        // The hull is handed back only on request; callers that move just the body can leave the
        // argument out.
        if (hull) *hull = &child;
        return g;
    }
};

}  // namespace

TEST_F(PhysicsScene, TriggerReportsReachBothSidesAndTheBodyOnTheParent) {
    GameObject& zone = Zone("Zone", vec3(0));
    auto& zoneLog = zone.AddComponent<Recorder>();
    GameObject* hull = nullptr;
    GameObject& walker = Walker("Walker", vec3(-3, 0, 0), &hull);
    auto& walkerLog = walker.AddComponent<Recorder>();
    auto& hullLog = hull->AddComponent<Recorder>();

    // The hull, radius 0.25, overlaps the zone, half width 1, while |x| is below 1.25. That is 2.5
    // units at 0.1 a step, about 25 steps: one enter, then some 24 stays, so the bound of 20 below
    // leaves room for rounding.
    for (float x = -3.0f; x <= 3.0f; x += 0.1f) {
        walker.transform().SetPosition(vec3(x, 0, 0));
        Steps(1);
    }
    EXPECT_EQ(zoneLog.Count("enter:WalkerHull"), 1);
    EXPECT_EQ(zoneLog.Count("exit:WalkerHull"), 1);
    EXPECT_GE(zoneLog.Count("stay:WalkerHull"), 20);
    EXPECT_EQ(zoneLog.notes.front(), "enter:WalkerHull");
    EXPECT_EQ(zoneLog.notes.back(), "exit:WalkerHull");
    // The collider's own object and the parent that owns its body hear the same.
    EXPECT_EQ(hullLog.notes.size(), zoneLog.notes.size());
    EXPECT_EQ(hullLog.Count("enter:Zone"), 1);
    EXPECT_EQ(hullLog.Count("exit:Zone"), 1);
    // Compares the whole list, so the parent must hear the same reports in the same order as the
    // hull, not just the same number.
    EXPECT_EQ(walkerLog.notes, hullLog.notes);
    // A trigger overlap must not also be reported as a collision.
    EXPECT_EQ(zoneLog.CountPrefix("hit:"), 0);
}

TEST_F(PhysicsScene, DeactivatingInsideATriggerSendsTheExitToTheOtherSideOnly) {
    GameObject& zone = Zone("Zone", vec3(0));
    auto& zoneLog = zone.AddComponent<Recorder>();
    GameObject* hull = nullptr;
    GameObject& walker = Walker("Walker", vec3(0), &hull);
    auto& walkerLog = walker.AddComponent<Recorder>();
    Steps(2);
    // The first step gives the enter and the second a stay; an enter is not accompanied by a stay
    // in the same step.
    ASSERT_EQ(zoneLog.notes, (std::vector<std::string>{"enter:WalkerHull", "stay:WalkerHull"}));

    walker.SetActive(false);
    // Cleared after the deactivation, so anything found later was delivered to an inactive object.
    walkerLog.notes.clear();
    Steps(3);
    EXPECT_EQ(zoneLog.notes.back(), "exit:WalkerHull");
    EXPECT_EQ(zoneLog.Count("exit:WalkerHull"), 1);
    EXPECT_TRUE(walkerLog.notes.empty());  // inactive objects hear nothing

    // Coming back while still overlapping counts as a new arrival: both sides get an enter, not a
    // resumed stay.
    walker.SetActive(true);
    Steps(1);
    EXPECT_EQ(zoneLog.notes.back(), "enter:WalkerHull");
    EXPECT_EQ(walkerLog.notes, (std::vector<std::string>{"enter:Zone"}));

    // Disabling just the collider works the same way; its object still hears the exit.
    hull->GetComponent<SphereCollider>()->SetEnabled(false);
    Steps(1);
    EXPECT_EQ(zoneLog.notes.back(), "exit:WalkerHull");
    EXPECT_EQ(walkerLog.notes.back(), "exit:Zone");
    // Once the exit is out, a disabled collider must cause no further reports; the count has to
    // stand still.
    const size_t heard = zoneLog.notes.size();
    Steps(2);
    EXPECT_EQ(zoneLog.notes.size(), heard);
}

TEST_F(PhysicsScene, DestroyedObjectsNeitherReceiveNorCauseReportsAfterTheirFrame) {
    GameObject& zone = Zone("Zone", vec3(0));
    auto& zoneLog = zone.AddComponent<Recorder>();
    GameObject& walker = Walker("Walker", vec3(0));
    Steps(2);
    ASSERT_EQ(zoneLog.Count("enter:WalkerHull"), 1);
    // Destroy takes effect at the end of the next frame, after that frame's fixed step. The walker
    // therefore causes one more stay, and then goes without an exit.
    scene.Destroy(walker);
    Steps(3);
    EXPECT_EQ(zoneLog.Count("exit:WalkerHull"), 0);
    EXPECT_EQ(zoneLog.notes.back(), "stay:WalkerHull");  // its last step, before it was destroyed

    // Deactivated, then destroyed before the exit is delivered: the exit is dropped.
    GameObject& other = Walker("Other", vec3(0.5f, 0, 0));
    Steps(1);
    ASSERT_EQ(zoneLog.notes.back(), "enter:OtherHull");
    // Deactivating leaves an exit due at the next step, and the destruction is queued before that
    // step can run.
    other.SetActive(false);
    scene.Destroy(other);
    app.Frame(0.001f);  // no fixed step: the teardown comes first
    Steps(2);
    EXPECT_EQ(zoneLog.Count("exit:OtherHull"), 0);
    // Just the zone's collider is left: both destroyed walkers must have taken theirs out of the
    // physics system.
    EXPECT_EQ(physics.colliderCount(), 1u);
}

namespace {
// A shot that destroys itself on its first hit. Counts outside itself: it is gone by the checks.
struct SpentOnImpact : Component {
    explicit SpentOnImpact(int* counter) : hits(counter) {}
    // Borrowed from the test, which has to keep the counter alive for as long as the component can
    // receive reports.
    int* hits;
    void OnTriggerEnter(Collider&) override {
        ++*hits;
        // The object lives on until the frame's teardown, so the reports still waiting in this
        // batch must be held back from it.
        scene().Destroy(gameObject());
    }
};
// Added behind SpentOnImpact on the same object, to show whether a report goes on to the next
// component after the first one destroyed their owner.
struct CountsReports : Component {
    explicit CountsReports(int* counter) : heard(counter) {}
    int* heard;
    void OnTriggerEnter(Collider&) override { ++*heard; }
};
}  // namespace

TEST_F(PhysicsScene, AReceiverDestroyedByAnEarlierReportOfTheBatchHearsNoMore) {
    auto& a = scene.CreateObject("TargetA").AddComponent<SphereCollider>();
    auto& aLog = a.gameObject().AddComponent<Recorder>();
    auto& b = scene.CreateObject("TargetB").AddComponent<SphereCollider>();
    // The targets stand 0.3 to either side of the shot, close enough for both to overlap it in the
    // same step and put two reports into one batch.
    a.transform().SetPosition(vec3(-0.3f, 0, 0));
    b.transform().SetPosition(vec3(0.3f, 0, 0));
    GameObject& shot = scene.CreateObject("Shot");
    shot.AddComponent<Rigidbody>().isKinematic = true;
    shot.AddComponent<SphereCollider>().isTrigger = true;
    int impacts = 0, heardAfter = 0;
    // The order of these two components is part of the test: if the counter came first, it would
    // hear the impact before the shot was destroyed.
    shot.AddComponent<SpentOnImpact>(&impacts);
    shot.AddComponent<CountsReports>(&heardAfter);
    app.Frame(0.04f);          // two fixed steps: the second comes before the frame's teardown
    EXPECT_EQ(impacts, 1);     // two targets in one step, one impact
    EXPECT_EQ(heardAfter, 0);  // the component after it on the same object is skipped too
    EXPECT_EQ(aLog.notes, (std::vector<std::string>{"enter:Shot"}));  // heard it arrive, then nothing
    // These frames come after the teardown; the shot's removal must not send TargetA an exit.
    Steps(2);
    EXPECT_EQ(aLog.notes.size(), 1u);
}

TEST_F(PhysicsScene, CollisionBeginReachesBothObjectsFromEachOnesSide) {
    GameObject& ground = scene.CreateObject("Ground");
    // One unit thick and centred at -0.5, so the top face lies at y = 0 and heights below read as
    // heights above ground.
    ground.AddComponent<BoxCollider>().size = vec3(20, 1, 20);
    ground.transform().SetPosition(vec3(0, -0.5f, 0));
    auto& groundLog = ground.AddComponent<Recorder>();
    GameObject& ball = scene.CreateObject("Ball");
    ball.transform().SetPosition(vec3(0, 2, 0));
    auto& rb = ball.AddComponent<Rigidbody>();
    ball.AddComponent<SphereCollider>();
    auto& ballLog = ball.AddComponent<Recorder>();
    // Two seconds: time to drop 1.5 units and settle. The exact lists below hold one hit each, so
    // lying on the ground must not be reported as new hits.
    Steps(100);

    ASSERT_EQ(ballLog.notes, (std::vector<std::string>{"hit:Ground"}));
    ASSERT_EQ(groundLog.notes, (std::vector<std::string>{"hit:Ball"}));
    const Collision& seenByBall = ballLog.collisions[0];
    // The ground has no Rigidbody, so the ball sees a null one; code that handles collisions has
    // to expect that.
    EXPECT_EQ(seenByBall.rigidbody, nullptr);
    EXPECT_EQ(seenByBall.transform, &ground.transform());
    ASSERT_FALSE(seenByBall.contacts.empty());
    EXPECT_GT(seenByBall.contacts[0].normal.y, 0.9f);  // from the ground towards the ball
    // Relative velocity is the other object's minus one's own. The ball falls at -v and the ground
    // is still, so the ball sees 0 - (-v) = +v, and the ground sees -v.
    EXPECT_GT(seenByBall.relativeVelocity.y, 3.0f);
    EXPECT_EQ(seenByBall.contacts[0].thisCollider, ball.GetComponent<SphereCollider>());
    const Collision& seenByGround = groundLog.collisions[0];
    EXPECT_EQ(seenByGround.rigidbody, &rb);
    // The same contact from the other side: the normal is turned round to point at the receiver,
    // here down into the ground.
    EXPECT_LT(seenByGround.contacts[0].normal.y, -0.9f);
    EXPECT_LT(seenByGround.relativeVelocity.y, -3.0f);
    // The body wrote its pose back: resting on the ground.
    EXPECT_NEAR(ball.transform().position().y, 0.5f, 0.05f);
}

TEST_F(PhysicsScene, KinematicMonsterAndDynamicAvatarMeetOncePerContact) {
    GameObject& avatar = scene.CreateObject("Avatar");
    avatar.tag = "Player";
    auto& body = avatar.AddComponent<Rigidbody>();
    // There is no floor in this scene; with gravity on, the avatar would drop below the monster
    // before reaching it.
    body.useGravity = false;
    body.constraints = RigidbodyConstraints::FreezeRotation;
    avatar.AddComponent<CapsuleCollider>();
    avatar.transform().SetPosition(vec3(-3, 1, 0));
    GameObject* hull = nullptr;
    GameObject& monster = Walker("Monster", vec3(0, 1, 0), &hull);
    // Set before the first step, so the larger hull is the one that enters the world.
    hull->GetComponent<SphereCollider>()->radius = 0.5f;
    auto& monsterLog = monster.AddComponent<Recorder>();

    for (int touch = 0; touch < 2; ++touch) {
        avatar.transform().SetPosition(vec3(-3, 1, 0));
        body.SetVelocity(vec3(0));
        // One step at rest at x = -3 lets the old contact end before the next run; without the gap
        // the second touch might not count as new.
        Steps(1);
        body.SetVelocity(vec3(5, 0, 0));  // runs into the monster, which does not budge
        // 40 steps at 5 units a second would cover 4 units and end at x = 1. The monster blocks
        // the way, so the avatar has to stop near x = -1.
        Steps(40);
    }
    ASSERT_EQ(monsterLog.Count("hit:Avatar"), 2);  // the avatar's teleport back ends each contact
    EXPECT_EQ(monsterLog.collisions[0].gameObject->tag, "Player");
    // A kinematic body is not moved by what runs into it, hence the very tight tolerance.
    EXPECT_NEAR(monster.transform().position().x, 0.0f, 1e-5f);
    EXPECT_LT(avatar.transform().position().x, -0.9f);
}

TEST_F(PhysicsScene, LayerMatrixAppliesToReportsAndLayerChangesTakeEffectNextStep) {
    const int bullet = PhysicsLayers::NameToLayer("PlayerBullet");
    const int ally = PhysicsLayers::NameToLayer("PlayerMonster");
    GameObject& shot = scene.CreateObject("Shot");
    shot.layer = bullet;
    shot.AddComponent<Rigidbody>().isKinematic = true;
    shot.AddComponent<SphereCollider>().isTrigger = true;
    auto& shotLog = shot.AddComponent<Recorder>();
    GameObject& other = scene.CreateObject("OtherShot");
    other.layer = bullet;
    other.AddComponent<SphereCollider>();
    // Both spheres overlap at the origin, but the default matrix keeps this layer from meeting
    // itself, so two steps pass in silence.
    Steps(2);
    EXPECT_TRUE(shotLog.notes.empty());
    other.layer = ally;  // an ally's shot is spent on an ally
    Steps(1);
    EXPECT_EQ(shotLog.notes, (std::vector<std::string>{"enter:OtherShot"}));
    PhysicsLayers::IgnoreLayerCollision(bullet, ally);
    Steps(1);
    EXPECT_EQ(shotLog.notes.back(), "exit:OtherShot");
}

TEST_F(PhysicsScene, RaycastsHitOrIgnoreTriggersAndFollowMovedObjects) {
    Zone("Zone", vec3(0, 0, 5));
    GameObject& slot = scene.CreateObject("Slot");
    slot.layer = PhysicsLayers::NameToLayer("GridSlot");
    slot.transform().SetPosition(vec3(0, 0, 10));
    slot.AddComponent<BoxCollider>().isTrigger = true;
    GameObject* hull = nullptr;
    GameObject& walker = Walker("Walker", vec3(0, 0, 8), &hull);
    GameObject& ignored = scene.CreateObject("Ignored");
    ignored.layer = PhysicsLayers::NameToLayer("Ignore Raycast");
    ignored.AddComponent<SphereCollider>();
    ignored.transform().SetPosition(vec3(0, 0, 2));
    // Brings the new colliders into the world at their final poses before the first query.
    Steps(1);

    const Ray ray{vec3(0), vec3(0, 0, 1)};
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(ray, hit));  // triggers are hit by default
    EXPECT_EQ(hit.collider->gameObject().name(), "Zone");
    // The zone is 2 deep and centred at z = 5, so its near face is at 4. The sphere at z = 2 is
    // closer, but its layer is not in the default mask.
    EXPECT_NEAR(hit.distance, 4.0f, 1e-3f);
    ASSERT_TRUE(physics.Raycast(ray, hit, 100, PhysicsLayers::DefaultRaycastLayers(), QueryTriggerInteraction::Ignore));
    EXPECT_EQ(hit.collider->gameObject().name(), "WalkerHull");
    // The collider is the hull's, while transform() gives the object that owns the body, here the
    // parent.
    EXPECT_EQ(hit.transform(), &walker.transform());
    EXPECT_EQ(hit.rigidbody(), walker.GetComponent<Rigidbody>());
    // Changes the default for queries that pass no trigger mode; the Collide and Ignore arguments
    // override it. It stays false to the end of this test.
    physics.queriesHitTriggers = false;
    ASSERT_TRUE(physics.Raycast(ray, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "WalkerHull");
    ASSERT_TRUE(physics.Raycast(ray, hit, 40, PhysicsLayers::GetMask({"GridSlot"}), QueryTriggerInteraction::Collide));
    EXPECT_EQ(hit.collider->gameObject().name(), "Slot");
    // The slot's near face is at 9.5, so a ray of length 9 falls short although layer and trigger
    // mode both fit.
    EXPECT_FALSE(
        physics.Raycast(ray, hit, 9.0f, PhysicsLayers::GetMask({"GridSlot"}), QueryTriggerInteraction::Collide));

    const auto all =
        physics.RaycastAll(ray, PhysicsSystem::kInfinity, LayerMask::Everything(), QueryTriggerInteraction::Collide);
    std::vector<std::string> names;
    for (auto& h : all) names.push_back(h.collider->gameObject().name());
    // Nearest first, at about 1.5, 4, 7.75 and 9.5. The full mask also lets in the object that
    // default raycasts skip.
    EXPECT_EQ(names, (std::vector<std::string>{"Ignored", "Zone", "WalkerHull", "Slot"}));

    // Moved in a frame without a fixed step: the next frame's first query reads the new pose.
    walker.transform().SetPosition(vec3(0, 0, 3));
    app.Frame(0.001f);
    ASSERT_TRUE(physics.Raycast(ray, hit));
    EXPECT_EQ(hit.collider->gameObject().name(), "WalkerHull");
    // The walker's centre is at 3 and its hull has radius 0.25, so the ray meets it at 2.75. At
    // the old pose it would be 7.75.
    EXPECT_NEAR(hit.distance, 2.75f, 1e-3f);

    // The sphere spans z 2.6 to 3.4: the ignored sphere ends at 2.5 and the zone starts at 4, so
    // only the hull is in reach.
    const auto near = physics.OverlapSphere(vec3(0, 0, 3), 0.4f);
    ASSERT_EQ(near.size(), 1u);
    EXPECT_EQ(near[0], hull->GetComponent<SphereCollider>());
}

TEST_F(PhysicsScene, BadCollidersAreLeftOutWithOneLineAndComeBackWhenFixed) {
    auto mesh = std::make_shared<TriangleMesh>();
    // Two vertices and no indices: a mesh that exists but has nothing to collide with.
    mesh->vertices = {{0, 0, 0}, {1, 0, 0}};
    // Each case builds one broken collider, names the message and level it must log, and repairs
    // the same collider in place. A radius of zero is a Warning; negative sizes and an empty mesh
    // are Errors.
    const struct {
        const char* name;
        std::function<Collider&(GameObject&)> make;
        const char* message;
        LogLevel level;
        std::function<void(Collider&)> fix;
    } cases[] = {
        {"Orb",
         [](GameObject& g) -> Collider& {
             auto& c = g.AddComponent<SphereCollider>();
             c.radius = 0;
             return c;
         },
         "SphereCollider on /Orb: radius is 0", LogLevel::Warning,
         [](Collider& c) { static_cast<SphereCollider&>(c).radius = 1; }},
        {"Crate",
         [](GameObject& g) -> Collider& {
             auto& c = g.AddComponent<BoxCollider>();
             c.size = vec3(1, -1, 1);
             return c;
         },
         "BoxCollider on /Crate: size is (1, -1, 1)", LogLevel::Error,
         [](Collider& c) { static_cast<BoxCollider&>(c).size = vec3(1); }},
        {"Pill",
         [](GameObject& g) -> Collider& {
             auto& c = g.AddComponent<CapsuleCollider>();
             c.radius = -0.5f;
             return c;
         },
         "CapsuleCollider on /Pill: radius is -0.5", LogLevel::Error,
         [](Collider& c) { static_cast<CapsuleCollider&>(c).radius = 0.5f; }},
        {"Rock",
         [&](GameObject& g) -> Collider& {
             auto& c = g.AddComponent<MeshCollider>();
             c.sharedMesh = mesh;
             return c;
         },
         "MeshCollider on /Rock: the mesh has no triangles", LogLevel::Error,
         [](Collider& c) {
             auto ok = std::make_shared<TriangleMesh>();
             // Three corners and one index triple, the smallest mesh that has a triangle.
             ok->vertices = {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}};
             ok->indices = {0, 1, 2};
             static_cast<MeshCollider&>(c).sharedMesh = ok;
         }},
    };
    // Objects from earlier cases stay inside this zone, so the counts below go by name, which
    // differs from case to case.
    GameObject& zone = Zone("Zone", vec3(0), vec3(4));
    auto& zoneLog = zone.AddComponent<Recorder>();
    for (const auto& c : cases) {
        LogCapture log;
        GameObject& g = scene.CreateObject(c.name);
        g.AddComponent<Rigidbody>().isKinematic = true;
        Collider& collider = c.make(g);
        // Three steps with the same fault: the check for a count of 1 fails if the line is logged
        // once per step.
        Steps(3);
        EXPECT_EQ(log.Count(c.message), 1) << c.name;
        EXPECT_TRUE(log.Contains(c.level, "the collider is left out")) << c.name;
        EXPECT_FALSE(collider.IsInWorld()) << c.name;
        EXPECT_FALSE(collider.Problem().empty());
        EXPECT_EQ(zoneLog.Count(std::string("enter:") + c.name), 0);

        // Only the field is written, with no call to tell the physics; the next step has to notice
        // the change, bring the collider in and report its enter.
        c.fix(collider);
        Steps(1);
        EXPECT_TRUE(collider.IsInWorld()) << c.name;
        EXPECT_EQ(zoneLog.Count(std::string("enter:") + c.name), 1) << c.name;
        // Counted again after the repair, so that putting the collider back does not log the old
        // fault a second time.
        EXPECT_EQ(log.Count(c.message), 1) << c.name;
    }
}

TEST_F(PhysicsScene, ABlastSphereSwitchedOffByRadiusZeroHurtsNobodyAndIsReportedOnce) {
    GameObject& avatar = Walker("Avatar", vec3(0));
    auto& avatarLog = avatar.AddComponent<Recorder>();
    GameObject& blast = scene.CreateObject("Blast");
    auto& sphere = blast.AddComponent<SphereCollider>();
    sphere.isTrigger = true;
    LogCapture log;
    // Set before the first step, so the sphere starts out switched off and its single warning
    // falls inside the capture.
    sphere.radius = 0;
    for (int attack = 0; attack < 3; ++attack) {
        Steps(2);
        sphere.radius = 3;
        Steps(2);
        sphere.radius = 0;
    }
    // The last attack ends by setting the radius to 0 after its steps, so the third exit needs
    // these steps to arrive.
    Steps(2);
    EXPECT_EQ(avatarLog.Count("enter:Blast"), 3);
    EXPECT_EQ(avatarLog.Count("exit:Blast"), 3);
    // The radius is 0 in four separate periods, at the start and after each of three attacks, yet
    // the warning may appear just once.
    EXPECT_EQ(log.Count("SphereCollider on /Blast: radius is 0; the collider is left out"), 1);
}

TEST_F(PhysicsScene, DynamicBodiesTeleportWhenMovedByHandAndKinematicOnesPush) {
    GameObject& ground = scene.CreateObject("Ground");
    ground.AddComponent<BoxCollider>().size = vec3(40, 1, 40);
    ground.transform().SetPosition(vec3(0, -0.5f, 0));
    GameObject& crate = scene.CreateObject("Crate");
    crate.transform().SetPosition(vec3(0, 0.5f, 0));
    auto& crateBody = crate.AddComponent<Rigidbody>();
    crate.AddComponent<BoxCollider>();
    Steps(10);
    // Writing the transform of a dynamic body must carry the body along. Otherwise the step would
    // write the old pose back and the crate would return to x = 0.
    crate.transform().SetPosition(vec3(5, 0.5f, 0));
    Steps(1);
    EXPECT_NEAR(crate.transform().position().x, 5.0f, 0.01f);
    EXPECT_NEAR(crateBody.position().x, 5.0f, 0.01f);

    GameObject& pusher = scene.CreateObject("Pusher");
    pusher.transform().SetPosition(vec3(3, 0.5f, 0));
    auto& pusherBody = pusher.AddComponent<Rigidbody>();
    pusherBody.isKinematic = true;
    pusher.AddComponent<BoxCollider>();
    for (int i = 0; i < 50; ++i) {
        // Moves 0.05 per step of 0.02 s, which is the 2.5 units a second checked below. The last i
        // is 49, so the pusher ends at 3 + 2.45 = 5.45.
        pusherBody.MovePosition(vec3(3 + 0.05f * i, 0.5f, 0));
        Steps(1);
    }
    EXPECT_NEAR(pusher.transform().position().x, 5.45f, 1e-4f);
    // The boxes are one unit wide, so a crate touching the pusher is centred at about 6.45; 6.2
    // leaves room for slight overlap.
    EXPECT_GT(crate.transform().position().x, 6.2f);  // shoved ahead of the pusher
    EXPECT_NEAR(pusherBody.velocity().x, 2.5f, 0.01f);
}

TEST_F(PhysicsScene, ColliderAddedAfterItsBodyMovedSitsWhereItsObjectIs) {
    GameObject& g = scene.CreateObject("Late");
    g.AddComponent<Rigidbody>().isKinematic = true;
    g.transform().SetPosition(vec3(0, 0, 6));  // after the body entered the world
    g.AddComponent<SphereCollider>();
    GameObject* hull = nullptr;
    Walker("Walker", vec3(10, 0, 0), &hull);
    hull->transform().SetLocalPosition(vec3(0, 0, 3));  // a collider on a child, moved later
    Steps(1);
    RaycastHit hit;
    ASSERT_TRUE(physics.Raycast(Ray{vec3(0, 0, 0), vec3(0, 0, 1)}, hit));
    // The sphere has radius 0.5 and its object stands at z = 6, so the hit is at 5.5. A collider
    // placed by the body's first pose would sit around the ray's origin.
    EXPECT_NEAR(hit.distance, 5.5f, 1e-3f);
    ASSERT_TRUE(physics.Raycast(Ray{vec3(10, 0, 0), vec3(0, 0, 1)}, hit));
    // The hull is 3 ahead of its parent with radius 0.25, giving 2.75: the child's own offset
    // counts, not just the body's pose.
    EXPECT_NEAR(hit.distance, 2.75f, 1e-3f);
}

namespace {
// What a zone thinks is inside it, from its enter and exit reports alone.
struct Occupancy : Component {
    std::map<std::string, int> inside;  // enters minus exits, per object
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider& other) override {
        ++inside[other.gameObject().name()];
        ++enters;
    }
    void OnTriggerExit(Collider& other) override {
        // Only a count of exactly zero is erased. A second enter leaves 2 and an exit without an
        // enter leaves -1, and both stay in the map for Balanced to find.
        if (--inside[other.gameObject().name()] == 0) inside.erase(other.gameObject().name());
        ++exits;
    }
    // Everyone inside entered exactly once more than they left.
    bool Balanced() const {
        // An empty map passes as well, so the tests check the number of occupants beside it.
        return std::all_of(inside.begin(), inside.end(), [](const auto& kv) { return kv.second == 1; });
    }
};
}  // namespace

TEST_F(PhysicsScene, ZoneOccupancyStaysTrueThroughSwitchesFlipsAndSleep) {
    struct Parts {
        GameObject* zone;
        BoxCollider* box;
        GameObject* walker;
        GameObject* hull;
    };
    // Each case makes one change, states how many occupants the zone should then count, and undoes
    // it; the last two have nothing to undo.
    const struct {
        const char* name;
        std::function<void(Parts&)> change;
        size_t during;  // occupants after the change
        std::function<void(Parts&)> undo;
    } cases[] = {
        {"the zone's own collider switched off", [](Parts& p) { p.box->SetEnabled(false); }, 0,
         [](Parts& p) { p.box->SetEnabled(true); }},
        {"the body's component disabled", [](Parts& p) { p.walker->GetComponent<Rigidbody>()->SetEnabled(false); }, 0,
         [](Parts& p) { p.walker->GetComponent<Rigidbody>()->SetEnabled(true); }},
        {"the zone's isTrigger flipped", [](Parts& p) { p.box->isTrigger = false; }, 0,
         [](Parts& p) { p.box->isTrigger = true; }},
        {"the walker's hull off and on within one frame",
         [](Parts& p) {
             // Both calls come between two frames, so the next step finds the hull active again.
             // Whether or not an exit and enter are sent, the count must come out at 1.
             p.hull->SetActive(false);
             p.hull->SetActive(true);
         },
         1, [](Parts&) {}},
        {"the walker off and on within one frame",
         [](Parts& p) {
             p.walker->SetActive(false);
             p.walker->SetActive(true);
         },
         1, [](Parts&) {}},
    };
    float x = 0.0f;
    for (const auto& c : cases) {
        // Each case gets its own spot, 20 units from the last, well clear of the scene built at
        // the origin further down.
        x += 20.0f;
        Parts p;
        p.zone = &Zone("Zone", vec3(x, 0, 0));
        p.box = p.zone->GetComponent<BoxCollider>();
        auto& seen = p.zone->AddComponent<Occupancy>();
        p.walker = &Walker("Walker", vec3(x, 0, 0), &p.hull);
        Steps(2);
        ASSERT_EQ(seen.inside.size(), 1u) << c.name;

        c.change(p);
        Steps(2);
        EXPECT_EQ(seen.inside.size(), c.during) << c.name;
        // The number of occupants alone would miss a walker that was entered twice, as it is still
        // one key in the map.
        EXPECT_TRUE(seen.Balanced()) << c.name;
        c.undo(p);
        Steps(2);
        EXPECT_EQ(seen.inside.size(), 1u) << c.name;
        EXPECT_TRUE(seen.Balanced()) << c.name;
        EXPECT_EQ(seen.enters - seen.exits, 1) << c.name;
        // Looks at the world's own pairs too, so a stale pair left by the switching shows even if
        // the reports add up.
        EXPECT_EQ(physics.world().TouchingPairCount(), 1u) << c.name;
        scene.Destroy(*p.zone);
        scene.Destroy(*p.walker);
        // Destroy is carried out by the frame, so this step clears the scene; without it the pair
        // count of the next case would include this one.
        Steps(1);
    }

    // A body that comes to rest inside stays inside while it sleeps.
    GameObject& ground = scene.CreateObject("Ground");
    ground.AddComponent<BoxCollider>().size = vec3(10, 1, 10);
    ground.transform().SetPosition(vec3(0, -0.5f, 0));
    GameObject& zone = Zone("Zone", vec3(0, 1, 0));
    auto& seen = zone.AddComponent<Occupancy>();
    GameObject& crate = scene.CreateObject("Crate");
    crate.transform().SetPosition(vec3(0, 1.5f, 0));
    auto& body = crate.AddComponent<Rigidbody>();
    crate.AddComponent<BoxCollider>();
    // Four seconds to fall and go to sleep. The zone spans y 0 to 2 and the crate's centre goes
    // from 1.5 to 0.5, so it has no reason to leave.
    Steps(200);
    EXPECT_TRUE(body.IsSleeping());
    EXPECT_EQ(seen.inside.size(), 1u);
    // Falling asleep must not look like leaving: no exit, and no second enter either.
    EXPECT_EQ(seen.exits, 0);
    EXPECT_EQ(seen.enters, 1);
}

namespace {
// Gives the zone a component that hears triggers but has no stay handler, so at first nobody
// listens for stays.
struct EntersOnly : Component {
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};
struct CountsStays : Component {
    int stays = 0;
    void OnTriggerStay(Collider&) override { ++stays; }
};
}  // namespace

TEST_F(PhysicsScene, StaysReachAListenerAddedLaterAndSurviveSwitchingOffAndOn) {
    GameObject& zone = Zone("Zone", vec3(0));
    auto& enters = zone.AddComponent<EntersOnly>();
    GameObject& walker = Walker("Walker", vec3(0));
    Steps(3);  // stays were made once, heard by nobody, and stopped
    EXPECT_EQ(enters.enters, 1);
    // Added while the walker is already inside. No new enter will come, so the stays have to start
    // again for the existing overlap.
    auto& stays = zone.AddComponent<CountsStays>();
    Steps(3);
    // Two out of three steps are enough, which allows the new listener to miss the first.
    EXPECT_GE(stays.stays, 2);
    // Both sides switched off and on: the zone's listener still hears every step.
    zone.SetActive(false);
    walker.SetActive(false);
    Steps(1);
    zone.SetActive(true);
    walker.SetActive(true);
    // Reset once both are active again, so only stays from the new overlap are counted.
    stays.stays = 0;
    Steps(4);
    EXPECT_EQ(enters.enters, 2);
    // Of the four steps, the first brings the enter and the other three a stay each.
    EXPECT_GE(stays.stays, 3);
    // A walker with a stay listener of its own hears them though the zone no longer listens.
    scene.Destroy(stays);
    // Sits on the parent that owns the body, not on the hull, so the stays must reach it by way of
    // the body.
    auto& walkerStays = walker.AddComponent<CountsStays>();
    Steps(3);
    EXPECT_GE(walkerStays.stays, 2);
}

TEST_F(PhysicsScene, ASleepingBodysColliderMovedByHandIsFoundWhereItNowIs) {
    GameObject& ground = scene.CreateObject("Ground");
    ground.AddComponent<BoxCollider>().size = vec3(40, 1, 40);
    ground.transform().SetPosition(vec3(0, -0.5f, 0));
    GameObject& cart = scene.CreateObject("Cart");
    cart.transform().SetPosition(vec3(0, 0.5f, 0));
    // With rotation frozen the cart cannot tip, so the flag's local x offset stays an offset along
    // the world's x axis.
    cart.AddComponent<Rigidbody>().constraints = RigidbodyConstraints::FreezeRotation;
    cart.AddComponent<BoxCollider>();
    GameObject& flag = scene.CreateObject("Flag", &cart.transform());
    // The flag has no body of its own; its collider belongs to the cart's, and so goes to sleep
    // with it.
    flag.AddComponent<SphereCollider>().radius = 0.25f;
    GameObject& zone = Zone("Zone", vec3(8, 0.5f, 0));
    auto& zoneLog = zone.AddComponent<Recorder>();
    Steps(150);
    // The case only means something if the body really sleeps, since an awake one is updated
    // anyway.
    ASSERT_TRUE(cart.GetComponent<Rigidbody>()->IsSleeping());
    // Lands at world (8, 0.5, 0), the centre of the zone, while the cart stays at the origin. If a
    // sleeping body's colliders were passed over, the flag would still be looked for near the cart
    // and no enter would come.
    flag.transform().SetLocalPosition(vec3(8, 0, 0));  // far out of the body's old box
    Steps(1);
    EXPECT_EQ(zoneLog.Count("enter:Flag"), 1);
}
