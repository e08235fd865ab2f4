/*
 * Checks the animation controller and its player: loading and refusing JSON, transitions and
 * cross-fades, triggers, damped floats, clip events, logging, and the poses that curves and motion
 * give an object. Most tests use a fixture that builds a scene with one object carrying an
 * Animator and a recording Handler, load a small controller written inline, then step time by hand
 * and compare states, times and positions. Steps are mostly binary fractions of a second such as
 * 0.125, so sums of them are exact and a state change can be pinned to one particular step.
 */
#include <gtest/gtest.h>

#include "anim/animator.h"
#include "app/app.h"
#include "core/log.h"
#include "core/time.h"
#include "scene/scene.h"

using namespace eng;

namespace {

// MENAGERIE_ASSETS_DIR must be defined by the build as a string literal; the sample controllers
// are read from its anim folder.
std::string AssetPath(const char* name) {
    std::string path = MENAGERIE_ASSETS_DIR;
    path.append("/anim/").append(name);
    return path;
}

// Handles the events it is told to, noting each call with the animator's time.
struct Handler : Component {
    explicit Handler(std::vector<std::string> names = {}) : handles(std::move(names)) {}
    std::vector<std::string> handles;
    std::vector<std::string> heard;
    std::vector<float> at;
    // The call is noted before the answer is worked out, so heard also holds events this handler
    // declines. The times in at match heard one for one only when an Animator sits on the same
    // object; on a child without one, at stays empty.
    bool OnAnimationEvent(std::string_view handler) override {
        heard.emplace_back(handler);
        if (auto* a = GetComponent<Animator>()) at.push_back(a->normalizedTime());
        return std::find(handles.begin(), handles.end(), handler) != handles.end();
    }
};

// Event and exit times are fractions of the clip, not seconds: HitTarget at 0.5 of the 2 s Attack
// comes after 1 s. A step of 0.125 s therefore advances Idle by 0.125, Walk by 0.25 and Attack by
// 0.0625. The tests below depend on these lengths, so changing one shifts their expected numbers.
constexpr const char* kCombat = R"({
  "parameters": [
    {"name": "walk", "type": "bool"}, {"name": "attack", "type": "trigger"},
    {"name": "die", "type": "trigger"}, {"name": "combo", "type": "int", "default": 1},
    {"name": "speed", "type": "float", "default": 0.5}
  ],
  "defaultState": "Idle",
  "states": [
    {"name": "Idle", "length": 1.0, "loop": true, "events": [{"time": 0.5, "handler": "Step"}]},
    {"name": "Walk", "length": 0.5, "loop": true},
    {"name": "Attack", "length": 2.0, "loop": false, "events": [{"time": 0.5, "handler": "HitTarget"}]},
    {"name": "Dead", "length": 1.0, "loop": false},
    {"name": "Fast", "length": 1.0, "speed": 2.0}
  ],
  "transitions": [
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walk"}]},
    {"from": "Walk", "to": "Idle", "conditions": [{"parameter": "walk", "mode": "ifNot"}], "duration": 0.25},
    {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "attack"}, {"parameter": "combo", "mode": "greater", "threshold": 0}]},
    {"from": "Attack", "to": "Idle", "exitTime": 1.0},
    {"from": "Walk", "to": "Fast", "exitTime": 0.75, "conditions": [{"parameter": "speed", "mode": "greater", "threshold": 0.9}]},
    {"from": "Any State", "to": "Dead", "conditions": [{"parameter": "die"}]}
  ]
})";

struct AnimatorTest : ::testing::Test {
    AnimatorTest() { Time::Reset(); }
    // Declaration order matters: members are built from top to bottom, and app, object, handler
    // and animator each need the ones above them. Destruction runs the other way, so the scene
    // goes last.
    Scene scene{"Anim"};
    App app{scene};
    GameObject& object = scene.CreateObject("Monster");
    Handler& handler = object.AddComponent<Handler>(std::vector<std::string>{"HitTarget", "Step"});
    Animator& animator = object.AddComponent<Animator>();

    void Use(const char* json, const char* name = "combat.controller.json") {
        animator.controller = AnimatorController::FromJson(json, name);
        // A fatal assertion in a helper leaves the helper only; the calling test carries on after
        // a failure here.
        ASSERT_NE(animator.controller, nullptr);
    }
    void Run(float seconds, float dt = 0.125f) {
        // The small slack keeps rounding from adding a step: Run(1.875f) makes 15 steps of 0.125.
        // A length that is not a multiple of dt is overshot, so Run(0.3f) would make 3 steps,
        // 0.375 s.
        for (float t = 0; t < seconds - 1e-6f; t += dt) animator.Step(dt);
    }
};

}  // namespace

