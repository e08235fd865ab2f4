// Bosses on a world built in code: the pattern loop, the previews, what each kind of pattern
// hurts and when, and the defeat with its payout and its saved beaten flag.
#include <gtest/gtest.h>

#include <vector>

#include "assets/resources.h"
#include "assets/type_registry.h"
#include "core/log.h"
#include "game/boss/boss_beaten_panel.h"
#include "game/boss/boss_monster.h"
#include "game/boss/boss_pattern.h"
#include "game/core/core_types.h"
#include "game/core/currency_manager.h"
#include "game/monster/monster_types.h"
#include "game/world/damage_over_time.h"
#include "game/world/monster_bullet.h"
#include "game/world/world_types.h"
#include "physics/physics_types.h"
#include "scene/transform.h"
#include "support/boss_test_access.h"
#include "support/temp_folder.h"
#include "ui/button.h"
#include "world/player_fixture.h"

using namespace menagerie;
using menagerie::test::World;

namespace {

// A pattern that is over as soon as it starts, to watch the loop alone.
class InstantPattern : public BossPattern {
public:
    void Attack() override {
        BossPattern::Attack();
        EndPattern();
    }
};

struct BossWorld : World {
    CurrencyManager* currency = nullptr;
    BossBeatenPanel* panel = nullptr;

    BossWorld() {
        eng::Scene::LoadBatch batch(scene);
        eng::GameObject& m = scene.CreateObject("Currencies");
        currency = &m.AddComponent<CurrencyManager>();
        eng::GameObject& p = scene.CreateObject("BossBeatenPanel", &game->transform());
        p.SetActive(false);
        panel = &p.AddComponent<BossBeatenPanel>();
    }
    DataManager& data() { return *scene.FindObjectOfType<DataManager>(); }
    bool locked() const { return !stick->enabled(); }

    // A wild boss with customised stats (attack multiplier 2); `dress` adds its children
    // (patterns) and `tune` sets its fields, both before it wakes.
    BossMonster& Boss(const eng::vec3& at, const std::function<void(BossMonster&)>& tune = {},
                      const std::function<void(eng::GameObject&)>& dress = {}) {
        eng::Scene::LoadBatch batch(scene);
        eng::GameObject& g = scene.CreateObject("Boss");
        g.tag = "Monster";
        g.transform().SetPosition(at);
        auto& body = g.AddComponent<eng::Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        g.AddComponent<eng::SphereCollider>().radius = 0.8f;
        eng::GameObject& sight = scene.CreateObject("Sight", &g.transform());
        sight.AddComponent<eng::SphereCollider>().isTrigger = true;
        eng::GameObject& visual = scene.CreateObject("Visual", &g.transform());
        if (dress) dress(g);
        auto& b = g.AddComponent<BossMonster>();
        b.maxHealth = 30.0f;
        b.canRoam = false;
        b.canMove = false;
        b.sightRange = 8.0f;
        b.entityBody.Reset(&visual);
        b.SetIsWild(true);
        BossTestAccess::SetStats(b, 2.0f);
        if (tune) tune(b);
        return b;
    }
};

}  // namespace

// Every defeat pays 5 maximum health (stored) and one Key after the 1 s spin; only a boss that
// guards no zone shows the panel, 0.5 s later, and stores its beaten flag.
TEST(BossDefeat, PaysOnceAndShowsThePanelOnlyForABossGuardingNoZone) {
    for (const bool guardsZone : {false, true}) {
        SCOPED_TRACE(guardsZone ? "guards a zone" : "guards no zone");
        BossWorld w;
        eng::GameObject* ring = nullptr;
        BossMonster& boss = w.Boss(
            {0, 0, 6},
            [&](BossMonster& b) {
                b.bossID = "Test";
                b.unlockZone = guardsZone;
            },
            [&](eng::GameObject& g) { ring = &w.scene.CreateObject("CircleHPBar", &g.transform()); });
        int defeated = 0, deaths = 0;
        auto c1 = boss.onBossDefeated.Connect([&] { ++defeated; });
        auto c2 = boss.onDeath.Connect([&] { ++deaths; });
        w.Explore();
        eng::Ref<BossMonster> ref(&boss);

        boss.TakeDamage(nullptr, 100.0f);
        boss.TakeDamage(nullptr, 100.0f);  // a hit during the spin changes nothing
        EXPECT_EQ(defeated, 1);
        EXPECT_EQ(deaths, 0) << "onDeath waits for the end of the spin";
        EXPECT_TRUE(w.locked());
        EXPECT_FALSE(ring->activeSelf()) << "the ring health bar goes at once";
        w.Seconds(0.9f);
        EXPECT_TRUE(ref) << "still spinning";
        w.Seconds(0.2f);
        EXPECT_FALSE(ref) << "gone after its spin";
        EXPECT_EQ(deaths, 1);
        EXPECT_FALSE(w.locked());
        EXPECT_FLOAT_EQ(w.player->maxHealth, 105.0f);
        EXPECT_FLOAT_EQ(w.data().GetFloat(Player::PLAYER_MAX_HP, 0), 105.0f);
        EXPECT_EQ(w.currency->GetCurrency(CurrencyType::Key), 1);
        w.Seconds(0.3f);
        EXPECT_FALSE(w.panel->isShown()) << "the panel waits 0.5 s";
        w.Seconds(0.3f);
        EXPECT_EQ(w.panel->isShown(), !guardsZone);
        EXPECT_EQ(BossMonster::IsBeaten("Test"), !guardsZone);
    }
}

