/*
 * Exercises the engine's core helpers: seeded random numbers, ISO 8601 dates, the clock, events,
 * log capture and rotation maths. Random and Clock are called through static functions and keep
 * state between calls, so a test seeds the generator before comparing sequences and hands the
 * clock back to the system when done. The event and log tests work on local objects, whose scopes
 * decide when a listener or a capture ends. Rotations are compared by angle or by the vector they
 * turn, within a tolerance, except where an exact result is part of the contract.
 */
#include <gtest/gtest.h>

#include <set>

#include "core/clock.h"
#include "core/event.h"
#include "core/log.h"
#include "core/math.h"
#include "core/random.h"

using namespace eng;

TEST(Random, SameSeedSameSequenceAndRangesHold) {
    Random::InitState(42);
    std::vector<int> a;
    for (int i = 0; i < 100; ++i) a.push_back(Random::Range(0, 10));
    // Seeding again with the same number must restart the sequence, so these hundred draws repeat
    // the first hundred.
    Random::InitState(42);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(a[i], Random::Range(0, 10));

    std::set<int> seen;
    // The integer range excludes its upper bound. With 2000 draws over 7 values a missing one is
    // practically impossible, and the fixed seed makes each run draw the same numbers.
    for (int i = 0; i < 2000; ++i) {
        const int v = Random::Range(-3, 4);
        ASSERT_GE(v, -3);
        ASSERT_LT(v, 4);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 7u);  // every value of [-3, 4) comes up
    // An empty or reversed range returns its first argument instead of failing.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);

    for (int i = 0; i < 2000; ++i) {
        // Float arguments select the other overload, where the upper bound itself is allowed,
        // hence the LE below.
        const float f = Random::Range(2.0f, 3.0f);
        ASSERT_GE(f, 2.0f);
        ASSERT_LE(f, 3.0f);
        ASSERT_LE(glm::length(Random::InsideUnitSphere()), 1.0f + 1e-6f);
        ASSERT_NEAR(glm::length(Random::Rotation()), 1.0f, 1e-5f);
    }
}

TEST(DateTime, IsoTextFollowsTheFractionAndOffsetRules) {
    struct Case {
        DateTime t;
        const char* text;
    };
    // The seventh argument counts ten-millionths of a second and the eighth is the offset in
    // minutes. So 1'230'000 is written .123 with its trailing zeros dropped, a zero fraction is
    // left out, and -150 becomes -02:30.
    const Case cases[] = {
        {DateTime::FromCivil(2026, 12, 22, 21, 42, 26, 0, 60), "2026-12-22T21:42:26+01:00"},
        {DateTime::FromCivil(2026, 1, 2, 3, 4, 5, 1'230'000, -150), "2026-01-02T03:04:05.123-02:30"},
        {DateTime::FromCivil(2000, 2, 29, 0, 0, 0, 1, 0), "2000-02-29T00:00:00.0000001+00:00"},
        {DateTime::FromCivil(1999, 12, 31, 23, 59, 59, 9'999'999, 330), "1999-12-31T23:59:59.9999999+05:30"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.t.ToIso8601(), c.text);
        const auto back = DateTime::ParseIso8601(c.text);
        ASSERT_TRUE(back.has_value()) << c.text;
        EXPECT_EQ(*back, c.t) << c.text;
    }
    // In turn: no text, a thirteenth month, a space in place of the T, an offset cut short, and no
    // date at all.
    for (const char* bad : {"", "2026-13-01T00:00:00", "2026-01-01 00:00:00", "2026-01-01T00:00:00+1", "garbage"})
        EXPECT_FALSE(DateTime::ParseIso8601(bad).has_value()) << bad;
}

TEST(Clock, ManualClockAdvancesAndUnixTimeFollowsTheOffset) {
    const DateTime start = DateTime::FromCivil(2026, 12, 22, 10, 0, 0, 0, 120);
    Clock::SetManual(start);
    EXPECT_EQ(Clock::Now(), start);
    // 10:00 at +02:00 is 08:00 UTC.
    EXPECT_EQ(Clock::UnixTimeMilliseconds(), DateTime::FromCivil(2026, 12, 22, 8, 0, 0).ToUnixMilliseconds());
    // Advance takes seconds, fractions included; a manual clock otherwise stands still.
    Clock::Advance(90.5);
    EXPECT_DOUBLE_EQ(Clock::Now().SecondsSince(start), 90.5);
    EXPECT_EQ(DateTime::FromCivil(1970, 1, 1).ToUnixMilliseconds(), 0);
    Clock::UseSystemClock();
    EXPECT_GT(Clock::UnixTimeMilliseconds(), DateTime::FromCivil(2020, 1, 1).ToUnixMilliseconds());
}