TEST(AnimatorController, SampleControllersLoadClean) {
    for (const char* name : {"monster.controller.json", "avatar.controller.json"}) {
        LogCapture log;
        const auto c = AnimatorController::LoadFile(AssetPath(name));
        ASSERT_NE(c, nullptr) << name;
        // The streamed text is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(c->problems().empty()) << name << ": " << c->problems().front();
        EXPECT_TRUE(log.Lines().empty()) << name;
    }
    const auto monster = AnimatorController::LoadFile(AssetPath("monster.controller.json"));
    EXPECT_EQ(monster->states()[monster->defaultState()].name, "Idle");
    EXPECT_GE(monster->FindParameter("attack"), 0);
    // Lookup by hash and by name must give the same index, since game code may use either.
    EXPECT_EQ(monster->FindParameter(Animator::StringToHash("walk")), monster->FindParameter("walk"));
    const auto& attack = monster->states()[monster->FindState("Attack")];
    // Fatal on purpose: the next line indexes the first event.
    ASSERT_EQ(attack.events.size(), 1u);
    EXPECT_EQ(attack.events[0].handler, "HitTarget");
}

TEST(AnimatorController, BrokenDocumentsAreRefusedNamingTheField) {
    // Every row holds a single defect that makes the whole document unusable, paired with the
    // start of the message that must name the offending field. Milder defects, which cost just one
    // transition, event or key, belong to the tests on flawed documents.
    const struct {
        const char* json;
        const char* message;
    } cases[] = {
        {"[", "not valid JSON"},
        {R"({"states": []})", "the controller has no states"},
        {R"({"states": [{"length": 1}]})", "states[0] has no \"name\""},
        {R"({"states": [{"name": "A"}, {"name": "A"}]})", "states[1]: the name \"A\" is taken"},
        {R"({"states": [{"name": "A", "length": "long"}]})", "the state \"A\".length must be a number"},
        {R"({"states": [{"name": "A", "loop": 1}]})", "the state \"A\".loop must be true or false"},
        {R"({"states": [{"name": "A"}], "defaultState": "B"})", "defaultState names the unknown state \"B\""},
        {R"({"states": [{"name": "A"}], "parameters": [{"name": "p", "type": "colour"}]})",
         "parameters[0].type \"colour\" is not float, int, bool or trigger"},
        {R"({"states": [{"name": "A"}], "parameters": [{"name": "p", "type": "bool"}, {"name": "p", "type": "int"}]})",
         "parameters[1]: the parameter \"p\" is declared twice"},
        {R"({"states": [{"name": "A"}], "transitions": [{"to": "A"}]})", "transitions[0] has no \"from\""},
        {R"({"states": [{"name": "A", "curves": []}]})", "the state \"A\".curves must be an object"},
        {R"({"states": [{"name": "A", "curves": {"position": [{"time": 0, "value": [0, 1]}]}}]})",
         "the state \"A\" position[0].value must be three numbers"},
        {R"({"states": [{"name": "A", "motion": {"bob": "high"}}]})", "the state \"A\" motion.bob must be a number"},
    };
    for (const auto& c : cases) {
        // A fresh capture per row, so a message logged for an earlier document cannot satisfy a
        // later one.
        LogCapture log;
        EXPECT_EQ(AnimatorController::FromJson(c.json, "bad.controller.json"), nullptr) << c.json;
        // When this fails the log may well be empty, so the text tests for that before taking the
        // first line.
        EXPECT_TRUE(
            log.Contains(LogLevel::Error, std::string("AnimatorController : bad.controller.json: ") + c.message))
            << c.json << (log.Lines().empty() ? "" : " logged: " + log.Lines()[0].text);
    }
}

