/*
 * Checks the widgets from two sides: by calling their setters directly, and by feeding pointer
 * input through the event system as the app steps frames. The image tests need only a bare scene,
 * while the others build a canvas and widgets with the shared fixture, script a tap or drag, run
 * enough frames to play it out, and compare state and listener calls. Several tests reuse one
 * widget for a chain of steps, so expected counts carry over from step to step and a flag switched
 * off has to be switched back on before the next step.
 */
#include <cmath>
#include <functional>

#include "core/log.h"
#include "ui/button.h"
#include "ui/canvas_group.h"
#include "ui/slider.h"
#include "ui/toggle.h"
#include "ui/toggle_group.h"
#include "ui_fixture.h"

using namespace eng;

TEST(ImageFill, AmountIsClampedAndNotANumberIsRefused) {
    Scene scene;
    auto& img = scene.CreateObject("Bar").AddComponent<Image>();
    // Pairs of input and expected amount; the infinities clamp to the ends like other out-of-range
    // numbers.
    const float cases[][2] = {{0.3f, 0.3f}, {-1.0f, 0.0f}, {2.5f, 1.0f}, {INFINITY, 1.0f}, {-INFINITY, 0.0f}};
    for (const auto& c : cases) {
        img.SetFillAmount(c[0]);
        EXPECT_EQ(img.fillAmount(), c[1]) << c[0];
    }
    img.SetFillAmount(0.4f);
    LogCapture log;
    // Not a number has no nearest end to clamp to, so the setter keeps the earlier 0.4 and logs
    // once.
    img.SetFillAmount(NAN);
    EXPECT_EQ(img.fillAmount(), 0.4f);
    EXPECT_EQ(log.Count("fill amount is not a number"), 1);
}

TEST(ImageFill, MethodsAndOriginsDecideWhatIsDrawn) {
    Scene scene;
    auto& img = scene.CreateObject("Ring").AddComponent<Image>();
    img.type = ImageType::Filled;
    struct Case {
        FillMethod method;
        int origin;
        bool clockwise;
        float amount;
        vec2 point;
        bool filled;
    };
    using F = FillMethod;
    namespace o = fill_origin;
    // Points are fractions of the image's rect. A fill of 0.3 from the right covers x from 0.7 to
    // 1, so 0.8 is inside and 0.2 is not.
    const Case cases[] = {
        {F::Horizontal, o::kLeft, true, 0.3f, {0.2f, 0.5f}, true},
        {F::Horizontal, o::kLeft, true, 0.3f, {0.4f, 0.5f}, false},
        {F::Horizontal, o::kRight, true, 0.3f, {0.8f, 0.5f}, true},
        {F::Horizontal, o::kRight, true, 0.3f, {0.2f, 0.5f}, false},
        {F::Vertical, o::kBottom, true, 0.25f, {0.5f, 0.9f}, true},  // y runs down
        {F::Vertical, o::kBottom, true, 0.25f, {0.5f, 0.1f}, false},
        {F::Vertical, o::kTop, true, 0.25f, {0.5f, 0.1f}, true},
        // A quarter from the top, clockwise on the screen: the upper right.
        {F::Radial360, o::kRadialTop, true, 0.25f, {0.9f, 0.1f}, true},
        {F::Radial360, o::kRadialTop, true, 0.25f, {0.1f, 0.1f}, false},
        {F::Radial360, o::kRadialTop, false, 0.25f, {0.1f, 0.1f}, true},
        {F::Radial360, o::kRadialBottom, true, 0.5f, {0.1f, 0.5f}, true},  // bottom, clockwise, through the left
        {F::Radial360, o::kRadialBottom, true, 0.5f, {0.9f, 0.5f}, false},
        {F::Radial360, o::kRadialLeft, true, 0.75f, {0.1f, 0.9f}, false},  // the last quarter stays empty
        {F::Radial360, o::kRadialRight, true, 0.0f, {0.9f, 0.5f}, false},
        {F::Radial360, o::kRadialRight, true, 1.0f, {0.9f, 0.51f}, true},
    };
    // One image serves all the cases, so every fill setting is written each time and none leaks in
    // from the case before.
    for (const Case& c : cases) {
        img.fillMethod = c.method;
        img.fillOrigin = c.origin;
        img.fillClockwise = c.clockwise;
        img.SetFillAmount(c.amount);
        EXPECT_EQ(img.IsFilledAt(c.point), c.filled)
            << "method " << int(c.method) << " origin " << c.origin << " amount " << c.amount << " at " << c.point.x
            << "," << c.point.y;
    }
    img.type = ImageType::Simple;
    EXPECT_TRUE(img.IsFilledAt({0.9f, 0.9f})) << "only filled images are cut";
}

