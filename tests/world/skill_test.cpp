// Skills and projectiles on a world built in code: who each kind of projectile hits, how long it
// flies, how many shots each skill fires and when, and the hit frame with its cooldown.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include "anim/anim_types.h"
#include "anim/animator.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "game/core/core_types.h"
#include "game/monster/monster_types.h"
#include "game/world/damage_over_time.h"
#include "game/world/monster_bullet.h"
#include "game/world/monster_skill.h"
#include "game/world/world_types.h"
#include "physics/physics_types.h"
#include "player_fixture.h"
#include "scene/transform.h"
#include "support/temp_folder.h"

using namespace menagerie;
using menagerie::test::World;

namespace {

// Projectile templates written as designers write them, loaded through the asset database.
struct Shots {
    // Members are destroyed in reverse order, so the database goes before the type registry and
    // the folder it was built on.
    TempAssets folder{"shots"};
    eng::TypeRegistry types;
    std::unique_ptr<eng::AssetDatabase> db;

    // Component types are registered before the database is created over them. Puff and Flash are
    // bare named objects: they do nothing, but `Count` can find them by name once a shot has
    // spawned them.
    Shots() {
        eng::RegisterPhysicsTypes(types);
        RegisterCoreTypes(types);
        RegisterMonsterTypes(types);
        RegisterWorldTypes(types);
        folder.Write("prefabs/Area.prefab.json", R"({"name": "Area", "components": [
            {"type": "SphereCollider", "fields": {"isTrigger": true}},
            {"type": "DamageOverTime", "fields": {"_sphere": "."}}]})");
        folder.Write("prefabs/Puff.prefab.json", R"({"name": "Puff"})");
        folder.Write("prefabs/Flash.prefab.json", R"({"name": "Flash"})");
        db = std::make_unique<eng::AssetDatabase>(types, folder.root);
    }
    // `fields` are extra JSON fields of the projectile component.
    eng::TemplateRef<MonsterBulletBase> Make(const std::string& kind, const std::string& fields) {
        // The running number gives every template its own path, such as prefabs/WindBullet1 and
        // then prefabs/WindBullet2, so a second call never overwrites the file of an earlier one.
        const std::string name = fmt::format("prefabs/{}{}", kind, ++made);
        // Doubled braces are literal braces to fmt. `fields` is spliced in after a comma, so it
        // must hold at least one field or the JSON ends in a stray comma. The attack power of 3
        // written here is the base of the projectile damage expected in the tests below.
        folder.Write(name + ".prefab.json", fmt::format(R"({{"name": "{}", "components": [
            {{"type": "SphereCollider", "fields": {{"isTrigger": true, "radius": 0.2}}}},
            {{"type": "{}", "fields": {{"attackPower": 3, "impactVFX": "prefabs/Puff", {}}}}}]}})",
                                                        kind, kind, fields));
        auto t = db->LoadTemplate<MonsterBulletBase>(name);
        EXPECT_TRUE(t) << name;
        return t;
    }
    int made = 0;
};

// The projectiles alive under the game object.
std::vector<MonsterBulletBase*> Bullets(World& w) {
    // Only direct children of the game object are searched, which is where `Fire` puts its shots
    // and where the skills' shots are found too. The result keeps the order of the children, and
    // the skill tests read it as the order of firing.
    std::vector<MonsterBulletBase*> out;
    for (eng::Transform* c : w.game->transform().children())
        if (auto* b = c->gameObject().GetComponent<MonsterBulletBase>()) out.push_back(b);
    return out;
}

int Count(World& w, const char* name) {
    int n = 0;
    // Adds one for each direct child with exactly this name; the comparison yields 0 or 1.
    for (eng::Transform* c : w.game->transform().children()) n += c->gameObject().name() == name;
    return n;
}

// Launches a shot without any skill or animator, from a point the test chooses. The returned
// pointer dangles once the flight ends and the shot is destroyed, so callers either use it at once
// or hold it through a `Ref`.
MonsterBulletBase* Fire(World& w, const eng::TemplateRef<MonsterBulletBase>& t, MonsterBehaviour& caster,
                        const eng::vec3& from, const eng::vec3& aim) {
    MonsterBulletBase* b = t.Instantiate(w.scene, from, eng::quat(1, 0, 0, 0), &w.game->transform());
    b->ShootBullet(&caster, aim);
    return b;
}