TEST_F(AnimatorTest, FlawedTransitionsAreLeftOutAndLoggedOnceNamingObjectAndAsset) {
    // Six problems in all: the late event, transitions 0 to 3, which are dropped, and the misspelt
    // field of transition 4. That last one loses just the field, so it is the one transition left.
    const char* flawed = R"({
      "parameters": [{"name": "walk", "type": "bool"}, {"name": "hp", "type": "float"}],
      "states": [{"name": "Idle", "events": [{"time": 1.5, "handler": "Late"}]}, {"name": "Walk"}],
      "transitions": [
        {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "wlak"}]},
        {"from": "Idle", "to": "Run", "conditions": [{"parameter": "walk"}]},
        {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "hp", "mode": "if"}]},
        {"from": "Idle", "to": "Walk"},
        {"from": "Idle", "to": "Walk", "exitTme": 0.5, "conditions": [{"parameter": "walk"}]}
      ]
    })";
    LogCapture log;
    auto c = AnimatorController::FromJson(flawed, "flawed.controller.json");
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(log.Lines().empty());  // the asset alone is not reported: its users are
    EXPECT_EQ(c->transitions().size(), 1u);
    ASSERT_EQ(c->problems().size(), 6u);
    animator.controller = c;
    // The first step of an animator using the asset is what reports the problems, under the
    // object's path; the second step further down must add nothing to the six lines.
    animator.Step(0.1f);
    const std::string who = "Animator : /Monster uses \"flawed.controller.json\": ";
    EXPECT_TRUE(log.Contains(who + "the state \"Idle\" events[0] is at time 1.5, outside 0..1; the event is left out"));
    EXPECT_TRUE(log.Contains(
        who + "the transition 0 (Idle -> Walk) names the unknown parameter \"wlak\"; the transition is left out"));
    EXPECT_TRUE(log.Contains(who + "the transition 1 (Idle -> Run) names the unknown state \"Run\""));
    EXPECT_TRUE(log.Contains(who + "the transition 2 (Idle -> Walk) tests the float \"hp\" with \"if\""));
    EXPECT_TRUE(log.Contains(who + "the transition 3 (Idle -> Walk) has neither a condition nor an exit time"));
    EXPECT_TRUE(log.Contains(who + "the transition 4 (Idle -> Walk) has the unknown field \"exitTme\"; it is ignored"));
    EXPECT_EQ(log.Lines().size(), 6u);
    animator.Step(0.1f);
    EXPECT_EQ(log.Lines().size(), 6u);
    // The misspelt exit time was ignored, so the surviving transition hangs on its condition alone
    // and fires on the next step.
    animator.SetBool("walk", true);
    animator.Step(0.1f);
    EXPECT_EQ(animator.currentStateName(), "Walk");  // the one sound transition works
}

TEST_F(AnimatorTest, ConditionsMoveBetweenStatesAndCrossFadesTakeTheirDuration) {
    Use(kCombat);
    EXPECT_EQ(animator.currentStateName(), "Idle");
    animator.Step(0.125f);
    EXPECT_EQ(animator.currentStateName(), "Idle");
    animator.SetBool("walk", true);
    animator.Step(0.125f);
    EXPECT_EQ(animator.currentStateName(), "Walk");  // no duration: at once
    EXPECT_FALSE(animator.IsInTransition());

    animator.SetBool("walk", false);
    // This step only starts the fade. The next two, of 0.125 s each, fill its 0.25 s, and Walk
    // remains the current state until then.
    animator.Step(0.125f);
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_EQ(animator.currentStateName(), "Walk");
    EXPECT_EQ(animator.nextStateName(), "Idle");
    animator.Step(0.125f);
    EXPECT_TRUE(animator.IsInTransition());
    animator.Step(0.125f);  // 0.25 s of fade done
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_EQ(animator.currentStateName(), "Idle");
    EXPECT_NEAR(animator.normalizedTime(), 0.25f, 1e-5f);  // Idle played during the fade

    // Int and float conditions.
    animator.SetInteger("combo", 0);
    // With combo at 0 the test "greater than 0" fails, and both conditions must hold, so the
    // trigger stays set. Raising combo to 2 lets the same trigger through without setting it
    // again.
    animator.SetTrigger("attack");
    animator.Step(0.125f);
    EXPECT_EQ(animator.currentStateName(), "Idle");
    animator.SetInteger("combo", 2);
    animator.Step(0.125f);
    EXPECT_EQ(animator.currentStateName(), "Attack");
}

TEST_F(AnimatorTest, ExitTimeWaitsForTheClipAndOnALoopForTheNextPassOfThatTime) {
    Use(kCombat);
    animator.SetTrigger("attack");
    animator.Step(0.125f);
    ASSERT_EQ(animator.currentStateName(), "Attack");
    // The step that entered Attack left it at time 0, so 15 steps give 1.875 / 2 = 0.9375. One
    // more reaches 1.0 and takes the exit.
    Run(1.875f);  // Attack is 2 s long; exit time 1
    EXPECT_EQ(animator.currentStateName(), "Attack");
    EXPECT_NEAR(animator.normalizedTime(), 0.9375f, 1e-5f);
    animator.Step(0.125f);
    EXPECT_EQ(animator.currentStateName(), "Idle");

    // Walk loops every 0.5 s; Walk -> Fast at exit time 0.75 when speed > 0.9.
    animator.SetBool("walk", true);
    animator.Step(0.125f);
    ASSERT_EQ(animator.currentStateName(), "Walk");
    Run(0.5f);  // normalised 1.0: past 0.75 with the condition false
    // The default speed of 0.5 is below the 0.9 threshold, so the pass at 0.75 went unused. A Walk
    // step adds 0.125 / 0.5 = 0.25, which makes the next chance the third step from here.
    animator.SetFloat("speed", 1.0f);
    animator.Step(0.125f);  // 1.25: the condition holds but 1.75 has not come yet
    EXPECT_EQ(animator.currentStateName(), "Walk");
    animator.Step(0.125f);  // 1.5
    EXPECT_EQ(animator.currentStateName(), "Walk");
    animator.Step(0.125f);  // 1.75
    EXPECT_EQ(animator.currentStateName(), "Fast");
}

