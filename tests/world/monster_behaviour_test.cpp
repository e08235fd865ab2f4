/*
 * Runs monsters and damage areas inside the small World fixture, advancing simulated frames and
 * comparing health, state and position along the way. Contact is played by calling the monster's
 * collision handler directly, while damage areas find their victims through the triggers of the
 * running physics. Health carries over from one step of a test to the next, so a hit added in the
 * middle shifts the expected numbers after it. Signal handlers count events, which shows that a
 * repeated touch or an unchanged flag raises nothing extra.
 */
#include <gtest/gtest.h>

#include "game/world/damage_over_time.h"
#include "game/world/return_to_grid_trigger.h"
#include "physics/collision.h"
#include "player_fixture.h"
#include "renderdata/particle_system.h"

using namespace menagerie;
using menagerie::test::World;

namespace {

// Height is dropped, so a body settling on the ground does not count as movement: (3, 7, 4) and
// the origin are 5 apart.
float Flat(const eng::vec3& a, const eng::vec3& b) { return glm::length(eng::vec2(a.x - b.x, a.z - b.z)); }

// A touch of the avatar, as the physics reports it to the monster.
void Touch(MonsterBehaviour& m, Player& p) {
    eng::Collision c;
    c.gameObject = &p.gameObject();
    c.transform = &p.transform();
    m.OnCollisionEnter(c);
}

}  // namespace

TEST(MonsterBehaviour, AWildMonsterHurtsOnEveryTouchAStunnedOneIsCapturedAndAnAllyNever) {
    World w;
    MonsterBehaviour& wild = w.Monster("Wild", {2, 0, 2}, true);
    MonsterBehaviour& ally = w.Monster("Ally", {-2, 0, 2}, false);
    w.Frames(1);
    // The first number is the attack multiplier and the second the contact damage, so a touch
    // costs 2 x 1.5 = 3 and the two touches below take the avatar from 100 to 94.
    wild.StatHandler().stats = {2.0f, 1.5f};
    ASSERT_FLOAT_EQ(wild.damageOnContact(), 3.0f) << "contact damage times the attack multiplier";
    Touch(wild, *w.player);
    Touch(wild, *w.player);
    EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 94.0f);
    Touch(ally, *w.player);
    EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 94.0f);

    // The fixture gives a monster 10 health, so this blow empties it. A wild monster at zero
    // becomes Capturable, and the next touch takes the capture path instead of the damage path.
    wild.TakeDamage(nullptr, 100.0f);
    EXPECT_EQ(wild.state(), MonsterState::Capturable);
    int caught = 0;
    auto c = wild.onCatch.Connect([&](MonsterBehaviour*) { ++caught; });
    Touch(wild, *w.player);
    EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 94.0f) << "a stunned monster never hurts";
    EXPECT_EQ(caught, 1);
    EXPECT_EQ(wild.state(), MonsterState::Ally);
    // The stun had brought the health to zero; the capture fills it back to the maximum of 10.
    EXPECT_FLOAT_EQ(wild.currentHealthPoint(), 10.0f);
    EXPECT_TRUE(w.player->GetIfMonsterIsWithPlayer(&wild)) << "no grids in this world: it follows at once";
    EXPECT_EQ(wild.gameObject().layer, eng::PhysicsLayers::NameToLayer("PlayerMonster"));

    // It walks the trail behind the avatar, though the exploration started with no team.
    w.Explore();
    w.player->MonstersStartToFollowPlayer();
    // The monster is already with the player since its capture, so this call also covers adding
    // one that is present.
    w.player->AddMonsterToFollowPlayer(&wild);
    const eng::vec3 caughtAt = wild.transform().position();
    w.stick->SetAxes(0, 1);
    w.Seconds(2.0f);
    // The first bound shows that it left the place of capture, the second that it kept up with the
    // avatar during the two seconds of walking.
    EXPECT_GT(Flat(wild.transform().position(), caughtAt), 3.0f);
    EXPECT_LT(Flat(wild.transform().position(), w.player->transform().position()), 2.0f);
}

