// The tutorial's hint in the Game scene at every step and in every view it shows in (the grid at
// start, the exploration, the haven bag, the bag's own grid view), on a small phone and on a
// tall one with a notch and a home bar: inside the safe area and never over the avatar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "camera/camera.h"
#include "core/screen.h"
#include "game/core/game.h"
#include "game/merge/merge_query.h"
#include "game/tutorial/game_tutorial.h"
#include "game/world/go_button.h"
#include "game/world/player.h"
#include "game/world/return_to_grid_trigger.h"
#include "game/zone/havre_bag.h"
#include "game/zone/unlock_zone_condition.h"
#include "prefs/pref_store.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "session.h"
#include "support/screen_layout.h"
#include "support/temp_folder.h"
#include "ui/rect_transform.h"
#include "ui/safe_area.h"

namespace {

using menagerie::OVBehaviour;

}  // namespace

TEST(TutorialHintLayout, StaysInsideTheSafeAreaAndOffTheAvatarAtEveryStepAndView) {
    const Phone phones[] = {{540, 960, {}}, {540, 960, {0, 60, 0, 50}}, {1080, 2400, {0, 110, 0, 70}}};
    // Each step as a save that resumes there: the step keys done before it in play order.
    struct Step {
        const char* name;
        std::vector<const char*> done;
    };
    const Step steps[] = {{"catch", {}},
                          {"merge monsters", {"TUTORIAL_11"}},
                          {"break the node", {"TUTORIAL_11", "TUTORIAL_41"}},
                          {"merge a crystal", {"TUTORIAL_11", "TUTORIAL_41", "TUTORIAL_21"}}};
    for (const Phone& phone : phones)
        for (const Step& step : steps) {
            SCOPED_TRACE(std::to_string(phone.width) + "x" + std::to_string(phone.height) + ", " + step.name);
            TempFolder dir;
            Session session;
            SessionOptions o;
            o.storePath = dir.File("s.db");
            o.quiet = true;
            ASSERT_EQ(session.Open(o), 0);
            ScreenScope screen(phone);  // the session starts on the default screen
            for (const char* key : step.done) session.store().SetInt(key, 1);
            auto frames = [&](int n) {
                for (int i = 0; i < n; ++i) session.Frame();
            };
            // On a grid view, no cell of either grid lies under the hint.
            auto checkCells = [&](const eng::Rect& hint) {
                for (const menagerie::GridState& g : menagerie::QueryGrids(session.scene()))
                    for (const menagerie::GridCellState& c : g.cells) {
                        const auto at = menagerie::LocateCell(session.scene(), g.name, {c.x, c.y});
                        ASSERT_TRUE(at.has_value());
                        const eng::Rect cell{at->point.x - 8.0f, at->point.y - 8.0f, 16.0f, 16.0f};
                        EXPECT_FALSE(Overlap(hint, cell))
                            << g.name << " cell " << c.x << "," << c.y << " under the hint";
                    }
            };
            auto check = [&](const char* view, bool gridView = false) {
                SCOPED_TRACE(view);
                eng::GameObject* hint = session.scene().FindByName("Hint");
                ASSERT_NE(hint, nullptr);
                ASSERT_TRUE(hint->activeInHierarchy()) << "the hint shows";
                const eng::Rect r = hint->GetComponent<eng::RectTransform>()->GetScreenRect();
                EXPECT_TRUE(Inside(r, eng::ScreenSafeArea()));
                const eng::Rect avatar = AvatarBox(0.4f);
                EXPECT_FALSE(Overlap(r, avatar)) << "hint at y " << r.y << ".." << r.y + r.height << ", avatar at y "
                                                 << avatar.y << ".." << avatar.y + avatar.height;
                if (gridView) checkCells(r);
            };
            frames(40);  // the avatar is on the grid and the camera has come to rest
            check("on the grid", true);
            ASSERT_NE(menagerie::GoButton::Instance, nullptr);
            menagerie::GoButton::Instance->Click();
            frames(60);
            check("exploring");
            ASSERT_TRUE(OVBehaviour::GAME && OVBehaviour::GAME->havreBag);
            OVBehaviour::GAME->havreBag->Enter();
            frames(120);
            ASSERT_TRUE(OVBehaviour::GAME->havreBag->isPlayerInHavreBag());
            check("in the haven bag");
            ASSERT_NE(menagerie::ReturnToGridTrigger::Instance, nullptr);
            menagerie::ReturnToGridTrigger::Instance->EnterGrid();
            frames(120);
            check("on the grid in the haven bag", true);
        }
}

// The first barrier opened during a step ends the tutorial: that step's hint goes at once and
// does not come back with the next return to the grid.
TEST(TutorialHintLayout, GoesOnceTheFirstBarrierOpens) {
    TempFolder dir;
    Session session;
    SessionOptions o;
    o.storePath = dir.File("s.db");
    o.quiet = true;
    ASSERT_EQ(session.Open(o), 0);
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) session.Frame();
    };
    frames(40);
    eng::GameObject* hint = session.scene().FindByName("Hint");
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->activeInHierarchy());
    ASSERT_NE(menagerie::GameTutorial::Instance, nullptr);
    menagerie::UnlockZoneCondition* barrier = menagerie::GameTutorial::Instance->firstBarrier.get();
    ASSERT_NE(barrier, nullptr);
    barrier->onZoneUnlock.Invoke();
    ASSERT_TRUE(menagerie::GameTutorial::Instance->IsCompleted());
    EXPECT_FALSE(hint->activeInHierarchy()) << "the hint stayed";
    menagerie::GoButton::Instance->Click();
    frames(30);
    menagerie::ReturnToGridTrigger::Instance->EnterGrid();
    frames(5);
    EXPECT_FALSE(hint->activeInHierarchy()) << "the hint came back";
}