TEST_F(AnimatorTest, AnyStateTransitionsComeFirstAndDoNotRestartTheirOwnState) {
    Use(kCombat);
    animator.SetBool("walk", true);
    animator.SetTrigger("die");
    // Both Idle -> Walk and Any State -> Dead are open on this step, so the result shows which is
    // tried first.
    animator.Step(0.125f);
    EXPECT_EQ(animator.currentStateName(), "Dead");  // before Idle -> Walk
    EXPECT_FALSE(animator.IsTriggerSet("die"));
    animator.Step(0.125f);
    animator.SetTrigger("die");
    animator.Step(0.125f);
    EXPECT_EQ(animator.currentStateName(), "Dead");
    // Two steps of 0.125 s since Dead was entered, in a 1 s clip; a restart would have put the
    // time back to 0.
    EXPECT_NEAR(animator.normalizedTime(), 0.25f, 1e-5f);  // kept playing, not restarted
    EXPECT_TRUE(animator.IsTriggerSet("die"));             // unused, so not consumed
}

TEST_F(AnimatorTest, TriggersWaitUntilATransitionUsesThemAndResetClearsThem) {
    Use(kCombat);
    animator.SetBool("walk", true);
    animator.Step(0.125f);
    animator.SetTrigger("attack");  // Walk has no way to Attack
    animator.Step(0.125f);
    EXPECT_EQ(animator.currentStateName(), "Walk");
    EXPECT_TRUE(animator.IsTriggerSet("attack"));
    animator.SetBool("walk", false);
    // Three steps: one starts the fade and two complete it. The attack trigger is still set at the
    // end, yet the step that finishes a fade does not take another transition, so Idle is seen
    // first.
    Run(0.375f);  // fade back to Idle
    ASSERT_EQ(animator.currentStateName(), "Idle");
    animator.Step(0.125f);
    EXPECT_EQ(animator.currentStateName(), "Attack");  // the waiting trigger fires once
    EXPECT_FALSE(animator.IsTriggerSet("attack"));
    // Sixteen steps play the 2 s Attack to its exit. The seventeenth gives a trigger that had
    // wrongly stayed set the chance to start Attack again.
    Run(2.125f);
    EXPECT_EQ(animator.currentStateName(), "Idle");  // and not again

    animator.SetTrigger("attack");
    animator.ResetTrigger("attack");
    animator.Step(0.125f);
    EXPECT_EQ(animator.currentStateName(), "Idle");
}

TEST_F(AnimatorTest, DampedFloatsApproachTheirTargetWithoutOvershoot) {
    Use(kCombat);
    animator.SetFloat("speed", 0.0f);
    float previous = 0.0f;
    float afterDampTime = 0.0f;
    for (int i = 1; i <= 60; ++i) {
        // The target is passed again on each call, with the damping time and the time elapsed, as
        // PlayerMovement::FixedUpdate does with its two speeds. The value must climb without
        // falling back or passing 1.
        animator.SetFloat("speed", 1.0f, 0.1f, 1.0f / 60.0f);
        const float v = animator.GetFloat("speed");
        EXPECT_GE(v, previous);
        EXPECT_LE(v, 1.0f);
        previous = v;
        // Six steps of 1/60 s make 0.1 s, exactly one damping time. The bounds below are wide, so
        // they do not fix the exact curve; a plain exponential approach would give about 0.63.
        if (i == 6) afterDampTime = v;
    }
    EXPECT_GT(afterDampTime, 0.4f);  // well on its way after one damping time
    EXPECT_LT(afterDampTime, 0.9f);
    EXPECT_NEAR(previous, 1.0f, 1e-3f);  // there after a second
    animator.SetFloat("speed", -2.0f, 0.0f, 0.02f);
    EXPECT_EQ(animator.GetFloat("speed"), -2.0f);  // no damping time: at once
    // A zero time step must leave the value alone even though the target is far off, so a paused
    // frame cannot move a damped parameter.
    animator.SetFloat("speed", 5.0f, 0.1f, 0.0f);
    EXPECT_EQ(animator.GetFloat("speed"), -2.0f);  // no time passed: no change
    EXPECT_EQ(animator.GetInteger("combo"), 1);    // defaults from the asset
}