// A boss beaten in an earlier run is gone at the next start and pays nothing again.
TEST(BossDefeat, ABeatenBossDoesNotComeBack) {
    BossWorld w;
    w.data().SetBool(BossMonster::BeatenKey("Test"), true);
    eng::Ref<BossMonster> boss(&w.Boss({0, 0, 6}, [](BossMonster& b) { b.bossID = "Test"; }));
    eng::Ref<BossMonster> other(&w.Boss({0, 0, 6}, [](BossMonster& b) { b.bossID = "Other"; }));
    w.Frames(1);
    EXPECT_FALSE(boss);
    EXPECT_TRUE(other) << "the flag is per boss";
}

// A boss that guards no zone without an id cannot be kept beaten: the designer hears of it.
TEST(BossDefeat, ABossWithNothingToKeepItBeatenSaysSo) {
    BossWorld w;
    BossMonster& boss = w.Boss({0, 0, 6});
    eng::LogCapture log;
    boss.TakeDamage(nullptr, 1000.0f);
    w.Seconds(1.1f);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "Boss : guards no zone and has no bossID"));
}

namespace {

// A pattern child of the boss: its own object (with its own kinematic body, so its volume's
// reports are its own and not the boss's sight), made by `add`.
template <class P>
P& PatternChild(eng::GameObject& boss, const char* name) {
    eng::GameObject& g = boss.scene().CreateObject(name, &boss.transform());
    auto& body = g.AddComponent<eng::Rigidbody>();
    body.isKinematic = true;
    body.useGravity = false;
    return g.AddComponent<P>();
}

eng::GameObject& Marker(eng::GameObject& pattern) {
    eng::GameObject& m = pattern.scene().CreateObject("Marker", &pattern.transform());
    m.SetActive(false);
    return m;
}

}  // namespace

// With three patterns in order the boss plays 0, 1, 2, 0, 1 ... with the 1 s pause before each,
// once the avatar comes into sight.
TEST(BossPatterns, PlayInOrderWithAPauseBeforeEach) {
    BossWorld w;
    std::vector<std::pair<int, double>> started;
    std::vector<InstantPattern*> patterns;
    BossMonster& boss = w.Boss({0, 0, 6}, {}, [&](eng::GameObject& g) {
        for (const char* name : {"P0", "P1", "P2"}) patterns.push_back(&PatternChild<InstantPattern>(g, name));
    });
    std::vector<eng::ScopedConnection> taps;
    for (int i = 0; i < 3; ++i)
        taps.push_back(patterns[i]->onStartPattern.Connect([&, i] { started.emplace_back(i, eng::Time::time); }));
    EXPECT_EQ(boss.patterns().size(), 3u);
    double seen = -1.0;
    auto sight = boss.onChangeTarget.Connect([&](EntityDamageable* t) {
        if (t && seen < 0.0) seen = eng::Time::time;
    });
    w.Frames(10);
    ASSERT_EQ(boss.currentTarget(), w.player) << "the avatar stands in sight";
    w.Seconds(5.0f);
    ASSERT_EQ(started.size(), 5u);
    for (size_t k = 0; k < started.size(); ++k) {
        EXPECT_EQ(started[k].first, static_cast<int>(k % 3));
        EXPECT_NEAR(started[k].second - seen, 1.0 * (k + 1), 0.05) << "pattern " << k;
    }
}