// A low arc, so that the lob meets what stands on the line.
std::string Jump(std::string_view kind) { return kind == "JumpBullet" ? R"(, "jumpPower": 0.2)" : ""; }

// Each name serves as component type and as prefab name in `Make`, so it must match a registered
// type exactly.
const char* const kKinds[] = {"StraightBullet", "SpreadBullet", "WindBullet", "JumpBullet"};

}  // namespace

// Along one line: a pass-through shot of each kind meets every sort of body, and only the
// owner's enemies that are still standing are hurt, each once.
TEST(Projectiles, EachKindHurtsOnlyTheOwnersLiveEnemies) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        // Declared before the world, so the world and the shots in it are destroyed first and the
        // templates and their database last.
        Shots shots;
        // From x = -5.5 a range of 9 ends at 3.5, beyond the target at 1.5, and takes 0.9 s at
        // speed 10, within the 1.2 s waited. A WindBullet ends at its aim point instead, which is
        // why each shot is aimed at the body it has to reach.
        auto pass =
            shots.Make(kind, std::string(R"("range": 9, "moveSpeed": 10, "destroyAfterImpact": false)") + Jump(kind));
        World w;
        MonsterBehaviour& wildCaster = w.Monster("WildCaster", {-6, 0, 0}, true);
        MonsterBehaviour& allyCaster = w.Monster("AllyCaster", {-6, 0, 3}, false);
        MonsterBehaviour& wildBy = w.Monster("WildBystander", {-4, 0, 0}, true);
        MonsterBehaviour& allyBy = w.Monster("AllyBystander", {-2.5f, 0, 0}, false);
        MonsterBehaviour& stunned = w.Monster("Stunned", {-1, 0, 0}, true);
        MonsterBehaviour& target = w.Monster("Target", {1.5f, 0, 0}, true);
        for (MonsterBehaviour* m : {&wildCaster, &allyCaster, &wildBy, &allyBy, &stunned, &target})
            m->gameObject().tag = "Monster";
        w.Frames(10);  // past the avatar's entry onto the grid
        w.player->transform().SetPosition({0.2f, 0, 0});
        // The first number multiplies the projectile's attack power: 2 x 3 = 6 for the wild shot
        // and 1.5 x 3 = 4.5 for the ally's.
        wildCaster.StatHandler().stats = {2.0f, 1.0f};
        allyCaster.StatHandler().stats = {1.5f, 1.0f};
        stunned.TakeDamage(nullptr, 100.0f);
        ASSERT_TRUE(stunned.isDead());

        MonsterBulletBase* wildShot = Fire(w, pass, wildCaster, {-5.5f, 0.3f, 0}, w.player->transform().position());
        EXPECT_FALSE(wildShot->ownerIsAlly());  // asked now: the shot is gone once its flight ends
        w.Seconds(1.2f);
        EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 94.0f) << "the avatar takes 2 x 3";
        // The ally bystander stays at 10 as well: a wild monster's shot hurts the avatar but not
        // the monsters on the avatar's side.
        for (MonsterBehaviour* m : {&wildBy, &allyBy, &target}) EXPECT_FLOAT_EQ(m->currentHealthPoint(), 10.0f);

        // The caster stands aside at z = 3, but its shot starts on the same line as the first one
        // and so meets the same bodies.
        MonsterBulletBase* allyShot = Fire(w, pass, allyCaster, {-5.5f, 0.3f, 0}, target.transform().position());
        EXPECT_TRUE(allyShot->ownerIsAlly());
        w.Seconds(1.2f);
        EXPECT_FLOAT_EQ(target.currentHealthPoint(), 5.5f) << "1.5 x 3, once";
        EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), 94.0f);
        EXPECT_FLOAT_EQ(wildBy.currentHealthPoint(), 5.5f) << "a wild monster in the way is hurt as well";
        EXPECT_FLOAT_EQ(allyBy.currentHealthPoint(), 10.0f);
        EXPECT_FLOAT_EQ(stunned.currentHealthPoint(), 0.0f);
        EXPECT_TRUE(Bullets(w).empty()) << "both flights ended";
        EXPECT_GE(Count(w, "Puff"), 4) << "an impact shows at every body met";
    }
}