TEST_F(AnimatorTest, EventsFireOncePerLoopAtTheirTime) {
    Use(kCombat);
    // Normalised time keeps counting over the loops instead of wrapping, which is why the three
    // calls are noted at 0.5, 1.5 and 2.5.
    Run(3.0f);  // Idle: 1 s loop, event at 0.5
    ASSERT_EQ(handler.heard, (std::vector<std::string>{"Step", "Step", "Step"}));
    EXPECT_NEAR(handler.at[0], 0.5f, 1e-5f);
    EXPECT_NEAR(handler.at[1], 1.5f, 1e-5f);
    EXPECT_NEAR(handler.at[2], 2.5f, 1e-5f);
    // From 3.0 to 5.0 the clip passes 3.5 and 4.5, so the total goes from three to five; crossings
    // inside a long step are not merged.
    animator.Step(2.0f);  // one long step over two more loops: two calls
    EXPECT_EQ(handler.heard.size(), 5u);

    // A clip that does not loop fires once, however long it stays.
    handler.heard.clear();
    animator.Play("Dead");
    // The new controller has a single state and names no default, so the animator starts in Hit.
    // Its events lie on the two edges of the clip, at 0 and 1, and five seconds of running must
    // not repeat either.
    animator.controller = AnimatorController::FromJson(
        R"({"states": [{"name": "Hit", "loop": false, "events": [{"time": 0, "handler": "Step"}, {"time": 1, "handler": "HitTarget"}]}]})",
        "hit.controller.json");
    Run(5.0f);
    EXPECT_EQ(handler.heard, (std::vector<std::string>{"Step", "HitTarget"}));  // the start and the end both count
}

TEST_F(AnimatorTest, EveryComponentHearsEventsAndAnUnhandledOneIsLoggedOnce) {
    Use(kCombat);
    auto& second = object.AddComponent<Handler>();  // handles nothing
    LogCapture log;
    animator.SetTrigger("attack");
    Run(2.75f);  // Attack's HitTarget at 1.125 s, back in Idle at 2.125 s, its Step at 2.625 s
    // The first handler accepts both events, and the second still hears them: acceptance does not
    // stop delivery. One acceptance is also enough to keep the log empty.
    EXPECT_EQ(second.heard, (std::vector<std::string>{"HitTarget", "Step"}));
    EXPECT_TRUE(log.Lines().empty());

    // From here nobody accepts an event. Idle began at 2.125 s, so the next 3 s bring Step at
    // 3.625, 4.625 and 5.625: three more calls, five in all, but a single log line.
    handler.handles.clear();
    Run(3.0f);
    EXPECT_EQ(handler.heard.size(), 5u);
    EXPECT_EQ(log.Count("Animator : /Monster uses \"combat.controller.json\": no component handles the event \"Step\" "
                        "of the state \"Idle\""),
              1);
}

TEST_F(AnimatorTest, UnknownNamesAreLoggedOnceAndChangeNothing) {
    Use(kCombat);
    LogCapture log;
    // The same misspelling twice must give one line, so a bad name used on every frame cannot
    // flood the log.
    animator.SetTrigger("atack");
    animator.SetTrigger("atack");
    // The name exists but has the wrong type, which is reported apart from an unknown name.
    animator.SetFloat("walk", 1.0f);
    animator.Play("Flying");
    animator.SetBool(Animator::StringToHash("walk"), true);  // by id
    // An id that matches no parameter has no name to print, so the message shows the number after
    // a hash sign.
    animator.SetTrigger(12345);
    EXPECT_EQ(log.Count("Animator : /Monster uses \"combat.controller.json\", which has no parameter \"atack\" "
                        "(SetTrigger ignored)"),
              1);
    EXPECT_EQ(log.Count("whose parameter \"walk\" is a bool, not a float (SetFloat ignored)"), 1);
    EXPECT_EQ(log.Count("which has no state \"Flying\" (Play ignored)"), 1);
    EXPECT_EQ(log.Count("which has no parameter \"#12345\""), 1);
    EXPECT_TRUE(animator.GetBool("walk"));
    animator.Step(0.125f);
    EXPECT_EQ(animator.currentStateName(), "Walk");

    // An animator without a controller must accept calls quietly: the trigger and the step
    // together log one line.
    Animator& bare = scene.CreateObject("Bare").AddComponent<Animator>();
    bare.SetTrigger("attack");
    bare.Step(0.1f);
    EXPECT_EQ(log.Count("Animator : /Bare has no controller; nothing plays"), 1);
    EXPECT_EQ(bare.currentStateName(), "");
}