TEST(ImageFill, PolygonCoversTheFilledRegion) {
    Scene scene;
    auto& img = scene.CreateObject("Ring").AddComponent<Image>();
    img.type = ImageType::Filled;
    // Area of a triangle fan from the first point.
    auto area = [](const std::vector<vec2>& p) {
        // Half the absolute cross product of two edges is a triangle's area, so the winding
        // direction does not matter. The image counts as a unit square, which makes the area equal
        // to the fraction covered: 0.3 for a horizontal fill of 0.3.
        float a = 0.0f;
        for (size_t i = 1; i + 1 < p.size(); ++i) {
            const vec2 u = p[i] - p[0], v = p[i + 1] - p[0];
            a += 0.5f * std::abs(u.x * v.y - u.y * v.x);
        }
        return a;
    };
    img.fillMethod = FillMethod::Horizontal;
    img.SetFillAmount(0.3f);
    EXPECT_NEAR(area(img.FillPolygon()), 0.3f, 1e-5f);
    img.fillMethod = FillMethod::Radial360;
    // One eighth of a turn from the top runs from the middle of the top edge to a corner, a
    // triangle of 0.5 * 0.5 / 2 = 0.125. At 0.9 the edge falls between eighths: the gap of 36
    // degrees is a triangle of about 0.091, so the area is about 0.909 and the comparison is
    // skipped.
    for (float f : {0.125f, 0.25f, 0.5f, 0.625f, 0.9f, 1.0f}) {
        img.fillOrigin = fill_origin::kRadialTop;
        img.SetFillAmount(f);
        const auto poly = img.FillPolygon();
        // An assert and not an expect, because front() on an empty vector is undefined.
        ASSERT_GE(poly.size(), 3u) << f;
        // The centre has to come first, as the area is summed as a fan around it.
        EXPECT_EQ(poly.front(), vec2(0.5f));
        // Whole eighths of a turn cover whole eighths of the square.
        if (f != 0.9f) {
            EXPECT_NEAR(area(poly), f, 1e-5f) << f;
        }
        // Every fan point lies on or inside the square.
        for (const vec2& p : poly) {
            EXPECT_GE(p.x, -1e-5f);
            EXPECT_LE(p.x, 1 + 1e-5f);
        }
    }
    // Nothing filled gives no polygon at all, not a flat one.
    img.SetFillAmount(0.0f);
    EXPECT_TRUE(img.FillPolygon().empty());
}

using Buttons = UIFixture;

TEST_F(Buttons, ClickOnlyWhenReleasedOverTheSameInteractableButton) {
    MakeEventSystem();
    Canvas& canvas = MakeCanvas();
    auto& button = Make<Button>("Go", canvas, 100, 100, 200, 100);
    auto& other = Make<Button>("Other", canvas, 100, 300, 200, 100);
    // The image sits on the same object as the button, so a pointer over the image is over that
    // button.
    Add<Image>(*button.GetComponent<RectTransform>());
    Add<Image>(*other.GetComponent<RectTransform>());
    int clicks = 0, otherClicks = 0;
    // The connections are declared after the counters they capture, so they are cut before the
    // counters go out of scope.
    ScopedConnection c1 = button.onClick.Connect([&] { ++clicks; });
    ScopedConnection c2 = other.onClick.Connect([&] { ++otherClicks; });

    input->Tap({150, 150});
    Frames(2);
    EXPECT_EQ(clicks, 1);

    input->Drag({150, 150}, {150, 350}, 0.1f);  // pressed on one, released on the other
    // The drag takes six frames; the rest leave time for the release to be handled.
    Frames(10);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(otherClicks, 0);

    // The button keeps the press while the pointer is away, so only the place of release decides.
    // (160, 160) is back inside it, and the count goes from 1 to 2.
    input->PointerDown({150, 150});
    Frames(1);
    input->PointerMove({150, 350});  // leaves the button while held
    Frames(1);
    input->PointerMove({160, 160});
    input->PointerUp({160, 160});
    Frames(2);
    EXPECT_EQ(clicks, 2) << "back over it before letting go";

    button.interactable = false;
    input->Tap({150, 150});
    Frames(2);
    EXPECT_EQ(clicks, 2);
    // Switched back on so that the next step tests the group alone.
    button.interactable = true;

    // The button's own flag stays true here; IsInteractable also takes the group on its parent
    // into account, and the selection state follows.
    auto& group = canvas.gameObject().AddComponent<CanvasGroup>();
    group.interactable = false;
    input->Tap({150, 150});
    Frames(2);
    EXPECT_EQ(clicks, 2) << "a canvas group above can switch input off";
    EXPECT_FALSE(button.IsInteractable());
    EXPECT_EQ(button.currentSelectionState(), SelectionState::Disabled);
    group.interactable = true;

    // Pressing on nothing then releasing over the button clicks nothing.
    input->Drag({400, 800}, {150, 150}, 0.05f);
    // The drag lasts three frames, so the release over the button has happened by the time the
    // count is checked.
    Frames(6);
    EXPECT_EQ(clicks, 2);
}