// A shot that stops at its first impact is spent on whatever body it meets first, friend or foe,
// and an ally's shot still flies on after its caster is destroyed.
TEST(Projectiles, AShotSpentOnAFriendHurtsNobodyAndOutlivesItsCaster) {
    for (const char* kind : kKinds) {
        SCOPED_TRACE(kind);
        Shots shots;
        // `destroyAfterImpact` is left out here, so the test also pins down its default: the shot
        // ends at its first impact.
        auto once = shots.Make(kind, std::string(R"("range": 9, "moveSpeed": 10)") + Jump(kind));
        World w;
        MonsterBehaviour& ally = w.Monster("Ally", {-6, 0, 0}, false);
        MonsterBehaviour& friendOf = w.Monster("Friend", {-3, 0, 0}, false);
        MonsterBehaviour& wild = w.Monster("Wild", {1, 0, 0}, true);
        w.Frames(10);
        w.player->transform().SetPosition({0, 0, 6});
        ally.StatHandler().stats = {1.0f, 1.0f};
        Fire(w, once, ally, {-5.5f, 0.3f, 0}, wild.transform().position());
        w.Seconds(1.2f);
        EXPECT_FLOAT_EQ(friendOf.currentHealthPoint(), 10.0f);
        EXPECT_FLOAT_EQ(wild.currentHealthPoint(), 10.0f) << "spent on the friend in the way";
        EXPECT_TRUE(Bullets(w).empty());

        // With the friend off the line, the same shot now has a free way to the wild monster.
        friendOf.transform().SetPosition({-3, 0, 10});
        Fire(w, once, ally, {-5.5f, 0.3f, 0}, wild.transform().position());
        // Destroyed before a single frame of the flight has run, so the damage of 1 x 3 can only
        // come from what the shot took over at launch.
        w.scene.Destroy(ally.gameObject());
        w.Seconds(1.2f);
        EXPECT_FLOAT_EQ(wild.currentHealthPoint(), 7.0f) << "the caster's multiplier from the launch";
    }
}

// The flash of a hit shows only where a shot hurts: a shot spent on a friend shows its impact alone.
TEST(Projectiles, OnlyAShotThatHurtsShowsTheFlashOfAHit) {
    Shots shots;
    auto once = shots.Make("StraightBullet", R"("range": 9, "moveSpeed": 10, "hitVFX": "prefabs/Flash")");
    World w;
    MonsterBehaviour& ally = w.Monster("Ally", {-6, 0, 0}, false);
    MonsterBehaviour& friendOf = w.Monster("Friend", {-3, 0, 0}, false);
    MonsterBehaviour& wild = w.Monster("Wild", {1, 0, 0}, true);
    w.Frames(10);
    w.player->transform().SetPosition({0, 0, 6});
    ally.StatHandler().stats = {1.0f, 1.0f};
    Fire(w, once, ally, {-5.5f, 0.3f, 0}, wild.transform().position());
    // Half a second: the friend is 2.5 units from the start, which takes 0.25 s at speed 10.
    w.Frames(30);
    EXPECT_EQ(Count(w, "Flash"), 0) << "spent on the friend";
    EXPECT_EQ(Count(w, "Puff"), 1);
    friendOf.transform().SetPosition({-3, 0, 10});
    Fire(w, once, ally, {-5.5f, 0.3f, 0}, wild.transform().position());
    // About 0.83 s, enough for the 6.5 units to the wild monster, which take 0.65 s.
    w.Frames(50);
    EXPECT_FLOAT_EQ(wild.currentHealthPoint(), 7.0f);
    EXPECT_EQ(Count(w, "Flash"), 1);
}

