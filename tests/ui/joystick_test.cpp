/*
 * Drives a joystick widget with simulated pointer, key and script input and checks the axes it
 * reports, where its ring and knob sit and when it counts as held. The fixture builds a touch area
 * with the ring and knob inside it. Press, Move and Release each send one pointer event and run
 * one frame before the next check. Screen y grows downwards while the vertical axis grows upwards,
 * hence the flipped signs.
 */
#include <cmath>

#include "ui/joystick.h"
#include "ui_fixture.h"

using namespace eng;

namespace {

struct JoystickTest : UIFixture {
    Joystick* stick = nullptr;
    RectTransform* background = nullptr;
    RectTransform* handle = nullptr;

    JoystickTest() {
        MakeEventSystem();
        Canvas& canvas = MakeCanvas();
        Scene::LoadBatch batch(scene);                              // wired before it wakes, as the scene loader does
        auto& area = Widget("Joystick", canvas, 0, 480, 540, 480);  // the lower half of the screen
        // Drawn with no opacity, yet a press on this area must still reach the stick.
        Add<Image>(area).SetAlpha(0.0f);
        stick = &Add<Joystick>(area);
        background = &Widget("Background", area, 0, 0, 200, 200);  // radius 100 px
        background->pivot = vec2(0.5f);
        handle = &Widget("Handle", *background, 0, 0, 80, 80);
        // With anchors and pivot all at the centre, anchoredPosition is the knob's offset from the
        // middle of the ring, and zero means at rest.
        handle->anchorMin = handle->anchorMax = handle->pivot = vec2(0.5f);
        stick->background = *background;
        stick->handle = *handle;
    }
    void Press(vec2 p) {
        input->PointerDown(p);
        Frames(1);
    }
    void Move(vec2 p) {
        input->PointerMove(p);
        Frames(1);
    }
    void Release() {
        input->PointerUp(Input::mousePosition());
        Frames(1);
    }
};

void ExpectAxes(const Joystick& j, float h, float v, const std::string& what = "") {
    EXPECT_NEAR(j.Horizontal(), h, 1e-4f) << what;
    EXPECT_NEAR(j.Vertical(), v, 1e-4f) << what;
}

}  // namespace

TEST_F(JoystickTest, AppearsUnderTheFingerAndGivesAxes) {
    Frames(1);
    EXPECT_FALSE(background->gameObject().activeSelf()) << "hidden until touched";
    ExpectAxes(*stick, 0, 0);

    const vec2 down{270, 700};
    Press(down);
    EXPECT_TRUE(background->gameObject().activeSelf());
    EXPECT_NEAR(background->GetScreenRect().center().x, 270, 1e-3f);
    EXPECT_NEAR(background->GetScreenRect().center().y, 700, 1e-3f);
    EXPECT_TRUE(stick->isHeld());
    ExpectAxes(*stick, 0, 0, "no deflection yet");

    const float d = std::sqrt(0.5f);
    struct Case {
        vec2 offset;
        float h, v;
        const char* what;
    };
    // Offsets are divided by the radius of 100 with y flipped: {-30, 40} gives -0.3 and -0.4.
    // Beyond length 1 the direction is kept, so {100, -100} becomes about 0.707 on both axes. The
    // dead zone includes its edge at 0.1 and does not rescale what lies past it: 11 px reads 0.11.
    const Case cases[] = {
        {{100, 0}, 1, 0, "full right"},
        {{0, -50}, 0, 0.5f, "half up the screen is half forward"},
        {{-30, 40}, -0.3f, -0.4f, "inside the ring, as it is"},
        {{5, 0}, 0, 0, "inside the dead zone"},
        {{10, 0}, 0, 0, "on the dead zone's edge"},
        {{11, 0}, 0.11f, 0, "just past it"},
        {{400, 0}, 1, 0, "past the ring: clamped"},
        {{100, -100}, d, d, "diagonal, length 1"},
    };
    for (const Case& c : cases) {
        Move(down + c.offset);
        ExpectAxes(*stick, c.h, c.v, c.what);
    }
    // The knob follows within the ring.
    EXPECT_NEAR(handle->anchoredPosition.x, d * 100, 1e-3f);
    // The last case left the knob at about (70.7, -70.7): its position keeps the screen's downward
    // y.
    EXPECT_NEAR(handle->anchoredPosition.y, -d * 100, 1e-3f);

    Release();
    ExpectAxes(*stick, 0, 0, "released");
    EXPECT_FALSE(stick->isHeld());
    EXPECT_FALSE(background->gameObject().activeSelf());
    EXPECT_EQ(handle->anchoredPosition, vec2(0.0f));

    // A press outside its area is not its business.
    Press({270, 300});
    Move({370, 300});
    ExpectAxes(*stick, 0, 0);
    Release();
}