TEST_F(Buttons, ProgrammaticClickAndPressFeedback) {
    MakeEventSystem();
    Canvas& canvas = MakeCanvas();
    auto& rt = Widget("Btn", canvas, 100, 100, 200, 100);
    auto& image = Add<Image>(rt);
    auto& button = Add<Button>(rt);
    int clicks = 0;
    ScopedConnection c = button.onClick.Connect([&] { ++clicks; });

    // Click() reports whether it fired. It refuses a button that is not interactable or whose
    // object is inactive, so of these three calls only the first reaches the listener.
    EXPECT_TRUE(button.Click());
    button.interactable = false;
    EXPECT_FALSE(button.Click());
    button.interactable = true;
    rt.gameObject().SetActive(false);
    EXPECT_FALSE(button.Click());
    rt.gameObject().SetActive(true);
    EXPECT_EQ(clicks, 1);
    // Invoking the event skips the checks made by Click(), and the count goes to 2.
    button.onClick.Invoke();  // the listeners themselves, as other code may fire them
    EXPECT_EQ(clicks, 2);

    // Held down: the pressed tint, kept apart from the image's own colour.
    image.SetColor(color(1, 0, 0, 1));
    input->PointerDown({150, 150});
    Frames(1);
    EXPECT_TRUE(button.isPressed());
    // The state tint lives in its own field, so the red set above survives the press and the
    // release only has to put the tint back to normal.
    EXPECT_EQ(image.stateTint(), button.colors.pressedColor);
    EXPECT_EQ(image.color(), color(1, 0, 0, 1));
    input->PointerUp({150, 150});
    Frames(1);
    EXPECT_FALSE(button.isPressed());
    EXPECT_EQ(image.stateTint(), button.colors.normalColor);

    // Or a squeeze: the rect shrinks about its pivot while held.
    button.transition = Transition::Scale;
    // The pivot moves to the middle, so the position must move to the middle too: 100 + 200 / 2 =
    // 200 and 100 + 100 / 2 = 150. The rect then stays where it was and the press at (200, 150)
    // hits its centre.
    rt.pivot = {0.5f, 0.5f};
    rt.anchoredPosition = {200, 150};
    input->PointerDown({200, 150});
    Frames(1);
    EXPECT_NEAR(rt.GetScreenRect().width, 200 * button.pressedScale, 1e-3f);
    input->PointerUp({200, 150});
    Frames(1);
    EXPECT_NEAR(rt.GetScreenRect().width, 200, 1e-3f);
    // Two from the direct calls and one from each of the two presses.
    EXPECT_EQ(clicks, 4) << "both presses were released over it";
}