TEST(Projectiles, FlightTimesFollowSpeedOrDurationAndAStraightUpAimGoesNowhere) {
    // A straight or spread shot flies its whole range, so 5 units at speed 10 take 0.5 s, unless
    // `useDuration` sets the time. A WindBullet stops at the aim point and here ignores its range
    // and duration: 4 units at speed 2 take 2 s. A JumpBullet takes its time from the distance to
    // the aim, 2 / 2 = 1 s, yet lands at its full range of 6. For an aim straight below, that
    // distance is 3.3, hence 0.33 s, with no ground covered.
    struct Case {
        const char* kind;
        const char* fields;
        eng::vec3 aim;
        float flight;   // seconds to the end point
        eng::vec3 end;  // from (0, 0.3, 0)
    } cases[] = {
        {"StraightBullet", R"("range": 5, "moveSpeed": 10)", {1, 0.3f, 0}, 0.5f, {5, 0.3f, 0}},
        {"StraightBullet", R"("range": 5, "useDuration": true, "moveDuration": 2)", {0, 0.3f, 1}, 2.0f, {0, 0.3f, 5}},
        {"SpreadBullet", R"("range": 3, "moveSpeed": 2)", {-1, 0.3f, 0}, 1.5f, {-3, 0.3f, 0}},
        {"WindBullet",
         R"("range": 9, "moveSpeed": 2, "useDuration": true, "moveDuration": 9)",
         {4, 0.3f, 0},
         2.0f,
         {4, 0.3f, 0}},
        {"JumpBullet", R"("range": 6, "moveSpeed": 2, "jumpPower": 1)", {2, 0.3f, 0}, 1.0f, {6, 0.3f, 0}},
        {"StraightBullet", R"("range": 5, "moveSpeed": 10)", {0, 4, 0}, 0.0f, {0, 0.3f, 0}},
        {"JumpBullet", R"("range": 5, "moveSpeed": 10, "jumpPower": 1)", {0, -3, 0}, 0.33f, {0, 0.3f, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(fmt::format("{} {}", c.kind, c.fields));
        Shots shots;
        auto t = shots.Make(c.kind, c.fields);
        World w;
        // Caster and avatar stand far from the flight paths, so no impact can cut a flight short.
        MonsterBehaviour& caster = w.Monster("Caster", {0, 0, -20}, true);
        w.Frames(2);
        w.player->transform().SetPosition({0, 0, 30});
        MonsterBulletBase* b = Fire(w, t, caster, {0, 0.3f, 0}, c.aim);
        // Turns false when the shot is destroyed; the raw pointer `b` may be read only while this
        // still holds.
        eng::Ref<MonsterBulletBase> alive(b);
        // A flight of zero seconds has no moment before its end to look at, so that case skips the
        // early check.
        if (c.flight > 0.1f) {
            w.Seconds(c.flight - 0.05f);
            ASSERT_TRUE(alive);
            EXPECT_GT(glm::length(b->transform().position() - c.end), 0.01f) << "not there yet";
        }
        w.Seconds(0.1f);
        // The clock is now 0.05 s past the flight time, when the shot may be resting at its end
        // point or already be destroyed. Both are accepted, but a shot that is still there must be
        // exactly at its end.
        if (alive) {
            EXPECT_LT(glm::length(b->transform().position() - c.end), 1e-3f);
        }
        w.Seconds(0.3f);
        EXPECT_FALSE(alive) << "gone after its flight";
    }
}

TEST(Projectiles, ALandingShotLeavesItsAreaWithTheShotsValues) {
    Shots shots;
    auto t = shots.Make("WindBullet",
                        R"("moveSpeed": 10, "hasDamageOverTime": true, "dotPrefab": "prefabs/Area", "dotDamage": 4,
                           "dotDelayBetweenTwoHits": 0.5, "dotLifeSpan": 3, "dotRange": 1.5)");
    World w;
    MonsterBehaviour& wild = w.Monster("Wild", {-5, 0, 0}, true);
    w.Frames(10);
    Fire(w, t, wild, {-4.5f, 0.3f, 0}, {2, 0.3f, 3});
    // The way from (-4.5, 3D height aside, 0) to the aim is about 7.2 units, so the shot lands
    // after some 0.72 s. The area lives for 3 s and is therefore still there to be inspected.
    w.Seconds(1.0f);
    DamageOverTime* area = nullptr;
    for (eng::Transform* c : w.game->transform().children())
        if (auto* d = c->gameObject().GetComponent<DamageOverTime>()) area = d;
    ASSERT_NE(area, nullptr);
    EXPECT_LT(glm::length(area->transform().position() - eng::vec3(2, 0.3f, 3)), 0.05f);
    EXPECT_FLOAT_EQ(area->damage(), 4.0f);
    EXPECT_EQ(area->ownerCaster.get(), &wild);
    EXPECT_EQ(Count(w, "Puff"), 1);
}

// How many shots each skill fires at each level, and when.
TEST(Skills, EachLevelFiresItsShotsAndTheLaterStraightShotsAimWhereTheTargetIsThen) {
    // The shot counts are indexed by the numeric value of the skill level, so their order must
    // follow the enum from None to Three.
    struct Case {
        const char* skill;
        int shots[4];  // None, One, Two, Three
    } cases[] = {
        {"DotShotSkill", {1, 1, 1, 1}}, {"StraightShotSkill", {1, 1, 2, 3}}, {"SpreadShotSkill", {0, 1, 2, 3}}};
    for (const Case& c : cases) {
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE(fmt::format("{} level {}", c.skill, level));
            Shots shots;
            // At speed 1 a range of 5 lasts 5 s, and the target is 4.5 units from the launch
            // point. Every shot fired is thus still in flight when they are counted after 0.5 s.
            auto t = shots.Make("StraightBullet", R"("range": 5, "moveSpeed": 1)");
            World w;
            MonsterBehaviour& ally = w.Monster("Ally", {0, 0, 0}, false);
            MonsterBehaviour& wild = w.Monster("Wild", {0, 0, 5}, true);
            eng::GameObject& s = w.scene.CreateObject("Skill", &ally.transform());
            MonsterSkillBase* skill = nullptr;
            if (std::string_view(c.skill) == "DotShotSkill") skill = &s.AddComponent<DotShotSkill>();
            if (std::string_view(c.skill) == "StraightShotSkill") skill = &s.AddComponent<StraightShotSkill>();
            if (std::string_view(c.skill) == "SpreadShotSkill") skill = &s.AddComponent<SpreadShotSkill>();
            skill->bulletPrefabs = {t};
            skill->skillLevel = static_cast<MonsterSkillBase::SkillLevel>(level);
            w.player->transform().SetPosition({20, 0, 0});
            w.Frames(1);
            skill->UseSkill(&ally, &wild, {0, 0.3f, 0.5f});
            // Longer than the 0.3 s after which the last straight shot of level Three leaves.
            w.Seconds(0.5f);
            EXPECT_EQ(static_cast<int>(Bullets(w).size()), c.shots[level]);
        }
    }

    // Straight, level Three: 0 s, 0.15 s, 0.3 s, each at the target's place of the moment.
    Shots shots;
    auto t = shots.Make("StraightBullet", R"("range": 5, "moveSpeed": 1)");
    World w;
    MonsterBehaviour& ally = w.Monster("Ally", {0, 0, 0}, false);
    MonsterBehaviour& wild = w.Monster("Wild", {0, 0, 5}, true);
    auto& skill = w.scene.CreateObject("Skill", &ally.transform()).AddComponent<StraightShotSkill>();
    skill.bulletPrefabs = {t};
    skill.skillLevel = MonsterSkillBase::SkillLevel::Three;
    w.player->transform().SetPosition({20, 0, 0});
    w.Frames(1);
    // At half speed, 0.2 s of real time is only 0.1 s of game time. The second shot is due at 0.15
    // s, so finding it after 0.2 s shows which clock the delay follows.
    eng::Time::timeScale = 0.5f;  // the delays run in real time
    skill.UseSkill(&ally, &wild, {0, 0.3f, 0});
    EXPECT_EQ(Bullets(w).size(), 1u);
    // Moved after the first shot has left and before the second is due, so each shot has a
    // different place to aim at; the same is done again before the third.
    wild.transform().SetPosition({5, 0, 0});
    w.Seconds(0.1f);
    EXPECT_EQ(Bullets(w).size(), 1u);
    w.Seconds(0.1f);
    ASSERT_EQ(Bullets(w).size(), 2u);
    wild.transform().SetPosition({-5, 0, 0});
    w.Seconds(0.15f);
    const auto b = Bullets(w);
    ASSERT_EQ(b.size(), 3u);
    EXPECT_GT(b[0]->transform().position().z, 0.05f) << "the first flies to where the target was";
    EXPECT_GT(b[1]->transform().position().x, 0.01f) << "the second to where it was at 0.15 s";
    // The third shot has flown for only about 0.05 s at speed 1, hence the tiny limit; the sign of
    // x is what tells the directions apart.
    EXPECT_LT(b[2]->transform().position().x, -0.01f) << "the third to where it was at 0.3 s";
    // The time scale is shared by the whole program, so it is put back before the next round and
    // the tests that follow.
    eng::Time::timeScale = 1.0f;

    // A target destroyed before the later shots ends them cleanly.
    skill.UseSkill(&ally, &wild, {0, 0.3f, 0});
    // The first shot of this round left inside `UseSkill`; the two delayed ones find their target
    // gone. Together with the three still flying from the first round that makes four.
    w.scene.Destroy(wild.gameObject());
    w.Seconds(0.5f);
    EXPECT_EQ(Bullets(w).size(), 4u) << "only the first shot of the second round flew";
}

TEST(Skills, TheSpreadSideShotsAimBesideOneUnitAheadOfTheCaster) {
    Shots shots;
    auto t = shots.Make("SpreadBullet", R"("range": 10, "moveSpeed": 1)");
    World w;
    MonsterBehaviour& ally = w.Monster("Ally", {0, 0, 0}, false);
    MonsterBehaviour& wild = w.Monster("Wild", {0, 0, 8}, true);
    auto& skill = w.scene.CreateObject("Skill", &ally.transform()).AddComponent<SpreadShotSkill>();
    skill.bulletPrefabs = {t};
    skill.skillLevel = MonsterSkillBase::SkillLevel::Two;
    // A spread power of 2 goes with the sideways offset of 0.2 used in the expected aim points
    // below.
    skill.spreadPower = 2.0f;
    w.player->transform().SetPosition({20, 0, 0});
    w.Frames(1);
    skill.UseSkill(&ally, &wild, {0, 0.3f, 0});
    // One second at speed 1 is one unit, the length of the direction added to the start below.
    w.Seconds(1.0f);
    const auto b = Bullets(w);
    ASSERT_EQ(b.size(), 2u);
    // Each flew one unit towards its aim point: one unit ahead of the caster, 0.2 to each side.
    const eng::Transform& at = ally.transform();
    const eng::vec3 start(0, 0.3f, 0);
    for (int i = 0; i < 2; ++i) {
        // The aim is built from the caster's own axes and not from the target's position, with the
        // left shot first. That order has to match the order in which the skill fires.
        const eng::vec3 aim = at.position() + at.forward() + at.right() * (i == 0 ? -0.2f : 0.2f);
        const eng::vec3 expected = start + MonsterBulletBase::FlatDirection(start, aim);
        EXPECT_LT(glm::length(b[i]->transform().position() - expected), 0.05f) << i;
    }
    // Normalised, the two directions lie about 0.196 to either side, so after one unit the shots
    // are about 0.39 apart. Two shots on the same line would fail here.
    EXPECT_GT(glm::length(b[0]->transform().position() - b[1]->transform().position()), 0.3f);
}

namespace {

// An attack clip of 0.4 s with its hit frame at half time.
constexpr const char* kAttackController = R"({
  "parameters": [{"name": "attack", "type": "trigger"}],
  "defaultState": "Idle",
  "states": [{"name": "Idle", "length": 1.0, "loop": true},
             {"name": "Attack", "length": 0.4, "loop": false, "events": [{"time": 0.5, "handler": "HitTarget"}]}],
  "transitions": [{"from": "Idle", "to": "Attack", "conditions": [{"parameter": "attack"}]},
                  {"from": "Attack", "to": "Idle", "exitTime": 1.0}]})";

