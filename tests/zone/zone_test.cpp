// The world's zones in a small world built in code: which zones show, spots and the base camp,
// caves, a barrier's opening, the return-to-grid volume and the haven bag.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "../world/player_fixture.h"
#include "game/boss/boss_monster.h"
#include "game/world/go_button.h"
#include "game/world/return_to_grid_trigger.h"
#include "game/zone/base_camp.h"
#include "game/zone/cave.h"
#include "game/zone/havre_bag.h"
#include "game/zone/position_offset_world.h"
#include "game/zone/screen_fade.h"
#include "game/zone/unlock_zone_condition.h"
#include "game/zone/world_manager.h"
#include "scene/transform.h"
#include "ui/image.h"

namespace menagerie {

// The tests build a row of zones in code, run frames or seconds, and compare zone visibility,
// positions and saved values with exact expectations. ZoneWorld supplies the zones, spots and
// camp; CaveWorld and BarrierWorld derive from it and add their own objects in a second load
// batch. Saved values go into the store before the first frame, because the world picks its
// starting zone from them. Most scenarios then move the avatar through trigger boxes and let
// frames pass so that the triggers can react. ZoneTestAccess fills the camp manager's private
// references, which the builders cannot reach otherwise.
struct ZoneTestAccess {
    static void SetBaseCamp(ManagerBaseCamp& m, eng::GameObject& camp, eng::GameObject* carried) {
        m._baseCamp.Reset(&camp);
        if (carried) m._carriedWithBaseCamp.emplace_back(carried);
    }
};

namespace {

using test::World;

// Zones in a row along +z, 20 units each, each with one spot at its start; the camp and the world
// manager above them.
struct ZoneWorld : World {
    // These pointers refer to objects owned by the scene, so they must not be used after the scene
    // destroys their targets.
    WorldManager* manager = nullptr;
    ManagerBaseCamp* camps = nullptr;
    eng::GameObject* camp = nullptr;
    eng::GameObject* grids = nullptr;  // stands apart, travels with the camp
    std::vector<WorldZone*> zones;
    std::vector<GridSpot*> spots;

