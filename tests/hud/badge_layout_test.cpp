// The team's rank badges and stars in the Game scene: on the grid at start they stay off the unlock
// panel of the next locked cell, and while the team follows the avatar about, no follower's
// badge lands on the avatar.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "camera/camera.h"
#include "game/world/go_button.h"
#include "game/world/monster_behaviour.h"
#include "game/world/player.h"
#include "input/input_source.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "session.h"
#include "snapshot.h"
#include "support/screen_layout.h"
#include "support/temp_folder.h"
#include "ui/rect_transform.h"

namespace {

using menagerie::MonsterBehaviour;
using menagerie::OVBehaviour;

std::string Describe(const eng::Rect& r) {
    return "(" + std::to_string(int(r.x)) + ", " + std::to_string(int(r.y)) + ") " + std::to_string(int(r.width)) +
           "x" + std::to_string(int(r.height));
}

struct Box {
    eng::Rect rect;
    float depth;  // from the lens, along its view
};

// What a monster shows of its badges, the rank entry and the stars, on the screen.
std::vector<Box> BadgeBoxes(MonsterBehaviour& m) {
    std::vector<Box> boxes;
    for (const char* folder : {"Hud/Badges/Rank/Badge", "Hud/Badges/Stars/Canvas"}) {
        eng::Transform* parent = m.transform().Find(folder);
        if (!parent || !parent->gameObject().activeInHierarchy()) continue;
        for (eng::Transform* child : parent->children())
            if (child->gameObject().activeInHierarchy())
                if (auto* rect = child->gameObject().GetComponent<eng::RectTransform>())
                    boxes.push_back(
                        {rect->GetScreenRect(), eng::Camera::main()->WorldToScreenPoint(child->position()).z});
    }
    return boxes;
}

std::vector<MonsterBehaviour*> Team(eng::Scene& scene) {
    std::vector<MonsterBehaviour*> team;
    for (MonsterBehaviour* m : scene.FindObjectsOfType<MonsterBehaviour>())
        if (!m->isWild() && m->gameObject().activeInHierarchy()) team.push_back(m);
    return team;
}

float AvatarDepth() {
    return eng::Camera::main()
        ->WorldToScreenPoint(OVBehaviour::PLAYER->transform().position() + eng::vec3(0, 0.9f, 0))
        .z;
}

struct GameRun {
    TempFolder dir;
    Session session;
    GameRun() {
        SessionOptions o;
        o.storePath = dir.File("s.db");
        o.quiet = true;
        EXPECT_EQ(session.Open(o), 0);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) session.Frame();
    }
};

}  // namespace

TEST(BadgeLayout, TheTeamsBadgesAndStarsStayOffTheUnlockPanelOnTheGrid) {
    GameRun run;
    run.Frames(40);
    std::vector<eng::Rect> panel;
    for (const char* button :
         {"/HavenBag/TeamUnlockCanvas/UnlockAd/Button", "/HavenBag/TeamUnlockCanvas/UnlockKey/Button",
          "/HavenBag/InventoryUnlockCanvas/UnlockAd/Button", "/HavenBag/InventoryUnlockCanvas/UnlockKey/Button"}) {
        eng::GameObject* b = run.session.scene().Find(button);
        ASSERT_NE(b, nullptr) << button;
        if (b->activeInHierarchy()) panel.push_back(b->GetComponent<eng::RectTransform>()->GetScreenRect());
    }
    ASSERT_FALSE(panel.empty()) << "an unlock panel shows on the grid";
    const std::vector<MonsterBehaviour*> team = Team(run.session.scene());
    ASSERT_EQ(team.size(), 2u) << "the first run's team";
    for (MonsterBehaviour* m : team) {
        SCOPED_TRACE(m->gameObject().Path());
        std::vector<eng::Rect> boxes;
        for (const Box& b : BadgeBoxes(*m)) boxes.push_back(b.rect);
        ASSERT_EQ(boxes.size(), 2u) << "a rank and one star on the grid";
        for (const eng::Rect& box : boxes) {
            EXPECT_GT(box.width, 4.0f) << "drawn on the screen";
            for (const eng::Rect& button : panel)
                EXPECT_FALSE(Overlap(box, button)) << Describe(box) << " over the button at " << Describe(button);
        }
    }
}

TEST(BadgeLayout, NoFollowersBadgeLandsOnTheAvatarWhicheverWayItWalks) {
    GameRun run;
    run.Frames(40);
    ASSERT_NE(menagerie::GoButton::Instance, nullptr);
    menagerie::GoButton::Instance->Click();
    run.Frames(10);
    ASSERT_EQ(OVBehaviour::PLAYER->monsters.size(), 2u);
    WarpAvatar(run.session.scene(), {-6.0f, 0.0f});  // open ground west of the camp, clear of the crystals
    struct Walk {
        const char* way;
        float x, y;
    };
    // North first: the camera looks north, so the trail then runs between the avatar and the lens.
    const Walk walks[] = {
        {"north", 0, 1}, {"north-east", 0.7f, 0.7f}, {"east", 1, 0}, {"south", 0, -1}, {"standing", 0, 0}};
    for (const Walk& w : walks) {
        SCOPED_TRACE(w.way);
        run.session.scriptInput().Joystick(w.x, w.y);
        run.Frames(80);
        const eng::Rect avatar = AvatarBox();
        for (const eng::Ref<MonsterBehaviour>& m : OVBehaviour::PLAYER->monsters) {
            ASSERT_TRUE(m);
            const std::vector<Box> boxes = BadgeBoxes(*m);
            ASSERT_EQ(boxes.size(), 1u) << "a follower shows its rank, not its stars";
            // A badge behind the avatar is hidden by it; one nearer the lens would cover it.
            EXPECT_FALSE(Overlap(boxes[0].rect, avatar) && boxes[0].depth < AvatarDepth())
                << Describe(boxes[0].rect) << " on the avatar at " << Describe(avatar);
        }
    }
}
