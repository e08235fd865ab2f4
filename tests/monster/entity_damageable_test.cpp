/*
 * Checks how an entity's health reacts to damage and healing: the limits at zero and the maximum,
 * the events, a single death per life and the colour flash of a hit. The Damageable fixture builds
 * an entity with a body renderer and counts its events. Those fire inside the health calls, so the
 * counters can be read straight after them, while the flash moves on when a test steps the tween
 * system by hand.
 */
#include <gtest/gtest.h>

#include "core/time.h"
#include "game/monster/entity_damageable.h"
#include "renderdata/material.h"
#include "renderdata/mesh_renderer.h"
#include "scene/scene.h"
#include "tween/tween_system.h"

using namespace menagerie;

namespace {

// An entity whose body is a renderer sharing a material with a bystander.
struct Damageable : ::testing::Test {
    // The clock is shared by the whole process, so each test starts it afresh.
    Damageable() { eng::Time::Reset(); }
    eng::Scene scene{"Damage"};
    eng::TweenSystem& tweens = scene.GetSystem<eng::TweenSystem>();
    std::shared_ptr<eng::Material> shared = std::make_shared<eng::Material>("Body");
    int healthChanges = 0, deaths = 0, anyDeaths = 0;
    std::vector<std::string> order;
    // Declared last and so destroyed first, before the counters and the list that the handlers
    // write to. This matters most for the static death event, which outlives the fixture.
    eng::ConnectionBag connections;

    EntityDamageable& Entity(float maxHealth) {
        shared->SetColor({0.2f, 0.4f, 0.9f, 1.0f});
        eng::GameObject& g = scene.CreateObject("Entity");
        eng::GameObject& body = scene.CreateObject("Body", &g.transform());
        body.AddComponent<eng::MeshRenderer>().SetSharedMaterial(shared);
        // The batch lasts until the return, so maxHealth and entityBody are set before it closes
        // and the entity can start at full health with its renderer found.
        eng::Scene::LoadBatch batch(scene);
        auto& e = g.AddComponent<EntityDamageable>();
        e.maxHealth = maxHealth;
        e.entityBody.Reset(&body);
        connections += e.onEntityHealthChange.Connect([this] { ++healthChanges; });
        connections += e.onDeath.Connect([this] {
            ++deaths;
            order.push_back("onDeath");
        });
        connections += EntityDamageable::onAnyEntityDeath.Connect([this](EntityDamageable*) {
            ++anyDeaths;
            order.push_back("any");
        });
        return e;
    }
};

}  // namespace

TEST_F(Damageable, HitsClampToZeroAndADeadEntityTakesNoDamageAndDiesOnce) {
    EntityDamageable& e = Entity(3.0f);
    EXPECT_FLOAT_EQ(e.currentHealthPoint(), 3.0f) << "born at full health";
    e.TakeDamage(nullptr, 1.5f);
    // The second hit brings 3 to exactly zero, which already counts as dead.
    e.TakeDamage(nullptr, 1.5f);
    EXPECT_EQ(e.currentHealthPoint(), 0.0f);
    EXPECT_TRUE(e.isDead());
    EXPECT_EQ(healthChanges, 2);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(order, (std::vector<std::string>{"any", "onDeath"})) << "the static notice comes first";

    // The fault this mends: every further hit used to run the death again.
    e.TakeDamage(nullptr, 1.0f);
    e.TakeDamage(nullptr, 10.0f);
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(anyDeaths, 1);
    // A hit on a dead entity does not announce a health change either.
    EXPECT_EQ(healthChanges, 2);

    // Healing brings it back; it can then be hurt and die again.
    e.Heal(1.0f);
    EXPECT_FALSE(e.isDead());
    // One point of health ended the dead state, so these 5 points are clamped to zero and count as
    // a second death.
    e.TakeDamage(nullptr, 5.0f);
    EXPECT_EQ(deaths, 2);
}

TEST_F(Damageable, HealingAndNegativeDamageStayWithinTheMaximum) {
    EntityDamageable& e = Entity(3.0f);
    e.SetCurrentHealthPoint(2.0f);
    EXPECT_EQ(healthChanges, 0) << "the setter fires nothing";
    e.Heal(5.0f);
    EXPECT_FLOAT_EQ(e.currentHealthPoint(), 3.0f);
    e.SetCurrentHealthPoint(1.0f);
    // Negative damage heals: 1 minus -0.5 is 1.5. The next one, -10, stops at the maximum of 3.
    e.TakeDamage(nullptr, -0.5f);
    EXPECT_FLOAT_EQ(e.currentHealthPoint(), 1.5f);
    e.TakeDamage(nullptr, -10.0f);
    EXPECT_FLOAT_EQ(e.currentHealthPoint(), 3.0f);
    e.SetCurrentHealthPoint(-4.0f);
    EXPECT_EQ(e.currentHealthPoint(), 0.0f);
    e.FullHeal();
    EXPECT_FLOAT_EQ(e.GetLifeRatio(), 1.0f);
    // One each for Heal, the two negative hits and FullHeal; the three setter calls add nothing.
    EXPECT_EQ(healthChanges, 4);
}

TEST_F(Damageable, AHitBlinksTheEntitysOwnMaterialsOnly) {
    EntityDamageable& e = Entity(3.0f);
    ASSERT_EQ(e.renderers().size(), 1u);
    const eng::color start = shared->color();
    e.TakeDamage(nullptr, 1.0f);
    // A short step stops the tween in the middle of the flash. Red is the channel to watch, as the
    // body has just 0.2 of it and yellow has much more.
    tweens.Step(0.03f, 0.03f);
    const eng::color mid = e.renderers()[0]->materials()[0]->color();
    EXPECT_GT(mid.r, start.r + 0.1f) << "flashing toward yellow";
    EXPECT_EQ(shared->color(), start) << "the shared material is not touched";
    tweens.Step(0.5f, 0.5f);
    EXPECT_NEAR(e.renderers()[0]->materials()[0]->color().r, start.r, 1e-4f) << "ends on its own colour";
}
