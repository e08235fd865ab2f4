/*
 * Builds navigation meshes the way a game does, by loading a scene file whose NavMeshSurface
 * gathers the colliders below it. The world test walks a monster round a rock and, once a barrier
 * opens, on into the next zone. The other tests load changed scenes against one cache file, and a
 * scene without walkable ground. Types have to be registered before a scene is loaded, and frames
 * have to run before obstacles show in the mesh.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/app.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "core/log.h"
#include "core/time.h"
#include "nav/nav_mesh_agent.h"
#include "nav/nav_mesh_obstacle.h"
#include "nav/nav_mesh_surface.h"
#include "nav/nav_system.h"
#include "nav/nav_types.h"
#include "physics/physics_types.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "support/temp_folder.h"

using namespace eng;

namespace {

constexpr float kDt = 1.0f / 60.0f;

// Two zones on ground boxes joined by a bridge, a rock in the first, a barrier between them, a wild
// monster in the first. `rockZ` moves the rock.
std::string WorldScene(float rockZ, const std::string& cache) {
    // Each ground box is 1 m high and centred at y = -0.5, so its top lies at 0. In x the first
    // zone covers -10 to 10, the bridge 10 to 14 and the second zone 14 to 34, leaving no seam
    // between them. The bridge belongs to the zone that is switched off. The obstacle has the same
    // size as the barrier's collider and covers the full 4 m width of the bridge.
    return R"({"objects": [
  {"name": "World", "components": [
     {"type": "NavMeshSurface", "fields": {"cacheFile": ")" +
           cache + R"(", "buildSettings": {"cellSize": 0.25, "tileSize": 32}}}],
   "children": [
     {"name": "Zone0_GreenHill", "children": [
        {"name": "Ground", "layer": "Ground", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]},
        {"name": "Rock", "position": [0, 1, )" +
           std::to_string(rockZ) + R"(], "rotation": [0, 30, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [3, 2, 3]}}]},
        {"name": "Pickup", "position": [-5, 0.5, -5],
         "components": [{"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 2}}]},
        {"name": "Slime", "position": [-8, 0, 0], "components": [{"type": "NavMeshAgent"}]}]},
     {"name": "Zone1_Forest", "active": false, "children": [
        {"name": "Bridge", "layer": "Ground", "position": [12, -0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [4, 1, 4]}}]},
        {"name": "Ground", "layer": "Ground", "position": [24, -0.5, 0],
         "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]}]},
     {"name": "UnlockZoneCondition", "position": [12, 1, 0],
      "components": [{"type": "BoxCollider", "fields": {"size": [1, 2, 4]}},
                     {"type": "NavMeshObstacle", "fields": {"size": [1, 2, 4]}}]}]}
]})";
}

// Every test starts with both component families registered and without a cache file.
struct NavSurface : ::testing::Test {
    NavSurface() {
        RegisterPhysicsTypes(types);
        RegisterNavTypes(types);
        // A cache left by an earlier run would make the first load reuse tiles that the tests
        // expect to be built.
        std::filesystem::remove_all(cache.parent_path());
    }
    ~NavSurface() override { std::filesystem::remove_all(cache.parent_path()); }
    TempAssets assets{"navsurface"};
    TypeRegistry types;
    // Built from assets, so it has to be declared after it.
    std::filesystem::path cache = assets.base / "cache" / "world.navcache";
};

}  // namespace

TEST_F(NavSurface, SceneFileBuildsItsMeshAndAMonsterWalksIt) {
    assets.Write("scenes/World.scene.json", WorldScene(0, cache.string()));
    AssetDatabase db(types, assets.root);
    Time::Reset();
    Scene scene("World");
    App app(scene);
    // Captured from before the load, because the surface reports its build while the scene is
    // loading.
    LogCapture log;
    ASSERT_TRUE(db.LoadScene("World", scene).ok);
    NavSystem& nav = scene.GetSystem<NavSystem>();
    ASSERT_TRUE(nav.world().HasMesh());
    app.Frame(kDt);  // obstacles are cut by the first navigation step
    EXPECT_TRUE(log.Contains(LogLevel::Info, "NavMeshSurface : /World :"));

    EXPECT_TRUE(nav.IsOnMesh({-8, 0, 5}));
    EXPECT_FALSE(nav.IsOnMesh({0, 0, 0})) << "under the rock";
    EXPECT_FALSE(nav.IsOnMesh({1.9f, 0, 0.4f})) << "beside the turned rock, within an agent radius";
    EXPECT_TRUE(nav.IsOnMesh({-5, 0, -5})) << "a trigger keeps nothing clear";
    EXPECT_TRUE(nav.IsOnMesh({24, 0, 0})) << "a zone switched off is still on the mesh";
    EXPECT_FALSE(nav.IsOnMesh({12, 0, 0})) << "the barrier cuts the mesh while it is active";

    // The path names each parent from the root down, as the names stand in the scene text.
    NavMeshAgent* slime = scene.Find("/World/Zone0_GreenHill/Slime")->GetComponent<NavMeshAgent>();
    ASSERT_TRUE(slime->isOnNavMesh());
    // The straight line from (-8, 0) to (6, 0) runs through the rock at the origin.
    ASSERT_TRUE(slime->SetDestination({6, 0, 0}));
    bool arrived = false;
    float closest = 1e9f;
    for (float t = 0; t < 10 && !arrived; t += kDt) {
        app.Frame(kDt);
        // The distance to the rock's centre is taken every frame, because the final position alone
        // would not show the way that was taken.
        closest =
            std::min(closest, glm::length(vec2(slime->transform().position().x, slime->transform().position().z)));
        arrived = slime->reachedDestination();
    }
    EXPECT_TRUE(arrived);
    // 1.5 is half the rock's width, the least distance from its centre to a face; a straight walk
    // would come close to 0.
    EXPECT_GT(closest, 1.5f) << "it walked round the rock";

    // Both ends are on the mesh but the bridge is cut, so the path leads part of the way instead
    // of being invalid.
    EXPECT_EQ(nav.FindPath({6, 0, 0}, {24, 0, 0}).status, NavPathStatus::Partial) << "the barrier is closed";

    // The barrier opens: the monster walks on into the next zone.
    scene.Find("/World/UnlockZoneCondition")->SetActive(false);
    // Switching the barrier off takes effect in the mesh with the next step, so a frame must pass
    // before the check.
    app.Frame(kDt);
    EXPECT_TRUE(nav.IsOnMesh({12, 0, 0}));
    // The first walk has ended, so going on takes a new destination.
    ASSERT_TRUE(slime->SetDestination({24, 0, 0}));
    arrived = false;
    for (float t = 0; t < 10 && !arrived; t += kDt) {
        app.Frame(kDt);
        arrived = slime->reachedDestination();
    }
    EXPECT_TRUE(arrived);
}

TEST_F(NavSurface, AZoneChangedInItsDataRebuildsItsTilesOnly) {
    // Each call writes the scene anew and loads it into its own database and scene, so the cache
    // file is what links one load to the next. The result is returned by value and outlives the
    // scene it came from.
    auto load = [&](float rockZ) {
        assets.Write("scenes/World.scene.json", WorldScene(rockZ, cache.string()));
        AssetDatabase db(types, assets.root);
        Scene scene("World");
        EXPECT_TRUE(db.LoadScene("World", scene).ok);
        return scene.GetSystem<NavSystem>().world().lastBuild();
    };
    // With the cache folder removed, this load builds every tile and its count serves as the total
    // below.
    const NavBuildResult first = load(0);
    ASSERT_TRUE(first.ok);
    const NavBuildResult again = load(0);
    EXPECT_TRUE(again.loadedFromCache);
    // The same scene gives the same mesh input, so not a single tile is built again.
    EXPECT_EQ(again.rebuiltTiles, 0);

    const NavBuildResult moved = load(-6);  // the rock moves within the first zone
    ASSERT_TRUE(moved.ok);
    EXPECT_GT(moved.rebuiltTiles, 0);
    // The rock moves 6 m in a world 44 m long, so well under half of the tiles can be affected.
    EXPECT_LT(moved.rebuiltTiles, first.rebuiltTiles / 2) << "of " << first.rebuiltTiles;
}

TEST_F(NavSurface, NoWalkableGroundIsAClearErrorAndNoMesh) {
    // The ground is on layer Ground while the surface accepts only Floor, so no collider counts as
    // walkable.
    assets.Write("scenes/Bare.scene.json", R"({"objects": [
      {"name": "World", "components": [{"type": "NavMeshSurface", "fields": {"walkableLayers": ["Floor"]}}],
       "children": [{"name": "Ground", "layer": "Ground",
                     "components": [{"type": "BoxCollider", "fields": {"size": [20, 1, 20]}}]}]}]})");
    AssetDatabase db(types, assets.root);
    Scene scene("Bare");
    LogCapture log;
    // A surface that cannot build its mesh logs an error, but the scene still loads.
    EXPECT_TRUE(db.LoadScene("Bare", scene).ok);
    EXPECT_FALSE(scene.GetSystem<NavSystem>().world().HasMesh());
    // Two messages are expected: the unknown layer name as the cause, and the lack of ground as
    // the result.
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "walkable layer \"Floor\" is not a physics layer"));
    EXPECT_TRUE(log.Contains(LogLevel::Error, "NavMeshSurface : /World has no walkable ground"));
}