    // `savedSpot` is matched against the spotID values set below, such as "Spot3". `firstSpot` is
    // the index of the one spot marked as the first of the game; an index outside the row would
    // leave no spot marked.
    explicit ZoneWorld(int count, const std::string& savedSpot = "", int firstSpot = 0) {
        // The value is stored before any frame runs, so the world finds it when it starts. An
        // empty name writes nothing.
        if (!savedSpot.empty()) store->SetString(std::string(DataManager::LAST_VISITED_ZONE) + "1", savedSpot);
        player->gameObject().layer = eng::PhysicsLayers::NameToLayer("Player");
        // The batch ends with this constructor, before the body of a derived world opens its own.
        eng::Scene::LoadBatch batch(scene);
        eng::GameObject& world = scene.CreateObject("World");
        manager = &world.AddComponent<WorldManager>();
        camps = &world.AddComponent<ManagerBaseCamp>();
        camp = &scene.CreateObject("BaseCamp", &world.transform());
        grids = &scene.CreateObject("Grids");
        // The camp stands at the origin at this point, so this position is also the grids' offset
        // from it. Later expectations add it to the camp's place: a camp at z 60 puts the grids at
        // z 54.
        grids->transform().SetPosition({3, 0, -6});
        ZoneTestAccess::SetBaseCamp(*camps, *camp, grids);
        for (int i = 0; i < count; ++i) {
            eng::GameObject& z = scene.CreateObject(fmt::format("Zone{}", i), &world.transform());
            auto& wz = z.AddComponent<WorldZone>();
            // The index doubles as the enum value, so the zones follow the order of ZoneEnum from
            // Zone0_GreenHill on.
            wz.zone = static_cast<ZoneEnum>(i);
            zones.push_back(&wz);
            eng::GameObject& s = scene.CreateObject(fmt::format("Spot{}", i), &z.transform());
            // Spot i stands at z 20 * i, so Spot3 is at z 60.
            s.transform().SetPosition({0, 0, 20.0f * static_cast<float>(i)});
            s.layer = eng::PhysicsLayers::NameToLayer("PlayerDetector");
            auto& box = s.AddComponent<eng::BoxCollider>();
            box.isTrigger = true;
            // With its centre raised by one, the box reaches from the ground to y 2 and 2 units to
            // each side. Spot1 therefore covers x -2 to 2 and z 18 to 22, and tests that must not
            // touch a spot keep outside such a square.
            box.size = {4, 2, 4};
            box.center = {0, 1, 0};
            auto& spot = s.AddComponent<GridSpot>();
            spot.spotID = fmt::format("Spot{}", i);
            spot.isFirstSpotOfTheGame = i == firstSpot;
            spots.push_back(&spot);
        }
    }
    // Returns the zones' active flags in row order and also checks that each zone's own isShown
    // flag agrees with its object, so every comparison of the list tests both.
    std::vector<bool> Shown() const {
        std::vector<bool> v;
        for (WorldZone* z : zones) {
            EXPECT_EQ(z->isShown, z->gameObject().activeSelf()) << z->gameObject().name();
            v.push_back(z->gameObject().activeSelf());
        }
        return v;
    }
    // The frames after the move give the trigger boxes time to notice the avatar. A trigger may
    // move it again within them, so the avatar need not be at `at` when this returns.
    void Put(const eng::vec3& at) {
        player->transform().SetPosition(at);
        Frames(3);
    }
};

using Zones = std::vector<bool>;

}  // namespace

TEST(WorldManager, OnlyTheCurrentZoneAndItsNeighboursStayActive) {
    ZoneWorld w(6, "Spot0");
    w.Frames(1);
    EXPECT_EQ(w.manager->currentZone(), ZoneEnum::Zone0_GreenHill);
    EXPECT_EQ(w.Shown(), (Zones{1, 1, 0, 0, 0, 0}));
    // Zone 0 has one neighbour, zone 1 has two. Stepping to zone 1 adds zone 2, stepping on to
    // zone 2 hides zone 0 and shows zone 3, and stepping back reverses that.
    w.manager->ChangeWorld(ZoneEnum::Zone1_Forest);
    EXPECT_EQ(w.Shown(), (Zones{1, 1, 1, 0, 0, 0}));
    w.manager->ChangeWorld(ZoneEnum::Zone2_Desert);
    EXPECT_EQ(w.Shown(), (Zones{0, 1, 1, 1, 0, 0}));
    w.manager->ChangeWorld(ZoneEnum::Zone1_Forest);
    EXPECT_EQ(w.Shown(), (Zones{1, 1, 1, 0, 0, 0}));

    eng::LogCapture log;
    // A jump past the neighbours shows zones 4 and 5 but does not hide zones 0 to 2 left from zone
    // 1. The NONE request that follows must change neither the current zone nor what is shown.
    w.manager->ChangeWorld(ZoneEnum::Zone5_Canyon);
    w.manager->ChangeWorld(ZoneEnum::NONE);
    EXPECT_EQ(w.manager->currentZone(), ZoneEnum::Zone5_Canyon);
    EXPECT_EQ(w.Shown(), (Zones{1, 1, 1, 0, 1, 1})) << "zone 5 and its neighbour, the rest as it was";
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "WorldManager : no zone NONE under the world"));
}

TEST(WorldManager, StartsInTheZoneOfTheSavedSpotWithTheCampThere) {
    ZoneWorld w(6, "Spot3");
    w.Frames(1);
    EXPECT_EQ(w.manager->currentZone(), ZoneEnum::Zone3_Fantasy);
    EXPECT_EQ(w.Shown(), (Zones{0, 0, 1, 1, 1, 0}));
    EXPECT_EQ(w.camp->transform().position(), eng::vec3(0, 0, 60));
    EXPECT_EQ(w.grids->transform().position(), eng::vec3(3, 0, 54)) << "the grids keep their place beside the camp";
    // The extra frames check that nothing moves the current zone away again after the start.
    w.Frames(10);
    EXPECT_EQ(w.manager->currentZone(), ZoneEnum::Zone3_Fantasy);
}