// Both monsters belong to the world's scene, so these pointers must not be used after that world
// is gone.
struct Shooter {
    MonsterBehaviour* ally = nullptr;
    MonsterBehaviour* wild = nullptr;
};

// Sets up an ally with an attack animation and a wild monster 4 units away as its target, with or
// without a skill on the ally. The callback equips the ally while `Monster` builds it. A
// multiplier of 1 makes each hit cost 3, and 1000 health lets the victim outlast a whole test, so
// its lost health divided by 3 gives the number of hits.
Shooter MakeShooter(World& w, Shots& shots, bool withSkill) {
    auto t = shots.Make("StraightBullet", R"("range": 5, "moveSpeed": 20)");
    Shooter s;
    s.ally = &w.Monster("Ally", {0, 0, 0}, false, false, [&](eng::GameObject& g) {
        g.AddComponent<eng::Animator>().controller =
            eng::AnimatorController::FromJson(kAttackController, "attack.controller.json");
        if (withSkill)
            w.scene.CreateObject("Skill", &g.transform()).AddComponent<StraightShotSkill>().bulletPrefabs = {t};
    });
    s.wild = &w.Monster("Wild", {0, 0, 4}, true);
    w.player->transform().SetPosition({20, 0, 0});
    w.Frames(1);
    s.ally->StatHandler().stats = {1.0f, 1.0f};
    // The maximum is raised first, since the heal fills up to whatever maximum is set at that
    // moment.
    s.wild->maxHealth = 1000.0f;
    s.wild->FullHeal();
    // The wild monster comes into sight.
    s.ally->OnTriggerEnter(*s.wild->gameObject().GetComponent<eng::SphereCollider>());
    return s;
}

}  // namespace

