// Monster combat on a world built in code: whom a monster may target and which one it picks,
// dashes, jumps and aims with their rests, the stun, and damage areas that meet the dead, the
// caught and the destroyed.
#include <gtest/gtest.h>

#include "game/world/damage_over_time.h"
#include "physics/collider.h"
#include "player_fixture.h"
#include "renderdata/line_renderer.h"
#include "renderdata/trail_renderer.h"
#include "scene/transform.h"

using namespace menagerie;
using menagerie::test::World;

namespace {

float Flat(const eng::vec3& a, const eng::vec3& b) { return glm::length(eng::vec2(a.x - b.x, a.z - b.z)); }

eng::Collider& BodyOf(eng::Component& c) { return *c.gameObject().GetComponent<eng::Collider>(); }

// Something the team shoots that is not a monster: a resource node as the targeting sees it.
EntityDamageable& Node(World& w, const char* name, const eng::vec3& at) {
    eng::GameObject& g = w.scene.CreateObject(name);
    g.transform().SetPosition(at);
    g.AddComponent<eng::SphereCollider>().radius = 0.4f;
    auto& node = g.AddComponent<EntityDamageable>();
    node.isResourceNode = true;
    node.maxHealth = 5.0f;
    return node;
}

// A wild monster whose only enemy, the avatar, stands in its sight at `avatarAt`.
MonsterBehaviour& Hunter(World& w, const eng::vec3& avatarAt, const std::function<void(eng::GameObject&)>& dress = {}) {
    MonsterBehaviour& m = w.Monster("Hunter", {0, 0, 0}, true, false, dress);
    w.Frames(10);  // past the avatar's entry onto the grid
    w.player->transform().SetPosition(avatarAt);
    m.OnTriggerEnter(BodyOf(*w.player));
    EXPECT_EQ(m.currentTarget(), w.player);
    return m;
}

}  // namespace

TEST(MonsterTargets, EachSideTakesOnlyItsOwnEnemiesThatStillStand) {
    World w;
    MonsterBehaviour& ally = w.Monster("Ally", {0, 0, 0}, false);
    MonsterBehaviour& wild = w.Monster("Wild", {0, 0, 0}, true);
    MonsterBehaviour& otherAlly = w.Monster("OtherAlly", {1, 0, 0}, false);
    MonsterBehaviour& prey = w.Monster("Prey", {2, 0, 0}, true);
    MonsterBehaviour& stunned = w.Monster("Stunned", {1, 0, 1}, true);
    EntityDamageable& node = Node(w, "Node", {3, 0, 0});
    EntityDamageable& broken = Node(w, "Broken", {1, 0, 2});
    w.Frames(10);
    stunned.TakeDamage(nullptr, 100.0f);
    broken.TakeDamage(nullptr, 100.0f);
    eng::Component* everyone[] = {w.player, &otherAlly, &prey, &stunned, &node, &broken};
    for (eng::Component* c : everyone) {
        ally.OnTriggerEnter(BodyOf(*c));
        wild.OnTriggerEnter(BodyOf(*c));
    }
    const auto inSight = [](MonsterBehaviour& m) {
        std::vector<EntityDamageable*> out;
        for (const auto& r : m.targetsInSight()) out.push_back(r.get());
        return out;
    };
    EXPECT_EQ(inSight(ally), (std::vector<EntityDamageable*>{&prey, &node}));
    EXPECT_EQ(ally.currentTarget(), &prey) << "the first valid one to come into sight";
    EXPECT_EQ(inSight(wild), (std::vector<EntityDamageable*>{w.player}));

    // The node is what is left once the prey is stunned; once broken, nothing is.
    prey.TakeDamage(nullptr, 100.0f);
    EXPECT_EQ(ally.currentTarget(), &node);
    node.TakeDamage(nullptr, 100.0f);
    EXPECT_EQ(ally.currentTarget(), nullptr);
}