TEST(WorldManager, ASavedSpotThatIsNoSpotStartsAtTheFirstSpotWithOneWarning) {
    for (const char* saved : {"Spot_Renamed", ""}) {
        SCOPED_TRACE(saved);
        eng::LogCapture log;
        // The first spot is set to index 1 so that falling back to it differs from simply taking
        // index 0. In a row of three, the middle zone and its neighbours are all the zones.
        ZoneWorld w(3, saved, /*firstSpot=*/1);
        // A spot box touched here would overwrite the saved name, which the last expectation needs
        // unchanged.
        w.player->transform().SetPosition({50, 0, 50});  // on no spot
        w.Frames(2);
        EXPECT_EQ(w.manager->currentZone(), ZoneEnum::Zone1_Forest);
        EXPECT_EQ(w.Shown(), (Zones{1, 1, 1}));
        EXPECT_EQ(w.camp->transform().position(), eng::vec3(0, 0, 20));
        EXPECT_EQ(log.Count("is no spot of this world"), *saved ? 1 : 0) << "only a name that leads nowhere is news";
        EXPECT_EQ(OVBehaviour::DATAMANAGER->GetLastVisitedZone(), saved) << "the save is left as it is";
    }
}

TEST(GridSpot, OnlyTheAvatarsBodyMakesASpotTheLastVisitedOne) {
    ZoneWorld w(2, "Spot0");
    w.Frames(2);
    w.Put({0, 0, 20});
    EXPECT_EQ(OVBehaviour::DATAMANAGER->GetLastVisitedZone(), "Spot1");

    eng::LogCapture log;
    // The monster is created at z 30, outside both spot boxes, so the direct handler call below is
    // what brings it to a spot.
    MonsterBehaviour& m = w.Monster("Stray", {0, 0, 30}, true);
    m.gameObject().layer = eng::PhysicsLayers::NameToLayer("Monster");
    // The call goes to spot 0 while the save says Spot1, so accepting the monster would show up as
    // a changed name.
    w.spots[0]->onTriggerEnter(*m.GetComponent<eng::Collider>());
    EXPECT_EQ(OVBehaviour::DATAMANAGER->GetLastVisitedZone(), "Spot1");
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "TriggerSpawnBaseCamp has been triggered by a non-player entity"));

    // The cast gives the null a definite pointer type for the call. A null spot must end in a
    // logged error.
    w.camps->TeleportBaseToSpot(static_cast<eng::GameObject*>(nullptr));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "ManagerBaseCamp : Cant find a valid spot"));
}

TEST(ManagerBaseCamp, FollowersStayWhereTheyStandWhenTheCampMoves) {
    ZoneWorld w(2, "Spot0");
    w.Frames(2);
    MonsterBehaviour& m = w.Monster("Ally", {2, 0, 3}, false);
    // As a child of the grids the monster would normally be carried along with them. Being listed
    // among the avatar's monsters is what must keep it in place.
    m.transform().SetParent(&w.grids->transform());
    w.player->monsters.emplace_back(&m);
    int before = 0, after = 0;
    auto a = w.camps->onBeforeTpBaseCamp.Connect([&] { ++before; });
    auto b = w.camps->onTpBaseCamp.Connect([&] { ++after; });
    // The camp goes from z 0 to z 20, so the grids go from z -6 to 14, while the follower keeps
    // its world position at z 3.
    w.camps->TeleportBaseToSpot(&w.spots[1]->gameObject());
    EXPECT_EQ(w.grids->transform().position(), eng::vec3(3, 0, 14));
    EXPECT_EQ(m.transform().position(), eng::vec3(2, 0, 3));
    EXPECT_EQ(before, 1);
    EXPECT_EQ(after, 1);
    // The quaternion is the identity, with w first, so the camp returns to the origin unturned and
    // the grids get their first position back.
    w.camps->SetPositionAndRotation({0, 0, 0}, eng::quat(1, 0, 0, 0));
    EXPECT_EQ(before, 1) << "the quiet move fires nothing";
    EXPECT_EQ(w.grids->transform().position(), eng::vec3(3, 0, -6));
}