// A blast aimed at the avatar: the marker shows under it for 2 s with the sphere still at 0, then
// the blast hurts (power x the boss's multiplier) an avatar that stayed and spares one that
// stepped out; the sphere is back at 0 after it.
TEST(BossPatterns, ExplosionMarksTheAvatarAndSparesOneThatStepsOut) {
    for (const bool stepsOut : {false, true}) {
        SCOPED_TRACE(stepsOut ? "steps out" : "stays");
        BossWorld w;
        CircularExplosionAttackPattern* blast = nullptr;
        eng::GameObject* marker = nullptr;
        w.Boss({0, 0, 6}, {}, [&](eng::GameObject& g) {
            blast = &PatternChild<CircularExplosionAttackPattern>(g, "Blast");
            auto& sphere = blast->gameObject().AddComponent<eng::SphereCollider>();
            sphere.isTrigger = true;
            sphere.radius = 3.0f;
            marker = &Marker(blast->gameObject());
            blast->attackPreview.Reset(marker);
            blast->attackPower = 5.0f;
            blast->attackRange = 2.0f;
            blast->targetPlayer = true;
        });
        EXPECT_FLOAT_EQ(blast->radius(), 0.0f) << "nothing hurts between blasts";
        w.Explore();
        w.player->SetPosition({1, 0, 1});
        w.Seconds(1.1f);  // the pause before the pattern
        ASSERT_TRUE(marker->activeSelf()) << "the preview shows";
        EXPECT_NEAR(glm::length(marker->transform().position() - eng::vec3(1, 0, 1)), 0.0f, 0.01f);
        w.Seconds(1.5f);
        EXPECT_TRUE(marker->activeSelf()) << "for 2 s";
        EXPECT_FLOAT_EQ(blast->radius(), 0.0f);
        if (stepsOut) w.player->SetPosition({4, 0, 1});
        w.Seconds(0.6f);
        EXPECT_FALSE(marker->activeSelf());
        EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), stepsOut ? 100.0f : 90.0f);
        w.Seconds(0.5f);
        EXPECT_FLOAT_EQ(blast->radius(), 0.0f) << "the blast lasts 0.5 s";
        EXPECT_NEAR(glm::length(blast->transform().localPosition()), 0.0f, 1e-4f) << "back on the boss";
        EXPECT_FLOAT_EQ(w.player->currentHealthPoint(), stepsOut ? 100.0f : 90.0f) << "each entry hurts once";
    }
}

// A forward line hurts the avatar in its path once it reaches it; a boss beaten while the line
// travels takes the area away at once, so it hurts nobody after the defeat starts.
TEST(BossPatterns, ForwardLineHurtsInItsPathButNotAfterTheDefeat) {
    for (const bool beatenMidway : {false, true}) {
        SCOPED_TRACE(beatenMidway ? "beaten while it travels" : "runs its course");
        BossWorld w;
        DamageOverTime* area = nullptr;
        ForwardLineAttack* line = nullptr;
        {
            eng::Scene::LoadBatch batch(w.scene);
            eng::GameObject& a = w.scene.CreateObject("LineArea");
            auto& body = a.AddComponent<eng::Rigidbody>();
            body.isKinematic = true;
            body.useGravity = false;
            a.AddComponent<eng::SphereCollider>().isTrigger = true;
            area = &a.AddComponent<DamageOverTime>();
        }
        BossMonster& boss = w.Boss({0, 0, 8}, {}, [&](eng::GameObject& g) {
            line = &PatternChild<ForwardLineAttack>(g, "Line");
            line->attackPower = 3.0f;
            line->attackRange = 8.0f;
            line->dot.Reset(area);
        });
        int starts = 0;
        auto tap = line->onStartPattern.Connect([&] { ++starts; });
        w.Explore();
        EXPECT_FALSE(area->gameObject().activeSelf()) << "hidden until the attack";
        w.player->SetPosition({0, 0, 0});
        w.Seconds(1.05f);
        ASSERT_EQ(starts, 1);
        EXPECT_TRUE(area->gameObject().activeSelf());
        if (beatenMidway) {
            w.Seconds(0.1f);
            boss.TakeDamage(nullptr, 1000.0f);
            EXPECT_FALSE(area->gameObject().activeSelf());
        }
        w.Seconds(0.7f);
        EXPECT_FALSE(area->gameObject().activeSelf()) << "hidden again on arrival";
        EXPECT_FLOAT_EQ(w.player->maxHealth - w.player->currentHealthPoint(), beatenMidway ? 0.0f : 3.0f);
        w.Seconds(2.0f);
        EXPECT_FLOAT_EQ(w.player->maxHealth - w.player->currentHealthPoint(), beatenMidway ? 0.0f : 3.0f);
    }
}