TEST_F(Buttons, ClickListenerMayHideOrDestroyTheButton) {
    MakeEventSystem();
    Canvas& canvas = MakeCanvas();
    auto& button = Make<Button>("Ok", canvas, 0, 0, 100, 100);
    Add<Image>(*button.GetComponent<RectTransform>());
    int clicks = 0;
    // No handle is kept for this listener, since it goes with the button it destroys. The object
    // is hidden and destroyed from inside its own click event, so the code that sends the click
    // must cope with its target going away during the call.
    button.onClick.ConnectForever([&] {
        ++clicks;
        button.gameObject().SetActive(false);
        scene.Destroy(button.gameObject());
    });
    input->Tap({50, 50});
    // The extra frames run the event system after the button is gone, and the raycast then finds
    // nothing at that point.
    Frames(3);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(TopAt(50, 50), "");
}

using Sliders = UIFixture;

TEST_F(Sliders, ValueStaysInRangeAndTellsOnlyChanges) {
    Canvas& canvas = MakeCanvas();
    auto& slider = Make<Slider>("Hp", canvas, 0, 0, 200, 20);
    std::vector<float> told;
    ScopedConnection c = slider.onValueChanged.Connect([&](float v) { told.push_back(v); });
    // Raising the maximum leaves the value alone and so tells nothing: the list checked below
    // starts with 50.
    slider.SetMaxValue(100);
    struct Case {
        float in, out;
    };
    // Five calls give four notices: 50, then 150 cut to 100, then -5 raised to 0, then 0 again in
    // silence, then infinity cut to 100.
    const Case cases[] = {{50, 50}, {150, 100}, {-5, 0}, {0, 0}, {INFINITY, 100}};
    for (const Case& k : cases) {
        slider.SetValue(k.in);
        EXPECT_EQ(slider.value(), k.out) << k.in;
    }
    EXPECT_EQ(told, (std::vector<float>{50, 100, 0, 100})) << "setting the same value again is no change";

    LogCapture log;
    // Refused as for the image fill: the value stays and one message is logged.
    slider.SetValue(NAN);
    EXPECT_EQ(slider.value(), 100);
    EXPECT_EQ(log.Count("value is not a number"), 1);

    slider.SetMaxValue(80);
    EXPECT_EQ(slider.value(), 80) << "a smaller range pulls the value in";
    EXPECT_EQ(told.back(), 80);
    // Rounds to the nearest whole number: 33.6 becomes 34, and 34 / 80 is 0.425.
    slider.SetWholeNumbers(true);
    slider.SetValue(33.6f);
    EXPECT_EQ(slider.value(), 34);
    EXPECT_NEAR(slider.normalizedValue(), 34.0f / 80.0f, 1e-6f);
    // Half of the range 0 to 80.
    slider.SetNormalizedValue(0.5f);
    EXPECT_EQ(slider.value(), 40);
    slider.SetValueWithoutNotify(10);
    // The value is now 10, but the last notice is still the 40 from before.
    EXPECT_EQ(told.back(), 40);

    // An empty range never divides by zero.
    slider.SetMinValue(80);
    // Minimum and maximum are both 80, so the value 10 is pulled up to 80. The normalized value is
    // given as 0, where value minus minimum over range would be 0 / 0.
    EXPECT_EQ(slider.value(), 80);
    EXPECT_EQ(slider.normalizedValue(), 0.0f);
}

TEST_F(Sliders, FillFollowsTheValueAndTheFingerSetsIt) {
    MakeEventSystem();
    Canvas& canvas = MakeCanvas();
    auto& root = Widget("Slider", canvas, 100, 100, 200, 20);
    Add<Image>(root);
    auto& slider = Add<Slider>(root);
    auto& area = Widget("Fill Area", root, 0, 0, 0, 0);
    // Stretch makes the rect follow its parent, so the zero size passed above does not matter and
    // the fill can be measured against the slider's 200 px.
    area.Stretch();
    auto& fill = Widget("Fill", area, 0, 0, 0, 0);
    fill.Stretch();
    slider.fillRect = fill;
    slider.SetMaxValue(10);
    slider.SetValue(2.5f);
    // The fill is sized through its anchors: 2.5 of 10 puts the right anchor at 0.25, and 0.25 *
    // 200 is 50 px.
    EXPECT_EQ(fill.anchorMax, vec2(0.25f, 1.0f));
    EXPECT_NEAR(fill.GetScreenRect().width, 50, 1e-3f);

    slider.direction = SliderDirection::BottomToTop;
    slider.SetValue(5);
    // y runs down, so filling from the bottom moves the minimum anchor: at half the value the fill
    // spans y from 0.5 to 1.
    EXPECT_EQ(fill.anchorMin, vec2(0.0f, 0.5f));
    EXPECT_EQ(fill.anchorMax, vec2(1.0f, 1.0f));

    slider.direction = SliderDirection::LeftToRight;
    // The slider spans x from 100 to 300. Pressing at 150 gives 50 / 200 of 10, which is 2.5, and
    // letting go at 250 gives 150 / 200, which is 7.5.
    input->Drag({150, 110}, {250, 110}, 0.05f);
    Frames(1);
    EXPECT_NEAR(slider.value(), 2.5f, 1e-4f) << "pressing sets it at once";
    Frames(5);
    EXPECT_NEAR(slider.value(), 7.5f, 1e-4f);
    slider.interactable = false;
    // On a live slider this tap would set 0.5.
    input->Tap({110, 110});
    Frames(2);
    EXPECT_NEAR(slider.value(), 7.5f, 1e-4f);
}

