/*
 * Checks which minimap panel and icons are active as exploration starts and ends, and as monsters,
 * bosses and resource nodes change state. The objects come from the real prefabs, placed in a
 * HudWorld within a LoadBatch. A frame runs before the first check, and later changes are made by
 * calling the game's methods or its static events directly. Most of those checks follow the call
 * with no frame between, so the handlers themselves must switch the icons.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "game/boss/boss_monster.h"
#include "game/hud/minimap.h"
#include "game/resource/resource_zone.h"
#include "game/world/go_button.h"
#include "game/world/return_to_grid_trigger.h"
#include "hud_fixture.h"

using namespace menagerie;
using menagerie::test::HudWorld;

namespace {

// Collects every active state instead of stopping at the first, so comparing with a one-name list
// also proves the other three hidden. A state the prefab lacks counts as hidden.
std::vector<std::string> Icons(MonsterBehaviour& m) {
    std::vector<std::string> shown;
    for (const char* state : {"Wild", "Ally", "Capturable", "Boss"})
        if (HudWorld::Shown(m, std::string("Hud/MinimapIcon/") + state)) shown.emplace_back(state);
    return shown;
}

}  // namespace

TEST(UIMinimap, ThePanelShowsOnlyWhileExploring) {
    HudWorld h;
    eng::GameObject* panel = nullptr;
    {
        eng::Scene::LoadBatch batch(h.w.scene);
        panel = &h.Instantiate("prefabs/hud/Minimap", nullptr);
    }
    h.w.Frames(1);
    EXPECT_FALSE(panel->activeSelf()) << "the game starts on the grid";
    GoButton::onStartExploration();
    EXPECT_TRUE(panel->activeSelf());
    h.w.Frames(1);
    ReturnToGridTrigger::onReturnToGrid();
    EXPECT_FALSE(panel->activeSelf());
}

TEST(UIMinimap_IconMonster, AWildMonstersIconTurnsCapturableWhenStunnedAndAllyWhenCaught) {
    HudWorld h;
    MonsterBehaviour& wild = h.Monster("Wild", true);
    MonsterBehaviour& ally = h.Monster("Ally", false);
    h.w.Frames(1);
    EXPECT_EQ(Icons(wild), std::vector<std::string>{"Wild"});
    EXPECT_EQ(Icons(ally), std::vector<std::string>{"Ally"});
    // This hit must stay below the monster's health, and the next must exceed what is left: the
    // pair separates hurt from stunned.
    wild.TakeDamage(nullptr, 4.0f);
    EXPECT_EQ(Icons(wild), std::vector<std::string>{"Wild"}) << "hurt is not stunned";
    wild.TakeDamage(nullptr, 100.0f);
    EXPECT_EQ(Icons(wild), std::vector<std::string>{"Capturable"});
    wild.CatchMonster();
    EXPECT_EQ(Icons(wild), std::vector<std::string>{"Ally"});
}

TEST(UIMinimap_IconMonster, TheIconKeepsItsFacingAndWithoutAMonsterItSaysSo) {
    HudWorld h;
    MonsterBehaviour& m = h.Monster("Wild", true);
    h.w.Frames(1);
    // The monster now faces +x, and its icon, a child, would turn with it. The next frame lets the
    // icon restore its own facing, hence the check on forward.z.
    m.transform().SetRotation(eng::LookRotation({1, 0, 0}));
    h.w.Frames(1);
    const eng::vec3 forward = HudWorld::Child(m, "Hud/MinimapIcon")->transform().forward();
    EXPECT_NEAR(forward.z, 1.0f, 1e-4f) << "north stays north on the map";

    // Capture starts before the stray icon exists, so an error logged as early as its creation is
    // still caught.
    eng::LogCapture log;
    {
        eng::Scene::LoadBatch batch(h.w.scene);
        eng::GameObject& stray = h.w.scene.CreateObject("StrayIcon");
        stray.AddComponent<UIMinimap_IconMonster>();
    }
    h.w.Frames(1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Monster is null"));
}

TEST(UIMinimap_IconMonsterBoss, ABossShowsItsMarkFromTheFirstFrameWhateverHappens) {
    HudWorld h;
    BossMonster* boss = nullptr;
    {
        eng::Scene::LoadBatch batch(h.w.scene);
        eng::GameObject& g = h.w.scene.CreateObject("Boss");
        boss = &g.AddComponent<BossMonster>();
        // Health is set before the batch closes. The later hit of 10 is well short of 50, so the
        // boss is hurt and not beaten.
        boss->maxHealth = 50.0f;
        h.Instantiate("prefabs/hud/BossHud", &g.transform());
    }
    h.w.Frames(1);
    EXPECT_EQ(Icons(*boss), std::vector<std::string>{"Boss"});
    boss->TakeDamage(nullptr, 10.0f);
    // On an ordinary monster, not being wild shows Ally; the boss must keep its own mark.
    boss->SetIsWild(false);
    EXPECT_EQ(Icons(*boss), std::vector<std::string>{"Boss"});
}

namespace {

// A node of 10 health with the node's interface; `brokenFirst` breaks it before its first frame.
ResourceZone& Node(HudWorld& h, bool brokenFirst) {
    ResourceZone* node = nullptr;
    {
        eng::Scene::LoadBatch batch(h.w.scene);
        eng::GameObject& g = h.w.scene.CreateObject("Rock");
        node = &g.AddComponent<ResourceZone>();
        node->maxHealth = 10.0f;
        node->resourcesAvailable = 0;
        h.Instantiate("prefabs/hud/ResourceHud", &g.transform());
    }
    // The batch has closed but no frame has run, so 100 damage against 10 health breaks the node
    // before its icon's first frame.
    if (brokenFirst) node->TakeDamage(nullptr, 100.0f);
    return *node;
}

// Goes through the transform because HudWorld::Shown takes only monsters. As with Icons, all
// active states are returned.
std::vector<std::string> NodeIcons(ResourceZone& node) {
    std::vector<std::string> shown;
    for (const char* state : {"Collectable", "Collected"})
        if (eng::Transform* t = node.transform().Find(std::string("Hud/MinimapIcon/") + state);
            t && t->gameObject().activeInHierarchy())
            shown.emplace_back(state);
    return shown;
}

}  // namespace

TEST(UIMinimap_ResourceNode, ANodeAlternatesBetweenCollectableAndCollected) {
    HudWorld h;
    ResourceZone& node = Node(h, false);
    ResourceZone& broken = Node(h, true);
    h.w.Frames(1);
    EXPECT_EQ(NodeIcons(node), std::vector<std::string>{"Collectable"});
    EXPECT_TRUE(NodeIcons(broken).empty()) << "broken before its icon's first frame: nothing until it changes";
    node.TakeDamage(nullptr, 100.0f);
    EXPECT_EQ(NodeIcons(node), std::vector<std::string>{"Collected"});
    // The respawn event is raised by hand, so the test waits for no timer.
    node.onRespawn();
    EXPECT_EQ(NodeIcons(node), std::vector<std::string>{"Collectable"});

    eng::LogCapture log;
    {
        eng::Scene::LoadBatch batch(h.w.scene);
        h.w.scene.CreateObject("StrayIcon").AddComponent<UIMinimap_ResourceNode>();
    }
    h.w.Frames(1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "_resourceNode is null"));
}
