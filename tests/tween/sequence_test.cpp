/*
 * Checks how a sequence lays child tweens, gaps and callbacks on one timeline and how it plays,
 * loops, nests, restarts and dies. The tests build a Sequence through chained calls, advance time
 * with Step, or with Frames where a destroyed object has to be torn down, then compare transform
 * values and the names recorded in a Calls list. The Move helpers make linear tweens, so expected
 * positions are plain proportions of elapsed time. Building has to come before the first step,
 * because a started sequence refuses additions.
 */
#include "scene/game_object.h"
#include "tween_fixture.h"

using namespace eng;

namespace {

struct Calls {
    std::vector<std::string> list;
    // The returned callback holds this, so the Calls object must not move and has to outlive the
    // tweens that can still run it.
    TweenCallback Note(std::string what) {
        return [this, what] { list.push_back(what); };
    }
    int Count(const std::string& what) const { return static_cast<int>(std::count(list.begin(), list.end(), what)); }
};

Tween MoveX(Transform& t, float x, float d) { return DOMoveX(t, x, d).SetEase(Ease::Linear); }
Tween MoveY(Transform& t, float y, float d) { return DOMoveY(t, y, d).SetEase(Ease::Linear); }
Tween MoveZ(Transform& t, float z, float d) { return DOMoveZ(t, z, d).SetEase(Ease::Linear); }

}  // namespace

TEST_F(TweenTest, SequenceTimelineAppendJoinIntervalAndCallbacks) {
    Transform& t = NewTransform();
    Calls calls;
    Sequence s = MakeSequence();
    // Join starts where the last appended tween starts, so x runs 0 to 1 and y 0 to 0.5. The gap
    // ends at 1.5 and z runs 1.5 to 2.5. The mark at 1.25 falls inside the gap and does not move
    // the end, so the last callback sits at 2.5.
    s.Append(MoveX(t, 10, 1).OnComplete(calls.Note("x done")))
        .Join(MoveY(t, 5, 0.5f))
        .AppendInterval(0.5f)
        .Append(MoveZ(t, 4, 1))
        .InsertCallback(1.25f, calls.Note("mark"))
        .AppendCallback(calls.Note("end"));
    s.OnComplete(calls.Note("sequence done"));
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);

    struct Sample {
        float step;
        vec3 position;
        std::vector<std::string> calls;
    };
    // Steps are increments, so the samples fall at 0.25, 0.75, 1.5, 2.0 and 2.5 s. The step to 1.5
    // crosses both the end of x at 1 and the mark at 1.25, which must fire in timeline order.
    const Sample samples[] = {
        {0.25f, {2.5f, 2.5f, 0}, {}},
        {0.5f, {7.5f, 5, 0}, {}},
        {0.75f, {10, 5, 0}, {"x done", "mark"}},
        {0.5f, {10, 5, 2}, {"x done", "mark"}},
        {0.5f, {10, 5, 4}, {"x done", "mark", "end", "sequence done"}},
    };
    for (const Sample& sample : samples) {
        Step(sample.step);
        ExpectNear(t.position(), sample.position);
        EXPECT_EQ(calls.list, sample.calls);
    }
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequencePrependInsertDelaysAndPrependInterval) {
    Transform& t = NewTransform();
    Sequence s = MakeSequence();
    // In build order: x starts at 0, the prepended y pushes it to 0.5, z goes in at 0.25 plus its
    // own delay of 0.25, and the prepended second moves all three by 1.
    s.Append(MoveX(t, 1, 1))                               // 1.5 .. 2.5 in the end
        .Prepend(MoveY(t, 1, 0.5f))                        // 1.0 .. 1.5
        .Insert(0.25f, MoveZ(t, 1, 0.5f).SetDelay(0.25f))  // 1.5 .. 2.0: its delay shifts it
        .PrependInterval(1.0f);
    EXPECT_FLOAT_EQ(s.Duration(), 2.5f);
    // The samples fall at 1.0, 1.25, 1.75 and 2.75 s. At 1.75 x is a quarter through its second
    // and z halfway through its half second; the last one overshoots the end at 2.5.
    const std::pair<float, vec3> samples[] = {
        {1.0f, {0, 0, 0}},
        {0.25f, {0, 0.5f, 0}},
        {0.5f, {0.25f, 1, 0.5f}},
        {1.0f, {1, 1, 1}},
    };
    for (const auto& [step, position] : samples) {
        Step(step);
        ExpectNear(t.position(), position);
    }
}