namespace {

// A cave beside zone 0: its door in the overworld, its interior far away behind the exit door.
struct CaveWorld : ZoneWorld {
    Cave* cave = nullptr;
    CaveEntrance* entrance = nullptr;
    CaveEntrance* exit = nullptr;

    // The saved Spot1 makes zone 1 current, so the neighbourhood expected after a cave visit is
    // zones 0 to 2, with zone 3 hidden.
    explicit CaveWorld(bool connected) : ZoneWorld(4, "Spot1") {
        eng::Scene::LoadBatch batch(scene);
        // The entrance hangs under no zone, so hiding the zones does not hide it. Its arrival
        // point is 3 units away, outside its own box, so coming out does not lead straight back
        // in.
        entrance = &Door("Entrance", nullptr, {10, 1, 20}, {7, 0, 20});
        eng::GameObject& inside = scene.CreateObject("Interior");
        inside.transform().SetPosition({60, 0, 0});
        cave = &inside.AddComponent<Cave>();
        cave->isCaveConnectedToOverWorld = connected;
        // The exit door is a child of the interior and is shown and hidden with it. Its arrival
        // point, where going in puts the avatar, is 3 units inside the door and clear of its box.
        exit = &Door("Exit", &inside, {60, 1, -5}, {60, 0, -2});
        cave->entrance.Reset(entrance);
        cave->exit.Reset(exit);
    }
    CaveEntrance& Door(const char* name, eng::GameObject* parent, const eng::vec3& at, const eng::vec3& arrival) {
        eng::GameObject& g = scene.CreateObject(name, parent ? &parent->transform() : nullptr);
        g.transform().SetPosition(at);
        auto& box = g.AddComponent<eng::BoxCollider>();
        box.isTrigger = true;
        box.size = {1, 2, 1};
        auto& door = g.AddComponent<CaveEntrance>();
        eng::GameObject& target = scene.CreateObject("Arrival", &g.transform());
        // This is a world position, although the target is a child of the door.
        target.transform().SetPosition(arrival);
        door.tpTarget.Reset(&target);
        return door;
    }
};

}  // namespace

TEST(Cave, GoingInHidesTheOverworldAndComingOutBringsTheNeighbourhoodBack) {
    CaveWorld w(true);
    w.Explore();
    EXPECT_FALSE(w.cave->gameObject().activeSelf()) << "the interior starts hidden";
    MonsterBehaviour& follower = w.Monster("Ally", {7, 0, 18}, false);
    w.player->monsters.emplace_back(&follower);
    // The trail is filled by hand so that the later check for an empty one proves that entering
    // clears it. Old points would lie in the overworld, far from the cave.
    w.player->previousPositions.assign(5, eng::vec3(7, 0, 19));

    w.Put({10, 0, 20});
    EXPECT_FALSE(w.stick->enabled()) << "movement locked while the screen is black";
    EXPECT_TRUE(w.cave->gameObject().activeSelf());
    EXPECT_EQ(w.Shown(), (Zones{0, 0, 0, 0}));
    // The avatar lands at the exit door's arrival point. The small tolerance allows for the frames
    // that Put runs after the teleport.
    EXPECT_LT(glm::length(w.player->transform().position() - eng::vec3(60, 0, -2)), 0.1f);
    EXPECT_TRUE(w.player->previousPositions.empty());
    // Followers are put at the exit door itself, 3 units behind the avatar's arrival point.
    EXPECT_EQ(follower.transform().position(), eng::vec3(60, 1, -5)) << "followers wait at the door";
    w.Seconds(0.6f);
    EXPECT_TRUE(w.stick->enabled());

    // Standing in the exit door reverses the trip: the avatar comes out at the entrance's arrival
    // point, and zone 3, hidden before the visit, stays hidden.
    w.Put({60, 0, -5});
    EXPECT_FALSE(w.cave->gameObject().activeSelf());
    EXPECT_EQ(w.Shown(), (Zones{1, 1, 1, 0})) << "exactly the neighbourhood of the current zone";
    EXPECT_LT(glm::length(w.player->transform().position() - eng::vec3(7, 0, 20)), 0.1f);
}

