// Spawn points in a small world: the zone's activity, the cool-down hosted by the game, the
// start of an exploration, and monsters that vanish after their stun.
#include <gtest/gtest.h>

#include "../world/player_fixture.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "assets_tool.h"
#include "game/spawn/monster_spawn_point.h"
#include "game/world/go_button.h"
#include "scene/transform.h"

using namespace menagerie;

namespace {

// Adds to the test world what a spawn point needs: app types, an asset database to load prefabs
// from, and a parent object whose active state stands for the zone. Members are destroyed in
// reverse order, so db goes before the types it was built from.
struct SpawnWorld : test::World {
    eng::TypeRegistry types;
    std::unique_ptr<eng::AssetDatabase> db;
    eng::GameObject* zone = nullptr;

    // The order matters: the types are registered before the database loads a template, and the
    // rank manager is in the scene before a test can add a point.
    SpawnWorld() {
        RegisterAppTypes(types);
        db = std::make_unique<eng::AssetDatabase>(types);
        BuildNavMesh();
        db->LoadTemplate<eng::GameObject>("prefabs/monster/ManagerMonsterRank").Instantiate(scene);
        zone = &scene.CreateObject("Zone0");
    }
    // A point in the zone, its fields set before it wakes.
    MonsterSpawnPoint& Point(float cooldown, const eng::vec3& at = {4, 0, 6}, MonsterBehaviour* bound = nullptr) {
        // The batch stays open until the function returns, which is what lets the fields be set on
        // an object that is already in the scene.
        eng::Scene::LoadBatch batch(scene);
        eng::GameObject& g = scene.CreateObject("SpawnPompom", &zone->transform());
        g.transform().SetPosition(at);
        auto& p = g.AddComponent<MonsterSpawnPoint>();
        p.monsterToSpawnPrefab = db->LoadTemplate<eng::GameObject>("prefabs/monster/wild/MonsterPompom");
        p.minimumDelayBeforeRespawn = cooldown;
        p.currentMonster.Reset(bound);
        return p;
    }
    // Every monster under the zone (the points put theirs beside themselves), active or not.
    std::vector<MonsterBehaviour*> ZoneMonsters() const {
        // Passing true counts inactive monsters too, so one that vanished but was never removed
        // still shows up in the totals.
        return zone->GetComponentsInChildren<MonsterBehaviour>(true);
    }
    // The damage comes first, far more than these monsters withstand, so that the catch finds the
    // monster already stunned.
    static void Capture(MonsterBehaviour& m) {
        m.TakeDamage(nullptr, 1000.0f);
        m.CatchMonster();
    }
};

}  // namespace

TEST(MonsterSpawnPoint, ItPutsOneWildMonsterAtItsPlaceOnlyWhileItsZoneIsActive) {
    SpawnWorld w;
    w.zone->SetActive(false);
    MonsterSpawnPoint& p = w.Point(5.0f);
    // Six seconds exceed the 5 s cool-down, so neither elapsed time nor the exploration that
    // follows can excuse a spawn in the inactive zone.
    w.Seconds(6.0f);
    GoButton::onStartExploration();
    w.Frames(2);
    EXPECT_TRUE(w.ZoneMonsters().empty()) << "an inactive zone spawns nothing, whatever comes";
    EXPECT_TRUE(p.canSpawn());

    w.zone->SetActive(true);
    // No frame runs between the activation and this count, so the spawn has to happen inside
    // SetActive.
    ASSERT_EQ(w.ZoneMonsters().size(), 1u) << "enabled with its zone active: it spawns at once";
    MonsterBehaviour* m = p.currentMonster.get();
    ASSERT_EQ(m, w.ZoneMonsters()[0]);
    EXPECT_TRUE(m->isWild());
    EXPECT_EQ(m->transform().parent(), &w.zone->transform()) << "beside the point, under its parent";
    EXPECT_LT(glm::length(m->transform().position() - eng::vec3(4, 0, 6)), 1e-3f);
    EXPECT_TRUE(m->StatHandler().wasValueSetted_StatMult()) << "started as a wild monster: its multiplier drawn";
    EXPECT_FALSE(p.canSpawn()) << "the cool-down runs";

    // One monster per point: neither the end of the cool-down nor a new exploration adds one.
    w.Seconds(6.0f);
    // The 5 s cool-down is over by now, so it is the living monster alone that holds off both the
    // exploration and the re-enabling.
    GoButton::onStartExploration();
    p.SetEnabled(false);
    p.SetEnabled(true);
    w.Frames(2);
    EXPECT_EQ(w.ZoneMonsters().size(), 1u);
}

// Counted from the spawn, the capture falls at 10 s and the zone is off until 30 s. At 59.9 s the
// point is still empty, and at 60.1 s it is filled, so neither the capture nor the inactive spell
// restarts or pauses the count.
TEST(MonsterSpawnPoint, ACaptureDuringTheCooldownBringsTheNextMonsterWhenTheCooldownEnds) {
    SpawnWorld w;
    MonsterSpawnPoint& p = w.Point(60.0f);
    w.Frames(1);
    MonsterBehaviour* first = p.currentMonster.get();
    ASSERT_NE(first, nullptr);
    w.Seconds(10.0f);
    SpawnWorld::Capture(*first);
    EXPECT_FALSE(p.currentMonster) << "a caught monster frees its point";
    // The zone switched off and on meanwhile: the game keeps counting for the point.
    w.zone->SetActive(false);
    w.Seconds(20.0f);
    w.zone->SetActive(true);
    EXPECT_FALSE(p.currentMonster) << "enabling during the cool-down spawns nothing";
    w.Seconds(29.9f);
    EXPECT_FALSE(p.currentMonster);
    w.Seconds(0.2f);
    ASSERT_TRUE(p.currentMonster) << "50 s after the capture, 60 s after the spawn";
    EXPECT_NE(p.currentMonster.get(), first);
    EXPECT_TRUE(p.currentMonster->isWild());
    EXPECT_FALSE(first->isWild()) << "the caught one lives on as an ally";
}