TEST_F(AnimatorTest, TheSystemStepsEnabledAnimatorsOnGameTime) {
    Use(kCombat);
    // Whole frames go through the app here, so the scaled game time reaches the animator. At scale
    // 0 a frame adds nothing, at 0.5 it adds 0.125, and while disabled nothing is added.
    app.Frame(0.25f);
    EXPECT_NEAR(animator.normalizedTime(), 0.25f, 1e-5f);
    Time::timeScale = 0.0f;
    app.Frame(0.25f);
    EXPECT_NEAR(animator.normalizedTime(), 0.25f, 1e-5f);
    Time::timeScale = 0.5f;
    app.Frame(0.25f);
    EXPECT_NEAR(animator.normalizedTime(), 0.375f, 1e-5f);
    Time::timeScale = 1.0f;
    animator.SetEnabled(false);
    app.Frame(0.25f);
    EXPECT_NEAR(animator.normalizedTime(), 0.375f, 1e-5f);
    animator.SetEnabled(true);
    animator.speed = 2.0f;
    // The animator's own speed multiplies the frame: 0.375 + 0.25 * 2 = 0.875. That passes 0.5 for
    // the first time, hence the single Step event.
    app.Frame(0.25f);
    EXPECT_NEAR(animator.normalizedTime(), 0.875f, 1e-5f);
    EXPECT_EQ(handler.heard, (std::vector<std::string>{"Step"}));
    EXPECT_EQ(AnimatorSystem::Of(scene).animatorCount(), 1u);
}

// --- Clips that move ---------------------------------------------------------------------------

namespace {

// Positions are offsets from the rest pose, with z pointing ahead: at half time the jump is 2 up
// and 1 forward. Idle has no curves and so stands for the rest pose. Jump can return to it at its
// end or on the land trigger, with a half-second fade either way.
constexpr const char* kMoves = R"({
  "parameters": [{"name": "jump", "type": "trigger"}, {"name": "walk", "type": "bool"}, {"name": "land", "type": "trigger"}],
  "states": [
    {"name": "Idle"},
    {"name": "Jump", "length": 1.0, "loop": false,
     "curves": {"position": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 2, 1]}, {"time": 1, "value": [0, 0, 0]}],
                "rotation": [{"time": 0.5, "value": [0, 0, 90]}]}},
    {"name": "Walk", "length": 1.0, "motion": {"bob": 0.2, "squash": 0.1}}
  ],
  "transitions": [
    {"from": "Idle", "to": "Jump", "conditions": [{"parameter": "jump"}]},
    {"from": "Jump", "to": "Idle", "exitTime": 1.0, "duration": 0.5},
    {"from": "Jump", "to": "Idle", "conditions": [{"parameter": "land"}], "duration": 0.5},
    {"from": "Idle", "to": "Walk", "conditions": [{"parameter": "walk"}]}
  ]
})";

