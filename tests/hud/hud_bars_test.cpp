/*
 * Checks the health displays: the slider bar, the ring with its trailing second ring, and the ring
 * around wild monsters. The tests hurt or heal an entity, let a set time pass, and compare the
 * fill, colour, position or visibility with the health that is left. The helper structs build
 * plain bars in code, while HudWorld supplies monsters and hud templates. Timing matters
 * throughout, because the fills slide to their new value instead of jumping there.
 */
#include <gtest/gtest.h>

#include "core/log.h"
#include "game/hud/hp_bar.h"
#include "game/resource/resource_zone.h"
#include "hud_fixture.h"
#include "support/hud_test_access.h"
#include "ui/image.h"
#include "ui/rect_transform.h"
#include "ui/slider.h"

using namespace menagerie;
using menagerie::test::HudWorld;
using menagerie::test::World;

namespace {

// An entity of 10 health with a slider bar under it.
struct SliderBar {
    EntityDamageable* entity = nullptr;
    HPBar* bar = nullptr;
    eng::Slider* slider = nullptr;
    explicit SliderBar(World& w) {
        // Open until the constructor ends, so the maximum health is set and the slider is in place
        // before the batch closes.
        eng::Scene::LoadBatch batch(w.scene);
        eng::GameObject& e = w.scene.CreateObject("Node");
        entity = &e.AddComponent<EntityDamageable>();
        entity->maxHealth = 10.0f;
        eng::GameObject& b = w.scene.CreateObject("Bar", &e.transform());
        bar = &b.AddComponent<HPBar>();
        slider = &w.scene.CreateObject("Slider", &b.transform()).AddComponent<eng::Slider>();
    }
    bool shown() const { return bar->gameObject().activeSelf(); }
};

// An entity of 10 health with a ring bar of two rings under it.
struct Ring {
    EntityDamageable* entity = nullptr;
    CircleHPBar* ring = nullptr;
    eng::Image* life = nullptr;
    eng::Image* delayed = nullptr;
    explicit Ring(World& w) {
        eng::Scene::LoadBatch batch(w.scene);
        eng::GameObject& e = w.scene.CreateObject("Boss");
        entity = &e.AddComponent<EntityDamageable>();
        entity->maxHealth = 10.0f;
        eng::GameObject& r = w.scene.CreateObject("Ring", &e.transform());
        life = &w.scene.CreateObject("Life", &r.transform()).AddComponent<eng::Image>();
        delayed = &w.scene.CreateObject("Delayed", &r.transform()).AddComponent<eng::Image>();
        ring = &r.AddComponent<CircleHPBar>();
        // The ring's image fields are reached through the test access and filled inside the batch,
        // before the first frame.
        HudTestAccess::imageLife(*ring).Reset(life);
        HudTestAccess::imageLifeDelayed(*ring).Reset(delayed);
    }
};

}  // namespace

TEST(HPBar, ShowsOnlyWhileHurtAndAliveAndEndsOnTheTrueHealth) {
    World w;
    SliderBar s(w);
    w.Frames(1);
    EXPECT_FALSE(s.shown()) << "full health";
    EXPECT_FLOAT_EQ(s.slider->maxValue(), 10.0f);

    s.entity->TakeDamage(nullptr, 3.0f);
    w.Seconds(0.1f);
    // A second hit while the bar slides: the first slide ends at once, the second from there.
    s.entity->TakeDamage(nullptr, 2.0f);
    // 10 - 3 - 2 leaves 5. The wait is long enough for the second slide to finish, so the value
    // can be compared exactly.
    w.Seconds(0.3f);
    EXPECT_TRUE(s.shown());
    EXPECT_FLOAT_EQ(s.slider->value(), 5.0f);

    s.entity->FullHeal();
    w.Seconds(0.3f);
    EXPECT_FALSE(s.shown()) << "healed to full";

    s.entity->TakeDamage(nullptr, 4.0f);
    w.Seconds(0.3f);
    EXPECT_TRUE(s.shown());
    // The entity has 6 health left. The hit of 100 must end the bar at 0, not below.
    s.entity->TakeDamage(nullptr, 100.0f);
    w.Seconds(0.3f);
    EXPECT_FALSE(s.shown()) << "empty";
    EXPECT_FLOAT_EQ(s.slider->value(), 0.0f);
}

