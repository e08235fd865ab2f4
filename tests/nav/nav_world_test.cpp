/*
 * Drives NavWorld directly, without a scene: geometry goes into Build, agents and obstacles are
 * added by id, and Update moves time on. Queries read the mesh as it stands, so a new or removed
 * obstacle shows up after the next Update. The first part covers queries, paths, agents and
 * obstacles on a field with a wall and a gap; the second covers the cache file, from plain reuse
 * to rebuilt tiles and damaged bytes. Cache tests use a new world for each build, so that what is
 * reused must come from the file.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>

#include "core/log.h"
#include "nav/nav_internal.h"
#include "nav/nav_world.h"
#include "support/temp_folder.h"

using namespace eng;

namespace {

// A 40 x 20 field split by a wall along x = 0 with a 3 m gap at z in [-1.5, 1.5].
NavMeshGeometry WalledField(float wallX = 0.0f) {
    // The ground stays in place and wallX moves both wall pieces, and with them the gap.
    NavMeshGeometry g;
    g.AddQuad({-20, 0, -10}, {20, 0, -10}, {20, 0, 10}, {-20, 0, 10});
    g.AddBox({wallX, 1.0f, -5.75f}, {0.5f, 1.0f, 4.25f});
    g.AddBox({wallX, 1.0f, 5.75f}, {0.5f, 1.0f, 4.25f});
    return g;
}

// A tile measures 32 * 0.2 = 6.4 m, small enough for the field to span many of them.
NavMeshBuildSettings TestSettings() {
    NavMeshBuildSettings s;
    s.cellSize = 0.2f;
    s.tileSize = 32;
    return s;
}

// Closes the gap in the wall.
constexpr vec3 kBarrierCenter{0.0f, 0.5f, 0.0f};
// Half extents: 1.6 in z overlaps the ends of the wall at 1.5, so no sliver stays open beside the
// barrier.
constexpr vec3 kBarrierHalf{0.6f, 1.0f, 1.6f};

constexpr float kDt = 1.0f / 60.0f;

// Steps the world until `done` holds or `seconds` have passed; true if `done` held.
bool Step(NavWorld& world, float seconds, const std::function<bool()>& done = {}) {
    // The condition is asked after each update. Without one the time simply runs out and the
    // result is false.
    for (float t = 0; t < seconds; t += kDt) {
        world.Update(kDt);
        if (done && done()) return true;
    }
    return false;
}

float Flat(const vec3& a, const vec3& b) { return glm::length(vec2(a.x - b.x, a.z - b.z)); }

class NavWorldTest : public ::testing::Test {
protected:
    // Done in SetUp because a failed ASSERT here keeps the test body from running on a world
    // without a mesh.
    void SetUp() override { ASSERT_TRUE(world.Build(WalledField(), TestSettings()).ok); }
    NavWorld world;
};

}  // namespace

TEST_F(NavWorldTest, BuildsTiledMeshWithTheWallCutOut) {
    const NavBuildResult& r = world.lastBuild();
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.loadedFromCache);
    EXPECT_GT(r.tiles, 1);
    // More polygons than tiles means that the wall split the ground inside at least one tile.
    EXPECT_GT(r.polygons, r.tiles);

    EXPECT_TRUE(world.IsOnMesh({5, 0.1f, 3}));
    EXPECT_TRUE(world.IsOnMesh({0, 0, 0}));      // in the gap
    EXPECT_FALSE(world.IsOnMesh({0, 0, 5}));     // under the wall
    // The wall face is at x = 0.5, so this point is 0.3 m away from it: clear of the wall but too
    // close for an agent's centre.
    EXPECT_FALSE(world.IsOnMesh({0.8f, 0, 5}));  // within an agent radius of it
    EXPECT_FALSE(world.IsOnMesh({5, 3, 3}));     // too far above
    EXPECT_FALSE(world.IsOnMesh({30, 0, 0}));    // off the field
}

TEST_F(NavWorldTest, SamplePositionFindsTheNearestPointOnlyWithinRange) {
    struct Case {
        vec3 point;
        float range;
        bool found;
        vec3 expected;
    };
    // The first pair differs in range alone: the ground is 3 m below, inside 4 and outside 2. In
    // the second pair the usable edge is near x = 19.5, which is 5.5 m away, inside 6 and outside
    // 3.
    const Case cases[] = {
        {{5, 3, 3}, 4.0f, true, {5, 0, 3}},       // straight below
        {{5, 3, 3}, 2.0f, false, {}},             // below, but farther than the range
        {{25, 0, 0}, 6.0f, true, {19.5f, 0, 0}},  // beside the field: its eroded edge
        {{25, 0, 0}, 3.0f, false, {}},
        {{0, 0, 5}, 2.0f, true, {1.0f, 0, 5}},  // inside the wall: either side of it
    };
    for (const Case& c : cases) {
        const NavHit hit = world.SamplePosition(c.point, c.range);
        EXPECT_EQ(hit.found, c.found) << c.point.x << "," << c.point.y << "," << c.point.z << " r " << c.range;
        // Without a hit on both sides there is no position to compare, and a mismatch has been
        // recorded above.
        if (!hit.found || !c.found) continue;
        // Erosion by the agent radius rounds to whole voxels and borders are simplified.
        EXPECT_NEAR(glm::abs(hit.position.x), c.expected.x, 0.35f);
        EXPECT_NEAR(hit.position.y, c.expected.y, 0.25f);
        EXPECT_NEAR(hit.position.z, c.expected.z, 0.35f);
        // The distance is measured in space from the query point, height included, and not along
        // the ground.
        EXPECT_NEAR(hit.distance, glm::distance(c.point, hit.position), 1e-3f);
        EXPECT_LE(hit.distance, c.range);
    }
    EXPECT_FALSE(NavWorld().SamplePosition({0, 0, 0}, 100).found);  // no mesh at all
}

TEST_F(NavWorldTest, PathGoesThroughTheGap) {
    const NavPath path = world.FindPath({-10, 0, 5}, {10, 0, 5});
    ASSERT_EQ(path.status, NavPathStatus::Complete);
    // Start, at least one bend at the wall and the goal.
    ASSERT_GE(path.corners.size(), 3u);
    bool throughGap = false;
    // One corner must lie in the gap, between the two wall ends.
    for (const vec3& c : path.corners) throughGap |= std::abs(c.x) < 1.0f && std::abs(c.z) < 1.5f;
    EXPECT_TRUE(throughGap);
    // Straight across would be 20 m; around the wall end at z = 1.5 it is about 21.
    EXPECT_GT(path.length, 20.5f);
    // Through (0, 1.5) each half is sqrt(10 * 10 + 3.5 * 3.5), about 10.6 m. The path keeps an
    // agent radius from the wall end, which adds a little.
    EXPECT_LT(path.length, 22.5f);

    // A goal without mesh near it makes the path invalid; a partial path is for goals that are on
    // the mesh but cut off.
    EXPECT_EQ(world.FindPath({-10, 0, 5}, {100, 0, 5}).status, NavPathStatus::Invalid);
}

TEST_F(NavWorldTest, AgentReachesItsDestinationAndStopsWithinStoppingDistance) {
    // Zero and a real distance behave differently at the end of the walk, so both are run.
    for (float stopping : {0.0f, 1.5f}) {
        NavAgentParams params;
        params.stoppingDistance = stopping;
        const NavAgentId agent = world.AddAgent("Ally/Pompom", {-10, 0, -5}, params);
        ASSERT_TRUE(world.IsOnMesh(agent));
        const vec3 goal{10, 0, 5};
        ASSERT_TRUE(world.SetDestination(agent, goal));
        EXPECT_TRUE(world.PathPending(agent));  // computed by the coming steps
        // While the path is pending the distance is a marker value, which must not be read as a
        // length or as an arrival.
        EXPECT_EQ(world.RemainingDistance(agent), NavWorld::kUnknownDistance);

        ASSERT_TRUE(Step(world, 0.5f, [&] { return !world.PathPending(agent); }));
        EXPECT_TRUE(world.HasPath(agent));
        // The line from (-10, -5) to (10, 5) passes through the gap and is about 22.4 m long; 21
        // leaves room for what was walked already.
        EXPECT_GT(world.RemainingDistance(agent), 21.0f);

        ASSERT_TRUE(Step(world, 20, [&] { return world.ReachedDestination(agent); })) << "stopping " << stopping;
        Step(world, 1.0f);  // let it brake to a halt
        const float left = Flat(world.Position(agent), goal);
        // With 0 the limit is 0.1 + 0.05 = 0.15 m, as an agent does not halt on the exact point;
        // with 1.5 it is 1.55 m.
        EXPECT_LE(left, std::max(stopping, 0.1f) + 0.05f) << "stopping " << stopping;
        if (stopping > 0) {
            // More than 1.0 m must be left, so the agent did not overrun its stopping distance on
            // the way to the goal.
            EXPECT_GT(left, stopping - 0.5f) << "it braked for the stopping distance";
        }
        EXPECT_LT(glm::length(world.Velocity(agent)), 0.05f);
        // The path is dropped on arrival, while its status still tells how the walk ended.
        EXPECT_FALSE(world.HasPath(agent));
        EXPECT_EQ(world.PathStatus(agent), NavPathStatus::Complete);
        // Removed so that the agent of the next round does not meet this one at the goal.
        world.RemoveAgent(agent);
        EXPECT_FALSE(world.IsAlive(agent));
    }
}

TEST_F(NavWorldTest, StoppedAgentKeepsItsPathAndResumes) {
    const NavAgentId agent = world.AddAgent("Wild/Slime", {-10, 0, 0});
    ASSERT_TRUE(world.SetDestination(agent, {-2, 0, 0}));
    Step(world, 0.5f);
    world.SetStopped(agent, true);
    EXPECT_TRUE(world.IsStopped(agent));
    Step(world, 1.0f);  // brakes
    // Taken after the second for braking; measured at the stop call it would include the roll-out.
    const vec3 held = world.Position(agent);
    Step(world, 1.0f);
    EXPECT_LT(Flat(world.Position(agent), held), 0.01f);
    // A stop is a pause: the path is kept, which is why no new destination is needed to go on.
    EXPECT_TRUE(world.HasPath(agent));
    world.SetStopped(agent, false);
    EXPECT_TRUE(Step(world, 5, [&] { return world.ReachedDestination(agent); }));
}

TEST_F(NavWorldTest, BarrierBlocksWhileClosedAndLetsAgentsThroughOnceOpen) {
    const NavObstacleId barrier = world.AddBoxObstacle(kBarrierCenter, kBarrierHalf);
    ASSERT_FALSE(barrier.IsNull());
    // Adding an obstacle only queues the cut; Update carries it out.
    world.Update(kDt);
    EXPECT_FALSE(world.IsOnMesh({0, 0, 0}));
    // The barrier closes the sole opening in the wall, so the path ends on the near side.
    EXPECT_EQ(world.FindPath({-10, 0, 0}, {10, 0, 0}).status, NavPathStatus::Partial);

    const NavAgentId agent = world.AddAgent("Ally/Fennominion", {-10, 0, 0});
    ASSERT_TRUE(world.SetDestination(agent, {10, 0, 0}));
    EXPECT_FALSE(Step(world, 6, [&] { return world.ReachedDestination(agent); }));
    EXPECT_LT(world.Position(agent).x, 0.0f);
    EXPECT_GT(world.Position(agent).x, -3.0f) << "it waits at the barrier";
    // Waiting at the end of a partial path does not count as having arrived.
    EXPECT_EQ(world.PathStatus(agent), NavPathStatus::Partial);

    world.RemoveObstacle(barrier);  // the boss is beaten
    EXPECT_FALSE(world.IsAlive(barrier));
    // The agent plans again by itself once the mesh opens, with the destination it was given
    // before.
    ASSERT_TRUE(Step(world, 10, [&] { return world.ReachedDestination(agent); }));
    EXPECT_GT(world.Position(agent).x, 9.0f);

    // Heading back, the barrier closes in front of it.
    ASSERT_TRUE(world.SetDestination(agent, {-10, 0, 0}));
    // The agent must be under way but still east of the gap, so that the barrier cuts a path
    // already in use.
    ASSERT_TRUE(Step(world, 5, [&] { return world.Position(agent).x < 5.0f; }));
    world.AddBoxObstacle(kBarrierCenter, kBarrierHalf);
    EXPECT_FALSE(Step(world, 8, [&] { return world.ReachedDestination(agent); }));
    // Had it followed the old path, it would have crossed to negative x.
    EXPECT_GT(world.Position(agent).x, 0.0f);
    EXPECT_EQ(world.PathStatus(agent), NavPathStatus::Partial);
}

TEST_F(NavWorldTest, ObstacleShapesCutWhereTheySay) {
    // A thin plank 6 m long: along z unturned, along x when turned a quarter.
    struct Case {
        float yaw;
        vec3 blocked, open;
    };
    // The half length of 3 m lies along z at yaw 0, so z = 2.5 is blocked and x = 12.5 is clear;
    // 90 degrees swaps the two.
    const Case cases[] = {{0.0f, {10, 0, 2.5f}, {12.5f, 0, 0}}, {90.0f, {12.5f, 0, 0}, {10, 0, 2.5f}}};
    for (const Case& c : cases) {
        const NavObstacleId plank = world.AddBoxObstacle({10, 0.5f, 0}, {0.2f, 1.0f, 3.0f}, c.yaw);
        world.Update(kDt);
        EXPECT_FALSE(world.IsOnMesh(c.blocked)) << "yaw " << c.yaw;
        EXPECT_TRUE(world.IsOnMesh(c.open)) << "yaw " << c.yaw;
        world.RemoveObstacle(plank);
        // Opening the mesh again also waits for Update; without this step the point would still be
        // blocked.
        world.Update(kDt);
        EXPECT_TRUE(world.IsOnMesh(c.blocked)) << "yaw " << c.yaw;
    }
    // With a radius of 1.0, the point 1.2 m from the axis is blocked by the agent radius on top,
    // while 2.0 m is clear of both.
    const NavObstacleId post = world.AddCylinderObstacle({-10, -0.5f, 0}, 1.0f, 2.0f);
    world.Update(kDt);
    EXPECT_FALSE(world.IsOnMesh({-10, 0, 1.2f}));  // within radius + agent radius
    EXPECT_TRUE(world.IsOnMesh({-10, 0, 2.0f}));
    EXPECT_EQ(world.ObstacleCount(), 1);
    world.RemoveObstacle(post);
    // The count drops with the call itself, before any Update has opened the mesh again.
    EXPECT_EQ(world.ObstacleCount(), 0);
}

TEST_F(NavWorldTest, OffMeshPlacementAndDestinationsAreRefusedWithALogLine) {
    LogCapture log;
    // An agent off the mesh still gets a valid id; it can be asked, moved and warped later.
    const NavAgentId lost = world.AddAgent("Zone1/Spawn/Slime", {100, 0, 100});
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "NavMeshAgent : Zone1/Spawn/Slime is not on the navigation mesh"));
    EXPECT_FALSE(world.IsOnMesh(lost));
    EXPECT_FALSE(world.SetDestination(lost, {5, 0, 5}));
    EXPECT_TRUE(log.Contains("NavMeshAgent : Zone1/Spawn/Slime is not on the navigation mesh; its destination"));
    Step(world, 0.5f);
    // Compared exactly, since steps must not touch an agent that is not in the crowd.
    EXPECT_EQ(world.Position(lost), vec3(100, 0, 100)) << "it stays where it is";

    const NavAgentId agent = world.AddAgent("Ally/Pompom", {-10, 0, -5});
    ASSERT_TRUE(world.SetDestination(agent, {-5, 0, -5}));
    // The world's own value is kept for the comparison, since it need not equal the requested
    // point to the last digit.
    const vec3 kept = world.Destination(agent);
    // Cleared so that the checks below cannot match a line from the first agent.
    log.Clear();
    EXPECT_FALSE(world.SetDestination(agent, {100, 0, 0}));
    EXPECT_TRUE(
        log.Contains(LogLevel::Warning,
                     "NavMeshAgent : Ally/Pompom : destination (100.00, 0.00, 0.00) is not on the navigation mesh"));
    EXPECT_EQ(world.Destination(agent), kept) << "the old request stands";

    const vec3 before = world.Position(agent);
    EXPECT_FALSE(world.Warp(agent, {0, 0, 50}));
    EXPECT_TRUE(log.Contains("NavMeshAgent : Ally/Pompom cannot warp to (0.00, 0.00, 50.00)"));
    // A refused warp changes nothing: neither the position nor the place on the mesh is lost.
    EXPECT_EQ(world.Position(agent), before);
    EXPECT_TRUE(world.IsOnMesh(agent));

    EXPECT_TRUE(world.Warp(lost, {5, 0, 5}));
    EXPECT_TRUE(world.IsOnMesh(lost));
    // The destination refused earlier was not stored, so it does not come into force once the
    // agent is on the mesh.
    EXPECT_FALSE(world.HasDestination(lost));
}

TEST_F(NavWorldTest, AgentFollowsOutsideMovesAndKeepsItsDestination) {
    LogCapture log;
    const NavAgentId agent = world.AddAgent("Ally/Pompom", {-10, 0, -5});
    ASSERT_TRUE(world.SetDestination(agent, {10, 0, 5}));
    Step(world, 0.5f);
    // The height is within what the mesh search tolerates, so the agent is put on the ground below
    // instead of being dropped.
    world.Teleport(agent, {5, 0.7f, 4});  // mid-jump above the ground
    EXPECT_TRUE(world.IsOnMesh(agent));
    EXPECT_LT(Flat(world.Position(agent), {5, 0, 4}), 0.01f);

    // Being moved off the field takes the agent off the mesh but does not cancel its destination.
    world.Teleport(agent, {50, 0, 0});
    EXPECT_FALSE(world.IsOnMesh(agent));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "NavMeshAgent : Ally/Pompom was moved off the navigation mesh"));
    // Back on the mesh it goes on to (10, 0, 5), although SetDestination was called just once.
    world.Teleport(agent, {5, 0, 4});
    EXPECT_TRUE(world.IsOnMesh(agent));
    EXPECT_TRUE(Step(world, 5, [&] { return world.ReachedDestination(agent); }));
}

// A short slide is followed in place, velocity and path kept; a long one, or one through a
// wall, places the agent afresh from rest.
TEST_F(NavWorldTest, FollowSlidesShortMovesAndPlacesTheRest) {
    const NavAgentId agent = world.AddAgent("Ally/Pompom", {-10, 0, -5});
    ASSERT_TRUE(world.SetDestination(agent, {-10, 0, 5}));
    Step(world, 1.0f);
    // A copy from just before the slide, so that the comparison below can be exact.
    const vec3 walking = world.Velocity(agent);
    // An agent at rest would pass the comparison of velocities without proving anything.
    ASSERT_GT(glm::length(walking), 2.0f);

    // True means that the agent slid along. The 0.3 m of height is ignored and just the step in x
    // is taken over.
    EXPECT_TRUE(world.Follow(agent, world.Position(agent) + vec3(0.5f, 0.3f, 0)));
    EXPECT_EQ(world.Velocity(agent), walking);
    EXPECT_TRUE(world.HasPath(agent));
    EXPECT_NEAR(world.Position(agent).y, 0.0f, 0.15f) << "the agent stays on the ground";

    const vec3 here = world.Position(agent);
    // False does not mean refused: the agent is still put at the new point, but starts again from
    // rest.
    EXPECT_FALSE(world.Follow(agent, here + vec3(5, 0, 0)));  // beyond followDistance
    EXPECT_LT(Flat(world.Position(agent), here + vec3(5, 0, 0)), 0.01f);
    EXPECT_EQ(world.Velocity(agent), vec3(0.0f));
    // Placing drops the speed and keeps the destination.
    EXPECT_TRUE(world.HasDestination(agent));

    // Through the wall at x = 0: the surface walk stops at it, so the agent is placed beyond.
    ASSERT_TRUE(world.Warp(agent, {-1.2f, 0, 5}));
    ASSERT_TRUE(world.SetDestination(agent, {-10, 0, 5}));
    // A short walk first, so that the agent has a path in use when it is carried across.
    Step(world, 0.2f);
    EXPECT_FALSE(world.Follow(agent, {1.2f, 0, 5}));
    EXPECT_LT(Flat(world.Position(agent), {1.2f, 0, 5}), 0.01f);
    EXPECT_TRUE(Step(world, 15, [&] { return world.ReachedDestination(agent); })) << "it walks round through the gap";
}

TEST(NavWorld, AgentsWaitForTheMeshAndSurviveARebuild) {
    NavWorld world;
    LogCapture log;
    const NavAgentId early = world.AddAgent("Ally/Early", {-10, 0, 0});
    const NavAgentId lost = world.AddAgent("Ally/Lost", {80, 0, 0});
    // A missing mesh is a normal state before the first build, so neither agent is reported yet.
    EXPECT_EQ(log.Lines().size(), 0u) << "no mesh yet: nothing to complain about";
    EXPECT_FALSE(world.IsOnMesh(early));
    // Stepping a world that has no mesh must be possible, since frames can run before a build.
    world.Update(kDt);

    ASSERT_TRUE(world.Build(WalledField(), TestSettings()).ok);
    // Build places the waiting agents itself; no Update lies in between.
    EXPECT_TRUE(world.IsOnMesh(early));
    EXPECT_FALSE(world.IsOnMesh(lost));
    // Now that there is a mesh to miss, the agent at x = 80 is reported.
    EXPECT_TRUE(log.Contains("NavMeshAgent : Ally/Lost is not on the navigation mesh"));

    ASSERT_TRUE(world.SetDestination(early, {10, 0, 0}));
    // It is never removed, because the rebuild below has to carry it over.
    world.AddBoxObstacle(kBarrierCenter, kBarrierHalf);
    Step(world, 1.0f);
    // The wall moves to x = 3; the barrier, now in the open, is cut into the new mesh too, and
    // the walk carries on around it and through the new gap.
    ASSERT_TRUE(world.Build(WalledField(3.0f), TestSettings()).ok);
    // The kept barrier is cut into the new mesh by a step, as with a new one.
    world.Update(kDt);
    EXPECT_TRUE(world.IsOnMesh({0, 0, 5}));
    EXPECT_FALSE(world.IsOnMesh({3, 0, 5}));
    // The barrier now stands in the open, so this point is blocked by the obstacle and no longer
    // lies in a gap.
    EXPECT_FALSE(world.IsOnMesh({0, 0, 0}));
    EXPECT_TRUE(world.IsOnMesh(early));
    EXPECT_TRUE(world.HasDestination(early));
    // The goal at x = 10 lies behind the new wall, so arriving takes a path planned on the new
    // mesh.
    EXPECT_TRUE(Step(world, 10, [&] { return world.ReachedDestination(early); }));
}

TEST(NavWorld, AFullCrowdKeepsNewcomersOffTheMeshUntilASlotFrees) {
    NavWorldSettings settings;
    // The limit has to be in the settings given to the constructor.
    settings.maxAgents = 2;
    NavWorld world(settings);
    ASSERT_TRUE(world.Build(WalledField(), TestSettings()).ok);
    LogCapture log;
    const NavAgentId a = world.AddAgent("A", {-10, 0, 0});
    world.AddAgent("B", {-10, 0, 3});
    const NavAgentId c = world.AddAgent("C", {-10, 0, 6});
    EXPECT_FALSE(world.IsOnMesh(c));
    for (int i = 0; i < 5; ++i) world.Teleport(c, {-10, 0, 6.0f - 0.1f * i});  // moved by a tween each frame
    // C is refused when it is added and again at each of the five moves, but the line may appear
    // just once.
    EXPECT_EQ(log.Count("NavMeshAgent : C cannot join the navigation mesh: all 2 agent slots are taken"), 1);

    world.RemoveAgent(a);
    // The next Teleport after a slot is free puts the agent on the mesh; it does not have to be
    // added again.
    world.Teleport(c, {-10, 0, 6});
    EXPECT_TRUE(world.IsOnMesh(c));
    EXPECT_TRUE(world.SetDestination(c, {10, 0, 0}));
}

TEST(NavWorld, BadInputIsRefusedAndTheOldMeshStays) {
    NavWorld world;
    ASSERT_TRUE(world.Build(WalledField(), TestSettings()).ok);
    struct Case {
        const char* message;
        // Each function breaks one thing in otherwise good input, so the message can come from
        // that fault alone.
        std::function<void(NavMeshGeometry&, NavMeshBuildSettings&)> spoil;
    };
    const Case cases[] = {
        {"triangle 0 uses vertex 99 of", [](NavMeshGeometry& g, NavMeshBuildSettings&) { g.triangles[0] = 99; }},
        {"not a multiple of 3", [](NavMeshGeometry& g, NavMeshBuildSettings&) { g.triangles.push_back(0); }},
        {"vertex 1 is not a finite point",
         [](NavMeshGeometry& g, NavMeshBuildSettings&) { g.vertices[1].y = std::nanf(""); }},
        {"cellSize 0 is outside", [](NavMeshGeometry&, NavMeshBuildSettings& s) { s.cellSize = 0; }},
        {"tileSize 4 is outside", [](NavMeshGeometry&, NavMeshBuildSettings& s) { s.tileSize = 4; }},
        {"nothing in the geometry is walkable",
         [](NavMeshGeometry& g, NavMeshBuildSettings&) {
             // Swapping two corners reverses the winding, which turns a triangle's face from up to
             // down.
             for (size_t i = 0; i < g.triangles.size(); i += 3) std::swap(g.triangles[i + 1], g.triangles[i + 2]);
             // The ground quad was added first, so it owns the first 4 vertices and 6 indices; the
             // walls are cut away.
             g.vertices.resize(4);
             g.triangles.resize(6);  // the ground alone, turned face down
         }},
    };
    for (const Case& c : cases) {
        // The spoiled input has its wall at x = 5, so (0, 0, 5) would turn walkable if any of it
        // were taken over.
        NavMeshGeometry g = WalledField(5.0f);
        NavMeshBuildSettings s = TestSettings();
        c.spoil(g, s);
        LogCapture log;
        EXPECT_FALSE(world.Build(g, s).ok) << c.message;
        EXPECT_TRUE(log.Contains(LogLevel::Error, c.message)) << c.message;
        // A refused build must not leave the world without the mesh it had.
        EXPECT_TRUE(world.HasMesh());
        EXPECT_FALSE(world.IsOnMesh({0, 0, 5})) << "the first mesh, with its wall at x = 0, is still there";
    }
}

// --- The cache -------------------------------------------------------------------------------

namespace {

// Each test has its own temporary folder, and every build in it shares one cache path.
class NavCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = folder.path();
        // The zone folder does not exist yet, so writing the cache has to create it.
        file = dir / "zone" / "field.navcache";
    }

    NavBuildResult BuildFresh(const NavMeshGeometry& g = WalledField(),
                              const NavMeshBuildSettings& s = TestSettings()) {
        // A new world each time has nothing in memory, so loadedFromCache can only come from the
        // file.
        NavWorld world;
        const NavBuildResult r = world.Build(g, s, file);
        // Whatever path it took, the mesh must be the real one.
        EXPECT_EQ(world.FindPath({-10, 0, 5}, {10, 0, 5}).status, NavPathStatus::Complete);
        return r;
    }

    std::vector<char> ReadFile() const {
        // A file that cannot be opened gives an empty vector here, not an error.
        std::ifstream in(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    void WriteFile(const std::vector<char>& bytes) const {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Declared before the paths that are taken from it in SetUp.
    TempFolder folder{"nav"};
    std::filesystem::path dir, file;
};

// Header layout: magic[8], format version u32 @8, library versions u32 @12, key u64 @16, layer
// count u32 @24, reserved @28, payload size u64 @32, checksum u64 @40; layers from @48.
constexpr size_t kHeaderSize = 48;

}  // namespace

TEST_F(NavCacheTest, SecondBuildLoadsFromTheCache) {
    const NavBuildResult first = BuildFresh();
    EXPECT_TRUE(first.ok);
    EXPECT_FALSE(first.loadedFromCache);
    ASSERT_TRUE(std::filesystem::exists(file));
    // No temporary neighbour may be left behind after a successful write.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".tmp"));

    const NavBuildResult second = BuildFresh();
    EXPECT_TRUE(second.ok);
    EXPECT_TRUE(second.loadedFromCache);
    // Equal counts show that the loaded mesh is as complete as the built one.
    EXPECT_EQ(second.tiles, first.tiles);
    EXPECT_EQ(second.polygons, first.polygons);
}

TEST_F(NavCacheTest, ChangedGeometryOrSettingsRebuild) {
    BuildFresh();
    {
        LogCapture log;
        // The ground and settings are the same and the wall alone has moved, which is enough to
        // change the key.
        EXPECT_FALSE(BuildFresh(WalledField(2.0f)).loadedFromCache);
        EXPECT_TRUE(log.Contains(LogLevel::Info, "was built from other geometry or settings"));
        EXPECT_TRUE(log.Contains(file.string()));
    }
    EXPECT_TRUE(BuildFresh(WalledField(2.0f)).loadedFromCache) << "the rebuild rewrote the cache";

    NavMeshBuildSettings s = TestSettings();
    // The settings are part of the key too, since a radius changes the mesh without any change to
    // the triangles.
    s.agentRadius = 0.4f;
    EXPECT_FALSE(BuildFresh(WalledField(2.0f), s).loadedFromCache);

    NavMeshGeometry g = WalledField(2.0f);
    // The build above left a cache for the same triangles and settings s, so the blocked area is
    // the one difference here.
    g.blockedAreas.push_back(NavBlockedArea::Box({10, 0, 0}, {1, 1, 1}));
    EXPECT_FALSE(BuildFresh(g, s).loadedFromCache);
}

// A prop moved in one corner rebuilds the tiles around it only, and the mesh is the one a build
// from nothing gives.
TEST_F(NavCacheTest, ALocalChangeRebuildsOnlyTheTilesItReaches) {
    auto field = [](float rockZ) {
        NavMeshGeometry g = WalledField();
        // The rock covers x from 14 to 16 and z from rockZ - 1 to rockZ + 1.
        g.AddBox({15, 0.5f, rockZ}, {1, 1, 1});
        return g;
    };
    const NavBuildResult first = BuildFresh(field(-7));
    // The tile grid lies on multiples of 6.4 m and not on the field's corner: 20 / 6.4 = 3.1 needs
    // four tiles on either side of zero in x, and 10 / 6.4 = 1.6 needs two in z.
    EXPECT_EQ(first.rebuiltTiles, 8 * 4) << "6.4 m tiles from x = -25.6 to 25.6 and z = -12.8 to 12.8";

    NavWorld world;
    const NavBuildResult moved = world.Build(field(-4), TestSettings(), file);
    ASSERT_TRUE(moved.ok);
    // Reusing most tiles is not the same as loading the file whole, so the flag stays false.
    EXPECT_FALSE(moved.loadedFromCache);
    EXPECT_GT(moved.rebuiltTiles, 0);
    // The rock stays within the column from x = 12.8 to 19.2. Its old and new places touch the
    // rows -12.8 to -6.4 and -6.4 to 0, so two tiles change, with some room for borders.
    EXPECT_LE(moved.rebuiltTiles, 4);
    // The old place must be free again, so the tile the rock left was rebuilt as well as the one
    // it entered.
    EXPECT_TRUE(world.IsOnMesh({15, 0, -7}));
    EXPECT_FALSE(world.IsOnMesh({15, 0, -4}));

    NavWorld fresh;
    // Built without a cache path, so nothing can be reused and the result is a true comparison.
    const NavBuildResult scratch = fresh.Build(field(-4), TestSettings());
    EXPECT_EQ(moved.tiles, scratch.tiles);
    EXPECT_EQ(moved.polygons, scratch.polygons);
    // The goal lies behind the rock's old and new places, so the path crosses tiles around the
    // change.
    const NavPath a = world.FindPath({-10, 0, 5}, {18, 0, -8}), b = fresh.FindPath({-10, 0, 5}, {18, 0, -8});
    EXPECT_EQ(a.status, NavPathStatus::Complete);
    EXPECT_NEAR(a.length, b.length, 1e-3f);

    EXPECT_TRUE(BuildFresh(field(-4)).loadedFromCache) << "the partial rebuild rewrote the cache";
}

// A reused tile that passes the file's checks but will not go into the mesh (here two layers
// claim the same place) makes the whole mesh build afresh.
TEST_F(NavCacheTest, AReusedTileThatWillNotInstallRebuildsEverything) {
    auto field = [](float rockZ) {
        NavMeshGeometry g = WalledField();
        g.AddBox({15, 0.5f, rockZ}, {1, 1, 1});
        return g;
    };
    BuildFresh(field(-7));
    std::vector<char> bytes = ReadFile();
    uint32_t first = 0;
    // Each layer is stored as a 32-bit size followed by its bytes, and the first size comes right
    // after the header.
    std::memcpy(&first, bytes.data() + kHeaderSize, sizeof first);
    // Skips the header, the first size, the first layer and the second size: with a first layer of
    // 100 bytes that is 48 + 4 + 100 + 4 = 156.
    const size_t second = kHeaderSize + 4 + first + 4;
    ASSERT_LT(second + sizeof(dtTileCacheLayerHeader), bytes.size());
    dtTileCacheLayerHeader a, b;
    // The headers are copied out because their places in the byte buffer need not be aligned for
    // the struct.
    std::memcpy(&a, bytes.data() + kHeaderSize + 4, sizeof a);
    std::memcpy(&b, bytes.data() + second, sizeof b);
    // Equal grids are required so that the changed place is the one thing wrong with the second
    // layer.
    ASSERT_EQ(a.width, b.width);
    ASSERT_EQ(a.height, b.height);
    // The second layer now claims the tile and level of the first, which shows up when both are
    // put into the mesh.
    b.tx = a.tx;
    b.ty = a.ty;
    b.tlayer = a.tlayer;
    std::memcpy(bytes.data() + second, &b, sizeof b);
    const uint64_t sum =
        navdetail::HashBytes(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize, navdetail::kCacheChecksumSeed);
    // The checksum has to match the edited layers, or the file would be rejected before any tile
    // is reused.
    std::memcpy(bytes.data() + 40, &sum, sizeof sum);
    WriteFile(bytes);

    LogCapture log;
    // The rock has moved, so the key differs and the build takes the way that reuses single tiles.
    const NavBuildResult r = BuildFresh(field(-4));
    EXPECT_TRUE(r.ok);
    // All 32 tiles were built, so none of the cached ones was kept after the refusal.
    EXPECT_EQ(r.rebuiltTiles, 8 * 4);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "is corrupt (a tile layer was refused"));
    NavWorld fresh;
    EXPECT_EQ(r.polygons, fresh.Build(field(-4), TestSettings()).polygons);
}

TEST_F(NavCacheTest, DamagedCacheFilesAreRebuiltWithALogLine) {
    BuildFresh();
    const std::vector<char> good = ReadFile();
    // The damage below reaches byte 100, the width of the first layer, and the middle of the file;
    // this keeps both inside the layers.
    ASSERT_GT(good.size(), kHeaderSize + 64);

    // Rewrites the checksum so that only the inner checks can catch what was changed.
    auto resealed = [](std::vector<char> bytes) {
        const uint64_t sum =
            navdetail::HashBytes(bytes.data() + kHeaderSize, bytes.size() - kHeaderSize, navdetail::kCacheChecksumSeed);
        std::memcpy(bytes.data() + 40, &sum, sizeof sum);
        return bytes;
    };
    struct Case {
        const char* name;
        const char* reason;
        // The bytes come in by value, so each case damages its own copy and the good file stays as
        // it was.
        std::function<std::vector<char>(std::vector<char>)> damage;
    };
    const Case cases[] = {
        {"empty", "truncated", [](std::vector<char>) { return std::vector<char>{}; }},
        {"cut inside the header", "truncated",
         [](std::vector<char> b) {
             // 20 bytes end before the key and the sizes, so the length must be checked before the
             // header is used.
             b.resize(20);
             return b;
         }},
        {"cut in half", "truncated",
         [](std::vector<char> b) {
             // The header is whole here, and only its payload size can show that the rest is cut
             // off.
             b.resize(b.size() / 2);
             return b;
         }},
        {"other format version", "format version",
         [](std::vector<char> b) {
             // Byte 8 belongs to the format version, so adding one makes it a different version in
             // either byte order.
             b[8] = static_cast<char>(b[8] + 1);
             return b;
         }},
        {"garbage", "not a navigation mesh cache",
         [](std::vector<char> b) {
             // The pattern also overwrites the magic at the start, so the file is rejected as
             // foreign before other fields are believed.
             for (size_t i = 0; i < b.size(); ++i) b[i] = static_cast<char>((i * 7919u) >> 3);
             return b;
         }},
        {"a flipped bit", "checksum",
         [](std::vector<char> b) {
             // The middle lies behind the 48 header bytes, so no header field changes and the
             // checksum alone can notice the bit.
             b[b.size() / 2] ^= 0x10;
             return b;
         }},
        {"a layer size past the end", "runs past the end",
         [&](std::vector<char> b) {
             // About 2 GiB, far more than the file holds, so the size has to be checked before the
             // layer is read.
             const uint32_t huge = 0x7fffffff;
             std::memcpy(b.data() + kHeaderSize, &huge, sizeof huge);
             return resealed(b);
         }},
        {"a layer grid that does not match its size", "does not match its grid",
         [&](std::vector<char> b) {
             // width is the first byte after magic, version, tx, ty, tlayer, bmin, bmax, hmin, hmax.
             b[kHeaderSize + 4 + 5 * 4 + 6 * 4 + 2 * 2] ^= 0x01;
             // Without the new checksum the flipped width would be caught as ordinary damage and
             // the grid check would not be reached.
             return resealed(b);
         }},
    };
    for (const Case& c : cases) {
        WriteFile(c.damage(good));
        LogCapture log;
        const NavBuildResult r = BuildFresh();
        EXPECT_TRUE(r.ok) << c.name;
        EXPECT_FALSE(r.loadedFromCache) << c.name;
        EXPECT_TRUE(log.Contains(LogLevel::Warning, "NavMesh : cache file '" + file.string() + "' is")) << c.name;
        // Lines() may be empty when this fails, so the message asks before taking the first line.
        EXPECT_TRUE(log.Contains(c.reason)) << c.name << ": " << (log.Lines().empty() ? "" : log.Lines()[0].text);
        EXPECT_TRUE(log.Contains("rebuilding")) << c.name;
        // Compared byte by byte, so the same input must give the same file each time; a time stamp
        // or unset padding in it would break this.
        EXPECT_EQ(ReadFile(), good) << c.name << ": the rebuild wrote a sound cache again";
    }
}

TEST_F(NavCacheTest, UnwritableCacheIsLoggedAndTheMeshStillBuilds) {
    // The parent exists but the name zone is taken by a file, so the cache folder cannot be made
    // and the write has to fail.
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "zone") << "a file where the folder should be"; }
    LogCapture log;
    NavWorld world;
    const NavBuildResult r = world.Build(WalledField(), TestSettings(), file);
    // The cache only saves time, so failing to write it does not fail the build.
    EXPECT_TRUE(r.ok);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "NavMesh : could not write cache file"));
    EXPECT_TRUE(world.IsOnMesh({5, 0, 3}));
}