TEST(MonsterTargets, TheNearestWinsAnEqualDistanceGoesToTheFirstSeenAndADestroyedTargetIsLetGo) {
    World w;
    MonsterBehaviour& ally = w.Monster("Ally", {0, 0, 0}, false);
    MonsterBehaviour& first = w.Monster("First", {4, 0, 0}, true);
    MonsterBehaviour& farther = w.Monster("Farther", {0, 0, 4.5f}, true);
    MonsterBehaviour& tieA = w.Monster("TieA", {0, 0, -3}, true);
    MonsterBehaviour& tieB = w.Monster("TieB", {-3, 0, 0}, true);
    w.Frames(10);
    w.player->transform().SetPosition({0, 0, 20});
    for (MonsterBehaviour* m : {&first, &farther, &tieA, &tieB}) ally.OnTriggerEnter(BodyOf(*m));
    ASSERT_EQ(ally.currentTarget(), &first);
    first.TakeDamage(nullptr, 100.0f);
    EXPECT_EQ(ally.currentTarget(), &tieA) << "3 and 3 beat 4.5; the earlier of the two";

    int changes = 0;
    auto c = ally.onChangeTarget.Connect([&](EntityDamageable*) { ++changes; });
    w.scene.Destroy(tieA.gameObject());
    w.Frames(2);
    EXPECT_EQ(ally.currentTarget(), &tieB) << "no death to hear of, yet the next one is taken";
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ally.targetsInSight().size(), 2u) << "the destroyed one left the list";
}

TEST(MonsterTargets, ATargetLeavingSightGivesWayToTheNearestStillInSight) {
    World w;
    MonsterBehaviour& ally = w.Monster("Ally", {0, 0, 0}, false);
    EntityDamageable& node = Node(w, "Node", {3, 0, 0});
    MonsterBehaviour& far = w.Monster("Far", {0, 0, 4}, true);
    MonsterBehaviour& near = w.Monster("Near", {0, 0, -2}, true);
    w.Frames(10);
    w.player->transform().SetPosition({0, 0, 20});
    for (eng::Component* c : std::initializer_list<eng::Component*>{&node, &far, &near})
        ally.OnTriggerEnter(BodyOf(*c));
    ASSERT_EQ(ally.currentTarget(), &node);
    ally.OnTriggerExit(BodyOf(node));
    EXPECT_EQ(ally.currentTarget(), &near);
    // Leaving sight while not the target changes nothing; the last one leaving leaves none.
    ally.OnTriggerExit(BodyOf(far));
    EXPECT_EQ(ally.currentTarget(), &near);
    ally.OnTriggerExit(BodyOf(near));
    EXPECT_EQ(ally.currentTarget(), nullptr);
}

