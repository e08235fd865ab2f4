/*
 * Checks the show, hide, jump and fade animations by stepping an app with fixed frame times and
 * looking at scale, position, alpha and callbacks in between. The scale and fade helpers are
 * called directly, while the jump is a routine that has to be started on a component. The
 * callbacks add to a counter, by 10 where an animation is meant to be cut short, so a call that
 * should not have come shows up in the total.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "core/time.h"
#include "game/util/curves.h"
#include "game/util/extension_method_animation.h"
#include "scene/scene.h"
#include "tween/tween.h"
#include "ui/image.h"
#include "ui/text.h"

using namespace menagerie;
using eng::vec3;

namespace {

// Has nothing of its own; the jumps need some component to run their routine on.
struct Host : eng::Component {};

struct AnimationTest : ::testing::Test {
    AnimationTest() { eng::Time::Reset(); }
    eng::Scene scene{"Animation"};
    eng::App app{scene};
    // At the default step, 8 frames are 0.4 s, which is enough for the scale and fade animations
    // here to finish.
    void Frames(int n, float dt = 0.05f) {
        for (int i = 0; i < n; ++i) app.Frame(dt);
    }
};

void ExpectNear(const vec3& a, const vec3& b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace

TEST_F(AnimationTest, ShowGrowsFromZeroToTheNormalScaleAndHideLeavesItActiveAtZero) {
    eng::GameObject& g = scene.CreateObject("Panel");
    g.SetActive(false);
    int completed = 0;
    ExtensionMethodAnimation::SetActiveAnimated(g, true, vec3(0.0f), [&] { ++completed; });
    // Showing activates the object and sets the starting scale at once, before a frame has run.
    EXPECT_TRUE(g.activeSelf());
    EXPECT_EQ(g.transform().localScale(), vec3(0.0f));
    Frames(4);
    EXPECT_GT(g.transform().localScale().x, 0.0f);
    EXPECT_LT(g.transform().localScale().x, 1.0f);
    Frames(4);
    EXPECT_EQ(g.transform().localScale(), ExtensionMethodAnimation::NORMAL_SCALE);
    EXPECT_EQ(completed, 1);

    ExtensionMethodAnimation::SetActiveAnimated(g, false, vec3(0.0f), [&] { ++completed; });
    Frames(8);
    EXPECT_EQ(g.transform().localScale(), vec3(0.0f));
    // Hiding only shrinks the object, so a caller that wants it inactive has to do that itself.
    EXPECT_TRUE(g.activeSelf());
    EXPECT_EQ(completed, 2);

    // A given scale, and a new call stopping the running one.
    ExtensionMethodAnimation::SetActiveAnimated(g, true, vec3(2.0f), [&] { completed += 10; });
    Frames(2);
    ExtensionMethodAnimation::SetActiveAnimated(g, true, vec3(3.0f));
    Frames(8);
    EXPECT_EQ(g.transform().localScale(), vec3(3.0f));
    // Still 2 and not 12: the stopped animation never runs its callback.
    EXPECT_EQ(completed, 2);
}

TEST_F(AnimationTest, JumpInFollowsAMovingTargetAndIsNotSnapped) {
    Host& host = scene.CreateObject("Host").AddComponent<Host>();
    eng::GameObject& egg = scene.CreateObject("Egg");
    eng::Transform& target = scene.CreateObject("Avatar").transform();
    egg.transform().SetPosition({0, 0, 0});
    target.SetPosition({4, 0, 0});
    int actions = 0;
    Frames(1, 0.125f);  // started from game code during a frame: that frame's time counts
    host.StartRoutine(ExtensionMethodAnimation::JumpIn(egg.transform(), target, 0.5f, 6.0f, false, [&] { ++actions; }));
    ExpectNear(egg.transform().position(), {0, 0, 0});  // t = 0 at once

    // The control point was fixed at the start: halfway to (4, 0, 0), 6 up; the end follows.
    target.SetPosition({8, 0, 0});
    const vec3 p1{2, 6, 0};
    Frames(1, 0.125f);
    // One step of 0.125 s out of 0.5 s is t = 0.25, which gives (1.25, 2.25, 0) with the moved end
    // point.
    ExpectNear(egg.transform().position(), BezierCurve::QuadraticCurve({0, 0, 0}, p1, {8, 0, 0}, 0.25f));
    Frames(2, 0.125f);
    EXPECT_TRUE(egg.activeSelf());
    Frames(1, 0.125f);  // the time is up: the end step, where the last frame left it
    // The `false` passed to JumpIn means the jumper is switched off at the end; the test that
    // passes `true` finds it still active.
    EXPECT_FALSE(egg.activeSelf());
    EXPECT_EQ(actions, 1);
    // The end step does not place the egg at t = 1, so it stays at (5.25, 2.25, 0) and not at the
    // target (8, 0, 0).
    ExpectNear(egg.transform().position(), BezierCurve::QuadraticCurve({0, 0, 0}, p1, {8, 0, 0}, 0.75f));
}

TEST_F(AnimationTest, JumpInWithNoTimeGoesStraightToTheEnd) {
    Host& host = scene.CreateObject("Host").AddComponent<Host>();
    eng::GameObject& egg = scene.CreateObject("Egg");
    eng::Transform& target = scene.CreateObject("Avatar").transform();
    egg.transform().SetPosition({1, 2, 3});
    target.SetPosition({9, 9, 9});
    int actions = 0;
    // No frame is run in this test: with zero time the whole jump, callback included, ends inside
    // StartRoutine, and the egg is never moved.
    host.StartRoutine(ExtensionMethodAnimation::JumpIn(egg.transform(), target, 0.0f, 6.0f, false, [&] { ++actions; }));
    EXPECT_FALSE(egg.activeSelf());
    EXPECT_EQ(actions, 1);
    EXPECT_EQ(egg.transform().position(), vec3(1, 2, 3));
}

TEST_F(AnimationTest, JumpInStopsWhenTheJumperGoesAndFliesOnWhenTheTargetGoes) {
    Host& host = scene.CreateObject("Host").AddComponent<Host>();
    eng::GameObject& egg = scene.CreateObject("Egg");
    eng::GameObject& avatar = scene.CreateObject("Avatar");
    avatar.transform().SetPosition({4, 0, 0});
    int actions = 0;
    host.StartRoutine(
        ExtensionMethodAnimation::JumpIn(egg.transform(), avatar.transform(), 0.4f, 1.0f, true, [&] { ++actions; }));
    // The target goes right after the start, yet the jump must end normally. Six frames of 0.1 s
    // outlast its 0.4 s.
    scene.Destroy(avatar);
    Frames(6, 0.1f);
    EXPECT_EQ(actions, 1);
    EXPECT_TRUE(egg.activeSelf());

    eng::GameObject& egg2 = scene.CreateObject("Egg2");
    eng::GameObject& avatar2 = scene.CreateObject("Avatar2");
    host.StartRoutine(
        ExtensionMethodAnimation::JumpIn(egg2.transform(), avatar2.transform(), 0.4f, 1.0f, true, [&] { ++actions; }));
    scene.Destroy(egg2);
    Frames(6, 0.1f);
    // Still 1: a jump whose jumper is gone ends without its callback.
    EXPECT_EQ(actions, 1);
}

TEST_F(AnimationTest, FadesKeepTheColourAndLeaveTheObjectAsItIs) {
    eng::Image& image = scene.CreateObject("Icon").AddComponent<eng::Image>();
    image.SetColor({1, 0.5f, 0, 1});
    int done = 0;
    ExtensionMethodAnimation::SetActiveFadeImage(image, true, [&] { ++done; });
    // The fade in starts from 0 at once, even though the image was fully opaque.
    EXPECT_EQ(image.alpha(), 0.0f);
    Frames(8);
    EXPECT_EQ(image.alpha(), 1.0f);
    EXPECT_EQ(image.color().g, 0.5f);
    EXPECT_EQ(done, 1);

    // Hiding an inactive label fades it without activating it; a new fade stops the last.
    eng::Text& label = scene.CreateObject("Label").AddComponent<eng::Text>();
    label.gameObject().SetActive(false);
    ExtensionMethodAnimation::SetActiveFadeTMP(label, false, [&] { done += 10; });
    Frames(2);
    ExtensionMethodAnimation::SetActiveFadeTMP(label, false, [&] { ++done; });
    Frames(8);
    EXPECT_EQ(label.alpha(), 0.0f);
    EXPECT_FALSE(label.gameObject().activeSelf());
    // One from the image and one from the second label fade; the first would have added 10.
    EXPECT_EQ(done, 2);
}