TEST(MonsterBehaviour, ADeadAvatarTakesNoContactDamageAndAStunnedMonsterVanishesAfterItsDelay) {
    World w;
    MonsterBehaviour& wild = w.Monster("Wild", {2, 0, 2}, true);
    w.Frames(1);
    wild.StatHandler().stats = {1.0f, 1.0f};
    int deaths = 0;
    auto c = w.player->onDeath.Connect([&] { ++deaths; });
    // The blow equals the avatar's full 100 health. The touch after it meets a dead avatar and
    // must not raise onDeath a second time.
    w.player->TakeDamage(nullptr, 100.0f);
    Touch(wild, *w.player);
    EXPECT_EQ(deaths, 1);

    auto& sparks = w.scene.CreateObject("StunVFX", &wild.transform()).AddComponent<eng::ParticleSystem>();
    // With playOnAwake off, the stun is what has to start the effect; otherwise the check below
    // would pass without it.
    sparks.playOnAwake = false;
    wild.stunVFX.Reset(&sparks);
    wild.despawnDelay = 1.0f;
    // Exactly the monster's 10 health, so reaching zero is enough for the stun. The two waits then
    // bracket the delay of 1 s: 0.9 s is short of it and 1.1 s is past it.
    wild.TakeDamage(nullptr, 10.0f);
    EXPECT_TRUE(sparks.isPlaying()) << "the stun shows";
    w.Seconds(0.9f);
    EXPECT_TRUE(wild.gameObject().activeSelf());
    w.Seconds(0.2f);
    EXPECT_FALSE(wild.gameObject().activeSelf());
}

TEST(MonsterBehaviour, RoamingStaysAroundItsCentreAndAStrayWalksBackOnlyToAnExplicitCentre) {
    World w;
    w.BuildNavMesh();
    MonsterBehaviour& roamer = w.Monster("Roamer", {10, 0, 10}, true, true);
    MonsterBehaviour& stray = w.Monster("Stray", {-10, 0, 10}, true, true);
    MonsterBehaviour& homing = w.Monster("Homing", {-10, 0, -10}, true, true);
    eng::GameObject& centre = w.scene.CreateObject("Centre");
    centre.transform().SetPosition({-10, 0, -10});
    // The centre lies on this monster's own spawn point, so the explicit reference is what sets it
    // apart from the stray, which is carried off by the same distance.
    homing.roamingCenter_Optional.Reset(&centre);
    w.Frames(1);
    // Both strays are carried 10 m off their centre: far beyond radius + longest step.
    stray.agent()->Warp({-10, 0, 20});
    homing.agent()->Warp({-10, 0, 0});
    float farthest = 0.0f;
    // 1200 frames are 20 s. The distance is sampled after each frame, so a step that left the
    // radius and came back would still be seen.
    for (int i = 0; i < 20 * 60; ++i) {
        w.Frames(1);
        farthest = std::max(farthest, Flat(roamer.transform().position(), roamer.spawnPos()));
    }
    EXPECT_GT(farthest, 0.3f) << "it roamed";
    EXPECT_LT(farthest, roamer.roamingRadius + 0.2f) << "every step ends inside the radius";
    EXPECT_LT(Flat(stray.transform().position(), {-10, 0, 20}), 0.05f) << "no step lands near its spawn: it stands";
    EXPECT_LT(Flat(homing.transform().position(), centre.transform().position()), homing.roamingRadius + 0.2f)
        << "an explicit centre calls it back";
}