// The hit frame with no pattern chosen yet is a designer error, reported with the index.
TEST(BossPatterns, AHitFrameBeforeAnyPatternIsReported) {
    BossWorld w;
    BossMonster& boss = w.Boss({0, 0, 6});
    eng::LogCapture log;
    boss.HitTarget();
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "_currentPatternIndex is invalid : -1"));
}

// A bullet pattern shoots one projectile at the avatar per attack, with the pattern's range,
// hurting it by the boss's multiplier x the projectile's power; the shots still flying when the
// boss is beaten go with the defeat.
TEST(BossPatterns, BulletsFlyAtTheAvatarAndGoWithTheDefeat) {
    TempAssets folder{"boss-shots"};
    eng::TypeRegistry types;
    eng::RegisterPhysicsTypes(types);
    RegisterCoreTypes(types);
    RegisterMonsterTypes(types);
    RegisterWorldTypes(types);
    folder.Write("prefabs/Shot.prefab.json", R"({"name": "Shot", "components": [
        {"type": "SphereCollider", "fields": {"isTrigger": true, "radius": 0.2}},
        {"type": "StraightBullet", "fields": {"attackPower": 3, "moveSpeed": 4, "range": 2}}]})");
    eng::AssetDatabase db(types, folder.root);
    const auto shot = db.LoadTemplate<MonsterBulletBase>("prefabs/Shot");
    ASSERT_TRUE(shot);

    for (const bool beatenMidway : {false, true}) {
        SCOPED_TRACE(beatenMidway ? "beaten while the shot flies" : "the shot lands");
        BossWorld w;
        BulletPattern* bullets = nullptr;
        BossMonster& boss = w.Boss({0, 0, 6}, {}, [&](eng::GameObject& g) {
            bullets = &PatternChild<BulletPattern>(g, "Bullets");
            bullets->bulletPrefab = shot;
            bullets->attackRange = 9.0f;
        });
        w.Explore();
        w.player->SetPosition({0, 0, 0});
        w.Seconds(1.0f);
        ASSERT_EQ(bullets->bulletsInFlight(), 1u);
        const auto* flying = w.scene.FindObjectOfType<MonsterBulletBase>();
        ASSERT_NE(flying, nullptr);
        EXPECT_FLOAT_EQ(flying->range, 9.0f) << "the pattern's range";
        EXPECT_EQ(flying->ownerMonster.get(), &boss);
        if (beatenMidway) {
            boss.TakeDamage(nullptr, 1000.0f);
            w.Frames(1);
            EXPECT_EQ(bullets->bulletsInFlight(), 0u);
        }
        w.Seconds(1.5f);
        EXPECT_FLOAT_EQ(w.player->maxHealth - w.player->currentHealthPoint(), beatenMidway ? 0.0f : 6.0f);
    }
}

// The panel pops up, its continue button sends it away, and showing it again while it hides
// stops the hide and brings it back.
TEST(BossBeatenPanelTest, PopsUpHidesOnContinueAndComesBackWhileHiding) {
    BossWorld w;
    eng::Button* button = nullptr;
    BossBeatenPanel* panel = nullptr;
    {
        eng::Scene::LoadBatch batch(w.scene);
        eng::GameObject& p = w.scene.CreateObject("Panel", &w.game->transform());
        p.SetActive(false);
        button = &w.scene.CreateObject("Continue", &p.transform()).AddComponent<eng::Button>();
        panel = &p.AddComponent<BossBeatenPanel>();
        panel->continueButton.Reset(button);
    }
    const auto scale = [&] { return panel->transform().localScale().x; };
    panel->Display();
    EXPECT_TRUE(panel->isShown());
    EXPECT_FLOAT_EQ(scale(), 0.0f) << "it grows from nothing";
    w.Seconds(0.5f);
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    button->onClick();
    w.Seconds(0.2f);
    EXPECT_TRUE(panel->isShown()) << "still shrinking";
    panel->Display();
    w.Seconds(0.5f);
    EXPECT_TRUE(panel->isShown());
    EXPECT_FLOAT_EQ(scale(), 1.0f);
    // Taps again and again while it shrinks: each one used to restart the shrink from the
    // ease's overshoot, so the panel grew and never went.
    button->onClick();
    float largest = 0.0f;
    for (int i = 0; i < 24; ++i) {
        w.Seconds(1.0f / 30.0f);
        button->onClick();
        largest = std::max(largest, scale());
    }
    EXPECT_LE(largest, 1.1f) << "the shrink's own overshoot, no more";
    w.Seconds(0.5f);
    EXPECT_FALSE(panel->isShown());
}

