/*
 * Checks single tweens end to end: what they write over time, which callbacks run and in what
 * order, and how they end. A tween is made by a DO function, To or a helper, set up through
 * chained calls, advanced by Step or by whole app frames, then inspected through its handle and
 * its target. The Calls list records callback order, and LogCapture holds the messages left by
 * refused settings and thrown errors. Some settings are refused once a tween has started, so they
 * belong before the first step. The later tests cover torn-down targets, callbacks that kill or
 * create tweens mid-step, delayed calls and allocation per frame.
 */
#include <set>
#include <stdexcept>

#include "alloc_counter.h"
#include "core/random.h"
#include "scene/game_object.h"
#include "tween_fixture.h"

using namespace eng;

namespace {

// Angles compared round the circle.
void ExpectAngle(float actual, float expected, float eps = 1e-3f) {
    // The remainder by 360 lies between -180 and 180, so 359.9995 against 0 gives -0.0005 and
    // passes instead of failing by a whole turn.
    EXPECT_NEAR(std::remainder(actual - expected, 360.0f), 0.0f, eps) << actual << " vs " << expected;
}

// Records callbacks by name, in order.
struct Calls {
    std::vector<std::string> list;
    TweenCallback Note(std::string what) {
        return [this, what] { list.push_back(what); };
    }
    int Count(const std::string& what) const { return static_cast<int>(std::count(list.begin(), list.end(), what)); }
};

}  // namespace

// ---- Basics ------------------------------------------------------------------------------

TEST_F(TweenTest, MovesToTheEndAndDiesWithItsCallbacksInOrder) {
    Transform& t = NewTransform();
    Calls calls;
    Tween tw = DOMove(t, {10, 0, 0}, 1.0f)
                   .SetEase(Ease::Linear)
                   .OnStart(calls.Note("start"))
                   .OnUpdate(calls.Note("update"))
                   .OnStepComplete(calls.Note("step"))
                   .OnComplete(calls.Note("complete"))
                   .OnKill(calls.Note("kill"));
    EXPECT_TRUE(tw.IsActive());
    EXPECT_TRUE(tw.IsPlaying());
    Step(0.25f);
    ExpectNear(t.position(), {2.5f, 0, 0});
    EXPECT_EQ(calls.list, (std::vector<std::string>{"start", "update"}));
    Step(0.5f);
    ExpectNear(t.position(), {7.5f, 0, 0});
    Step(0.5f);  // past the end: lands exactly on it
    ExpectNear(t.position(), {10, 0, 0});
    // The last step still runs update, then step, complete and kill. OnKill closes the list even
    // though the tween ended by itself, so cleanup placed there covers a normal finish too.
    EXPECT_EQ(calls.list,
              (std::vector<std::string>{"start", "update", "update", "update", "step", "complete", "kill"}));
    EXPECT_FALSE(tw.IsActive());
    EXPECT_FALSE(tw.IsPlaying());
    EXPECT_FALSE(tw.IsComplete());  // a dead handle answers nothing
    Step(0.5f);
    EXPECT_EQ(calls.list.size(), 7u);
}

TEST_F(TweenTest, RunsInTheFrameAfterRoutinesOnGameTime) {
    Transform& t = NewTransform();
    DOMoveX(t, 1.0f, 1.0f).SetEase(Ease::Linear);
    Frames(5, 0.1f);
    EXPECT_NEAR(t.position().x, 0.5f, 1e-5f);
    // SetUpdate(true) takes this tween off the scaled clock, so it keeps moving through the frozen
    // frames below.
    Tween unscaled = DOMoveY(t, 1.0f, 1.0f).SetEase(Ease::Linear).SetUpdate(true);
    // Time scale 0 freezes game-time tweens only.
    Time::timeScale = 0.0f;
    Frames(5, 0.1f);
    EXPECT_NEAR(t.position().x, 0.5f, 1e-5f);
    EXPECT_NEAR(t.position().y, 0.5f, 1e-5f);
    Time::timeScale = 2.0f;
    // With the scale at 2, one 0.1 s frame is worth 0.2 s of game time: x goes from 0.5 to 0.7
    // while the unscaled y gains 0.1.
    Frames(1, 0.1f);
    EXPECT_NEAR(t.position().x, 0.7f, 1e-5f);
    EXPECT_NEAR(t.position().y, 0.6f, 1e-5f);
    EXPECT_TRUE(unscaled.IsActive());
}

TEST_F(TweenTest, DelayWaitsAndStartValuesAreReadWhenItEnds) {
    Transform& t = NewTransform();
    Calls calls;
    DOMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetDelay(0.5f).OnStart(calls.Note("start"));
    Step(0.25f);
    EXPECT_EQ(t.position().x, 0.0f);
    EXPECT_TRUE(calls.list.empty());
    t.SetPosition({4, 0, 0});  // moved during the delay: the tween starts from here
    Step(0.5f);                // 0.25 s into the tween
    EXPECT_EQ(calls.list, (std::vector<std::string>{"start"}));
    // The half second covers the 0.25 s of delay that was left and 0.25 s of movement, so time
    // beyond the delay is not lost. A quarter of the way from 4 to 10 is 4 + 6 * 0.25 = 5.5.
    EXPECT_NEAR(t.position().x, 5.5f, 1e-5f);
}