using Toggles = UIFixture;

TEST_F(Toggles, ClickFlipsAndAGroupKeepsOneOn) {
    MakeEventSystem();
    Canvas& canvas = MakeCanvas();
    auto& group = canvas.gameObject().AddComponent<ToggleGroup>();
    // The batch ends when the lambda returns, so the caller gets a toggle whose mark and group are
    // already set.
    auto makeToggle = [&](const char* name, float y) -> Toggle& {
        Scene::LoadBatch batch(scene);  // wired first, enabled after, as a loaded scene is
        auto& rt = Widget(name, canvas, 0, y, 100, 50);
        Add<Image>(rt);
        auto& t = Add<Toggle>(rt);
        auto& mark = Make(std::string(name) + "Mark", rt, 0, 0, 10, 10);
        t.graphic = mark;
        t.group = group;
        return t;
    };
    Toggle& ads = makeToggle("Ads", 0);
    Toggle& analytics = makeToggle("Analytics", 100);
    std::vector<std::string> told;
    ScopedConnection c1 = ads.onValueChanged.Connect([&](bool on) { told.push_back(on ? "ads on" : "ads off"); });
    ScopedConnection c2 =
        analytics.onValueChanged.Connect([&](bool on) { told.push_back(on ? "analytics on" : "analytics off"); });

    // The toggles cover y from 0 to 50 and from 100 to 150, and the taps land in the middle of
    // each, away from the small marks in the corners.
    input->Tap({50, 25});
    Frames(2);
    EXPECT_TRUE(ads.isOn());
    EXPECT_TRUE(ads.graphic->enabled());
    EXPECT_FALSE(analytics.graphic->enabled());
    input->Tap({50, 125});
    Frames(2);
    EXPECT_TRUE(analytics.isOn());
    EXPECT_FALSE(ads.isOn()) << "the group turned the other off";
    input->Tap({50, 125});
    Frames(2);
    EXPECT_TRUE(analytics.isOn()) << "the last one on stays on";
    // The one going off is told before the one going on, and the third tap, which the group
    // refused, told nothing.
    EXPECT_EQ(told, (std::vector<std::string>{"ads on", "ads off", "analytics on"}));

    // With this set, the same tap that was refused above now turns the last toggle off.
    group.allowSwitchOff = true;
    input->Tap({50, 125});
    Frames(2);
    EXPECT_FALSE(group.AnyTogglesOn());
    analytics.SetIsOnWithoutNotify(true);
    EXPECT_EQ(told.back(), "analytics off");
}

namespace {
// Notes every pointer event it gets.
struct Recorder : Component, PointerHandler {
    std::vector<std::string> events;
    bool drags = true;
    // Being attached follows being enabled, so disabling the component is enough to cut it off
    // from events, even in the middle of a press.
    void OnEnable() override { scene().GetSystem<UISystem>().AttachHandler(*this, *this); }
    void OnDisable() override { scene().GetSystem<UISystem>().DetachHandler(*this); }
    bool WantsDrag() const override { return drags; }
    void OnPointerDown(const PointerEventData&) override { events.push_back("down"); }
    void OnPointerUp(const PointerEventData&) override { events.push_back("up"); }
    void OnPointerClick(const PointerEventData&) override { events.push_back("click"); }
    void OnBeginDrag(const PointerEventData&) override { events.push_back("begin"); }
    void OnDrag(const PointerEventData& e) override {
        // Rounded to a whole pixel, so float error in the dragged position cannot change the text
        // compared.
        events.push_back("drag " + std::to_string(std::lround(e.position.x)));
    }
    void OnEndDrag(const PointerEventData&) override { events.push_back("end"); }
};
}  // namespace