TEST(Cave, ACaveNotJoinedToTheOverworldLeavesItHiddenAndADeathInsideBringsItBack) {
    CaveWorld w(false);
    w.Explore();
    w.Put({10, 0, 20});
    w.Seconds(0.6f);
    w.Put({60, 0, -5});
    // The same way out as in the joined cave, but no zone comes back, not even the current one.
    EXPECT_EQ(w.Shown(), (Zones{0, 0, 0, 0}));

    CaveWorld d(true);
    d.Explore();
    d.Put({10, 0, 20});
    d.Seconds(0.6f);
    // The damage kills the avatar inside the cave. The zones must be back in the same call, before
    // another frame runs, while the interior goes away later.
    d.player->TakeDamage(nullptr, 1000.0f);
    EXPECT_EQ(d.Shown(), (Zones{1, 1, 1, 0}));
    EXPECT_TRUE(d.cave->gameObject().activeSelf()) << "kept under the avatar until the screen is black";
    d.Seconds(3.1f);
    EXPECT_FALSE(d.cave->gameObject().activeSelf());
}

namespace {

// Zone 1 closed by a barrier whose boss stands in zone 0; the return-to-grid volume at the camp.
struct BarrierWorld : ZoneWorld {
    UnlockZoneCondition* barrier = nullptr;
    BossMonster* boss = nullptr;
    ReturnToGridTrigger* trigger = nullptr;
    eng::GameObject* visual = nullptr;

    explicit BarrierWorld(std::optional<int> storedKey = {}, const std::string& savedSpot = "Spot0")
        : ZoneWorld(2, savedSpot) {
        // The key is the zone's ID between "ZONE" and "1". Without a stored key nothing is
        // written, and the zone counts as closed; 1 means opened, and any value but 0 and 1 draws
        // a warning.
        if (storedKey) store->SetInt("ZONEZone1_Forest1", *storedKey);
        eng::Scene::LoadBatch batch(scene);
        // The point keeps the camp's own position, so an avatar placed on it stands exactly where
        // the camp does, at z 20 once the camp is at Spot1.
        eng::GameObject& pp = scene.CreateObject("PlayerPoint", &camp->transform());
        player->playerPoint.Reset(&pp);
        eng::GameObject& rt = scene.CreateObject("ReturnToGrid", &camp->transform());
        // The volume is a child of the camp and moves with it. At the origin it covers x and z
        // from -2 to 2, so z 8 and z 12 lie outside.
        rt.transform().SetPosition({0, 1, 0});
        auto& box = rt.AddComponent<eng::BoxCollider>();
        box.isTrigger = true;
        box.size = {4, 2, 4};
        trigger = &rt.AddComponent<ReturnToGridTrigger>();
        // The tests choose their waits around this one second: 0.8 s is too short, and a further
        // 0.3 s completes it.
        trigger->enterDelay = 1.0f;
        eng::GameObject& b = scene.CreateObject("Boss", &zones[1]->transform());
        // The boss is parented to zone 1 but stands at z 15, short of Spot1's box, which starts at
        // z 18.
        b.transform().SetPosition({0, 0, 15});
        boss = &b.AddComponent<BossMonster>();
        eng::GameObject& g = scene.CreateObject("Barrier", &zones[1]->transform());
        barrier = &g.AddComponent<UnlockZoneCondition>();
        visual = &scene.CreateObject("Visual", &g.transform());
        barrier->visual.Reset(visual);
        // The barrier keeps this spot inactive while the zone is closed and activates it on
        // opening.
        barrier->gridSpotToUnlock.Reset(spots[1]);
        barrier->boss.Reset(boss);
        barrier->lockedZoneID = "Zone1_Forest";
    }
};

}  // namespace