TEST(CircleHPBar, TheRingFillsBetweenItsBoundsAndTheTrailingRingLags) {
    // The fill runs from 0.05 when empty to 0.45 when full, that is 0.05 + 0.4 * health / 10. A
    // damage of 5 gives 0.05 + 0.4 * 0.5 = 0.25.
    const struct { float damage, fill; } cases[] = {{0.0f, 0.45f}, {5.0f, 0.25f}, {10.0f, 0.05f}};
    for (const auto& c : cases) {
        World w;
        Ring r(w);
        w.Frames(1);
        EXPECT_FLOAT_EQ(r.life->fillAmount(), 0.45f);
        r.entity->TakeDamage(nullptr, c.damage);
        r.entity->onEntityHealthChange();  // a full entity takes nothing, but still redraws
        w.Frames(11);                      // 0.18 s: the health ring has arrived, the trailing one not yet left
        EXPECT_NEAR(r.life->fillAmount(), c.fill, 1e-3f) << "damage " << c.damage;
        EXPECT_FLOAT_EQ(r.delayed->fillAmount(), 0.45f) << "the lost part lingers";
        // About 0.48 s after the hit the trailing ring has caught up and shows the same fill as
        // the health ring.
        w.Seconds(0.3f);
        EXPECT_NEAR(r.delayed->fillAmount(), c.fill, 1e-4f) << "damage " << c.damage;
    }
}

TEST(CircleHPBar_Monster, AWildMonstersRingTurnsYellowWhenStunnedAndGoesWhenCaught) {
    HudWorld h;
    MonsterBehaviour& m = h.Monster("Wild", true);
    h.w.Frames(1);
    auto* ring = m.GetComponentInChildren<CircleHPBar_Monster>();
    ASSERT_NE(ring, nullptr);
    eng::Image* background = h.Child(m, "Hud/Ring/Background")->GetComponent<eng::Image>();
    // A copy taken before any damage, so the later comparison is with the template's own colour.
    const eng::color designed = background->color();
    m.TakeDamage(nullptr, 4.0f);
    h.w.Seconds(0.5f);
    // A hit of 4 leaves 0.6 of the health, so the fill is 0.05 + 0.6 * 0.4 = 0.29.
    EXPECT_NEAR(ring->imageLife()->fillAmount(), 0.05f + 0.6f * 0.4f, 1e-4f);
    EXPECT_EQ(background->color(), designed) << "hurt is not stunned";
    m.TakeDamage(nullptr, 100.0f);
    // The colour changes within the damage call, since no time passes before this check.
    EXPECT_EQ(background->color(), CircleHPBar_Monster::kStunnedColor);
    EXPECT_EQ(h.Child(m, "Hud/Ring/FillerLeft")->GetComponent<eng::Image>()->color(),
              CircleHPBar_Monster::kStunnedColor);
    m.CatchMonster();
    // The ring's object is gone after this frame, so `ring` and `background` must not be used from
    // here on.
    h.w.Frames(1);
    EXPECT_EQ(h.Child(m, "Hud/Ring"), nullptr) << "allies carry no ring";

    // An ally never shows one, from its first frame.
    MonsterBehaviour& ally = h.Monster("Ally", false);
    h.w.Frames(2);
    EXPECT_EQ(h.Child(ally, "Hud/Ring"), nullptr);
}