TEST_F(TweenTest, OnStartMaySetThePropertyBeforeTheStartIsRead) {
    Transform& t = NewTransform();
    t.SetLocalScale(vec3(0.0f));
    DOScale(t, 1.2f, 0.1f).SetEase(Ease::Linear).SetDelay(0.05f).OnStart([&t] { t.SetLocalScale(vec3(0.2f)); });
    Step(0.05f);
    Step(0.05f);
    // The first step uses up the delay, the second is half of the tween: 0.2 + 1.0 * 0.5 = 0.7.
    // Had the start been read before OnStart, from 0, this would be 0.6.
    EXPECT_NEAR(t.localScale().x, 0.7f, 1e-5f);
}

TEST_F(TweenTest, ZeroAndNegativeDurationsCompleteAtOnce) {
    Transform& t = NewTransform();
    LogCapture log;
    Calls calls;
    DOMoveX(t, 3.0f, 0.0f).OnComplete(calls.Note("zero"));
    Tween neg = DOMoveY(t, 4.0f, -1.0f).OnComplete(calls.Note("negative"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Tween duration -1 is negative; the tween completes at once"));
    // Even with game time frozen, a tween with nothing to wait for lands.
    Step(0.0f);
    ExpectNear(t.position(), {3, 4, 0});
    EXPECT_EQ(calls.list, (std::vector<std::string>{"zero", "negative"}));
    EXPECT_FALSE(neg.IsActive());
    // Infinite loops of nothing still finish once.
    Tween forever = DOMoveZ(t, 5.0f, 0.0f).SetLoops(-1).OnStepComplete(calls.Note("step"));
    Step(0.1f);
    EXPECT_EQ(t.position().z, 5.0f);
    EXPECT_EQ(calls.Count("step"), 1);
    EXPECT_FALSE(forever.IsActive());
}

// ---- Loops, relative, from --------------------------------------------------------------

TEST_F(TweenTest, LoopTypesEndWhereTheyShould) {
    struct Case {
        LoopType type;
        int loops;
        float atMiddleOfSecondLoop;  // x after 1.5 loops
        float atEnd;
    };
    // Restart ends at 10 for both counts. Yoyo ends at the start after an even number of loops and
    // at the far end after an odd one. Incremental begins a loop where the last one ended, so 1.5
    // loops give 10 + 5 = 15 and three give 30.
    const Case cases[] = {
        {LoopType::Restart, 2, 5.0f, 10.0f},      {LoopType::Restart, 3, 5.0f, 10.0f},
        {LoopType::Yoyo, 2, 5.0f, 0.0f},          {LoopType::Yoyo, 3, 5.0f, 10.0f},
        {LoopType::Incremental, 2, 15.0f, 20.0f}, {LoopType::Incremental, 3, 15.0f, 30.0f},
    };
    for (const Case& c : cases) {
        Transform& t = NewTransform();
        int steps = 0;
        Tween tw =
            DOMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetLoops(c.loops, c.type).OnStepComplete([&] { ++steps; });
        Step(0.5f, 3);
        EXPECT_NEAR(t.position().x, c.atMiddleOfSecondLoop, 1e-4f) << int(c.type) << " x" << c.loops;
        EXPECT_EQ(tw.CompletedLoops(), 1);
        // These steps run past the end: to 1.5 + 2 = 3.5 s for two loops and 1.5 + 3 = 4.5 s for
        // three. The surplus must not add loop callbacks.
        Step(0.5f, 2 * c.loops);
        EXPECT_NEAR(t.position().x, c.atEnd, 1e-4f) << int(c.type) << " x" << c.loops;
        EXPECT_EQ(steps, c.loops);
        EXPECT_FALSE(tw.IsActive());
    }
}

TEST_F(TweenTest, YoyoPlaysTheEaseBackwardsAndInfiniteLoopsNeverComplete) {
    Transform& t = NewTransform();
    // InQuad forwards: slow then fast; backwards retraces it: fast then slow.
    Tween tw = DOMoveX(t, 1.0f, 1.0f).SetEase(Ease::InQuad).SetLoops(-1, LoopType::Yoyo);
    Step(0.25f);
    EXPECT_NEAR(t.position().x, 0.0625f, 1e-5f);
    Step(1.0f);  // 0.25 s into the way back
    // On the way back the ease is read at 0.75, giving 0.75 * 0.75 = 0.5625. Easing the return
    // trip afresh would give 1 - 0.0625 = 0.9375.
    EXPECT_NEAR(t.position().x, 0.5625f, 1e-5f);
    Step(0.5f, 40);
    EXPECT_TRUE(tw.IsPlaying());
    // 1.25 s plus 40 * 0.5 s is 21.25 s, which makes 21 full loops.
    EXPECT_EQ(tw.CompletedLoops(), 21);
    EXPECT_TRUE(std::isinf(tw.Duration()));
    EXPECT_FALSE(tw.Complete());  // nothing to complete
    EXPECT_TRUE(tw.IsActive());
}

TEST_F(TweenTest, RelativeAndFromTweens) {
    Transform& a = NewTransform("A");
    a.SetPosition({1, 2, 3});
    DOMove(a, {1, 1, 1}, 1.0f).SetRelative().SetEase(Ease::Linear);
    Step(1.0f);
    ExpectNear(a.position(), {2, 3, 4});

    // From: jumps to the given value now and comes back.
    Transform& b = NewTransform("B");
    b.SetLocalScale(vec3(2.0f));
    // The tween now starts at 0.5 and heads for the current 2, so halfway is (0.5 + 2) / 2 = 1.25.
    // The start is written inside the From call, before any step, and the ease set after it still
    // applies.
    DOScale(b, 0.5f, 1.0f).From().SetEase(Ease::Linear);
    EXPECT_EQ(b.localScale(), vec3(0.5f));
    Step(0.5f);
    ExpectNear(b.localScale(), vec3(1.25f));
    Step(0.5f);
    ExpectNear(b.localScale(), vec3(2.0f));

    // From a value: the start is given, the end stays.
    Swatch& s = scene.CreateObject("S").AddComponent<Swatch>();
    TweenValue(s, 10, 1).From(4.0f).SetEase(Ease::Linear);
    EXPECT_EQ(s.value, 4.0f);
    Step(0.5f);
    EXPECT_NEAR(s.value, 7.0f, 1e-5f);

    // Relative From: from current + offset back to current.
    Transform& c = NewTransform("C");
    c.SetPosition({5, 0, 0});
    // The offset 2 is added to the current 5, so x jumps to 7 and returns to 5.
    DOMoveX(c, 2.0f, 1.0f).From(true).SetEase(Ease::Linear);
    EXPECT_EQ(c.position().x, 7.0f);
    Step(1.0f);
    EXPECT_EQ(c.position().x, 5.0f);

    LogCapture log;
    Tween started = DOMoveX(c, 1.0f, 1.0f);
    Step(0.1f);
    started.From();
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "From ignored: the tween has already started"));
}