TEST(UnlockZoneCondition, TheBossDeathOpensTheZoneInItsStagedSequence) {
    BarrierWorld w;
    w.Explore();
    GoButton::onStartExploration();
    EXPECT_TRUE(w.boss->unlockZone) << "the barrier takes the beaten panel over";
    EXPECT_FALSE(w.spots[1]->gameObject().activeSelf());
    // The avatar starts the sequence outside the return volume, so its later place on the grid can
    // come only from the sequence.
    w.player->transform().SetPosition({0, 0, 12});
    const int level = OVBehaviour::DATAMANAGER->GetLevel();

    w.boss->onDeath();
    // The unlock and the level are already changed when onDeath returns, before any of the staged
    // steps has run.
    EXPECT_TRUE(OVBehaviour::DATAMANAGER->GetZoneUnlocked("Zone1_Forest"));
    EXPECT_EQ(OVBehaviour::DATAMANAGER->GetLevel(), level + 1);
    EXPECT_FALSE(w.stick->enabled());
    // The waits add up from the death: 2.2 s for the shrunken model, 3.9 s and 4.1 s on either
    // side of the moment when control and the spot return, and 4.6 s for the camp.
    w.Seconds(2.2f);
    EXPECT_LT(w.visual->transform().localScale().x, 0.01f) << "the model shrank away";
    w.Seconds(1.7f);  // 3.9 s
    EXPECT_FALSE(w.stick->enabled()) << "locked until the spot shows";
    EXPECT_FALSE(w.spots[1]->gameObject().activeSelf());
    w.Seconds(0.2f);  // 4.1 s
    EXPECT_TRUE(w.stick->enabled());
    EXPECT_TRUE(w.spots[1]->gameObject().activeSelf());
    EXPECT_FALSE(w.barrier->gameObject().activeSelf());
    // Control comes back before the camp moves, so for a short while the spot is open and the camp
    // still stands at its old place.
    EXPECT_EQ(w.camp->transform().position(), eng::vec3(0, 0, 0));
    EXPECT_FALSE(w.trigger->isPlayerInGrid);
    w.Seconds(0.5f);  // 4.6 s
    EXPECT_EQ(w.camp->transform().position(), eng::vec3(0, 0, 20)) << "the camp stands at the opened spot";
    EXPECT_TRUE(w.trigger->isPlayerInGrid);
    EXPECT_LT(glm::length(w.player->transform().position() - eng::vec3(0, 0, 20)), 0.1f);
}

TEST(UnlockZoneCondition, AnOpenedZoneLosesItsBarrierAndBossAndAStrangeKeyKeepsThemWithAWarning) {
    {
        // The inner block destroys this world before the next one is built.
        BarrierWorld w(1);
        w.Frames(2);
        EXPECT_EQ(w.scene.Find("/World/Zone1/Barrier"), nullptr);
        EXPECT_EQ(w.scene.Find("/World/Zone1/Boss"), nullptr);
        EXPECT_TRUE(w.spots[1]->gameObject().activeSelf());
    }
    eng::LogCapture log;
    // The saved spot lies behind a barrier that a key of 2 does not open, so the camp falls back
    // to the first spot at the origin. The odd key draws one warning and is not rewritten.
    BarrierWorld w(2, "Spot1");
    w.Frames(2);
    EXPECT_NE(w.scene.Find("/World/Zone1/Barrier"), nullptr);
    EXPECT_EQ(w.camp->transform().position(), eng::vec3(0, 0, 0)) << "not behind the barrier that still stands";
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "\"Spot1\" lies in a zone still closed"));
    EXPECT_FALSE(w.spots[1]->gameObject().activeSelf());
    EXPECT_EQ(log.Count("ZONEZone1_Forest is 2, neither 0 nor 1"), 1);
    EXPECT_EQ(w.store->GetInt("ZONEZone1_Forest1", 0), 2) << "left as it is";
}

