// The world check of `menagerie assets check` on small worlds built in code: two zones in a row
// along +z with a barrier between them, a spawn point, a boss, a cave; each case breaks one thing.
#include <gtest/gtest.h>

#include <functional>

#include "game/boss/boss_monster.h"
#include "game/spawn/monster_spawn_point.h"
#include "game/zone/base_camp.h"
#include "game/zone/cave.h"
#include "game/zone/unlock_zone_condition.h"
#include "game/zone/world_check.h"
#include "game/zone/world_manager.h"
#include "nav/nav_mesh_surface.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "scene/scene.h"
#include "scene/transform.h"

using namespace menagerie;

namespace {

// CheckWorldFixture::Check builds one small valid world, lets a callback change it, runs
// CheckWorld on it and returns the problems as strings. The tests expect no problem from the
// unchanged world, a matching one for each broken part, and none once both zones are gone. The
// object pointers stay null until Check fills them, so an edit may use them but code before Check
// may not. Check adds a whole new world to its scene on each call, so the tests make a new fixture
// for each call. Problem texts contain scene paths, so the object names here are part of the
// expected results.
struct CheckWorldFixture {
    eng::Scene scene{"WorldCheck"};
    eng::GameObject* world = nullptr;
    eng::GameObject* zone0 = nullptr;
    eng::GameObject* zone1 = nullptr;

    // The position is set after parenting and in world coordinates, so callers give the same
    // numbers whatever the parent is. A null parent makes a root object.
    eng::GameObject& Object(const char* name, eng::GameObject* parent, const eng::vec3& at) {
        eng::GameObject& g = scene.CreateObject(name, parent ? &parent->transform() : nullptr);
        g.transform().SetPosition(at);
        return g;
    }
    // `centre` is the middle of the top face: the box is one unit thick and its object sits half a
    // unit lower, so centre y 0 puts the walkable top at y 0. The y of `size` is ignored.
    void Ground(const char* name, eng::GameObject* parent, const eng::vec3& centre, const eng::vec3& size) {
        eng::GameObject& g = Object(name, parent, centre - eng::vec3(0, 0.5f, 0));
        g.layer = eng::PhysicsLayers::NameToLayer("Ground");
        g.AddComponent<eng::BoxCollider>().size = {size.x, 1, size.z};
    }
    eng::GameObject& Spawn(const char* name, eng::GameObject* parent, const eng::vec3& at) {
        eng::GameObject& g = Object(name, parent, at);
        g.AddComponent<MonsterSpawnPoint>();
        return g;
    }

    // `edit` breaks the world before it is checked; the objects stay inactive, as in the check.
    std::vector<std::string> Check(const std::function<void(CheckWorldFixture&)>& edit = {}) {
        // The batch stays open until Check returns, so the edit and CheckWorld both run inside it.
        eng::Scene::LoadBatch batch(scene);
        world = &Object("World", nullptr, {0, 0, 0});
        world->SetActive(false);
        auto& surface = world->AddComponent<eng::NavMeshSurface>();
        surface.buildSettings.cellSize = 0.25f;
        surface.buildSettings.agentRadius = 0.4f;
        auto& manager = world->AddComponent<WorldManager>();
        zone0 = &Object("Zone0", world, {0, 0, 0});
        zone0->AddComponent<WorldZone>().zone = ZoneEnum::Zone0_GreenHill;
        zone1 = &Object("Zone1", world, {0, 0, 0});
        zone1->AddComponent<WorldZone>().zone = ZoneEnum::Zone1_Forest;
        // The two grounds cover z -10 to 10 and z 10 to 30. They touch at z 10, exactly where the
        // barrier stands, so zone 1 can be reached on foot only through that seam.
        Ground("Ground", zone0, {0, 0, 0}, {20, 1, 20});
        Ground("Ground", zone1, {0, 0, 20}, {20, 1, 20});
        Object("Spot0", zone0, {0, 0, -5}).AddComponent<GridSpot>().isFirstSpotOfTheGame = true;
        Object("Spot1", zone1, {0, 0, 16}).AddComponent<GridSpot>();
        Spawn("Spawn", zone0, {4, 0, 2});
        Spawn("Spawn", zone1, {-4, 0, 22});
        // The boss belongs to zone 1 by its parent but stands at z 6, on zone 0's ground, in front
        // of the barrier that it opens.
        eng::GameObject& boss = Object("Boss", zone1, {0, 0, 6});
        auto& b = boss.AddComponent<BossMonster>();
        eng::GameObject& barrier = Object("Barrier", zone1, {0, 0, 10});
        barrier.AddComponent<UnlockZoneCondition>().boss.Reset(&b);
        // A cave: its door on zone 0's ground, its room apart, its monster reached from its door.
        eng::GameObject& cave = Object("Cave", world, {0, 0, 0});
        eng::GameObject& door = Object("Entrance", &cave, {8, 0, -6});
        auto& in = door.AddComponent<CaveEntrance>();
        eng::GameObject& room = Object("Interior", &cave, {60, 0, 0});
        Ground("Floor", &room, {60, 0, 0}, {10, 1, 10});
        eng::GameObject& exitDoor = Object("Exit", &room, {60, 0, -4});
        auto& out = exitDoor.AddComponent<CaveEntrance>();
        // The arrival point lies one unit inside the room from the exit door, on the same floor as
        // CaveSpawn. That floor covers x 55 to 65 and touches no other ground.
        out.tpTarget.Reset(&Object("Arrival", &exitDoor, {60, 0, -3}));
        auto& c = room.AddComponent<Cave>();
        c.entrance.Reset(&in);
        c.exit.Reset(&out);
        Spawn("CaveSpawn", &room, {61, 0, 2});
        // The edit runs last, when every pointer is filled and every reference is wired, so it can
        // remove or move finished parts as well as add new ones.
        if (edit) edit(*this);
        return CheckWorld(manager);
    }
};

// A substring match is enough, so an expected text may give just the start of a longer problem.
bool Mentions(const std::vector<std::string>& problems, const std::string& what) {
    for (const std::string& p : problems)
        if (p.find(what) != std::string::npos) return true;
    return false;
}

}  // namespace