TEST(Skills, TheHitFrameFiresTheSkillAndTheCooldownHoldsTheNextShot) {
    Shots shots;
    World w;
    Shooter s = MakeShooter(w, shots, true);
    s.ally->projectileCooldown = 1.0f;
    ASSERT_EQ(s.ally->currentTarget(), s.wild);
    EXPECT_FALSE(s.ally->isCoolingDown());
    // The hit frame sits at half of the 0.4 s clip, so at 0.2 s; this stops just short of it.
    w.Seconds(0.15f);
    EXPECT_FLOAT_EQ(s.wild->currentHealthPoint(), 1000.0f) << "nothing before the hit frame";
    w.Seconds(0.15f);  // the clip reached its half
    EXPECT_TRUE(s.ally->isCoolingDown());
    w.Frames(12);  // 4 units at 20 per second
    EXPECT_FLOAT_EQ(s.wild->currentHealthPoint(), 997.0f) << "one shot of 1 x 3";
    // From now on a shot every 1 s of rest plus 0.2 s to the hit frame: 0.2, 1.4, 2.6, 3.8.
    w.Seconds(3.8f);
    EXPECT_FLOAT_EQ(s.wild->currentHealthPoint(), 988.0f) << "four shots in 4 s";

    // A short rest: the clip sets the pace (a shot every 0.4 s clip + the next frame's start).
    Shots shots2;
    World w2;
    Shooter quick = MakeShooter(w2, shots2, true);
    quick.ally->projectileCooldown = 0.0f;
    w2.Seconds(4.0f);
    // Hit frames 0.4 s apart from 0.2 s on give at most ten shots in 4 s. The lower count of eight
    // leaves room for the extra frames between one clip and the next.
    EXPECT_GE(quick.wild->currentHealthPoint(), 1000.0f - 3.0f * 10.0f);
    EXPECT_LE(quick.wild->currentHealthPoint(), 1000.0f - 3.0f * 8.0f);
}