// Dashes run 0.25 s along the facing with the trail on, then rest; a monster that lost its
// target and finds it again dashes again.
TEST(MonsterAttacks, ADashRunsItsRangeRestsItsCooldownAndStartsAgainForANewTarget) {
    World w;
    MonsterBehaviour& m = Hunter(w, {0, 0, 4}, [](eng::GameObject& g) { g.AddComponent<eng::TrailRenderer>(); });
    int starts = 0, ends = 0;
    auto a = m.onStartDash.Connect([&](MonsterBehaviour*) { ++starts; });
    auto b = m.onEndDash.Connect([&](MonsterBehaviour*) { ++ends; });
    m.canDash = true;
    m.dashRange = 1.0f;
    m.dashCooldown = 1.0f;
    w.Frames(3);
    EXPECT_EQ(starts, 1);
    EXPECT_TRUE(m.trail()->emitting);
    w.Seconds(0.3f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(m.trail()->emitting);
    EXPECT_NEAR(m.transform().position().z, 1.0f, 0.05f) << "one dash range towards the avatar";
    w.Seconds(0.6f);
    EXPECT_EQ(starts, 1) << "resting";
    w.Seconds(0.5f);
    EXPECT_EQ(starts, 2) << "the next dash after 1 s of rest";

    // The avatar slips out of sight during a rest: no dash while it is away, one when it is back.
    w.Seconds(0.3f);
    m.OnTriggerExit(BodyOf(*w.player));
    w.Seconds(2.0f);
    EXPECT_EQ(starts, 2);
    m.OnTriggerEnter(BodyOf(*w.player));
    w.Frames(2);
    EXPECT_EQ(starts, 3);
}

TEST(MonsterAttacks, JumpsFollowOneAnotherWithTheirRestAndAStunEndsEveryAbility) {
    World w;
    MonsterBehaviour& m = Hunter(w, {0, 0, 10});
    int jumps = 0;
    float highest = 0.0f;
    auto a = m.onStartJump.Connect([&](MonsterBehaviour*) { ++jumps; });
    m.canJump = true;
    m.jumpDuration = 0.5f;
    m.jumpCooldown = 0.5f;
    m.jumpRange = 1.0f;
    for (int i = 0; i < static_cast<int>(2.2f * 60); ++i) {
        w.Frames(1);
        highest = std::max(highest, m.transform().position().y);
    }
    EXPECT_EQ(jumps, 3) << "a jump and a rest of 0.5 s each: at 0, 1 and 2 s";
    EXPECT_NEAR(highest, 1.0f, 0.05f) << "arcs of height 1";
    EXPECT_TRUE(m.isJumping());

    m.canDash = true;
    m.canAimPreview = true;
    m.canAutoShootProjectile = true;
    m.TakeDamage(nullptr, 100.0f);
    EXPECT_FALSE(m.canJump || m.canDash || m.canAimPreview || m.canAutoShootProjectile || m.canMove || m.canStrafe);
    w.Seconds(2.0f);
    EXPECT_EQ(jumps, 3) << "a stunned monster lands and stays";
    EXPECT_FALSE(m.isDashing());
}

TEST(MonsterAttacks, AnAimShowsItsLineOnTheTargetForItsDurationThenRests) {
    World w;
    MonsterBehaviour& m = Hunter(w, {3, 0, 0}, [](eng::GameObject& g) { g.AddComponent<eng::LineRenderer>(); });
    eng::LineRenderer* line = m.aimPreview();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->enabled()) << "hidden until an aim";
    int ends = 0;
    auto a = m.onAimEnd.Connect([&](MonsterBehaviour*) { ++ends; });
    m.canAimPreview = true;
    m.aimDuration = 1.0f;
    m.aimCooldown = 0.5f;
    w.Frames(2);
    EXPECT_TRUE(m.isAiming());
    EXPECT_TRUE(line->enabled());
    w.player->transform().SetPosition({0, 0, -3});
    w.Frames(1);
    EXPECT_LT(Flat(line->GetPosition(1), {0, 0, -3}), 1e-3f) << "its far end follows the target";
    EXPECT_LT(Flat(line->GetPosition(0), m.transform().position()), 1e-3f);
    w.Seconds(1.0f);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(line->enabled());
    w.Seconds(0.4f);
    EXPECT_FALSE(m.isAiming()) << "resting";
    w.Seconds(0.2f);
    EXPECT_TRUE(m.isAiming()) << "and again";
    EXPECT_EQ(ends, 1);

    m.TakeDamage(nullptr, 100.0f);
    EXPECT_FALSE(line->enabled()) << "the stun hides it";
    w.Seconds(2.0f);
    EXPECT_EQ(ends, 1);
}

// Areas meet the dead, the caught and the destroyed: none of them is hurt, nothing breaks.
TEST(DamageOverTime, AnAreaSparesWhatIsCaughtOrGoneAndOutlivesItsCaster) {
    World w;
    MonsterBehaviour& ally = w.Monster("Ally", {8, 0, 8}, false);
    MonsterBehaviour& caught = w.Monster("Caught", {0.5f, 0, 0}, true);
    MonsterBehaviour& gone = w.Monster("Gone", {-0.5f, 0, 0}, true);
    MonsterBehaviour& late = w.Monster("Late", {10, 0, 10}, true);
    for (MonsterBehaviour* m : {&caught, &gone, &late}) {
        m->maxHealth = 100.0f;
        m->FullHeal();
    }
    eng::GameObject& a = w.scene.CreateObject("Area");
    a.AddComponent<eng::SphereCollider>().isTrigger = true;
    auto& area = a.AddComponent<DamageOverTime>();
    area.SetupDot(1.0f, 0.5f, -1.0f, 2.0f, &ally);
    w.Frames(10);
    ASSERT_FLOAT_EQ(caught.currentHealthPoint(), 99.0f);
    ASSERT_FLOAT_EQ(gone.currentHealthPoint(), 99.0f);
    caught.SetIsWild(false);  // caught where it stands: an ally now
    w.scene.Destroy(gone.gameObject());
    w.scene.Destroy(ally.gameObject());
    w.Seconds(1.6f);
    EXPECT_FLOAT_EQ(caught.currentHealthPoint(), 99.0f) << "the team is not its victim";
    // The caster is gone, yet the area still hurts its side's enemies.
    late.transform().SetPosition({0, 0, 0.5f});
    w.Seconds(0.6f);
    EXPECT_FLOAT_EQ(late.currentHealthPoint(), 98.0f);
    EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 100.0f);
}
