// The minimap in the Game scene during an exploration, on a small and a tall phone with and
// without a notch: inside the safe area, clear of every button on screen and of the tutorial's
// hint, and big enough to read at arm's length.
#include <gtest/gtest.h>

#include <string>

#include "core/screen.h"
#include "game/world/go_button.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "session.h"
#include "support/screen_layout.h"
#include "support/temp_folder.h"
#include "ui/button.h"
#include "ui/rect_transform.h"
#include "ui/safe_area.h"

namespace {

constexpr float kScreenWidthMm = 68.0f;  // a phone's screen
constexpr float kMinimapMm = 18.0f;      // a map with icons of about 2 mm

}  // namespace

TEST(MinimapLayout, FitsSmallAndTallPhonesClearOfTheButtons) {
    const Phone phones[] = {{540, 960, {}}, {1080, 2400, {0, 110, 0, 70}}, {1080, 2400, {}}};
    for (const Phone& phone : phones) {
        SCOPED_TRACE(std::to_string(phone.width) + "x" + std::to_string(phone.height));
        TempFolder dir;
        Session session;
        SessionOptions o;
        o.storePath = dir.File("s.db");
        o.quiet = true;
        ASSERT_EQ(session.Open(o), 0);
        eng::Screen::width = phone.width;
        eng::Screen::height = phone.height;
        eng::Screen::safeAreaInsets = phone.insets;
        for (int i = 0; i < 20; ++i) session.Frame();
        ASSERT_NE(menagerie::GoButton::Instance, nullptr);
        menagerie::GoButton::Instance->Click();
        for (int i = 0; i < 30; ++i) session.Frame();

        eng::GameObject* frame = session.scene().Find("/Minimap/Canvas/Safe/Frame");
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->activeInHierarchy()) << "no minimap while exploring";
        const eng::Rect map = frame->GetComponent<eng::RectTransform>()->GetScreenRect();
        EXPECT_TRUE(Inside(map, eng::ScreenSafeArea()));
        EXPECT_GE(map.width, kMinimapMm * static_cast<float>(phone.width) / kScreenWidthMm);
        int buttons = 0;
        for (eng::Button* b : session.scene().FindObjectsOfType<eng::Button>()) {
            if (!b->gameObject().activeInHierarchy()) continue;
            ++buttons;
            const eng::Rect r = b->GetComponent<eng::RectTransform>()->GetScreenRect();
            EXPECT_FALSE(Overlap(map, r)) << b->gameObject().Path();
        }
        EXPECT_GT(buttons, 0) << "the menus' buttons are on screen";
        // Nor under the tutorial's hint, which the first exploration shows.
        eng::GameObject* hint = session.scene().FindByName("Hint");
        ASSERT_NE(hint, nullptr);
        ASSERT_TRUE(hint->activeInHierarchy());
        EXPECT_FALSE(Overlap(map, hint->GetComponent<eng::RectTransform>()->GetScreenRect()));
    }
    eng::Screen::width = 540;
    eng::Screen::height = 960;
    eng::Screen::safeAreaInsets = {};
}