TEST(Event, OrderDisconnectAndChangesDuringInvoke) {
    Event<int> ev;
    std::vector<std::string> calls;
    // Declared outside the listener that fills it, so the connection made during the call survives
    // that listener's return.
    ScopedConnection late;
    auto a = ev.Connect([&](int v) { calls.push_back("a" + std::to_string(v)); });
    // Exists before it is assigned, so that its own listener can capture it by reference and
    // disconnect itself while running.
    ScopedConnection b;
    b = ev.Connect([&](int v) {
        calls.push_back("b" + std::to_string(v));
        late = ev.Connect([&](int w) { calls.push_back("late" + std::to_string(w)); });
        b.Disconnect();
    });
    {
        auto c = ev.Connect([&](int v) { calls.push_back("c" + std::to_string(v)); });
        ev.Invoke(1);
    }
    ev.Invoke(2);
    // In the first call b adds late and removes itself, yet c still runs and late waits. The end
    // of the block then disconnects c, which leaves a and late for the second call.
    EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1", "c1", "a2", "late2"}));
    EXPECT_EQ(ev.ListenerCount(), 2u);
}

namespace {
// A listener that counts the copies made of it, and a listener that adds many more while it
// runs (the list grows under the call).
struct CountsCopies {
    // Both counters belong to the test, so all copies and moved instances add to the same numbers.
    int* copies;
    int* calls;
    CountsCopies(int* c, int* k) : copies(c), calls(k) {}
    CountsCopies(const CountsCopies& o) : copies(o.copies), calls(o.calls) { ++*copies; }
    // Moves are left uncounted, since relocating a listener when the list grows is allowed. Being
    // noexcept lets standard containers move the object instead of copying it.
    CountsCopies(CountsCopies&& o) noexcept = default;
    void operator()() const { ++*calls; }
};
}  // namespace

TEST(Event, InvokeCallsListenersWithoutCopyingThemEvenAsTheListGrows) {
    Event<> ev;
    int copies = 0, calls = 0, added = 0;
    ev.ConnectForever(CountsCopies(&copies, &calls));
    // Keeps the new connections alive; a ScopedConnection dropped inside the loop would disconnect
    // its listener at once.
    std::vector<ScopedConnection> more;
    const std::string big(64, 'x');  // a capture too big for the small-function buffer
    auto grows = ev.Connect([&, big] {
        for (int i = 0; i < 100; ++i) more.push_back(ev.Connect([&added] { ++added; }));
        EXPECT_EQ(big.size(), 64u);  // its captures still live after the list moved
    });
    // Connecting may copy the listener while storing it, so the baseline is taken afterwards and
    // covers the calls alone.
    const int copiesAfterConnect = copies;
    ev.Invoke();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(added, 0);  // connected during the call: from the next one on
    EXPECT_EQ(copies, copiesAfterConnect);
    // Without this the second call would connect another hundred listeners.
    grows.Disconnect();
    ev.Invoke();
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(added, 100);
    EXPECT_EQ(copies, copiesAfterConnect);
}

TEST(Event, ConnectionOutlivingItsEventIsHarmless) {
    ScopedConnection c;
    {
        Event<> ev;
        c = ev.Connect([] {});
        EXPECT_TRUE(c.Connected());
    }
    EXPECT_FALSE(c.Connected());
    c.Disconnect();
}

TEST(Log, CaptureSeesExactTextAndLevel) {
    LogCapture capture;
    Log::Warning("A singleton can only be instantiated once!");
    Log::Errorf("There isn't currency item : {} on the currency manager component", "Gem");
    EXPECT_TRUE(capture.Contains(LogLevel::Warning, "A singleton can only be instantiated once!"));
    EXPECT_TRUE(capture.Contains(LogLevel::Error, "There isn't currency item : Gem on the currency manager component"));
    // The text is there, but as a warning: level and text must match in the same entry.
    EXPECT_FALSE(capture.Contains(LogLevel::Error, "A singleton"));
}

