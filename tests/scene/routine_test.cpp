/*
 * Steps routines through frames of a chosen length and checks in which frame each kind of wait
 * ends. Starting a routine runs it at once up to its first co_await; later parts run from
 * App::Frame, called by the fixture's Frames. A routine belongs to the component that started it
 * and ends when that host is deactivated or destroyed.
 */
#include <gtest/gtest.h>

#include "scene_fixture.h"

using namespace eng;

namespace {
// Has no behaviour of its own; StartRoutine and Invoke are called on a component, so the tests
// need one.
struct Host : Component {};

// The coroutine keeps the reference across its waits, so the vector must live until the routine
// has ended.
Routine Steps(std::vector<std::string>& out) {
    out.push_back("start");
    co_await NextFrame{};
    out.push_back("frame");
    co_await WaitSeconds{0.5f};
    out.push_back("game");
    co_await WaitRealSeconds{0.5f};
    out.push_back("real");
}
}  // namespace

TEST(Routine, RunsToFirstWaitThenResumesOnLaterFrames) {
    SceneFixture f;
    Host& h = f.scene.CreateObject("H").AddComponent<Host>();
    std::vector<std::string> out;
    h.StartRoutine(Steps(out));
    EXPECT_EQ(out, (std::vector<std::string>{"start"}));
    f.Frames(1, 0.1f);
    EXPECT_EQ(out.back(), "frame");
    f.Frames(4, 0.1f);
    EXPECT_EQ(out.back(), "frame");  // 0.4 s of the half second
    f.Frames(1, 0.1f);
    EXPECT_EQ(out.back(), "game");
    f.Frames(5, 0.1f);
    EXPECT_EQ(out.back(), "real");
    EXPECT_EQ(f.scene.routines().Count(), 0u);
}

TEST(Routine, TimeScaleZeroFreezesGameTimeWaitsOnly) {
    SceneFixture f;
    Host& h = f.scene.CreateObject("H").AddComponent<Host>();
    int game = 0, real = 0;
    h.Invoke(0.1f, [&] { ++game; });
    h.Invoke(
        0.1f, [&] { ++real; }, true);
    // Ten frames of 0.05 s bring 0.5 s of real time but no game time, so only the call whose last
    // argument is true comes due.
    Time::timeScale = 0.0f;
    f.Frames(10, 0.05f);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    Time::timeScale = 1.0f;
    f.Frames(3, 0.05f);
    EXPECT_EQ(game, 1);
}

TEST(Routine, StopsWithItsHostOnDeactivationAndDestruction) {
    SceneFixture f;
    GameObject& g = f.scene.CreateObject("H");
    Host& h = g.AddComponent<Host>();
    int calls = 0;
    h.Invoke(0.05f, [&] { ++calls; });
    g.SetActive(false);
    f.Frames(10);
    EXPECT_EQ(calls, 0);
    g.SetActive(true);
    // Starting on an inactive host is refused.
    g.SetActive(false);
    EXPECT_FALSE(h.Invoke(0.0f, [&] { ++calls; }));
    g.SetActive(true);
    h.Invoke(0.05f, [&] { ++calls; });
    // The host is gone after the next frame, when just 1/60 s of the 0.05 s wait has passed.
    f.scene.Destroy(g);
    f.Frames(10);
    EXPECT_EQ(calls, 0);
}

TEST(Routine, WaitUntilFixedStepAndStopFromInside) {
    SceneFixture f;
    Host& h = f.scene.CreateObject("H").AddComponent<Host>();
    bool flag = false;
    int stage = 0;
    RoutineId self;
    // The coroutine reads its captures through the lambda object, so r has to be a named variable
    // that outlives the routine.
    auto r = [&]() -> Routine {
        co_await WaitUntil{[&] { return flag; }};
        stage = 1;
        co_await NextFixedStep{};
        stage = 2;
        h.StopRoutine(self);  // stopping itself takes effect at its next wait
        co_await NextFrame{};
        stage = 3;
    };
    // self is set only once StartRoutine returns. That is early enough because flag is still
    // false, so the body stops at its first wait.
    self = h.StartRoutine(r());
    f.Frames(3);
    EXPECT_EQ(stage, 0);
    flag = true;
    f.Frames(1, 0.01f);
    EXPECT_EQ(stage, 1);
    f.Frames(2, 0.01f);
    EXPECT_EQ(stage, 2);
    f.Frames(3);
    EXPECT_EQ(stage, 2);
    EXPECT_FALSE(f.scene.routines().IsRunning(self));
}

TEST(Routine, RepeatingInvokeAndManyRoutines) {
    SceneFixture f;
    Host& h = f.scene.CreateObject("H").AddComponent<Host>();
    int ticks = 0;
    h.StartRoutine(RepeatingInvoke(
        0.1f, 0.2f, [&] { ++ticks; }, false));
    f.Frames(10, 0.1f);  // t = 1.0: calls at 0.1, 0.3, 0.5, 0.7, 0.9
    EXPECT_EQ(ticks, 5);
    int done = 0;
    for (int i = 0; i < 1000; ++i) h.Invoke(0.0f, [&] { ++done; });
    f.Frames(1);
    EXPECT_EQ(done, 1000);
}