// Compares component by component, so a failure tells which axis is off. It is reported at a line
// in this helper, not at the caller's.
void ExpectNear(const vec3& a, const vec3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

TEST_F(AnimatorTest, CurvesMoveTheObjectAboutItsRestPoseAlongItsFacing) {
    Use(kMoves, "moves.controller.json");
    Transform& t = object.transform();
    t.SetLocalPosition({3, 0, 0});
    t.SetLocalEulerAngles({0, 90, 0});  // facing +x
    animator.SetTrigger("jump");
    Run(0.125f);  // into the jump at once
    ASSERT_TRUE(animator.IsName("Jump"));
    Run(0.5f);  // mid-jump: 2 up and 1 ahead, where it faces, rolled a quarter turn
    // The clip's offset (0, 2, 1) is turned by the 90 degree facing, so its 1 ahead becomes +x: (3
    // + 1, 2, 0).
    ExpectNear(t.localPosition(), {4, 2, 0});
    // The roll is about the object's own forward axis, so forward is unchanged while up tips over
    // to horizontal.
    ExpectNear(t.forward(), {1, 0, 0});
    EXPECT_NEAR(glm::dot(t.up(), vec3(0, 1, 0)), 0.0f, 1e-3f);

    // Game code moves the object mid-clip: the rest pose goes along, the clip plays on about it.
    t.SetLocalPosition(t.localPosition() + vec3(0, 0, 5));
    // At 0.75 of the clip the offset is about half its peak. It lies in x and y only, so z shows
    // purely the 5 added by game code.
    Run(0.25f);
    EXPECT_NEAR(t.localPosition().z, 5.0f, 1e-3f);
    EXPECT_GT(t.localPosition().y, 0.5f);
    // The clip ends and fades into Idle, which holds still: the object comes back to rest.
    Run(1.0f);
    EXPECT_TRUE(animator.IsName("Idle"));
    // Two steps end the clip and four fill the 0.5 s fade, so the eight steps are enough. The rest
    // position keeps the move made in mid-clip: z is 5, not 0.
    ExpectNear(t.localPosition(), {3, 0, 5});
    ExpectNear(t.forward(), {1, 0, 0});
    ExpectNear(t.up(), {0, 1, 0});
}

TEST_F(AnimatorTest, ACrossFadeBlendsThePosesOfBothStates) {
    Use(kMoves, "moves.controller.json");
    Transform& t = object.transform();
    animator.Play("Jump", 0.5f);
    // A tiny step applies the pose almost without advancing the clip. The jump falls 2 in half a
    // second from here, so 0.0001 s costs about 0.0004 in height, inside the tolerance.
    animator.Step(1e-4f);
    EXPECT_NEAR(t.localPosition().y, 2.0f, 1e-3f);
    animator.SetTrigger("land");
    animator.Step(1e-4f);  // the half-second fade to Idle starts at the top
    ASSERT_TRUE(animator.IsInTransition());
    animator.Step(0.25f);
    // Half way: the jump, at 0.75 of its clip, stands 1 high; Idle at rest; half of each.
    EXPECT_NEAR(t.localPosition().y, 0.5f, 1e-3f);
    // Takes the fade to 0.55 s, past its half second, leaving Idle's pose alone.
    animator.Step(0.3f);
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_NEAR(t.localPosition().y, 0.0f, 1e-3f);
}

TEST_F(AnimatorTest, AWalkWithoutCurvesBobsAndSquashes) {
    Use(kMoves, "moves.controller.json");
    Transform& t = object.transform();
    animator.SetBool("walk", true);
    // The seeds lie outside the expected range of heights and scales, so the first sample replaces
    // them.
    float lowest = 1e9f, highest = -1e9f, tallest = 0.0f, flattest = 9.0f;
    // 64 steps of 1/32 s cover two loops of the 1 s clip, enough to meet both ends of the bob, 0
    // and 0.2, and of the squash, 1 - 0.1 and 1 + 0.1.
    for (int i = 0; i < 64; ++i) {
        animator.Step(1.0f / 32.0f);
        lowest = std::min(lowest, t.localPosition().y);
        highest = std::max(highest, t.localPosition().y);
        tallest = std::max(tallest, t.localScale().y);
        flattest = std::min(flattest, t.localScale().y);
        const vec3 s = t.localScale();
        // Stretching in y is paid for in x and z: at a y scale of 1.1 the product of the other two
        // must be about 0.909.
        EXPECT_NEAR(s.x * s.y * s.z, 1.0f, 1e-3f) << "squash keeps the volume";
    }
    EXPECT_NEAR(lowest, 0.0f, 1e-3f);
    EXPECT_NEAR(highest, 0.2f, 1e-3f);
    EXPECT_NEAR(tallest, 1.1f, 1e-3f);
    EXPECT_NEAR(flattest, 0.9f, 1e-3f);

    // Disabling has to take the clip's offset and scale off again, or the object would stay stuck
    // in mid-stride.
    animator.SetEnabled(false);  // back at rest
    ExpectNear(t.localPosition(), vec3(0.0f));
    ExpectNear(t.localScale(), vec3(1.0f));
}

TEST_F(AnimatorTest, ChildrenHearEventsTooAndTheMonsterAttackStillHitsAtHalfTime) {
    animator.controller = AnimatorController::LoadFile(AssetPath("monster.controller.json"));
    ASSERT_NE(animator.controller, nullptr);
    GameObject& model = scene.CreateObject("Model", &object.transform());
    Handler& weapon = model.AddComponent<Handler>(std::vector<std::string>{"HitTarget"});
    // With the object's own handler declining, the event counts as handled only if the child is
    // asked too; the empty log at the end depends on that.
    handler.handles.clear();
    LogCapture log;
    const vec3 rest = object.transform().localPosition();
    animator.SetTrigger("attack");
    float furthest = 0.0f;
    // Stops as soon as the weapon hears the hit, so the time checked below is that of the event.
    // The cap of 40 steps, 0.625 s, ends the loop if the event does not come.
    for (int i = 0; i < 40 && weapon.heard.empty(); ++i) {
        animator.Step(1.0f / 64.0f);
        // The largest distance is kept, because the object may already be on its way back when the
        // event fires.
        furthest = std::max(furthest, glm::distance(object.transform().localPosition(), rest));
    }
    ASSERT_EQ(weapon.heard, std::vector<std::string>{"HitTarget"});
    EXPECT_EQ(handler.heard, weapon.heard) << "the object's own components first, then its children";
    EXPECT_TRUE(animator.IsName("Attack"));
    EXPECT_NEAR(animator.normalizedTime(), 0.5f, 0.03f);
    EXPECT_GT(furthest, 0.3f) << "the attack lunges";
    EXPECT_TRUE(log.Lines().empty()) << log.Lines()[0].text;
}

TEST(AnimatorController, FlawedCurvesAndMotionAreLeftOutAsProblems) {
    LogCapture log;
    const auto c = AnimatorController::FromJson(R"({"states": [
        {"name": "A", "curves": {"position": [{"time": 1.5, "value": [0, 1, 0]}, {"time": 0.5, "value": [0, 2, 0]}],
                                 "colour": []},
         "motion": {"bob": -1, "squash": 2}}]})",
                                                "flawed.controller.json");
    ASSERT_NE(c, nullptr);
    const AnimatorStateDesc& a = c->states()[0];
    // The key at 1.5 is dropped, and the valid one at 0.5 is enough for moves() to stay true.
    ASSERT_EQ(a.position.keys.size(), 1u);
    EXPECT_EQ(a.position.keys[0].time, 0.5f);
    EXPECT_EQ(a.bob, 0.0f);
    // An out-of-range squash falls back to 0; it is not clamped to the nearest limit, 0.9.
    EXPECT_EQ(a.squash, 0.0f);
    EXPECT_TRUE(c->moves());
    const std::vector<std::string> expected = {
        "the state \"A\" curves has the unknown field \"colour\"; it is ignored",
        "the state \"A\" position[0] is at time 1.5, outside 0..1; the key is left out",
        "the state \"A\" has bob -1; 0 is used",
        "the state \"A\" has squash 2, outside 0..0.9; 0 is used",
    };
    // Compares the full list, so an extra problem or a different order fails as well.
    EXPECT_EQ(c->problems(), expected);
}