TEST_F(TweenTest, SequenceCallbacksAtTheEdgesAndOnComplete) {
    auto build = [](Calls& calls) {
        Sequence s = MakeSequence();
        s.AppendInterval(1.0f)
            .PrependCallback(calls.Note("first"))
            .InsertCallback(0.5f, calls.Note("middle"))
            .AppendCallback(calls.Note("last"))
            .OnComplete(calls.Note("complete"));
        return s;
    };
    Calls played;
    build(played);
    // A step of no length still starts the sequence, and a callback at time 0 is due at once.
    Step(0.0f);
    EXPECT_EQ(played.list, (std::vector<std::string>{"first"}));
    Step(2.0f);
    EXPECT_EQ(played.list, (std::vector<std::string>{"first", "middle", "last", "complete"}));

    // Completing skips the callbacks on the way unless asked.
    Calls quiet;
    EXPECT_TRUE(build(quiet).Complete());
    EXPECT_EQ(quiet.list, (std::vector<std::string>{"complete"}));
    Calls loud;
    EXPECT_TRUE(build(loud).Complete(true));
    EXPECT_EQ(loud.list, (std::vector<std::string>{"first", "middle", "last", "complete"}));

    // Nothing but callbacks at 0: done on the first step.
    Calls empty;
    Sequence e = MakeSequence();
    e.AppendCallback(empty.Note("only")).OnComplete(empty.Note("complete"));
    Step(0.0f);
    EXPECT_EQ(empty.list, (std::vector<std::string>{"only", "complete"}));
    EXPECT_FALSE(e.IsActive());
}

TEST_F(TweenTest, NestedSequencesPlayInsideTheirParent) {
    Transform& t = NewTransform();
    Calls calls;
    Sequence inner = MakeSequence();
    inner.Append(MoveX(t, 1, 1)).AppendCallback(calls.Note("inner end"));
    Sequence outer = MakeSequence();
    // Scale takes 0 to 1 and the inner sequence 1 to 2, so 1.5 s is halfway through the inner
    // move. Both end callbacks fall at 2 s, and the inner one has to run first.
    outer.Append(DOScale(t, 2.0f, 1.0f).SetEase(Ease::Linear)).Append(inner).AppendCallback(calls.Note("outer end"));
    EXPECT_FLOAT_EQ(outer.Duration(), 2.0f);
    EXPECT_TRUE(inner.IsNested());

    LogCapture log;
    // Once nested, the inner handle can neither kill nor extend its sequence: both calls warn and
    // leave the parent's 2 s timeline as it was.
    inner.Kill();
    inner.AppendInterval(1.0f);
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "Kill ignored: the tween is inside a sequence; control the sequence"));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "AppendInterval ignored: the sequence is nested in another one"));
    EXPECT_TRUE(inner.IsActive());

    Step(1.5f);
    ExpectNear(t.localScale(), vec3(2.0f));
    EXPECT_NEAR(t.position().x, 0.5f, 1e-5f);
    Step(0.5f);
    EXPECT_EQ(calls.list, (std::vector<std::string>{"inner end", "outer end"}));
    EXPECT_FALSE(outer.IsActive());
    EXPECT_FALSE(inner.IsActive());
}

TEST_F(TweenTest, SequenceLoops) {
    struct Case {
        LoopType type;
        float xAtMiddleOfSecondLoop, xAtEnd;
        int marks;  // the callback at 0.5 s: once per crossing
    };
    const Case cases[] = {
        {LoopType::Restart, 5.0f, 10.0f, 2},
        {LoopType::Yoyo, 5.0f, 0.0f, 2},
    };
    for (const Case& c : cases) {
        Transform& t = NewTransform();
        Calls calls;
        Sequence s = MakeSequence();
        // With Restart the mark is crossed at 0.25 and 1.25 s; with Yoyo at 0.25 s and, on the way
        // back, at 1.75 s. Both count 2.
        s.Append(MoveX(t, 10, 1).OnComplete(calls.Note("child done")))
            .InsertCallback(0.25f, calls.Note("mark"))
            .SetLoops(2, c.type)
            .OnStepComplete(calls.Note("loop"));
        Step(0.5f);
        EXPECT_NEAR(t.position().x, 5.0f, 1e-5f);
        // This step runs from 0.5 to 1.5 s, so it has to finish the first loop and play half of
        // the second in one go.
        Step(1.0f);
        EXPECT_NEAR(t.position().x, c.xAtMiddleOfSecondLoop, 1e-5f) << int(c.type);
        Step(1.0f);
        EXPECT_NEAR(t.position().x, c.xAtEnd, 1e-5f) << int(c.type);
        EXPECT_EQ(calls.Count("mark"), c.marks) << int(c.type);
        EXPECT_EQ(calls.Count("loop"), 2) << int(c.type);
        // Restart plays the child to its end twice. Yoyo's second loop runs the child backwards to
        // its start, which does not count as completing it.
        EXPECT_EQ(calls.Count("child done"), c.type == LoopType::Restart ? 2 : 1) << int(c.type);
        EXPECT_FALSE(s.IsActive());
    }
}

