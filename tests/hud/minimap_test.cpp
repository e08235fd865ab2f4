#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/log.h"
#include "game/hud/minimap.h"
#include "game/world/go_button.h"
#include "game/world/return_to_grid_trigger.h"
#include "hud_fixture.h"

using namespace menagerie;
using menagerie::test::HudWorld;

namespace {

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
    m.transform().SetRotation(eng::LookRotation({1, 0, 0}));
    h.w.Frames(1);
    const eng::vec3 forward = HudWorld::Child(m, "Hud/MinimapIcon")->transform().forward();
    EXPECT_NEAR(forward.z, 1.0f, 1e-4f) << "north stays north on the map";

    eng::LogCapture log;
    {
        eng::Scene::LoadBatch batch(h.w.scene);
        eng::GameObject& stray = h.w.scene.CreateObject("StrayIcon");
        stray.AddComponent<UIMinimap_IconMonster>();
    }
    h.w.Frames(1);
    EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Monster is null"));
}