// An any-state transition whose condition comes true during a cross-fade waits for the fade to
// end, its trigger kept, and then starts from the state the fade reached.
TEST_F(AnimatorTest, AnAnyStateTransitionArrivingMidFadeWaitsForTheFade) {
    Use(kCombat);
    animator.SetBool("walk", true);
    animator.Step(0.125f);
    ASSERT_EQ(animator.currentStateName(), "Walk");
    animator.SetBool("walk", false);
    animator.Step(0.125f);  // the 0.25 s fade Walk -> Idle starts
    ASSERT_TRUE(animator.IsInTransition());
    animator.SetTrigger("die");
    // A quarter of the fade has passed. The destination is still Idle and the trigger is not
    // consumed.
    animator.Step(0.0625f);  // mid-fade
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_EQ(animator.nextStateName(), "Idle");
    EXPECT_TRUE(animator.IsTriggerSet("die"));
    // 0.0625 + 0.1875 completes the 0.25 s. The fade ends in Idle even with the trigger waiting;
    // Dead is taken on the following step and begins at time 0.
    animator.Step(0.1875f);  // the fade ends in Idle
    EXPECT_EQ(animator.currentStateName(), "Idle");
    EXPECT_FALSE(animator.IsInTransition());
    animator.Step(0.125f);
    EXPECT_EQ(animator.currentStateName(), "Dead");
    EXPECT_FALSE(animator.IsTriggerSet("die"));
    EXPECT_NEAR(animator.normalizedTime(), 0.0f, 1e-5f);
}

// A transition with an exit time and a duration starts its fade at the exit time; the source
// plays on (firing its events) and the destination plays from the start of the fade.
TEST_F(AnimatorTest, ExitTimeWithADurationFadesFromThatTime) {
    Use(R"({
      "states": [
        {"name": "Swing", "length": 1.0, "loop": false, "events": [{"time": 0.9, "handler": "Step"}]},
        {"name": "Recover", "length": 2.0, "loop": true}
      ],
      "transitions": [{"from": "Swing", "to": "Recover", "exitTime": 0.75, "duration": 0.5}]
    })");
    // Five steps bring Swing to 0.625, just short of its exit time.
    Run(0.625f);
    EXPECT_FALSE(animator.IsInTransition());
    animator.Step(0.125f);  // 0.75: the fade starts
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_EQ(animator.currentStateName(), "Swing");
    EXPECT_EQ(animator.nextStateName(), "Recover");
    EXPECT_TRUE(handler.heard.empty());
    // Three steps take Swing to 0.75 + 0.375 = 1.125, beyond its end, while the fade stands at
    // 0.375 of 0.5 s. The source must still be playing for its event to be heard.
    Run(0.375f);  // Swing at 1.125: its event at 0.9 fired during the fade
    EXPECT_TRUE(animator.IsInTransition());
    EXPECT_EQ(handler.heard, std::vector<std::string>{"Step"});
    animator.Step(0.125f);  // 0.5 s of fade
    EXPECT_FALSE(animator.IsInTransition());
    EXPECT_EQ(animator.currentStateName(), "Recover");
    EXPECT_NEAR(animator.normalizedTime(), 0.25f, 1e-5f);  // 0.5 s into a 2 s clip
    // Swing's transition has been used and Recover has none of its own, so another second changes
    // nothing.
    Run(1.0f);
    EXPECT_EQ(animator.currentStateName(), "Recover") << "the exit time does not fire again";
}