TEST_F(Buttons, EventSystemRoutesDragsToTheHandlerAboveTheHit) {
    EventSystem& events = MakeEventSystem();
    EXPECT_EQ(EventSystem::current(), &events);
    {
        // The capture covers only this block, where the duplicate is made.
        LogCapture log;
        MakeEventSystem();  // a second one must not route the same press again
        EXPECT_EQ(log.Count("is a second event system"), 1);
    }
    Canvas& canvas = MakeCanvas();
    auto& card = Widget("Card", canvas, 0, 0, 300, 300);
    Add<Image>(card);
    auto& recorder = Add<Recorder>(card);
    Make("Icon", card, 10, 10, 50, 50);  // the hit lands on the child; the handler sits above it

    input->Drag({20, 20}, {80, 20}, 0.1f);  // 10 px a frame
    Frames(9);
    // The first move, 20 to 30, is already enough to begin the drag, so "begin" and the first
    // "drag" come in the same step. The click still follows the drag because the finger is lifted
    // over the card it pressed.
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"down", "begin", "drag 30", "drag 40", "drag 50", "drag 60",
                                                         "drag 70", "drag 80", "up", "end", "click"}))
        << "the drag begins once the finger has moved the threshold";
    EXPECT_TRUE(events.IsPointerOverUI({20, 20}));
    EXPECT_FALSE(events.IsPointerOverUI({400, 400}));

    // Switched off mid-press, the widget hears nothing more.
    recorder.events.clear();
    input->PointerDown({20, 20});
    Frames(1);
    // The pressed object is the one that was hit, the icon, although the card above it handles the
    // events.
    EXPECT_EQ(events.pressedObject(), scene.Find("/Canvas/Card/Icon"));
    recorder.SetEnabled(false);
    input->PointerUp({20, 20});
    Frames(2);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{"down"}));
    // The event system lets go of its pressed object on release even when no handler is left to
    // hear it.
    EXPECT_EQ(events.pressedObject(), nullptr);
}

TEST_F(Buttons, ASystemReleaseEndsThePressWithoutAClick) {
    // A player holding a button when a call comes in must not buy on return.
    MakeEventSystem();
    Canvas& canvas = MakeCanvas();
    auto& button = Make<Button>("Buy", canvas, 100, 100, 200, 100);
    Add<Image>(*button.GetComponent<RectTransform>());
    int clicks = 0;
    ScopedConnection c = button.onClick.Connect([&] { ++clicks; });
    auto device = std::make_shared<DeviceInputSource>();
    // Replaces the fixture's script for this test, so the touches below come from the device
    // source.
    Input::SetSource(device);
    using A = DeviceInputSource::TouchAction;

    struct Case {
        const char* what;
        // Each case ends the press in its own way, so the ending is stored as a function.
        std::function<void()> release;
        int clicks;
    };
    const Case cases[] = {
        {"focus lost", [&] { device->ReleaseAll(); }, 0},
        {"touch cancelled",
         [&] {
             device->OnTouch(3, A::Cancel, {150, 150});
         },
         0},
        {"lifted by the player",
         [&] {
             device->OnTouch(3, A::Up, {150, 150});
         },
         1},
    };
    // One button serves all the cases, so the count starts again at 0. The finger id 3 is the same
    // going down and coming up, which ties the two together.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        clicks = 0;
        device->OnTouch(3, A::Down, {150, 150});
        // The press has to be seen by the event system before it ends, or there would be no held
        // button to let go.
        Frames(2);
        EXPECT_EQ(button.currentSelectionState(), SelectionState::Pressed);
        k.release();
        Frames(2);
        EXPECT_EQ(clicks, k.clicks);
        // However the press ends, the button must not stay drawn as held.
        EXPECT_NE(button.currentSelectionState(), SelectionState::Pressed);
    }
}
