/*
 * Drives a TrackMouse component with scripted pointer input through whole app frames, checking
 * that it adopts its canvas as parent, eases to the pointer's screen position, and takes its
 * pressed or released scale and angle.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "core/screen.h"
#include "core/time.h"
#include "game/world/track_mouse.h"
#include "input/input.h"
#include "input/input_source.h"
#include "scene/scene.h"
#include "ui/canvas.h"
#include "ui/rect_transform.h"

using namespace menagerie;

TEST(TrackMouse, FollowsTheFingerOnItsCanvasAndPressesIn) {
    eng::Time::Reset();
    eng::Input::Reset();
    eng::Screen::width = 540;
    eng::Screen::height = 960;
    auto input = std::make_shared<eng::ScriptInputSource>();
    eng::Input::SetSource(input);
    eng::Scene scene{"Pointer"};
    eng::App app{scene};
    eng::ScopedConnection sampling = eng::Input::SampleEveryFrame(app);
    eng::GameObject& c = scene.CreateObject("Canvas");
    auto& canvas = c.AddComponent<eng::Canvas>();
    eng::GameObject& p = scene.CreateObject("Pointer");  // not under the canvas: it moves there
    auto& rect = p.AddComponent<eng::RectTransform>();
    rect.sizeDelta = {40, 40};
    {
        // The canvas reference is set before the batch closes; the parent check below passes
        // without a frame having run.
        eng::Scene::LoadBatch batch(scene);
        p.AddComponent<TrackMouse>().canvas.Reset(&canvas);
    }
    EXPECT_EQ(p.transform().parent(), &c.transform());
    auto frames = [&](int n) {
        for (int i = 0; i < n; ++i) app.Frame(1.0f / 60.0f);
    };
    input->PointerDown({100, 200});
    // 20 frames at 1/60 s give about 0.33 s for the motion to settle within the tolerances.
    frames(20);
    EXPECT_NEAR(rect.GetScreenRect().center().x, 100.0f, 1.0f);
    EXPECT_NEAR(rect.GetScreenRect().center().y, 200.0f, 1.0f);
    EXPECT_NEAR(p.transform().localScale().x, TrackMouse::kPressedScale, 1e-3f);
    EXPECT_NEAR(p.transform().localEulerAngles().z, TrackMouse::kPressedAngle, 0.1f);
    input->PointerMove({300, 500});
    // Move and release are both issued before the next frame, so the pointer must still reach x =
    // 300 after letting go.
    input->PointerUp({300, 500});
    frames(20);
    EXPECT_NEAR(rect.GetScreenRect().center().x, 300.0f, 1.0f);
    EXPECT_NEAR(p.transform().localScale().x, TrackMouse::kReleasedScale, 1e-3f);
    EXPECT_NEAR(p.transform().localEulerAngles().z, 0.0f, 0.1f);
    // EXPECT failures don't abort the test, so this static state is still reset after one.
    eng::Input::Reset();
}