TEST_F(TweenTest, SpeedBasedDurationIsDistanceOverSpeed) {
    Transform& t = NewTransform();
    // With SetSpeedBased the 5 is units per second. The distance from the origin to {6, 8, 0} is
    // 10, so the tween lasts 2 s. The duration is read after a step because the distance depends
    // on the start value, which is taken when the tween starts.
    Tween tw = DOMove(t, {6, 8, 0}, 5.0f).SetSpeedBased().SetEase(Ease::Linear);
    Step(1.0f);
    EXPECT_NEAR(tw.Duration(), 2.0f, 1e-5f);
    ExpectNear(t.position(), {3, 4, 0});
    Step(1.0f);
    ExpectNear(t.position(), {6, 8, 0});
    EXPECT_FALSE(tw.IsActive());
}

// ---- Properties --------------------------------------------------------------------------

TEST_F(TweenTest, OneAxisTweensLeaveTheOtherAxesFree) {
    Transform& t = NewTransform();
    DOMoveY(t, 2.0f, 1.0f).SetEase(Ease::Linear);
    DOScaleX(t, 3.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    // A one-axis tween has to merge its axis into the current vector when it writes. If it kept
    // the whole vector from its start, x and z would snap back to 0 on the next step.
    t.SetPosition({7, t.position().y, -1});  // someone else moves x and z meanwhile
    Step(0.5f);
    ExpectNear(t.position(), {7, 2, -1});
    ExpectNear(t.localScale(), {3, 1, 1});
}

TEST_F(TweenTest, LocalAndWorldPositionsUnderAParent) {
    Transform& parent = NewTransform("P");
    parent.SetPosition({10, 0, 0});
    Transform& child = scene.CreateObject("C", &parent).transform();
    DOLocalMove(child, {1, 0, 0}, 1.0f);
    // Both tweens write the same position. The local move ends with z 0, so the expected z of 5
    // needs this tween, made second, to write after it. The parent is moved but not turned, so
    // world z equals local z and world x is 10 + 1 = 11.
    DOMoveZ(child, 5.0f, 1.0f);
    Step(1.0f);
    ExpectNear(child.localPosition(), {1, 0, 5});
    ExpectNear(child.position(), {11, 0, 5});
}

TEST_F(TweenTest, RotationModes) {
    // Fast takes the short way: 350 to 10 degrees passes through 0, not 180.
    Transform& fast = NewTransform("Fast");
    fast.SetEulerAngles({0, 350, 0});
    DORotate(fast, {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    ExpectAngle(fast.eulerAngles().y, 0.0f);

    // Beyond 360 spins the whole way: a quarter of 720 is half a turn.
    Transform& spin = NewTransform("Spin");
    DOLocalRotate(spin, {0, 720, 0}, 1.0f, RotateMode::FastBeyond360).SetEase(Ease::Linear);
    Step(0.25f);
    ExpectAngle(spin.localEulerAngles().y, 180.0f);
    Step(0.75f);
    // Two whole turns end at the starting rotation. A quaternion and its negative stand for the
    // same rotation, so the dot product is compared by its absolute value.
    EXPECT_NEAR(glm::abs(glm::dot(spin.localRotation(), kIdentity)), 1.0f, 1e-5f);

    // Local axes: spin about the object's own forward axis, whatever its heading.
    Transform& local = NewTransform("Local");
    // A heading of 90 degrees points forward along +x. Rolling about that forward axis leaves it
    // there and brings up from +y to +z, while the same angle about world z lifts forward from +x
    // to +y. Starting both objects from one pose is what tells the two modes apart.
    local.SetRotation(EulerDegrees({0, 90, 0}));
    DOLocalRotate(local, {0, 0, 90}, 1.0f, RotateMode::LocalAxisAdd).SetEase(Ease::Linear);
    // World axes: the same angles about the world's forward axis.
    Transform& world = NewTransform("World");
    world.SetRotation(EulerDegrees({0, 90, 0}));
    DORotate(world, {0, 0, 90}, 1.0f, RotateMode::WorldAxisAdd).SetEase(Ease::Linear);
    Step(1.0f);
    ExpectNear(local.forward(), {1, 0, 0});  // heading kept, rolled about it
    ExpectNear(local.up(), {0, 0, 1});
    ExpectNear(world.forward(), {0, 1, 0});  // turned about world z: forward goes up

    // Endless spin in local axes with incremental loops keeps turning the same way.
    Transform& endless = NewTransform("Endless");
    DOLocalRotate(endless, {0, 0, 90}, 1.0f, RotateMode::LocalAxisAdd)
        .SetEase(Ease::Linear)
        .SetLoops(-1, LoopType::Incremental);
    // 2.5 loops of 90 degrees add up to 225. Going back to the same base for each loop would show
    // 45 instead.
    Step(0.5f, 5);
    ExpectAngle(endless.localEulerAngles().z, 225.0f);

    // Quaternion: the shortest way to a rotation.
    Transform& q = NewTransform("Q");
    DORotateQuaternion(q, EulerDegrees({0, 0, 120}), 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    ExpectAngle(q.eulerAngles().z, 60.0f);
}

TEST_F(TweenTest, LookAtFacesTheTargetOptionallyAboutTheVerticalOnly) {
    Transform& free = NewTransform("Free");
    DOLookAt(free, {0, 10, 10}, 1.0f);
    Step(1.0f);
    ExpectNear(free.forward(), glm::normalize(vec3(0, 1, 1)));

    // Heading only, at once: a tilted object keeps its tilt and turns to face +x.
    Transform& flat = NewTransform("Flat");
    flat.SetEulerAngles({10, 0, 0});
    // With the Y constraint the direction {5, 3, 0} counts as {5, 0, 0}, so the height of 3 does
    // not tip the object. A duration of 0 then needs just a step of no length to land.
    DOLookAt(flat, {5, 3, 0}, 0.0f, AxisConstraint::Y);
    Step(0.0f);
    ExpectAngle(flat.eulerAngles().x, 10.0f);
    ExpectAngle(flat.eulerAngles().y, 90.0f);
}

TEST_F(TweenTest, JumpHopsAboveTheStraightLineAndLands) {
    Transform& t = NewTransform();
    DOJump(t, {4, 2, 0}, 1.0f, 1, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    ExpectNear(t.position(), {2, 2, 0});  // halfway along the line (y 1) plus the hop (1)
    Step(0.5f);
    ExpectNear(t.position(), {4, 2, 0});

    // Two hops touch down halfway.
    Transform& twice = NewTransform("Twice");
    DOJump(twice, {4, 0, 0}, 3.0f, 2, 1.0f).SetEase(Ease::Linear);
    Step(0.25f);
    // The first of the two hops lasts 0.5 s, so 0.25 s is its top, at the full height of 3.
    EXPECT_NEAR(twice.position().y, 3.0f, 1e-4f);
    Step(0.25f);
    EXPECT_NEAR(twice.position().y, 0.0f, 1e-4f);
}

TEST_F(TweenTest, PunchSwingsOutAndBackAndEndsAtRest) {
    Transform& t = NewTransform();
    t.SetLocalScale(vec3(1.0f));
    // 0.2 s at vibrato 10: out to the punch and back.
    DOPunchScale(t, vec3(0.15f), 0.2f, 10, 1.0f).SetEase(Ease::Linear);
    Step(0.1f);
    ExpectNear(t.localScale(), vec3(1.15f));
    Step(0.1f);
    ExpectNear(t.localScale(), vec3(1.0f));

    // More swings: the second goes past the rest by `elasticity`, the others fade.
    Transform& p = NewTransform("P");
    // This makes four swings of 0.25 s. The first peak is the full punch, 1. The second is on the
    // far side: two thirds of the strength is left and the elasticity of 0.5 halves it, giving
    // -1/3 at 0.5 s.
    DOPunchPosition(p, {0, 1, 0}, 1.0f, 4, 0.5f).SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_NEAR(p.localPosition().y, 1.0f, 1e-5f);
    Step(0.25f);
    EXPECT_NEAR(p.localPosition().y, -2.0f / 3.0f * 0.5f, 1e-5f);
    Step(0.5f);
    EXPECT_NEAR(p.localPosition().y, 0.0f, 1e-5f);
}

TEST_F(TweenTest, ShakeStaysWithinItsStrengthOnItsAxesAndEndsAtRest) {
    Random::InitState(7);
    Transform& t = NewTransform();
    t.SetLocalEulerAngles({0, 0, 0});
    DOShakeRotation(t, 0.5f, vec3(0, 0, 60), 8, 60.0f, true);
    float largest = 0.0f;
    bool bothWays[2] = {false, false};
    // 49 steps of 0.01 s stop just short of the 0.5 s length, so the samples come from a shake
    // that is still running.
    for (int i = 0; i < 49; ++i) {
        Step(0.01f);
        vec3 e = t.localEulerAngles();
        // An angle of -10 may come back as 350; the remainder makes it signed, so that its size
        // and side can be judged.
        e.z = std::remainder(e.z, 360.0f);
        ExpectAngle(e.x, 0.0f);
        ExpectAngle(e.y, 0.0f);
        largest = std::max(largest, std::abs(e.z));
        // Index 1 stands for positive angles and 0 for the rest. An entry stays true once the
        // swing has passed 10 degrees on that side.
        bothWays[e.z > 0] = bothWays[e.z > 0] || std::abs(e.z) > 10.0f;
    }
    EXPECT_LE(largest, 60.0f + 1e-3f);
    EXPECT_GT(largest, 25.0f);
    EXPECT_TRUE(bothWays[0] && bothWays[1]);
    Step(0.1f);
    EXPECT_NEAR(glm::abs(glm::dot(t.localRotation(), kIdentity)), 1.0f, 1e-6f);

    // Same seed, same shake.
    auto run = [&](uint64_t seed) {
        // Seeding comes before the tween is made and stepped, so its random draws begin at the
        // same point. The shake lasts 1 s and is sampled at 0.33 s, so the shake of the previous
        // call is still running beside the new one and must not change its result.
        Random::InitState(seed);
        Transform& s = NewTransform("S");
        DOShakePosition(s, 1.0f, 2.0f);
        Step(0.33f);
        return s.localPosition();
    };
    EXPECT_EQ(run(3), run(3));
    EXPECT_NE(run(3), run(4));
}

TEST_F(TweenTest, GenericValuesCountersAndAlpha) {
    Swatch& s = scene.CreateObject("S").AddComponent<Swatch>();
    Swatch* raw = &s;
    // The first argument is the target that ties the tween to the object's life; the value goes
    // through the getter and setter, which hold a raw pointer. Halfway from white to {0, 0, 1, 1}
    // red is 0.5 and blue is still 1.
    To(
        s, [raw] { return raw->color; }, [raw](const color& c) { raw->color = c; }, color(0, 0, 1, 1), 1.0f)
        .SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_NEAR(s.color.r, 0.5f, 1e-5f);
    EXPECT_NEAR(s.color.b, 1.0f, 1e-5f);

    // Alpha only: the colour may change under it.
    Swatch& f = scene.CreateObject("F").AddComponent<Swatch>();
    Swatch* fr = &f;
    ToAlpha(
        f, [fr] { return fr->color; }, [fr](const color& c) { fr->color = c; }, 0.0f, 1.0f)
        .SetEase(Ease::Linear);
    Step(0.5f);
    // ToAlpha has to read the current colour and replace alpha alone, so the next step keeps this
    // green while alpha reaches 1 - 0.75 = 0.25.
    f.color.g = 0.25f;
    Step(0.25f);
    EXPECT_NEAR(f.color.a, 0.25f, 1e-5f);
    EXPECT_EQ(f.color.g, 0.25f);
    EXPECT_EQ(f.color.r, 1.0f);

    // A counter shows whole numbers only.
    std::vector<int> shown;
    DOCounter(s, 0, 3, 1.0f, [&](int v) { shown.push_back(v); }).SetEase(Ease::Linear);
    // Ten steps raise the underlying value by 0.3 each, less than 1, so no whole number between 0
    // and 3 can be skipped.
    Step(0.1f, 10);
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), 0);
    EXPECT_EQ(shown.back(), 3);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_EQ(std::set<int>(shown.begin(), shown.end()), (std::set<int>{0, 1, 2, 3}));
}

// ---- Control by handle -------------------------------------------------------------------

TEST_F(TweenTest, CompleteAndKillRunDifferentCallbacks) {
    struct Case {
        const char* name;
        std::function<void(Tween&)> act;
        std::vector<std::string> expected;
        float endX;
    };
    const std::vector<Case> cases = {
        {"Kill", [](Tween& t) { t.Kill(); }, {"kill"}, 2.0f},
        {"Kill(true)", [](Tween& t) { t.Kill(true); }, {"update", "step", "complete", "kill"}, 10.0f},
        {"Complete", [](Tween& t) { EXPECT_TRUE(t.Complete()); }, {"update", "step", "complete", "kill"}, 10.0f},
    };
    for (const Case& c : cases) {
        Transform& t = NewTransform();
        Calls calls;
        Tween tw = DOMoveX(t, 10.0f, 1.0f)
                       .SetEase(Ease::Linear)
                       .OnUpdate(calls.Note("update"))
                       .OnStepComplete(calls.Note("step"))
                       .OnComplete(calls.Note("complete"))
                       .OnKill(calls.Note("kill"));
        Step(0.2f);
        // Drops the calls of the opening step, so the list holds just what the action causes. That
        // step left x at 2, where a plain Kill abandons it.
        calls.list.clear();
        c.act(tw);
        EXPECT_EQ(calls.list, c.expected) << c.name;
        EXPECT_NEAR(t.position().x, c.endX, 1e-5f) << c.name;
        EXPECT_FALSE(tw.IsActive()) << c.name;
    }
}

TEST_F(TweenTest, WithoutAutoKillAFinishedTweenStaysForQueriesAndRestarts) {
    Transform& t = NewTransform();
    int completions = 0;
    Tween tw = DOMoveX(t, 10.0f, 1.0f).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] { ++completions; });
    Step(1.0f);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_TRUE(tw.IsComplete());
    EXPECT_FALSE(tw.IsPlaying());
    // Nothing is left to complete, so Complete reports false and OnComplete does not run a second
    // time.
    EXPECT_FALSE(tw.Complete());
    EXPECT_EQ(completions, 1);

    tw.Restart();
    EXPECT_EQ(t.position().x, 0.0f);
    Step(0.5f);
    EXPECT_NEAR(t.position().x, 5.0f, 1e-5f);
    Step(0.5f);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, PausePlayRewindAndGoto) {
    Transform& t = NewTransform();
    Tween tw = DOMoveX(t, 10.0f, 2.0f).SetEase(Ease::Linear).SetLoops(2, LoopType::Yoyo);
    Step(0.5f);
    tw.Pause();
    Step(1.0f);
    EXPECT_NEAR(t.position().x, 2.5f, 1e-5f);
    EXPECT_FALSE(tw.IsPlaying());
    tw.Play();
    Step(0.5f);
    EXPECT_NEAR(t.position().x, 5.0f, 1e-5f);

    tw.Goto(3.0f);  // halfway back in the second loop; paused there
    EXPECT_NEAR(t.position().x, 5.0f, 1e-5f);
    EXPECT_EQ(tw.CompletedLoops(), 1);
    // Goto and Elapsed count time over both loops: 3 s is one whole loop of 2 s plus 1 s of the
    // way back, and 3 of 4 s gives 0.75.
    EXPECT_NEAR(tw.Elapsed(), 3.0f, 1e-5f);
    EXPECT_NEAR(tw.ElapsedPercentage(), 0.75f, 1e-5f);
    Step(1.0f);
    EXPECT_NEAR(t.position().x, 5.0f, 1e-5f);
    tw.Goto(1.0f, true);
    Step(0.5f);
    EXPECT_NEAR(t.position().x, 7.5f, 1e-5f);

    // Rewind returns to the start and leaves the tween paused, so playing has to be resumed before
    // the next step can move it.
    tw.Rewind();
    EXPECT_EQ(t.position().x, 0.0f);
    EXPECT_FALSE(tw.IsPlaying());
    tw.TogglePause();
    Step(1.0f);
    EXPECT_NEAR(t.position().x, 5.0f, 1e-5f);
}

TEST_F(TweenTest, StaleHandlesNeverReachANewTweenInTheSameSlot) {
    Transform& t = NewTransform();
    Tween old = DOMoveX(t, 1.0f, 1.0f);
    old.Kill();
    Step(0.1f);  // the slot is free again
    std::vector<Tween> fresh;
    // Several new tweens are made so that one can take the freed slot. The calls on the old handle
    // must then reach none of them, which IsPlaying and the count of 8 confirm.
    for (int i = 0; i < 8; ++i) fresh.push_back(DOMoveY(t, 5.0f, 1.0f));
    EXPECT_FALSE(old.IsActive());
    old.Kill();
    old.Complete();
    old.Pause();
    for (const Tween& f : fresh) EXPECT_TRUE(f.IsPlaying());
    EXPECT_EQ(tweens.ActiveCount(), 8);
    EXPECT_FALSE(Tween().IsActive());
    Tween().Kill();  // an empty handle is harmless
}

TEST_F(TweenTest, HandlesOutlivingTheirSceneReadInactive) {
    Tween survivor;
    {
        // The handle is declared outside this block, so it is used after the scene and its tween
        // system are gone. It has to notice that by itself: queries answer false or 0, and Kill
        // does nothing.
        Scene other("Other");
        survivor = DOMoveX(other.CreateObject("O").transform(), 1.0f, 10.0f);
        EXPECT_TRUE(survivor.IsActive());
    }
    EXPECT_FALSE(survivor.IsActive());
    survivor.Kill();
    EXPECT_EQ(survivor.Duration(), 0.0f);
}

// ---- Targets -----------------------------------------------------------------------------

TEST_F(TweenTest, KillAndCompleteByTarget) {
    Transform& a = NewTransform("A");
    Transform& b = NewTransform("B");
    Calls calls;
    DOMoveX(a, 1.0f, 1.0f).OnComplete(calls.Note("a1")).OnKill(calls.Note("a1 kill"));
    DOScale(a, 2.0f, 1.0f).OnComplete(calls.Note("a2")).OnKill(calls.Note("a2 kill"));
    Tween onB = DOMoveX(b, 1.0f, 1.0f).OnComplete(calls.Note("b"));
    Step(0.1f);
    EXPECT_TRUE(IsTweening(a));
    // Both tweens on this target are killed and counted, in the order they were made. A plain kill
    // leaves OnComplete out, and the tween on the other transform plays on.
    EXPECT_EQ(DOKill(a), 2);
    EXPECT_EQ(calls.list, (std::vector<std::string>{"a1 kill", "a2 kill"}));
    EXPECT_FALSE(IsTweening(a));
    EXPECT_TRUE(onB.IsPlaying());

    calls.list.clear();
    DOMoveX(a, 3.0f, 1.0f).OnComplete(calls.Note("a3")).OnKill(calls.Note("a3 kill"));
    // With true the tween is completed before it is killed, so x lands on 3 and OnComplete runs
    // ahead of OnKill.
    EXPECT_EQ(DOKill(a, true), 1);
    EXPECT_EQ(calls.list, (std::vector<std::string>{"a3", "a3 kill"}));
    EXPECT_EQ(a.position().x, 3.0f);

    EXPECT_EQ(DOPause(b), 1);
    EXPECT_FALSE(onB.IsPlaying());
    EXPECT_EQ(DOPlay(b), 1);
    EXPECT_EQ(DOComplete(b), 1);
    EXPECT_EQ(b.position().x, 1.0f);
    EXPECT_EQ(DOKill(b), 0);
    // A component and its transform are different targets.
    Swatch& s = a.gameObject().AddComponent<Swatch>();
    TweenValue(s, 1, 1);
    EXPECT_EQ(DOKill(a), 0);
    EXPECT_EQ(DOKill(s), 1);
}

TEST_F(TweenTest, ATornDownTargetKillsItsTweenWithoutWritesOrCallbacks) {
    GameObject& g = scene.CreateObject("Doomed");
    Swatch& s = g.AddComponent<Swatch>();
    Calls calls;
    Tween value = TweenValue(s, 1, 1)
                      .OnUpdate(calls.Note("update"))
                      .OnComplete(calls.Note("complete"))
                      .OnKill(calls.Note("kill"));
    Tween move = DOMove(g.transform(), {1, 1, 1}, 1).OnKill(calls.Note("move kill"));
    Tween waiting = DOScale(g.transform(), 2.0f, 1).SetDelay(5.0f).OnKill(calls.Note("waiting kill"));
    Frames(1, 0.1f);
    calls.list.clear();
    scene.Destroy(g);
    Frames(1, 0.1f);  // it still answers this frame, so tweens still write; torn down at its end
    EXPECT_EQ(calls.list, (std::vector<std::string>{"update"}));
    EXPECT_TRUE(value.IsActive());
    calls.list.clear();
    Frames(3, 0.1f);
    // Tearing down the target runs no callbacks, not even OnKill, unlike DOKill by target. Code
    // that relies on OnKill for cleanup does not get it here.
    EXPECT_TRUE(calls.list.empty());
    EXPECT_FALSE(value.IsActive());
    EXPECT_FALSE(move.IsActive());
    EXPECT_FALSE(waiting.IsActive());  // never wrote: its delay had not run out
    EXPECT_EQ(tweens.ActiveCount(), 0);
}

// ---- Callbacks that change the world -----------------------------------------------------

TEST_F(TweenTest, KillingEverythingInsideACompletionCallback) {
    Transform& t = NewTransform();
    Calls calls;
    // KillAll is called from inside the step that is playing this tween. The tweens after it must
    // notice within the same step: the second gets its OnKill but no update, and the third does
    // not write z.
    DOMoveX(t, 1.0f, 0.1f).OnComplete([&] {
        calls.list.push_back("first done");
        tweens.KillAll();
    });
    DOMoveY(t, 1.0f, 1.0f).OnUpdate(calls.Note("second update")).OnKill(calls.Note("second kill"));
    Tween third = DOMoveZ(t, 1.0f, 1.0f).OnKill(calls.Note("third kill"));
    Step(0.2f);
    EXPECT_EQ(calls.list, (std::vector<std::string>{"first done", "second kill", "third kill"}));
    EXPECT_EQ(tweens.ActiveCount(), 0);
    EXPECT_FALSE(third.IsActive());
    Step(0.2f);
    EXPECT_EQ(calls.list.size(), 3u);
    EXPECT_EQ(t.position().z, 0.0f);
}

TEST_F(TweenTest, CallbacksMayCreateAndKillTweensDuringTheStep) {
    Transform& t = NewTransform();
    Tween chained;
    // A chain: each completion starts the next, which waits for the next frame.
    DOMoveX(t, 1.0f, 0.1f).SetEase(Ease::Linear).OnComplete([&] {
        chained = DOMoveX(t, 2.0f, 0.1f).SetEase(Ease::Linear);
    });
    // Killing itself from its own update is fine.
    Tween self;
    // The lambda has to hold the handle by reference, because the handle is assigned after the
    // lambda is made; a copy would hold the empty one.
    self = DOMoveY(t, 1.0f, 1.0f).OnUpdate([&] { self.Kill(); });
    Step(0.1f);
    // The chained tween was created during this step but must not move in it: x is exactly 1 now
    // and reaches 2 in the next step.
    EXPECT_EQ(t.position().x, 1.0f);
    EXPECT_TRUE(chained.IsActive());
    EXPECT_FALSE(self.IsActive());
    Step(0.1f);
    EXPECT_EQ(t.position().x, 2.0f);
    // A callback may replace its own callback while it runs.
    int runs = 0;
    Tween swap;
    swap = DOMoveZ(t, 1.0f, 1.0f).SetLoops(3).OnStepComplete([&] {
        ++runs;
        // The replacement serves from the next loop on: the first loop adds 1, the second and
        // third add 10 each, 21 in all.
        swap.OnStepComplete([&runs] { runs += 10; });
    });
    Step(1.0f, 3);
    EXPECT_EQ(runs, 21);
}

TEST_F(TweenTest, AThrowingCallbackIsLoggedAndItsTweenKilled) {
    Transform& t = NewTransform();
    LogCapture log;
    // The exception must not escape the step: it is logged, its own tween is killed, and the tween
    // made after it keeps running.
    Tween bad = DOMoveX(t, 1.0f, 1.0f).OnUpdate([] { throw std::runtime_error("boom"); });
    Tween good = DOMoveY(t, 1.0f, 1.0f);
    Step(0.1f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "A tween callback threw (boom); the tween is killed"));
    EXPECT_FALSE(bad.IsActive());
    EXPECT_TRUE(good.IsActive());

    // A setter is the caller's code as well.
    Swatch& s = scene.CreateObject("S").AddComponent<Swatch>();
    Tween badSetter = To(
        s, [] { return 0.0f; }, [](float) { throw std::runtime_error("no"); }, 1.0f, 1.0f);
    Step(0.1f);
    EXPECT_TRUE(log.Contains(LogLevel::Error, "A tween failed (no); it is killed"));
    EXPECT_FALSE(badSetter.IsActive());
    EXPECT_TRUE(good.IsActive());
}