TEST(MonsterSpawnPoint, ACaptureAfterTheCooldownWaitsForTheNextExplorationOrEnabling) {
    SpawnWorld w;
    // With a 5 s cool-down, the capture at 6 s comes too late for its end to bring a replacement,
    // and the point stays empty until something triggers it.
    MonsterSpawnPoint& p = w.Point(5.0f);
    w.Seconds(6.0f);
    SpawnWorld::Capture(*p.currentMonster);
    w.Seconds(3.0f);
    EXPECT_FALSE(p.currentMonster) << "the cool-down is over: nothing calls it";
    GoButton::onStartExploration();
    ASSERT_TRUE(p.currentMonster) << "the next exploration brings one";
    MonsterBehaviour* second = p.currentMonster.get();

    // A notification within the cool-down after that spawn brings nothing more.
    w.Seconds(1.0f);
    SpawnWorld::Capture(*second);
    GoButton::onStartExploration();
    EXPECT_FALSE(p.currentMonster);
    // This makes 5.5 s since the second spawn, just past the cool-down. The point was empty when
    // it ended, so its end fills it, unlike after the first capture.
    w.Seconds(4.5f);
    ASSERT_TRUE(p.currentMonster) << "the cool-down's end does";
    w.Seconds(6.0f);
    SpawnWorld::Capture(*p.currentMonster);
    // No time passes between these two calls, so only the enabling can account for the new
    // monster.
    p.gameObject().SetActive(false);
    p.gameObject().SetActive(true);
    EXPECT_TRUE(p.currentMonster) << "and enabling the point does";
}

TEST(MonsterSpawnPoint, AMonsterThatVanishedAfterItsStunNoLongerHoldsThePoint) {
    SpawnWorld w;
    MonsterSpawnPoint& p = w.Point(60.0f);
    w.Frames(1);
    MonsterBehaviour* first = p.currentMonster.get();
    ASSERT_NE(first, nullptr);
    // The delay is set before the damage so that it applies to the stun that follows.
    first->despawnDelay = 10.0f;
    w.Seconds(5.0f);
    first->TakeDamage(nullptr, 1000.0f);
    w.Seconds(11.0f);
    EXPECT_FALSE(first->gameObject().activeSelf()) << "it vanished";
    // 5 + 11 + 43.9 gives 59.9 s since the spawn. The monster has been inactive for some time, yet
    // the point still refers to it, and 0.2 s later the cool-down's end replaces it.
    w.Seconds(43.9f);
    EXPECT_EQ(p.currentMonster.get(), first) << "still the point's until its cool-down ends";
    w.Seconds(0.2f);
    ASSERT_TRUE(p.currentMonster);
    EXPECT_NE(p.currentMonster.get(), first) << "the cool-down's end spawns again";
    // One frame lets the removal of the old monster take effect, since the count below includes
    // inactive ones.
    w.Frames(1);
    EXPECT_EQ(w.ZoneMonsters().size(), 1u) << "what the vanished one left is gone";

    // Vanished after the cool-down: the next exploration spawns.
    MonsterBehaviour* second = p.currentMonster.get();
    second->despawnDelay = 1.0f;
    // The 61 s take this monster past its own cool-down before it is stunned. When it vanishes
    // after 1 s no timer is left to replace it, so the point keeps it until the exploration
    // starts.
    w.Seconds(61.0f);
    second->TakeDamage(nullptr, 1000.0f);
    w.Seconds(1.5f);
    EXPECT_EQ(p.currentMonster.get(), second);
    GoButton::onStartExploration();
    ASSERT_TRUE(p.currentMonster);
    EXPECT_NE(p.currentMonster.get(), second);
}

TEST(MonsterSpawnPoint, AMonsterTheDesignerBoundHoldsThePointUntilItIsCaught) {
    SpawnWorld w;
    // The placed monster is created outside the zone, which is why ZoneMonsters stays empty while
    // the point is held.
    MonsterBehaviour& placed = w.Monster("Placed", {0, 0, 3}, true);
    MonsterSpawnPoint& p = w.Point(60.0f, {4, 0, 6}, &placed);
    w.Frames(2);
    EXPECT_EQ(p.currentMonster.get(), &placed);
    EXPECT_TRUE(w.ZoneMonsters().empty());
    SpawnWorld::Capture(placed);
    EXPECT_FALSE(p.currentMonster);
    GoButton::onStartExploration();
    EXPECT_FALSE(p.currentMonster) << "the start of an exploration counts from the start of the app";
    // After so few frames the 60 s since the start of the app still refuse an exploration.
    // Enabling is not held to that count, and this point has not spawned anything yet, so it
    // spawns at once.
    p.SetEnabled(false);
    p.SetEnabled(true);
    ASSERT_TRUE(p.currentMonster);
    EXPECT_EQ(w.ZoneMonsters().size(), 1u);
}