TEST(ReturnToGridTrigger, TheAvatarMustLeaveOnceAndStayUntilTheFillEnds) {
    BarrierWorld w;
    w.Explore();
    w.Frames(2);
    ASSERT_TRUE(w.trigger->isPlayerInGrid) << "every run starts on the grid";
    GoButton::onStartExploration();
    // Two seconds is twice the fill time, so only the rule that the avatar must leave first can
    // keep it off the grid.
    w.Seconds(2.0f);
    EXPECT_FALSE(w.trigger->isPlayerInGrid) << "still inside after the go button: not sent back";

    w.Put({0, 0, 8});
    w.Put({0, 0, 0});
    // Cancelled at 0.8 s, this stay must not count. If it did, the next 0.8 s would bring the
    // total to 1.6 s and send the avatar back too early.
    w.Seconds(0.8f);
    w.Put({0, 0, 8});
    EXPECT_FALSE(w.trigger->filling()) << "stepping out cancels the fill";
    w.Seconds(0.5f);
    EXPECT_FALSE(w.trigger->isPlayerInGrid);
    w.Put({0, 0, 0});
    w.Seconds(0.8f);
    EXPECT_FALSE(w.trigger->isPlayerInGrid) << "the fill starts again from nothing";
    // The second stay now passes 1 s on its own, so the avatar returns to the grid and the
    // joystick is hidden.
    w.Seconds(0.3f);
    EXPECT_TRUE(w.trigger->isPlayerInGrid);
    EXPECT_FALSE(w.game->joystick->activeSelf());

    GoButton::onStartExploration();
    // The avatar leaves the volume first, so the condition for a new fill is met and only its
    // death can prevent one.
    w.Put({0, 0, 8});
    w.player->TakeDamage(nullptr, 1000.0f);
    w.Put({0, 0, 0});
    EXPECT_FALSE(w.trigger->filling()) << "a dead avatar starts nothing";
}

TEST(HavreBag, LeavingPutsTheCampAndTheAvatarBackWhereTheyStood) {
    ZoneWorld w(2, "Spot1");
    eng::GameObject* gridSpot = nullptr;
    HavreBag* bag = nullptr;
    {
        eng::Scene::LoadBatch batch(w.scene);
        eng::GameObject& g = w.scene.CreateObject("HavreBag");
        g.transform().SetPosition({-60, 0, 0});
        bag = &g.AddComponent<HavreBag>();
        gridSpot = &w.scene.CreateObject("GridSpot", &g.transform());
        gridSpot->transform().SetLocalPosition({0, 0, 0});
        // The quarter turn shows that entering gives the camp the spot's rotation as well as its
        // position.
        gridSpot->transform().SetLocalEulerAngles({0, 90, 0});
        eng::GameObject& spawn = w.scene.CreateObject("PlayerSpawn", &g.transform());
        // The bag stands at x -60, so this local point is (-60, 0, 10) in the world.
        spawn.transform().SetLocalPosition({0, 0, 10});
        bag->gridSpot.Reset(gridSpot);
        bag->playerSpawnPoint.Reset(&spawn);
    }
    w.Explore();
    EXPECT_EQ(w.game->havreBag.get(), bag);
    // The place is outside Spot1's box and differs from the camp's, so restoring the avatar to the
    // camp by mistake would fail. Its position is read after the frames, once it has settled.
    w.Put({4, 0, 23});
    const eng::vec3 avatarBefore = w.player->transform().position();
    int entered = 0, left = 0;
    auto a = bag->onEnterHavreBag.Connect([&] { ++entered; });
    auto b = bag->onExitHavreBag.Connect([&] { ++left; });
    bag->Enter();
    EXPECT_TRUE(bag->isPlayerInHavreBag());
    EXPECT_EQ(entered, 1);
    EXPECT_EQ(w.camp->transform().position(), eng::vec3(-60, 0, 0));
    EXPECT_NEAR(w.camp->transform().eulerAngles().y, 90.0f, 0.01f);
    // Exact equality works because no frame has run since Enter: the camp and the avatar are moved
    // within the call.
    EXPECT_EQ(w.player->transform().position(), eng::vec3(-60, 0, 10));
    w.Frames(5);
    bag->Exit();
    EXPECT_FALSE(bag->isPlayerInHavreBag());
    EXPECT_EQ(left, 1);
    EXPECT_EQ(w.camp->transform().position(), eng::vec3(0, 0, 20));
    EXPECT_NEAR(w.camp->transform().eulerAngles().y, 0.0f, 0.01f);
    // The camp was turned and turned back in between, so the grids are compared within a small
    // tolerance.
    EXPECT_LT(glm::length(w.grids->transform().position() - eng::vec3(3, 0, 14)), 1e-4f);
    EXPECT_EQ(w.player->transform().position(), avatarBefore);
}

}  // namespace menagerie

