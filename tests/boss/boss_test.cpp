// Bosses on a world built in code: the pattern loop, the previews, what each kind of pattern
// hurts and when, and the defeat with its payout and its saved beaten flag.
#include <gtest/gtest.h>

#include <vector>

#include "core/log.h"
#include "game/boss/boss_beaten_panel.h"
#include "game/boss/boss_monster.h"
#include "game/boss/boss_pattern.h"
#include "game/core/currency_manager.h"
#include "scene/transform.h"
#include "support/boss_test_access.h"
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
        BossMonster& boss = w.Boss({0, 0, 6}, [&](BossMonster& b) {
            b.bossID = "Test";
            b.unlockZone = guardsZone;
        });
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