TEST(CircleHPBar_Monster, TheRingLiesOnTheNavigationMeshUnderAJumpingTurningMonster) {
    HudWorld h;
    // Built before the monster is created, so the ring has a mesh to snap to from its first frame.
    h.w.BuildNavMesh();  // flat, at height 0
    MonsterBehaviour& m = h.Monster("Wild", true);
    m.transform().SetPosition({3, 1.5f, 3});
    h.w.Frames(1);
    // The height is sampled from the mesh and not taken as 0, so the checks hold even if the built
    // surface lies slightly off.
    const float ground = h.w.scene.GetSystem<eng::NavSystem>().SamplePosition({3, 0, 3}, 1.0f).position.y;
    eng::Transform& ring = h.Child(m, "Hud/Ring")->transform();
    // The monster is at height 1.5, but its ring lies 0.01 above the mesh.
    EXPECT_NEAR(ring.position().y, ground + 0.01f, 1e-3f);
    EXPECT_NEAR(ring.position().x, 3.0f, 1e-4f);
    // A move under the snap distance carries the ring along unsnapped; a longer one snaps again.
    m.transform().SetPosition({3, 1.51f, 3});
    h.w.Frames(1);
    // The monster rose by 0.01 and the ring, its child, rose with it from 0.01 to 0.02 above the
    // ground.
    EXPECT_NEAR(ring.position().y, ground + 0.02f, 1e-3f);
    // Nearly a unit up and half a unit sideways, about 1.1 in all, is past the snap distance, so
    // the ring drops back to 0.01.
    m.transform().SetPosition({3, 2.5f, 3.5f});
    const eng::vec3 facing = ring.forward();
    m.transform().SetRotation(eng::LookRotation({1, 0, 0}));  // it turns as it walks
    h.w.Frames(1);
    EXPECT_NEAR(ring.position().y, ground + 0.01f, 1e-3f);
    // For two directions of unit length a dot product of 1 means that they are the same, so the
    // monster's turn did not reach the ring.
    EXPECT_NEAR(glm::dot(ring.forward(), facing), 1.0f, 1e-4f) << "the ring keeps its facing";
}

TEST(CircleHPBar_Monster, WithoutAMonsterOrANavigationMeshItSaysSoOnce) {
    HudWorld h;
    eng::LogCapture log;
    // Off any mesh: said once, however long the monster walks.
    MonsterBehaviour& m = h.Monster("Wild", true);
    for (int i = 0; i < 5; ++i) {
        m.transform().SetPosition({static_cast<float>(i), 0, 0});
        h.w.Frames(1);
    }
    // An exact count, because a message repeated on each frame would also pass a plain search.
    EXPECT_EQ(log.Count("Cant find Navmesh"), 1);

    // On an entity that is not a monster: inert.
    eng::GameObject* node = nullptr;
    {
        eng::Scene::LoadBatch batch(h.w.scene);
        node = &h.w.scene.CreateObject("Rock");
        node->AddComponent<EntityDamageable>();
        // The monster hud is put on an entity without a monster script, so the ring has nothing to
        // follow.
        h.Instantiate("prefabs/hud/MonsterHud", &node->transform());
    }
    h.w.Frames(1);
    EXPECT_TRUE(log.Contains("CircleHPBar_Monster : Cant find monster script in Hud"));
    // The ring is still found here and is only switched off, unlike an ally's, which is removed.
    EXPECT_FALSE(node->transform().Find("Hud/Ring")->gameObject().activeSelf());
}

TEST(HPBar, ANodesBarFromItsTemplateShowsWhileTheNodeIsHurt) {
    HudWorld h;
    ResourceZone* node = nullptr;
    {
        eng::Scene::LoadBatch batch(h.w.scene);
        eng::GameObject& g = h.w.scene.CreateObject("Rock");
        node = &g.AddComponent<ResourceZone>();
        // The health and the hud are both in place before the batch closes, so the bar starts from
        // a maximum of 10.
        node->maxHealth = 10.0f;
        node->resourcesAvailable = 0;
        h.Instantiate("prefabs/hud/ResourceHud", &g.transform());
    }
    h.w.Frames(1);
    eng::Transform* barTransform = node->transform().Find("Hud/HealthBar");
    ASSERT_NE(barTransform, nullptr);
    eng::GameObject* bar = &barTransform->gameObject();
    EXPECT_FALSE(bar->activeInHierarchy());
    node->TakeDamage(nullptr, 4.0f);
    // Leaves time for the slide to end, so the fill can be compared with the final health.
    h.w.Seconds(0.4f);
    EXPECT_TRUE(bar->activeInHierarchy());
    auto* fill = node->transform().Find("Hud/HealthBar/Slider/Fill")->gameObject().GetComponent<eng::RectTransform>();
    // The slider shows its value through the fill's right anchor: 6 of 10 health puts it at 0.6.
    EXPECT_NEAR(fill->anchorMax.x, 0.6f, 1e-3f) << "the fill shows the health left";
}