namespace menagerie {

TEST(ManagerScreenFade, FadesToBlackAndBackRunningTheCallbacksThatAreGiven) {
    test::World w;
    eng::Image* image = nullptr;
    ManagerScreenFade* fade = nullptr;
    {
        eng::Scene::LoadBatch batch(w.scene);
        eng::GameObject& g = w.scene.CreateObject("ScreenFade");
        image = &g.AddComponent<eng::Image>();
        fade = &g.AddComponent<ManagerScreenFade>();
    }
    EXPECT_EQ(fade->alpha(), 0.0f);
    int black = 0, clear = 0;
    fade->StartFade(0.5f, eng::Ease::OutQuad, [&] { ++black; });
    // The fade lasts 0.5 s, so 0.3 s falls inside it and 0.6 s after it. The callback must run
    // once, at the end.
    w.Seconds(0.3f);
    EXPECT_GT(fade->alpha(), 0.0f);
    EXPECT_EQ(black, 0);
    w.Seconds(0.3f);
    EXPECT_EQ(fade->alpha(), 1.0f);
    EXPECT_EQ(black, 1);
    EXPECT_TRUE(image->raycastTarget) << "black, it takes the touches";
    // The last argument is a delay before the fade starts: 0.5 s of waiting and 0.2 s of fading
    // end at 0.7 s. At 0.4 s the screen is still fully black, and at 0.8 s it is clear.
    fade->EndFade(
        0.2f, eng::Ease::InQuad, [&] { ++clear; }, 0.5f);
    w.Seconds(0.4f);
    EXPECT_EQ(fade->alpha(), 1.0f) << "still waiting out its delay";
    w.Seconds(0.4f);
    EXPECT_EQ(fade->alpha(), 0.0f);
    EXPECT_EQ(clear, 1);
    EXPECT_FALSE(image->raycastTarget);
    fade->StartFade(0.1f, eng::Ease::Linear);  // no callback: nothing to run
    w.Seconds(0.2f);
    EXPECT_EQ(fade->alpha(), 1.0f);
}

TEST(PositionOffsetWorld, KeepsItsWorldOffsetAndTurnWhateverItsParentDoes) {
    test::World w;
    eng::GameObject* parent = nullptr;
    eng::GameObject* label = nullptr;
    {
        eng::Scene::LoadBatch batch(w.scene);
        parent = &w.scene.CreateObject("Carrier");
        parent->transform().SetPosition({1, 0, 1});
        label = &w.scene.CreateObject("Label", &parent->transform());
        // The label starts at (1, 2, 2) in the world, an offset of (0, 2, 1) from its parent.
        label->transform().SetLocalPosition({0, 2, 1});
        label->AddComponent<PositionOffsetWorld>();
    }
    // One frame runs before the parent moves, so the component starts from the offset set above.
    w.Frames(1);
    // As a plain child, the label would swing round with the quarter turn to (6, 2, 5). Keeping
    // its world offset puts it at (5, 2, 6).
    parent->transform().SetEulerAngles({0, 90, 0});
    parent->transform().SetPosition({5, 0, 5});
    w.Frames(1);
    EXPECT_LT(glm::length(label->transform().position() - eng::vec3(5, 2, 6)), 1e-4f) << "the same offset in the world";
    // The expected yaw is neither the parent's 90 degrees nor the label's starting 0, so the
    // component sets the turn itself.
    EXPECT_NEAR(label->transform().eulerAngles().y, 180.0f, 0.01f);
}

}  // namespace menagerie
