/*
 * Runs navigation through the scene: agents and obstacles are components, and App::Frame steps
 * them together with game code and tweens. Each test builds the mesh first, adds objects and then
 * runs frames until a condition holds or time is up. The checks follow the data both ways, from
 * the agent to its object's transform and from outside changes of the transform back to the agent.
 * They also cover enabling, disabling, destroying and switching off objects, each of which must be
 * mirrored in the agent crowd or the mesh.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "app/app.h"
#include "core/log.h"
#include "core/time.h"
#include "nav/nav_mesh_agent.h"
#include "nav/nav_mesh_obstacle.h"
#include "nav/nav_system.h"
#include "scene/scene.h"
#include "tween/tween.h"

using namespace eng;

namespace {

// The same field as the world tests: a wall along x = 0 with a gap at z in [-1.5, 1.5].
NavMeshGeometry WalledField() {
    // AddBox takes a centre and half extents: -5.75 and 4.25 give z from -10 to -1.5, and the
    // second box mirrors it. Both are 1 m thick and 2 m high.
    NavMeshGeometry g;
    g.AddQuad({-20, 0, -10}, {20, 0, -10}, {20, 0, 10}, {-20, 0, 10});
    g.AddBox({0, 1.0f, -5.75f}, {0.5f, 1.0f, 4.25f});
    g.AddBox({0, 1.0f, 5.75f}, {0.5f, 1.0f, 4.25f});
    return g;
}

// The mesh is built in the constructor, so an agent added by a test can join it at once.
struct NavScene : ::testing::Test {
    NavScene() {
        // The clock is static and would otherwise carry its time over from the test before.
        Time::Reset();
        NavMeshBuildSettings s;
        s.cellSize = 0.2f;
        s.tileSize = 32;
        // An ASSERT returns from its function, which a constructor does not allow, so a failed
        // build is recorded with EXPECT.
        EXPECT_TRUE(nav().BuildNavMesh(WalledField(), s).ok);
    }
    NavSystem& nav() { return scene.GetSystem<NavSystem>(); }
    NavMeshAgent& Monster(const char* name, const vec3& at, Transform* parent = nullptr) {
        GameObject& g = scene.CreateObject(name, parent);
        // The position has to be set before the component is added, because the agent looks for
        // the mesh where the object stands at that moment.
        g.transform().SetPosition(at);
        return g.AddComponent<NavMeshAgent>();
    }
    // Runs frames until `done` holds or `seconds` pass; true if it held.
    bool RunUntil(float seconds, const std::function<bool()>& done = {}) {
        // The condition is tested after a frame, so at least one frame runs. Without a condition
        // the full time passes and the result is false, which callers then ignore.
        for (float t = 0; t < seconds; t += kDt) {
            app.Frame(kDt);
            if (done && done()) return true;
        }
        return false;
    }
    static constexpr float kDt = 1.0f / 60.0f;
    // The app is built on this scene, so the scene is declared first and destroyed last.
    Scene scene{"Nav"};
    App app{scene};
};

// Distance on the ground plane; a hop or the small height error of the mesh does not count.
float Flat(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

// Game code that moves an agent's object every frame or every fixed step.
struct Mover : Component {
    // Either function may be left empty. What they capture by reference must live as long as
    // frames are run.
    std::function<void(Transform&)> everyFrame, everyFixedStep;
    void Update() override {
        if (everyFrame) everyFrame(transform());
    }
    void FixedUpdate() override {
        if (everyFixedStep) everyFixedStep(transform());
    }
};

}  // namespace

TEST_F(NavScene, AgentWalksItsObjectToTheDestinationFacingTheWay) {
    // Start and goal both lie at z = 5, where the wall blocks the straight line, so the way leads
    // through the gap.
    NavMeshAgent& agent = Monster("Pompom", {-10, 0, 5});
    agent.stoppingDistance = 0.5f;
    ASSERT_TRUE(agent.isOnNavMesh());
    ASSERT_TRUE(agent.SetDestination({10, 0, 5}));
    RunUntil(1.0f);
    const Transform& t = agent.transform();
    EXPECT_GT(t.position().x, -9.0f) << "the object moves with the agent";
    // A forward x above 0.7 means within about 45 degrees of east.
    EXPECT_GT(t.forward().x, 0.7f) << "it turns to face east, where it walks";
    EXPECT_NEAR(t.position().y, 0.0f, 0.15f) << "it stands on the ground";

    ASSERT_TRUE(RunUntil(20, [&] { return agent.reachedDestination(); }));
    // The destination counts as reached as soon as the agent is in range, while it may still be
    // moving; this second lets it halt.
    RunUntil(1.0f);
    // The stopping distance of 0.5 plus 0.05 of slack.
    EXPECT_LE(Flat(t.position(), {10, 0, 5}), 0.55f);
    EXPECT_FALSE(agent.hasPath());
}

TEST_F(NavScene, MovesByOthersCarryTheAgentAndDesignerChangesApply) {
    NavMeshAgent& agent = Monster("Slime", {-10, 0, -5});
    ASSERT_TRUE(agent.SetDestination({-10, 0, 5}));
    RunUntil(0.5f);
    // A dash tween (or a parent) moves the object; the agent goes along and walks on from there.
    agent.transform().SetPosition({5, 0, -5});
    RunUntil(0.1f);
    // The old place was at x = -10. Staying near 5 shows that the agent took over the new position
    // and did not pull its object back.
    EXPECT_GT(agent.transform().position().x, 4.5f);
    // The jump may cause a new path request, so a path that is still being computed counts as
    // well.
    EXPECT_TRUE(agent.hasPath() || agent.pathPending());

    // The field is changed in the middle of a walk with no further call, and the walk has to heed
    // it.
    agent.speed = 0.0f;
    const vec3 held = agent.transform().position();
    RunUntil(1.5f);  // it brakes, then stands
    const vec3 braked = agent.transform().position();
    RunUntil(1.0f);
    EXPECT_LT(Flat(agent.transform().position(), braked), 0.01f);
    // It rolled on a little after the change, so it braked and did not freeze on the spot.
    EXPECT_GT(Flat(braked, held), 0.0f);
    agent.speed = 6.0f;
    ASSERT_TRUE(RunUntil(10, [&] { return agent.reachedDestination(); }));
}

TEST_F(NavScene, DisabledAgentIsOffTheMeshAndStartsAfreshWhereItsObjectStands) {
    LogCapture log;
    GameObject& team = scene.CreateObject("TeamGrid");
    NavMeshAgent& agent = Monster("Fennominion", {-10, 0, 0}, &team.transform());
    ASSERT_TRUE(agent.SetDestination({10, 0, 0}));
    // Set so that the check after enabling can show that the stop flag is not carried over.
    agent.SetIsStopped(true);
    RunUntil(0.2f);

    agent.SetEnabled(false);
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({5, 0, 0}));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "NavMeshAgent : /TeamGrid/Fennominion is not enabled"));
    // A disabled agent gives up its place in the crowd; it is not merely held still.
    EXPECT_EQ(nav().world().AgentCount(), 0);

    agent.transform().SetPosition({8, 0, 3});  // back to its cell, then on again
    agent.SetEnabled(true);
    EXPECT_TRUE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.isStopped());
    // The destination from before the disabling is gone as well, so the agent stays where its
    // object was put.
    EXPECT_FALSE(agent.hasPath());
    RunUntil(0.2f);
    EXPECT_LT(Flat(agent.transform().position(), {8, 0, 3}), 0.01f);

    // Deactivating the object takes the agent off the mesh too.
    team.SetActive(false);
    // The agent sits on a child, so the change has to reach it through the parent.
    EXPECT_EQ(nav().world().AgentCount(), 0);
    team.SetActive(true);
    EXPECT_TRUE(agent.isOnNavMesh());
}

TEST_F(NavScene, AgentEnabledOffTheMeshLogsItsObjectAndStaysPut) {
    // The capture must exist before the agent does, as the warning comes while the component is
    // being added.
    LogCapture log;
    GameObject& zone = scene.CreateObject("Zone1_Forest");
    NavMeshAgent& agent = Monster("Slime", {100, 0, 100}, &zone.transform());
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning,
                     "NavMeshAgent : /Zone1_Forest/Slime is not on the navigation mesh at (100.00, 0.00, 100.00)"));
    EXPECT_FALSE(agent.isOnNavMesh());
    EXPECT_FALSE(agent.SetDestination({0, 0, 5}));
    RunUntil(0.5f);
    // An exact comparison is possible because an agent off the mesh leaves the transform alone.
    EXPECT_EQ(agent.transform().position(), vec3(100, 0, 100));

    // Warped onto the mesh it walks.
    ASSERT_TRUE(agent.Warp({5, 0, 5}));
    // Warp moves the object along with the agent, without waiting for a frame.
    EXPECT_LT(Flat(agent.transform().position(), {5, 0, 5}), 0.01f);
    EXPECT_TRUE(agent.SetDestination({10, 0, 5}));
    EXPECT_TRUE(RunUntil(5, [&] { return agent.reachedDestination(); }));
}

TEST_F(NavScene, ZoneBarrierOpensWhenItsObjectIsSwitchedOff) {
    GameObject& barrier = scene.CreateObject("UnlockZoneCondition");
    barrier.transform().SetPosition({0, 0.5f, 0});
    NavMeshObstacle& wall = barrier.AddComponent<NavMeshObstacle>();
    // These are full sizes, not halves: 3.2 m in z covers the 3 m gap and reaches 0.1 m into the
    // wall on either side.
    wall.size = {1.2f, 2.0f, 3.2f};
    // The obstacle reports its cut as soon as it is added, before any frame.
    EXPECT_TRUE(wall.isCut());

    NavMeshAgent& agent = Monster("Pompom", {-10, 0, 0});
    ASSERT_TRUE(agent.SetDestination({10, 0, 0}));
    EXPECT_FALSE(RunUntil(6, [&] { return agent.reachedDestination(); }));
    // The agent has walked towards the barrier but is still on its own side of the wall.
    EXPECT_LT(agent.transform().position().x, 0.0f);

    barrier.SetActive(false);  // the boss is beaten
    EXPECT_FALSE(wall.isCut());
    // No new destination is given: the agent finds the opened way from its old request.
    ASSERT_TRUE(RunUntil(10, [&] { return agent.reachedDestination(); }));
    EXPECT_GT(agent.transform().position().x, 9.0f);

    // Switched on again and moved out into the field, it is cut where it now stands.
    barrier.SetActive(true);
    barrier.transform().SetPosition({10, 0.5f, -5});
    // A few frames are needed for the cut to move with the object.
    RunUntil(0.05f);
    // The old place in the gap must be walkable again, so the cut was moved and not copied.
    EXPECT_TRUE(nav().IsOnMesh({0, 0, 0}));
    EXPECT_FALSE(nav().IsOnMesh({10, 0, -5}));
}

TEST_F(NavScene, DestroyedAgentsLeaveTheCrowd) {
    NavMeshAgent& a = Monster("A", {-10, 0, 0});
    Monster("B", {-10, 0, 3});
    ASSERT_TRUE(a.SetDestination({10, 0, 0}));
    RunUntil(0.2f);
    scene.Destroy(a.gameObject());
    RunUntil(0.2f);
    // B alone is left, so the destroyed object took its agent out without an explicit disable.
    EXPECT_EQ(nav().world().AgentCount(), 1);
}

// Moves made every frame by someone else (a hop, a parent, a tween, a follow step) carry the
// agent along in place: it keeps its velocity and path and walks at its own pace under them.
TEST_F(NavScene, AgentMovedFromOutsideEveryFrameWalksOnAtItsPace) {
    enum class Outside { None, HopInCode, DriftingParent, YoyoHopTween, StrafeStepInCode };
    struct Case {
        const char* name;
        Outside outside;
        float lowestTopHeight;  // the hop must still show above the ground
    };
    // The plain walk must come first, because its time is the measure for the others.
    const Case cases[] = {
        {"plain", Outside::None, 0.0f},
        {"hop set by code every frame", Outside::HopInCode, 0.25f},
        {"parent drifting sideways", Outside::DriftingParent, 0.0f},
        {"yoyo hop tween", Outside::YoyoHopTween, 0.25f},
        {"code easing it 0.2 of the way to a strafe lane each fixed step", Outside::StrafeStepInCode, 0.0f},
    };
    // Both points lie east of the wall, 12 m apart on open ground, so the walking time depends on
    // pace and not on a detour.
    const vec3 start{3, 0, 4}, goal{15, 0, 4};
    float plainSeconds = 0.0f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own scene and app, so that no agent, tween or drifted parent reaches
        // the next one.
        Scene s{"Walk"};
        App a{s};
        Time::Reset();
        NavMeshBuildSettings bs;
        bs.cellSize = 0.2f;
        bs.tileSize = 32;
        ASSERT_TRUE(s.GetSystem<NavSystem>().BuildNavMesh(WalledField(), bs).ok);
        GameObject& parent = s.CreateObject("Zone");
        GameObject& monster = s.CreateObject("Slime", &parent.transform());
        monster.transform().SetPosition(start);
        NavMeshAgent& agent = monster.AddComponent<NavMeshAgent>();
        Mover& mover = monster.AddComponent<Mover>();
        // The hop and strafe functions hold a reference to this, so they see it advance as the
        // loop runs.
        float clock = 0.0f;
        switch (c.outside) {
            case Outside::None: break;
            case Outside::HopInCode:
                mover.everyFrame = [&](Transform& t) {
                    const vec3 p = t.position();
                    // Height alone is overwritten; x and z are handed back as read. The hop peaks
                    // at 0.3 m, first at pi / 18, about 0.17 s, and then about every 0.35 s.
                    t.SetPosition({p.x, 0.3f * std::abs(std::sin(clock * 9.0f)), p.z});
                };
                break;
            case Outside::DriftingParent:
                // The monster's world position shifts by 0.4 m a second while its local position
                // is not written by this code.
                mover.everyFrame = [&](Transform&) { parent.transform().Translate({0, 0, 0.4f * kDt}); };
                break;
            case Outside::YoyoHopTween:
                // Up in 0.2 s and down in 0.2 s without end, running as a tween beside the agent's
                // own writes to the transform.
                DOLocalMoveY(monster.transform(), 0.3f, 0.2f).SetLoops(-1, LoopType::Yoyo);
                break;
            case Outside::StrafeStepInCode:
                mover.everyFixedStep = [&](Transform& t) {
                    const vec3 p = t.position();
                    // The lane changes sides every 0.4 s: at 0.3 s it is z = 5, at 0.5 s it is z =
                    // 3.
                    const float lane = std::fmod(clock, 0.8f) < 0.4f ? goal.z + 1.0f : goal.z - 1.0f;
                    // The target has the object's own x and y, so the step pulls in z and leaves
                    // the progress towards the goal alone.
                    t.SetPosition(p + 0.2f * (vec3(p.x, p.y, lane) - p));
                };
                break;
        }
        ASSERT_TRUE(agent.SetDestination(goal));
        float seconds = 0.0f, top = 0.0f;
        bool reached = false;
        while (!reached && seconds < 30.0f) {
            a.Frame(kDt);
            seconds += kDt;
            clock += kDt;
            // The highest point over the walk proves that the hop was not flattened by the agent
            // holding its object to the ground.
            top = std::max(top, agent.transform().position().y);
            reached = Flat(agent.transform().position(), goal) <= 0.5f;  // the strafe never lets it stand
        }
        EXPECT_TRUE(reached) << "at x " << agent.transform().position().x << " after " << seconds << " s";
        // A walk that ran out of time has no duration to compare.
        if (!reached) continue;
        EXPECT_TRUE(agent.isOnNavMesh());
        // The others may take a fifth longer: a plain walk of 4 s would allow 4.8 s.
        if (c.outside == Outside::None)
            plainSeconds = seconds;
        else
            EXPECT_LE(seconds, 1.2f * plainSeconds) << "the plain walk takes " << plainSeconds << " s";
        // 0.25 rather than the full 0.3, as frames can fall on either side of a peak.
        EXPECT_GE(top, c.lowestTopHeight);
    }
}