TEST_F(JoystickTest, KeyboardScriptAndCodeCanSteerIt) {
    const float d = std::sqrt(0.5f);
    input->KeyDown(KeyCode::W);
    input->KeyDown(KeyCode::D);
    Frames(1);
    ExpectAxes(*stick, d, d, "W and D together are no faster than one");

    Press({270, 700});
    Move({270, 800});
    ExpectAxes(*stick, 0, -1, "a finger beats the keyboard");
    Release();

    // W and D are still down, so this also shows the script's hold winning over the keys.
    input->Joystick(0.3f, -0.5f);
    Frames(1);
    ExpectAxes(*stick, 0.3f, -0.5f, "a script's hold, exactly as given");
    input->Joystick(0, 0);
    input->KeyUp(KeyCode::W);
    input->KeyUp(KeyCode::D);
    Frames(1);
    ExpectAxes(*stick, 0, 0);

    // Each axis is clamped on its own: -2 becomes -1 and 0.25 stays, where scaling by length would
    // have shrunk both.
    stick->SetAxes(-2, 0.25f);
    ExpectAxes(*stick, -1, 0.25f);
    stick->axisOptions = AxisOptions::Horizontal;
    stick->SetAxes(0.5f, 0.5f);
    ExpectAxes(*stick, 0.5f, 0, "one axis only");
    stick->axisOptions = AxisOptions::Both;
    stick->ResetInput();
    ExpectAxes(*stick, 0, 0);
}

TEST_F(JoystickTest, LockedOrHiddenItReportsNothing) {
    Press({270, 700});
    Move({370, 700});
    ExpectAxes(*stick, 1, 0);
    // Locking movement resets it; the finger still dragging does not bring it back.
    stick->ResetInput();
    // This is 110 px from the press, enough for full right if the old touch still counted.
    Move({380, 700});
    ExpectAxes(*stick, 0, 0);
    Release();

    Press({270, 700});
    Move({370, 700});
    stick->SetEnabled(false);
    ExpectAxes(*stick, 0, 0, "disabled");
    stick->SetEnabled(true);
    ExpectAxes(*stick, 0, 0, "enabled again: the old deflection is gone");
    Release();

    input->Joystick(1, 0);
    Frames(1);
    // No frame passes between hiding and showing, and the script's hold outlasts both, so the
    // stick reads 1 again at once.
    stick->gameObject().SetActive(false);
    ExpectAxes(*stick, 0, 0, "a hidden stick cannot be held");
    stick->gameObject().SetActive(true);
    ExpectAxes(*stick, 1, 0);
    input->Joystick(0, 0);
    Frames(1);
}

TEST_F(JoystickTest, ZeroSizeRingNeverDividesByZero) {
    background->sizeDelta = vec2(0.0f);
    Press({270, 700});
    Move({370, 650});
    EXPECT_FALSE(std::isnan(stick->Horizontal()));
    ExpectAxes(*stick, 0, 0);
    EXPECT_EQ(handle->anchoredPosition, vec2(0.0f));
    Release();
}
