// The haven bag in the Game scene on a small phone and on a tall one with a notch and a home bar:
// as the avatar arrives, and on the bag's own grid view, the avatar and every cell of both grids
// are on the screen and none lies under the bag's menu; the world's grid view shows them whole too.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "camera/camera.h"
#include "core/screen.h"
#include "game/core/game.h"
#include "game/merge/merge_query.h"
#include "game/world/go_button.h"
#include "game/world/player.h"
#include "game/world/return_to_grid_trigger.h"
#include "game/zone/havre_bag.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "session.h"
#include "support/screen_layout.h"
#include "support/temp_folder.h"
#include "ui/rect_transform.h"

namespace {

using menagerie::OVBehaviour;

bool OnScreen(eng::vec2 p) {
    return p.x >= 0 && p.y >= 0 && p.x <= float(eng::Screen::width) && p.y <= float(eng::Screen::height);
}

}  // namespace

TEST(HavreBagLayout, TheAvatarAndBothGridsShowBesideTheBagsMenu) {
    const Phone phones[] = {{540, 960, {}}, {1080, 2400, {0, 110, 0, 70}}};
    for (const Phone& phone : phones) {
        SCOPED_TRACE(std::to_string(phone.width) + "x" + std::to_string(phone.height));
        TempFolder dir;
        Session session;
        SessionOptions o;
        o.storePath = dir.File("s.db");
        o.quiet = true;
        ASSERT_EQ(session.Open(o), 0);
        ScreenScope screen(phone);  // the session starts on the default screen
        auto frames = [&](int n) {
            for (int i = 0; i < n; ++i) session.Frame();
        };
        // `inBag`: the bag's menu shows, and nothing may lie under it.
        auto check = [&](const char* view, bool inBag) {
            SCOPED_TRACE(view);
            eng::GameObject* card = session.scene().Find("/Game/Canvas/MenuHavreBag/Safe/Card");
            ASSERT_NE(card, nullptr);
            ASSERT_EQ(card->activeInHierarchy(), inBag) << "the bag's menu shows in the bag only";
            const eng::Rect menu = inBag ? card->GetComponent<eng::RectTransform>()->GetScreenRect() : eng::Rect{};
            const eng::Rect avatar = AvatarBox();
            EXPECT_TRUE(OnScreen({avatar.x, avatar.y}) && OnScreen({avatar.x + avatar.width, avatar.y + avatar.height}))
                << "the avatar is off the screen";
            EXPECT_FALSE(inBag && Overlap(menu, avatar)) << "the menu covers the avatar";
            int cells = 0;
            for (const menagerie::GridState& g : menagerie::QueryGrids(session.scene()))
                for (const menagerie::GridCellState& c : g.cells) {
                    SCOPED_TRACE(g.name + " cell " + std::to_string(c.x) + "," + std::to_string(c.y));
                    const auto at = menagerie::LocateCell(session.scene(), g.name, {c.x, c.y});
                    ASSERT_TRUE(at);
                    ++cells;
                    EXPECT_TRUE(at->onScreen);
                    EXPECT_FALSE(inBag && Overlap(menu, {at->point.x - 1, at->point.y - 1, 2, 2})) << "under the menu";
                }
            EXPECT_GE(cells, 20) << "both grids' cells were found";
        };
        frames(40);
        check("on the grid in the world", false);  // the same view, framed for 9:16 phones and taller
        ASSERT_NE(menagerie::GoButton::Instance, nullptr);
        menagerie::GoButton::Instance->Click();
        frames(10);
        ASSERT_TRUE(OVBehaviour::GAME && OVBehaviour::GAME->havreBag);
        OVBehaviour::GAME->havreBag->Enter();
        frames(120);
        ASSERT_TRUE(OVBehaviour::GAME->havreBag->isPlayerInHavreBag());
        check("arriving", true);
        ASSERT_NE(menagerie::ReturnToGridTrigger::Instance, nullptr);
        menagerie::ReturnToGridTrigger::Instance->EnterGrid();
        frames(120);
        ASSERT_TRUE(menagerie::ReturnToGridTrigger::Instance->isPlayerInGrid);
        check("on the grid", true);
    }
}