TEST_F(TweenTest, SequenceEaseRemapsItsTimeline) {
    Transform& t = NewTransform();
    Sequence s = MakeSequence();
    // The ease acts on the sequence's time, not on the child: 0.5 s becomes 0.5 * 0.5 = 0.25 s of
    // timeline, where the linear child stands at 0.25.
    s.Append(MoveX(t, 1, 1)).SetEase(Ease::InQuad);
    Step(0.5f);
    EXPECT_NEAR(t.position().x, 0.25f, 1e-5f);
}

TEST_F(TweenTest, ASequenceKilledInsideItsOwnCallback) {
    Transform& t = NewTransform();
    Calls calls;
    Sequence s = MakeSequence();
    s.Append(MoveX(t, 1, 1))
        .AppendCallback([&] {
            calls.list.push_back("killing");
            s.Kill();
        })
        .Append(MoveY(t, 1, 1).OnUpdate(calls.Note("second update")).OnKill(calls.Note("second kill")))
        .OnComplete(calls.Note("complete"))
        .OnKill(calls.Note("sequence kill"));
    // The step goes to 1.5 s but the kill happens at 1 s, so the rest of the step is dropped: y,
    // otherwise due at 0.5, is not written. The sequence's OnKill runs before that of the pending
    // child.
    Step(1.5f);
    EXPECT_EQ(calls.list, (std::vector<std::string>{"killing", "sequence kill", "second kill"}));
    EXPECT_EQ(t.position().y, 0.0f);
    EXPECT_FALSE(s.IsActive());
    Step(1.0f);
    EXPECT_EQ(calls.list.size(), 3u);

    // The same from a child's completion, mid-step.
    Sequence s2 = MakeSequence();
    s2.Append(MoveX(t, 5, 1).OnComplete([&] { s2.Kill(); })).Append(MoveZ(t, 1, 1));
    Step(1.5f);
    EXPECT_EQ(t.position().x, 5.0f);
    EXPECT_EQ(t.position().z, 0.0f);
    EXPECT_FALSE(s2.IsActive());
}