TEST(WorldCheck, AJoinedWorldHasNoProblems) {
    CheckWorldFixture f;
    EXPECT_EQ(f.Check(), std::vector<std::string>{});
}

TEST(WorldCheck, EachBrokenThingIsNamed) {
    struct Case {
        const char* what;
        std::function<void(CheckWorldFixture&)> edit;
        const char* expected;
        bool alone = true;  // the only problem: nothing else was broken
    };
    const Case cases[] = {
        {"a spawn point off the ground",
         [](CheckWorldFixture& f) {
             // Zone 0's ground ends at x 10, so x 30 has nothing under it.
             f.Spawn("Lost", f.zone0, {30, 0, 0});
         },
         "spawn point /World/Zone0/Lost does not stand on walkable ground"},
        {"a spawn point on an island",
         [](CheckWorldFixture& f) {
             // The island covers x 37 to 43, 27 units beyond the edge of zone 0. Its spawn point
             // has ground to stand on, but no way leads there.
             f.Ground("Island", f.zone0, {40, 0, 0}, {6, 1, 6});
             f.Spawn("Islander", f.zone0, {40, 0, 0});
         },
         "spawn point /World/Zone0/Islander cannot be reached on foot"},
        {"zones whose ground leaves a gap at the barrier",
         [](CheckWorldFixture& f) {
             // Zone 1's ground starts 3 m past the barrier: its far side and all of zone 1 are cut off.
             f.zone1->transform().GetChild(0)->SetPosition({0, -0.5f, 23});
         },
         "barrier /World/Zone1/Barrier (its far side: the zones' ground does not join through it)", false},
        {"a wall across zone 1 past its barrier",
         [](CheckWorldFixture& f) {
             // The wall fills the whole 20 units of width from z 13.5 to 14.5. The ground still
             // joins at the barrier, but the spawn point at z 22 is cut off, and so is Spot1 at z
             // 16, hence more than one problem is allowed.
             f.Object("Wall", f.zone1, {0, 1, 14}).AddComponent<eng::BoxCollider>().size = {20, 2, 1};
         },
         "spawn point /World/Zone1/Spawn cannot be reached on foot", false},
        {"a boss outside every zone",
         [](CheckWorldFixture& f) {
             // The parent is the world itself, not a zone, and no bossID is set, so neither can
             // identify this boss.
             f.Object("Stray", f.world, {0, 0, 0}).AddComponent<BossMonster>();
         },
         "boss /World/Stray stands in no zone and has no bossID"},
        {"a barrier without its boss",
         [](CheckWorldFixture& f) {
             // This is a second barrier; the one built by Check keeps its boss and must not be
             // reported.
             f.Object("Wall", f.zone1, {0, 0, 12}).AddComponent<UnlockZoneCondition>();
         },
         "barrier /World/Zone1/Wall has no boss to open it"},
        {"a cave without a way in",
         [](CheckWorldFixture& f) { f.world->GetComponentInChildren<Cave>(true)->exit.Reset(); },
         "spawn point /World/Cave/Interior/CaveSpawn is in a cave that has no way in"},
        {"no first spot",
         [](CheckWorldFixture& f) {
             // The argument `true` takes in inactive objects, which is needed because the whole
             // world is inactive.
             for (GridSpot* s : f.world->GetComponentsInChildren<GridSpot>(true)) s->isFirstSpotOfTheGame = false;
         },
         "no base-camp spot is the first spot of the game"},
    };
    for (const Case& c : cases) {
        // A new fixture for each case keeps one edit from adding problems to the next.
        CheckWorldFixture f;
        const std::vector<std::string> problems = f.Check(c.edit);
        EXPECT_TRUE(Mentions(problems, c.expected)) << c.what << ": got " << testing::PrintToString(problems);
        if (c.alone) {
            EXPECT_EQ(problems.size(), 1u)
                << c.what << ": only what was broken, got " << testing::PrintToString(problems);
        }
    }
}

TEST(WorldCheck, AStageWithoutZonesIsNotAWorld) {
    CheckWorldFixture f;
    // Destroying zone 0 also removes the only first spot, yet the list must stay empty: without
    // zones, even a missing first spot is not reported.
    const auto problems = f.Check([](CheckWorldFixture& w) {
        w.scene.Destroy(*w.zone0);
        w.scene.Destroy(*w.zone1);
    });
    EXPECT_TRUE(problems.empty()) << testing::PrintToString(problems);
}