TEST_F(TweenTest, BadSettingsAreRefusedWithAMessage) {
    Transform& t = NewTransform();
    LogCapture log;
    Tween tw = DOMoveX(t, 1.0f, 1.0f).SetLoops(0).SetDelay(-2.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Tween loops 0 is neither -1 (for ever) nor a count; 1 is used"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Tween delay -2 is not a time to wait; 0 is used"));
    EXPECT_EQ(tw.Loops(), 1);
    EXPECT_EQ(tw.Delay(), 0.0f);
    DOJump(t, {1, 0, 0}, 1.0f, 0, 1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Jump with 0 jumps makes one"));
    Step(0.1f);
    tw.SetDelay(1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "SetDelay ignored: the tween has already started"));
}

// ---- Delayed calls -----------------------------------------------------------------------

TEST_F(TweenTest, DelayedCallsOnGameOrRealTime) {
    int game = 0, real = 0;
    // The last argument picks the clock, false for game time and true for real time. Dropping the
    // returned handle does not cancel the call.
    DelayedCall(
        0.3f, [&] { ++game; }, false);
    Tween realCall = DelayedCall(
        0.3f, [&] { ++real; }, true);
    EXPECT_TRUE(realCall.IsActive());
    Time::timeScale = 0.0f;
    Frames(4, 0.1f);
    EXPECT_EQ(game, 0);
    EXPECT_EQ(real, 1);
    EXPECT_FALSE(realCall.IsActive());
    Time::timeScale = 1.0f;
    Frames(4, 0.1f);
    EXPECT_EQ(game, 1);

    // Cancelled by its handle, or with the object it is bound to.
    Tween cancelled = DelayedCall(
        0.1f, [&] { ++game; }, false);
    cancelled.Kill();
    GameObject& owner = scene.CreateObject("Owner");
    DelayedCall(
        0.5f, [&] { ++game; }, false)
        .SetTarget(owner);
    scene.Destroy(owner);
    // One second outlasts both delays, so a count still at 1 shows that neither the killed call
    // nor the one bound to the destroyed object ran.
    Frames(10, 0.1f);
    EXPECT_EQ(game, 1);
}