TEST_F(TweenTest, ASequencePlaysOnWhenOneChildsTargetIsTornDown) {
    GameObject& doomed = scene.CreateObject("Doomed");
    Transform& survivor = NewTransform("Survivor");
    Calls calls;
    Sequence s = MakeSequence();
    // The other children keep their places when the doomed one is torn down. The 3.1 s of frames
    // outlast the 2 s timeline, and neither callback of the doomed child runs.
    s.Append(MoveX(doomed.transform(), 1, 1).OnComplete(calls.Note("doomed done")).OnKill(calls.Note("doomed kill")))
        .Join(MoveX(survivor, 1, 1))
        .Append(MoveY(survivor, 1, 1))
        .OnComplete(calls.Note("complete"));
    Frames(1, 0.1f);
    scene.Destroy(doomed);
    Frames(30, 0.1f);
    ExpectNear(survivor.position(), {1, 1, 0});
    EXPECT_EQ(calls.list, (std::vector<std::string>{"complete"}));
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenTest, SequenceBuildingRefusesWhatItCannotPlay) {
    Transform& t = NewTransform();
    Sequence started = MakeSequence();
    started.AppendInterval(5.0f);
    Tween running = MoveX(t, 1, 5);
    Sequence owner = MakeSequence();
    Tween owned = MoveY(t, 1, 1);
    owner.Append(owned);
    Tween dead = MoveZ(t, 1, 1);
    dead.Kill();
    Tween waiting = MoveZ(t, 1, 1).SetDelay(1.0f);  // its delay is running: it is under way
    // This step starts the free tweens and the sequences; without it the cases about started
    // tweens and the started sequence would find nothing to refuse.
    Step(0.1f);

    struct Case {
        const char* name;
        std::function<void(Sequence&)> act;
        const char* warning;
    };
    const std::vector<Case> cases = {
        {"started tween", [&](Sequence& s) { s.Append(running); },
         "Tween not added: it has already started, or is a delayed call"},
        {"owned tween", [&](Sequence& s) { s.Join(owned); }, "Tween not added: it already belongs to a sequence"},
        {"prepended waiting tween", [&](Sequence& s) { s.Prepend(waiting); },
         "Tween not added: it has already started, or is a delayed call"},
        {"dead tween", [&](Sequence& s) { s.Append(dead); }, "Append ignored: the tween to add is no longer active"},
        {"itself", [&](Sequence& s) { s.Append(s); }, "Tween not added: a sequence cannot contain itself"},
        {"negative interval", [&](Sequence& s) { s.AppendInterval(-1.0f); },
         "AppendInterval ignored: -1 is not a length of time"},
        {"started sequence", [&](Sequence&) { started.Append(MoveX(t, 2, 1)); },
         "Append ignored: the sequence has already started"},
    };
    for (const Case& c : cases) {
        Sequence s = MakeSequence();
        // One second of content gives a refused call something to disturb: the duration must still
        // read 1 afterwards.
        s.AppendInterval(1.0f);
        LogCapture log;
        c.act(s);
        EXPECT_TRUE(log.Contains(LogLevel::Warning, c.warning)) << c.name;
        EXPECT_FLOAT_EQ(s.Duration(), 1.0f) << c.name;
        EXPECT_FLOAT_EQ(started.Duration(), 5.0f) << c.name;
    }
    EXPECT_TRUE(running.IsPlaying());

    // A child that loops for ever plays once.
    LogCapture log;
    Sequence s = MakeSequence();
    s.Append(MoveX(t, 1, 1).SetLoops(-1));
    EXPECT_TRUE(log.Contains(LogLevel::Warning, "A tween with infinite loops plays its loop once inside a sequence"));
    EXPECT_FLOAT_EQ(s.Duration(), 1.0f);
}

TEST_F(TweenTest, SequencesWithATargetDieByTargetAndWithIt) {
    GameObject& g = scene.CreateObject("G");
    Transform& t = g.transform();
    Calls calls;
    Sequence s = MakeSequence();
    s.Append(DOScale(t, 0.9f, 0.1f)).Append(DOScale(t, 1.07f, 0.1f)).Append(DOScale(t, 1.0f, 0.07f)).SetTarget(t);
    s.OnKill(calls.Note("killed"));
    Step(0.05f);
    EXPECT_TRUE(IsTweening(t));
    // The count is 1: the sequence answers for its target, and its scale children are not counted
    // separately although they work on the same transform.
    EXPECT_EQ(DOKill(t), 1);
    EXPECT_EQ(calls.list, (std::vector<std::string>{"killed"}));

    // Bound to the object: when it goes, the sequence goes silently.
    Sequence bound = MakeSequence();
    bound.AppendInterval(5.0f).AppendCallback([] { ADD_FAILURE() << "ran after its target died"; }).SetTarget(g);
    bound.OnKill([] { ADD_FAILURE() << "OnKill after the target died"; });
    scene.Destroy(g);
    Frames(2, 0.1f);
    EXPECT_FALSE(bound.IsActive());
}

TEST_F(TweenTest, RestartingASequenceReplaysItsCallbacks) {
    Transform& t = NewTransform();
    Calls calls;
    Sequence s = MakeSequence();
    s.AppendCallback(calls.Note("begin")).Append(MoveX(t, 1, 1)).SetAutoKill(false);
    Step(1.0f);
    EXPECT_TRUE(s.IsComplete());
    s.Restart();
    EXPECT_EQ(t.position().x, 0.0f);
    Step(0.5f);
    EXPECT_EQ(calls.Count("begin"), 2);
    EXPECT_NEAR(t.position().x, 0.5f, 1e-5f);
    s.Goto(0.25f);
    EXPECT_NEAR(t.position().x, 0.25f, 1e-5f);
    EXPECT_FALSE(s.IsPlaying());
}