TEST(MonsterBehaviour, AlliesLeaveTheTrailOnTheReturnToTheGridAndTheWildFlagFiresOnlyOnChange) {
    World w;
    MonsterBehaviour& ally = w.Monster("Ally", {1, 0, 1}, false);
    MonsterBehaviour& wild = w.Monster("Wild", {5, 0, 5}, true);
    w.Explore();
    w.player->AddMonsterToFollowPlayer(&ally);
    int changes = 0;
    // Connected after the fixture has set the flag, so that first setting is not counted. Setting
    // true again raises nothing; the later change to false brings the count to 1.
    auto c = wild.onWildStateChange.Connect([&](bool) { ++changes; });
    wild.SetIsWild(true);
    EXPECT_EQ(changes, 0);
    // The signal is static and is raised by hand here, standing in for the avatar walking into the
    // trigger.
    ReturnToGridTrigger::onReturnToGrid();
    EXPECT_FALSE(ally.isFollowing);
    EXPECT_FALSE(w.player->GetIfMonsterIsWithPlayer(&ally));
    EXPECT_EQ(wild.state(), MonsterState::Wild) << "wild monsters do not go anywhere";
    wild.SetIsWild(false);
    EXPECT_EQ(changes, 1);
    ally.TeleportToGrid();  // not following: nothing happens
    EXPECT_EQ(ally.transform().position(), eng::vec3(1, 0, 1));
}

TEST(DamageOverTime, AWildOwnersAreaHurtsOnlyTheAvatarAndStopsWhenItLeaves) {
    World w;
    MonsterBehaviour& caster = w.Monster("Caster", {8, 0, 8}, true);
    MonsterBehaviour& bystander = w.Monster("Bystander", {0, 0, 0}, true);
    w.Frames(10);  // past the avatar's entry on the grid, which heals it
    eng::GameObject& a = w.scene.CreateObject("Area");
    auto& sphere = a.AddComponent<eng::SphereCollider>();
    sphere.isTrigger = true;
    auto& area = a.AddComponent<DamageOverTime>();
    // The arguments are damage, seconds between hits, life span and radius. A negative life span
    // means that the area does not end by itself.
    area.SetupDot(2.0f, 1.0f, -1.0f, 2.0f, &caster);
    w.Frames(2);
    EXPECT_FLOAT_EQ(sphere.radius, 2.0f);
    EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 98.0f) << "at once on entering";
    // The first hit came without waiting for the delay. Another 1.05 s passes the second hit but
    // not the third: 100 - 2 - 2 = 96.
    w.Seconds(1.05f);
    EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 96.0f) << "and every second";
    EXPECT_FLOAT_EQ(bystander.currentHealthPoint(), 10.0f) << "wild monsters are not its victims";
    // Far outside the radius of 2. The 2.5 s that follow would have room for at least two more
    // hits if leaving did not end them.
    w.player->transform().SetPosition({20, 0, 20});
    w.Seconds(2.5f);
    EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 96.0f) << "stepping out stops it";
    EXPECT_TRUE(a.activeSelf()) << "no life span: it stays until its owner removes it";
}

TEST(DamageOverTime, AnAllysAreaHurtsOnlyLiveWildMonstersAndEndsWithItsLifeSpan) {
    World w;
    MonsterBehaviour& ally = w.Monster("Ally", {8, 0, 8}, false);
    MonsterBehaviour& wild = w.Monster("Wild", {0.5f, 0, 0}, true);
    MonsterBehaviour& friendOf = w.Monster("Friend", {-0.5f, 0, 0}, false);
    eng::GameObject& a = w.scene.CreateObject("Area");
    a.AddComponent<eng::SphereCollider>().isTrigger = true;
    auto& area = a.AddComponent<DamageOverTime>();
    area.SetupDot(4.0f, 0.5f, 2.0f, 2.0f, &ally);
    // Hits fall at about 0, 0.5 and 1 s. The wild monster has 10 health, so the third hit of 4
    // finds 2 left.
    w.Seconds(1.1f);
    EXPECT_EQ(wild.state(), MonsterState::Capturable) << "4, 4 and the last 2";
    EXPECT_FLOAT_EQ(friendOf.currentHealthPoint(), 10.0f);
    EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 100.0f);
    w.Seconds(1.0f);
    // Looked up by path, since the reference `a` must not be used once the object is destroyed.
    EXPECT_EQ(w.scene.Find("/Area"), nullptr) << "gone after its life span";
}