// ---- Memory ------------------------------------------------------------------------------

TEST_F(TweenTest, RunningTweensAllocateNothingPerFrameOnceWarm) {
    std::vector<Transform*> ts;
    for (int i = 0; i < 300; ++i) ts.push_back(&NewTransform());
    int callbacks = 0;
    // Gives each of the 300 transforms one of four kinds of animation, 75 of each kind. They loop
    // for ever, so none ends while allocations are being counted and the load stays the same.
    auto startBatch = [&] {
        for (size_t i = 0; i < ts.size(); ++i) {
            Transform& t = *ts[i];
            switch (i % 4) {
                case 0:
                    DOMove(t, {1, 2, 3}, 0.5f).SetLoops(-1, LoopType::Yoyo).OnUpdate([&callbacks] { ++callbacks; });
                    break;
                case 1: DOPunchScale(t, vec3(0.2f), 0.3f).SetLoops(-1); break;
                case 2:
                    DORotate(t, {0, 360, 0}, 0.7f, RotateMode::FastBeyond360).SetLoops(-1, LoopType::Incremental);
                    break;
                default: {
                    Sequence s = MakeSequence();
                    s.Append(DOScale(t, 2.0f, 0.2f))
                        .AppendCallback([&callbacks] { ++callbacks; })
                        .Append(DOScale(t, 1.0f, 0.2f));
                    s.SetLoops(-1, LoopType::Yoyo);
                }
            }
        }
    };
    startBatch();
    // Half a second of warm-up lets first-time allocations happen before the count is taken. By
    // then the 0.3 s punches and the 0.4 s sequences have already gone through a loop change.
    Frames(30, 1.0f / 60.0f);
    const long before = AllocationCount();
    Frames(120, 1.0f / 60.0f);
    EXPECT_EQ(AllocationCount() - before, 0);
    // The zero above would mean little if nothing had been playing, so this confirms that
    // callbacks did run.
    EXPECT_GT(callbacks, 0);
    // Killing and making the same number again reuses the pools.
    tweens.KillAll();
    // This frame lets the killed tweens give back their slots before the second batch asks for the
    // same number. Equal capacity then shows that the pools did not grow.
    Frames(1, 1.0f / 60.0f);
    const size_t capacity = tweens.Capacity();
    startBatch();
    EXPECT_EQ(tweens.Capacity(), capacity);
}