TEST(Skills, AMonsterWithoutASkillSaysSoAtEveryHitFrameAndAStunnedTargetIsLeftForTheNearest) {
    Shots shots;
    World w;
    eng::LogCapture log;
    Shooter s = MakeShooter(w, shots, false);
    s.ally->projectileCooldown = 0.0f;
    // Without a cooldown the first hit frame comes after about 0.2 s, well within this second.
    w.Seconds(1.0f);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Ally skill is null"));

    // With a skill, a stunned target gives way to the next one in sight at once.
    Shots shots2;
    World w2;
    Shooter t = MakeShooter(w2, shots2, true);
    MonsterBehaviour& other = w2.Monster("Other", {3, 0, 3}, true);
    w2.Frames(1);
    t.ally->OnTriggerEnter(*other.gameObject().GetComponent<eng::SphereCollider>());
    // More than the 1000 health given by `MakeShooter`, so a single hit stuns it. The new target
    // is checked with no frame in between, so the switch has to happen during this call.
    t.wild->TakeDamage(nullptr, 5000.0f);
    EXPECT_EQ(t.ally->currentTarget(), &other);
    w2.Seconds(1.0f);
    // The other monster starts with 10 health and stands about 4.2 units away, inside the range of
    // 5 and some 0.2 s of flight, so at least one shot lands within the second.
    EXPECT_LT(other.currentHealthPoint(), 10.0f);
}