TEST(Math, LookRotationAndEulerRoundTrip) {
    const quat q = LookRotation({1, 0, 0});
    const vec3 f = q * axis::forward;
    EXPECT_NEAR(f.x, 1.0f, 1e-5f);
    EXPECT_NEAR(f.z, 0.0f, 1e-5f);
    // All three angles stay well below 90 degrees, so the same triple can be expected back; in
    // general several Euler triples describe one rotation.
    const vec3 e{30, 45, 60};
    const vec3 back = ToEulerDegrees(EulerDegrees(e));
    EXPECT_NEAR(back.x, 30, 1e-3);
    EXPECT_NEAR(back.y, 45, 1e-3);
    EXPECT_NEAR(back.z, 60, 1e-3);
}

TEST(Math, FromToRotationTurnsOneDirectionOntoTheOther) {
    struct Case {
        vec3 from, to;
    };
    // Inputs need not be unit length. For opposite vectors the cross product is zero and leaves
    // the axis open, so the checks below accept any half turn that lands on the target.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}},        // a right angle
        {{0, 0, 2}, {0, 0, 5}},        // the same direction, any length: nothing to do
        {{1, 0, 0}, {-1, 0, 0}},       // opposite: half a circle
        {{0, 3, 0}, {0, -1, 0}},       // opposite along up
        {{1, 2, 3}, {-3, 0.5f, 1}},    // anything
        {{1, 0, 0}, {1, 0.0001f, 0}},  // a hair apart
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << "," << c.from.z << " -> " << c.to.x << ","
                                        << c.to.y << "," << c.to.z);
        const quat q = FromToRotation(c.from, c.to);
        EXPECT_NEAR(glm::length(q), 1.0f, 1e-5f);
        const vec3 turned = q * glm::normalize(c.from);
        const vec3 want = glm::normalize(c.to);
        EXPECT_NEAR(glm::length(turned - want), 0.0f, 1e-5f);
        // The shortest way: the angle turned is the angle between them.
        const float between = glm::degrees(std::acos(std::clamp(glm::dot(glm::normalize(c.from), want), -1.0f, 1.0f)));
        // The tolerance allows for the float acos above: the last case is about 0.0057 degrees
        // apart, but its dot product rounds to 1 and gives 0.
        EXPECT_NEAR(AngleBetween(kIdentity, q), between, 0.05f);
    }
    // A zero vector has no direction, so the answer is exactly the identity, not NaN.
    EXPECT_EQ(FromToRotation({0, 0, 0}, {1, 0, 0}), kIdentity);
    EXPECT_EQ(FromToRotation({1, 0, 0}, {0, 0, 0}), kIdentity);
}

TEST(Math, RotateTowardsStepsTheShortestWayAndLandsExactly) {
    const quat from = EulerDegrees({0, 10, 0});
    const quat to = EulerDegrees({0, 100, 0});
    struct Case {
        float step, expectYaw;
    };
    // Steps are in degrees, from yaw 10 towards yaw 100. A step of 30 gives 40, zero or negative
    // steps stay at 10, and 500 stops at 100 without overshooting.
    for (const Case c : {Case{30, 40}, Case{0, 10}, Case{-5, 10}, Case{89.9f, 99.9f}, Case{90, 100}, Case{500, 100}}) {
        SCOPED_TRACE(c.step);
        const quat q = RotateTowards(from, to, c.step);
        EXPECT_NEAR(AngleBetween(q, EulerDegrees({0, c.expectYaw, 0})), 0.0f, 0.02f);
    }
    EXPECT_EQ(RotateTowards(from, to, 90.0f), to) << "arrives on the target itself";
    // q and -q are the same rotation: no long way round.
    EXPECT_NEAR(AngleBetween(from, -from), 0.0f, 1e-4f);
    EXPECT_NEAR(AngleBetween(RotateTowards(from, -to, 30.0f), EulerDegrees({0, 40, 0})), 0.0f, 0.02f);
    // Small angles keep their size (an acos of a dot near 1 rounds them away).
    const quat near = EulerDegrees({0, 10.05f, 0});
    EXPECT_NEAR(AngleBetween(from, near), 0.05f, 0.002f);
    EXPECT_NEAR(AngleBetween(from, RotateTowards(from, near, 0.01f)), 0.01f, 0.002f);
}
