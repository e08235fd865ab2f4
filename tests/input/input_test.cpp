/*
 * Checks how queued input turns into the per-frame state that game code reads. A source, scripted
 * or fed by device events, collects commands, and Input::Sample moves them into the current frame.
 * Nothing is visible before that call, and a button or key changes at most once per frame, so
 * quick presses spread over several frames and no edge is lost. Input is static, so a test
 * installs its own source and the fixture resets the state around it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "core/time.h"
#include "input/input.h"
#include "scene/scene.h"

using namespace eng;

namespace {

// What the pointer looked like in one frame, as game code sees it.
std::string Pointer() {
    // The flags are written in a fixed order and the position is cut to whole numbers, so a frame
    // can be compared as one string such as "down held 10,20". The frame of a release says "up"
    // without "held".
    std::string s;
    if (Input::GetMouseButtonDown()) s += "down ";
    if (Input::GetMouseButton()) s += "held ";
    if (Input::GetMouseButtonUp()) s += "up ";
    if (Input::pointerCanceled()) s += "canceled ";
    const vec2 p = Input::mousePosition();
    s += std::to_string(static_cast<int>(p.x)) + "," + std::to_string(static_cast<int>(p.y));
    return s;
}

// Clears the static time and input state before a test, and the input again after it, so that no
// held button or source reaches the next one.
struct InputTest : ::testing::Test {
    InputTest() {
        Time::Reset();
        Input::Reset();
    }
    ~InputTest() override { Input::Reset(); }
    // Samples `n` frames of 1/60 s and notes the pointer after each.
    template <typename Source>
    std::vector<std::string> Run(Source& source, int n) {
        // The source argument is not used: Input::Sample reads whatever SetSource installed last,
        // so callers have to install the source first.
        std::vector<std::string> out;
        (void)source;
        for (int i = 0; i < n; ++i) {
            Input::Sample(1.0f / 60.0f);
            out.push_back(Pointer());
        }
        return out;
    }
};

}  // namespace

TEST_F(InputTest, PointerEdgesAcrossFrames) {
    auto script = std::make_shared<ScriptInputSource>();
    Input::SetSource(script);
    script->PointerDown({10, 20});
    EXPECT_FALSE(Input::GetMouseButton()) << "takes effect on the next frame, not before";
    EXPECT_EQ(Run(*script, 2), (std::vector<std::string>{"down held 10,20", "held 10,20"}));
    script->PointerMove({30, 40});
    script->PointerUp({35, 45});
    script->PointerDown({50, 50});
    script->PointerUp({60, 60});
    // The move and the release share the first frame, so 30,40 is never seen. The second press and
    // its release then take a frame each, and the fourth shows only the resting position.
    EXPECT_EQ(Run(*script, 4), (std::vector<std::string>{"up 35,45", "down held 50,50", "up 60,60", "60,60"}))
        << "commands given together land on the next frame, but a second switch of the button waits one";
    EXPECT_TRUE(script->idle());
    EXPECT_FALSE(Input::GetMouseButton(1)) << "only the primary button exists";
}

TEST_F(InputTest, TapIsOneFrameDownThenUp) {
    auto script = std::make_shared<ScriptInputSource>();
    Input::SetSource(script);
    script->Tap({100, 200});
    script->Tap({300, 400});
    // Each tap takes two frames, so the second one starts on frame three and the fifth frame is at
    // rest.
    EXPECT_EQ(Run(*script, 5), (std::vector<std::string>{"down held 100,200", "up 100,200", "down held 300,400",
                                                         "up 300,400", "300,400"}));
    // The script's finger is also touch 0 while it is down.
    script->Tap({5, 5});
    Input::Sample(1.0f / 60.0f);
    ASSERT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
    Input::Sample(1.0f / 60.0f);
    ASSERT_EQ(Input::touchCount(), 1);
    // A finished touch stays in the list for the frame of its end, so that game code can see the
    // phase, and is gone in the next.
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
    Input::Sample(1.0f / 60.0f);
    EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputTest, DragMovesInAStraightLineEveryFrame) {
    auto script = std::make_shared<ScriptInputSource>();
    Input::SetSource(script);
    // 0.1 s at 60 frames per second: six steps of a sixth each.
    script->Drag({0, 0}, {60, 120}, 0.1f);
    // Nine frames: the press at the start, six steps of (10;20), the release at the end point and
    // one at rest.
    const auto frames = Run(*script, 9);
    EXPECT_EQ(frames, (std::vector<std::string>{"down held 0,0", "held 10,20", "held 20,40", "held 30,60", "held 40,80",
                                                "held 50,100", "held 60,120", "up 60,120", "60,120"}));
    EXPECT_TRUE(script->idle());

    // A drag of no time still holds once at its end before letting go.
    script->Drag({1, 1}, {9, 9}, 0.0f);
    // With no steps in between, the pointer goes from start to end in a single frame, and the
    // release still gets a frame of its own.
    EXPECT_EQ(Run(*script, 3), (std::vector<std::string>{"down held 1,1", "held 9,9", "up 9,9"}));
}

TEST_F(InputTest, ScriptedJoystickHoldsUntilReleased) {
    auto script = std::make_shared<ScriptInputSource>();
    Input::SetSource(script);
    vec2 axes;
    script->Joystick(0.5f, 3.0f);
    // The command is only queued so far, so there is no joystick until the next sample.
    EXPECT_FALSE(Input::GetScriptedJoystick(axes));
    Input::Sample(0.016f);
    ASSERT_TRUE(Input::GetScriptedJoystick(axes));
    EXPECT_EQ(axes, vec2(0.5f, 1.0f)) << "each axis clamped to -1..1";
    Input::Sample(0.016f);
    EXPECT_TRUE(Input::GetScriptedJoystick(axes)) << "held until changed";
    // Both axes at zero count as letting go, so the call below returns false instead of reporting
    // a centred stick.
    script->Joystick(0.0f, 0.0f);
    Input::Sample(0.016f);
    EXPECT_FALSE(Input::GetScriptedJoystick(axes));
}

TEST_F(InputTest, KeysAndAxes) {
    auto script = std::make_shared<ScriptInputSource>();
    Input::SetSource(script);
    script->KeyDown(KeyCode::W);
    script->KeyDown(KeyCode::A);
    Input::Sample(0.016f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    EXPECT_TRUE(Input::GetKey(KeyCode::W));
    // W gives +1 on the vertical axis and A gives -1 on the horizontal one.
    EXPECT_EQ(Input::GetAxisRaw("Vertical"), 1.0f);
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), -1.0f);
    EXPECT_EQ(Input::GetAxisRaw("Mouse X"), 0.0f);
    script->KeyUp(KeyCode::W);
    script->KeyDown(KeyCode::W);  // up and down again in one frame: spread over two
    Input::Sample(0.016f);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::W));
    // Up and down never show in the same frame: the release takes this one and the new press waits
    // for the next.
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::W));
    Input::Sample(0.016f);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::W));
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::A)) << "still held, no new edge";
    EXPECT_TRUE(Input::GetKey(KeyCode::A));
    // Name and code must convert both ways, and an unknown name gives None.
    EXPECT_EQ(KeyCodeFromName(KeyCodeName(KeyCode::F12)), KeyCode::F12);
    EXPECT_EQ(KeyCodeFromName("Nope"), KeyCode::None);
}

TEST_F(InputTest, DeviceKeepsAQuickClickAcrossTwoFrames) {
    auto device = std::make_shared<DeviceInputSource>();
    Input::SetSource(device);
    device->OnMouseMove({5, 5});
    device->OnMouseButton(true, {10, 10});
    device->OnMouseButton(false, {12, 12});
    device->OnMouseMove({50, 50});
    // The first move and the press fit into frame one. The release is a second switch of the
    // button, so it waits for frame two, and the move queued behind it lands there as well. That
    // is why the release reads 50,50 and not 12,12.
    EXPECT_EQ(Run(*device, 3), (std::vector<std::string>{"down held 10,10", "up 50,50", "50,50"}));
    // Everything has been used up, so no late event can turn up in a following frame.
    EXPECT_EQ(device->pendingEvents(), 0u);
}

TEST_F(InputTest, FirstFingerOwnsThePointer) {
    auto device = std::make_shared<DeviceInputSource>();
    Input::SetSource(device);
    using A = DeviceInputSource::TouchAction;
    // The first argument is the finger's id, which says nothing about its place in the touch list:
    // finger 7 is touch 0 here.
    device->OnTouch(7, A::Down, {100, 100});
    Input::Sample(0.016f);
    EXPECT_EQ(Pointer(), "down held 100,100");

    // A second finger during the drag neither moves nor re-presses the pointer.
    device->OnTouch(8, A::Down, {400, 400});
    device->OnTouch(7, A::Move, {120, 100});
    device->OnTouch(8, A::Move, {410, 400});
    device->OnMouseButton(true, {410, 400});  // what a platform may make up from touches
    Input::Sample(0.016f);
    EXPECT_EQ(Pointer(), "held 120,100");
    ASSERT_EQ(Input::touchCount(), 2);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Moved);
    // The change since the last frame: from 100 to 120 in x.
    EXPECT_EQ(Input::GetTouch(0).deltaPosition, vec2(20, 0));
    // Finger 8 went down and moved within this frame, and Began wins, so its first frame is not
    // missed.
    EXPECT_EQ(Input::GetTouch(1).phase, TouchPhase::Began);

    // The first finger lifts: the pointer is released where it was, and the second finger,
    // already down, does not take over.
    device->OnTouch(7, A::Up, {130, 100});
    Input::Sample(0.016f);
    EXPECT_EQ(Pointer(), "up 130,100");
    // Finger 8 is now the only one down, yet its move must leave the pointer at 130,100.
    device->OnTouch(8, A::Move, {420, 400});
    Input::Sample(0.016f);
    EXPECT_EQ(Pointer(), "130,100");
    device->OnTouch(8, A::Cancel, {420, 400});
    Input::Sample(0.016f);
    // The cancelled finger is still listed in this frame, like one that ended.
    EXPECT_EQ(Input::touchCount(), 1);
    EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Canceled);
    EXPECT_FALSE(Input::pointerCanceled()) << "that finger never held the pointer";

    // The next fresh finger presses again.
    device->OnTouch(9, A::Down, {200, 200});
    // Finger 9 gets the pointer because it goes down while no finger owns it. Finger 8 never did,
    // as it was already down when the pointer came free.
    Input::Sample(0.016f);
    EXPECT_EQ(Pointer(), "down held 200,200");
}

TEST_F(InputTest, ReleaseAllLetsGoOfEverything) {
    auto device = std::make_shared<DeviceInputSource>();
    Input::SetSource(device);
    device->OnMouseButton(true, {1, 1});
    device->OnKey(KeyCode::D, true);
    Input::Sample(0.016f);
    // The device gives up button and key at once. Both must still show their release edge, or game
    // code would go on treating them as held.
    device->ReleaseAll();
    Input::Sample(0.016f);
    EXPECT_TRUE(Input::GetMouseButtonUp());
    // The mark tells this apart from a player's release, which could count as a click.
    EXPECT_TRUE(Input::pointerCanceled());
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::D));
    EXPECT_EQ(Input::GetAxisRaw("Horizontal"), 0.0f);
}

TEST_F(InputTest, SystemReleasesReadAsCanceledForOneFrame) {
    using A = DeviceInputSource::TouchAction;
    // One way to let go of a press made at 50,50, with what the next frame must show.
    struct Case {
        const char* what;
        // Says whether finger 4 or the mouse makes the press.
        bool finger;
        // A plain function pointer is enough, as the lambdas capture nothing.
        void (*release)(DeviceInputSource&);
        // A cancel or release event brings its own position, 60,70, while ReleaseAll has none and
        // leaves the pointer at 50,50.
        std::string pointer;
        // Read only when a finger made the press, since the mouse adds no touch.
        TouchPhase phase;
    };
    const Case cases[] = {
        {"finger cancelled", true,
         [](DeviceInputSource& d) {
             d.OnTouch(4, A::Cancel, {60, 70});
         },
         "up canceled 60,70", TouchPhase::Canceled},
        {"focus lost with a finger down", true, [](DeviceInputSource& d) { d.ReleaseAll(); }, "up canceled 50,50",
         TouchPhase::Canceled},
        {"focus lost with the mouse down", false, [](DeviceInputSource& d) { d.ReleaseAll(); }, "up canceled 50,50",
         TouchPhase::Ended},
        {"finger lifted", true,
         [](DeviceInputSource& d) {
             d.OnTouch(4, A::Up, {60, 70});
         },
         "up 60,70", TouchPhase::Ended},
        {"mouse released", false,
         [](DeviceInputSource& d) {
             d.OnMouseButton(false, {60, 70});
         },
         "up 60,70", TouchPhase::Ended},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The fixture resets once per test, so each case has to clear the state of the one before
        // it.
        Input::Reset();
        auto device = std::make_shared<DeviceInputSource>();
        Input::SetSource(device);
        if (c.finger)
            device->OnTouch(4, A::Down, {50, 50});
        else
            device->OnMouseButton(true, {50, 50});
        Input::Sample(0.016f);
        c.release(*device);
        // This sample picks up the release. The one further down checks that its marks last a
        // single frame.
        Input::Sample(0.016f);
        EXPECT_EQ(Pointer(), c.pointer);
        if (c.finger) {
            ASSERT_EQ(Input::touchCount(), 1);
            EXPECT_EQ(Input::GetTouch(0).phase, c.phase);
        }
        Input::Sample(0.016f);
        EXPECT_FALSE(Input::pointerCanceled()) << "an edge: gone the frame after";
        EXPECT_EQ(Input::touchCount(), 0);
    }
}

TEST_F(InputTest, AppSamplesAtTheStartOfEveryFrame) {
    // Notes the pointer from inside Update, which is where game code would read it.
    struct Reader : Component {
        std::vector<std::string>* seen;
        explicit Reader(std::vector<std::string>* s) : seen(s) {}
        void Update() override { seen->push_back(Pointer()); }
    };
    Scene scene;
    App app(scene);
    std::vector<std::string> seen;
    scene.CreateObject("R").AddComponent<Reader>(&seen);
    auto script = std::make_shared<ScriptInputSource>();
    Input::SetSource(script);
    // Sampling is tied to the app's frames here, so the test never calls Input::Sample itself. The
    // connection stays in a variable until the test ends.
    ScopedConnection sampling = Input::SampleEveryFrame(app);
    script->Tap({3, 4});
    for (int i = 0; i < 3; ++i) app.Frame(1.0f / 60.0f);
    // Update already sees the press in the first frame. Sampling after the updates would shift the
    // whole list by one.
    EXPECT_EQ(seen, (std::vector<std::string>{"down held 3,4", "up 3,4", "3,4"}));

    // Without a source nothing is held.
    script->PointerDown({1, 1});
    app.Frame(1.0f / 60.0f);
    // The source goes away while the pointer is held. The next sample still has to release it,
    // marked as canceled and at its last position.
    Input::SetSource(nullptr);
    app.Frame(1.0f / 60.0f);
    EXPECT_EQ(seen.back(), "up canceled 1,1") << "the player never let go";
}