// A boss is never captured: touching it while it spins away at 0 health does nothing.
TEST(BossDefeat, ABeatenBossIsNeverCaptured) {
    BossWorld w;
    BossMonster& boss = w.Boss({0, 0, 6});
    int caught = 0;
    auto tap = boss.onCatch.Connect([&](MonsterBehaviour*) { ++caught; });
    w.Explore();
    boss.TakeDamage(nullptr, 1000.0f);
    w.player->SetPosition(boss.transform().position() + eng::vec3(0, 0, -0.5f));
    w.Seconds(0.3f);
    EXPECT_EQ(caught, 0);
    EXPECT_TRUE(boss.isWild());
}

// Losing the avatar stops the loop once the pattern already on its way is over (the one whose
// pause was running still comes); seeing the avatar again restarts it after a pause.
TEST(BossPatterns, LosingTheTargetStopsTheLoopAfterTheRunningPattern) {
    BossWorld w;
    std::vector<double> started;
    InstantPattern* p = nullptr;
    BossMonster& boss = w.Boss({0, 0, 6}, {}, [&](eng::GameObject& g) { p = &PatternChild<InstantPattern>(g, "P"); });
    auto tap = p->onStartPattern.Connect([&] { started.push_back(eng::Time::time); });
    w.Frames(10);
    w.Seconds(2.5f);
    EXPECT_EQ(started.size(), 2u);
    w.player->SetPosition({0, 0, -20});  // out of sight
    w.Seconds(1.0f);
    EXPECT_EQ(boss.currentTarget(), nullptr);
    const size_t afterLoss = started.size();
    EXPECT_LE(afterLoss, 3u);
    w.Seconds(4.0f);
    EXPECT_EQ(started.size(), afterLoss) << "no more patterns without a target";
    w.player->SetPosition({0, 0, 0});
    w.Seconds(0.9f);
    EXPECT_EQ(started.size(), afterLoss) << "the pause first";
    w.Seconds(0.3f);
    EXPECT_EQ(started.size(), afterLoss + 1);
}

// Patterns at random: every one gets played, and one may follow itself.
TEST(BossPatterns, AtRandomEveryPatternComesAndMayRepeat) {
    BossWorld w;
    std::vector<int> order;
    std::vector<InstantPattern*> patterns;
    w.Boss(
        {0, 0, 6}, [](BossMonster& b) { b.nextPatternIsRandom = true; },
        [&](eng::GameObject& g) {
            for (const char* name : {"P0", "P1", "P2"}) patterns.push_back(&PatternChild<InstantPattern>(g, name));
        });
    std::vector<eng::ScopedConnection> taps;
    for (int i = 0; i < 3; ++i) taps.push_back(patterns[i]->onStartPattern.Connect([&, i] { order.push_back(i); }));
    w.Frames(10);
    w.Seconds(30.0f);
    ASSERT_GE(order.size(), 29u);
    bool repeated = false;
    for (size_t k = 1; k < order.size(); ++k) repeated = repeated || order[k] == order[k - 1];
    EXPECT_TRUE(repeated);
    for (int i = 0; i < 3; ++i) EXPECT_NE(std::count(order.begin(), order.end(), i), 0) << "pattern " << i;
}

// A boss removed in the middle of its spin (its zone's barrier gone, say) lets the avatar walk.
TEST(BossDefeat, ADefeatCutShortLeavesTheAvatarFree) {
    BossWorld w;
    BossMonster& boss = w.Boss({0, 0, 6});
    w.Explore();
    boss.TakeDamage(nullptr, 1000.0f);
    w.Seconds(0.5f);
    ASSERT_TRUE(w.locked());
    w.scene.Destroy(boss.gameObject());
    w.Frames(1);
    EXPECT_FALSE(w.locked());
}
