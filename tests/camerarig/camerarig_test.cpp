/*
 * Drives a real scene frame by frame and checks the pose and lens that the camera brain gives the
 * main camera. In each frame the brain picks a live virtual camera by priority, then by latest
 * activation, and cuts or blends to it. The framing body, aim and noise of that virtual camera
 * shape the pose before it is applied. Most tests build a Rig, add virtual cameras, run a set
 * number of frames and read the result from the camera object. Game time and the screen size are
 * global state shared by the tests, so they are set or put back where a test depends on them.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "assets/resources.h"
#include "assets/type_registry.h"
#include "camera/camera_types.h"
#include "core/log.h"

#include "app/app.h"
#include "camera/camera.h"
#include "camera/camera_brain.h"
#include "camera/camera_noise.h"
#include "camera/framing_transposer.h"
#include "camera/virtual_camera.h"
#include "core/screen.h"
#include "core/time.h"
#include "scene/scene.h"
#include "support/temp_folder.h"

using namespace eng;

namespace {

// At this step 60 frames are one second, so the frame counts below read as times: 30 frames are
// half a second.
constexpr float kDt = 1.0f / 60.0f;

// Members are built in the order they are declared: the scene has to come before cameraObject,
// whose initializer calls MakeCamera on it, and camera and brain are looked up on that object. The
// constructor's body, with its time reset, runs after all of them.
struct Rig {
    Rig() { Time::Reset(); }
    Scene scene{"Rig"};
    App app{scene};
    GameObject& cameraObject = MakeCamera();
    Camera& camera = *cameraObject.GetComponent<Camera>();
    CameraBrain& brain = *cameraObject.GetComponent<CameraBrain>();

    // The default blend is a cut, so in tests that don't set another one a new live camera shows
    // its full pose after a single frame.
    GameObject& MakeCamera() {
        GameObject& g = scene.CreateObject("Main Camera");
        g.tag = "MainCamera";
        g.AddComponent<Camera>();
        g.AddComponent<CameraBrain>().defaultBlend = {CameraBlendDefinition::Style::Cut, 0.0f};
        return g;
    }
    // A camera is active from its creation, so the order of the Vcam calls decides ties at the
    // default priority: the last one made wins. The brain reacts at the next frame, which leaves
    // the caller time to set fields first.
    VirtualCamera& Vcam(const char* name, vec3 position, int priority = 10) {
        GameObject& g = scene.CreateObject(name);
        g.transform().SetPosition(position);
        auto& v = g.AddComponent<VirtualCamera>();
        v.priority = priority;
        return v;
    }
    void Frames(int n, float dt = kDt) {
        for (int i = 0; i < n; ++i) app.Frame(dt);
    }
    // The pose as the brain left it on the real camera, not that of any virtual camera.
    vec3 at() const { return cameraObject.transform().position(); }
};

void ExpectNear(const vec3& a, const vec3& b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

}  // namespace

// B wins on priority alone, although C was made after it. The later steps play out the tie between
// A and C at priority 10.
TEST(CameraRig, LiveCameraIsHighestPriorityThenLatestActivated) {
    Rig rig;
    VirtualCamera& a = rig.Vcam("A", {1, 0, 0}, 10);
    VirtualCamera& b = rig.Vcam("B", {2, 0, 0}, 20);
    VirtualCamera& c = rig.Vcam("C", {3, 0, 0}, 10);
    rig.Frames(1);
    EXPECT_EQ(rig.brain.activeVirtualCamera(), &b);
    ExpectNear(rig.at(), {2, 0, 0});

    // Without B, A and C tie; C was activated last.
    b.gameObject().SetActive(false);
    rig.Frames(1);
    EXPECT_EQ(rig.brain.activeVirtualCamera(), &c);

    // Reactivating A makes it the latest of the tie.
    a.gameObject().SetActive(false);
    a.gameObject().SetActive(true);
    rig.Frames(1);
    EXPECT_EQ(rig.brain.activeVirtualCamera(), &a);
    ExpectNear(rig.at(), {1, 0, 0});

    // Wins the tie without switching the object off and on, by counting C as the latest.
    c.Prioritize();
    rig.Frames(1);
    EXPECT_EQ(rig.brain.activeVirtualCamera(), &c);

    // With none active the camera stays put.
    a.gameObject().SetActive(false);
    c.gameObject().SetActive(false);
    // The expected position is C's, the last live camera: with nothing to follow the brain leaves
    // the transform as it was.
    rig.Frames(1);
    ExpectNear(rig.at(), {3, 0, 0});
}

TEST(CameraRig, ActivationEventNamesIncomingAndOutgoing) {
    Rig rig;
    VirtualCamera& a = rig.Vcam("A", {1, 0, 0});
    std::vector<std::pair<VirtualCamera*, VirtualCamera*>> seen;
    auto connection =
        rig.brain.onCameraActivated.Connect([&](VirtualCamera* in, VirtualCamera* out) { seen.emplace_back(in, out); });
    // Two frames per camera show that the event fires on the change and not again while the same
    // camera stays live.
    rig.Frames(2);
    VirtualCamera& b = rig.Vcam("B", {2, 0, 0});
    rig.Frames(2);
    ASSERT_EQ(seen.size(), 2u);
    // The cast gives the pair a VirtualCamera pointer as its second type. A bare nullptr would
    // make a pair of another type that doesn't compare with the recorded ones.
    EXPECT_EQ(seen[0], std::make_pair(&a, static_cast<VirtualCamera*>(nullptr)));
    EXPECT_EQ(seen[1], std::make_pair(&b, &a));
}

// The second blend frame count includes the frame of the change: 1 + 29 frames make half a second
// and 30 more complete the full second.
TEST(CameraRig, EasedBlendMovesThroughTheMiddleAndArrivesOnTime) {
    Rig rig;
    rig.brain.defaultBlend = {CameraBlendDefinition::Style::EaseInOut, 1.0f};
    VirtualCamera& a = rig.Vcam("A", {0, 0, 0});
    a.fieldOfView = 40.0f;
    rig.Frames(1);  // the first live camera is a cut: nothing to blend from
    ExpectNear(rig.at(), {0, 0, 0});
    EXPECT_FALSE(rig.brain.isBlending());

    VirtualCamera& b = rig.Vcam("B", {10, 0, 0});
    b.fieldOfView = 80.0f;
    rig.Frames(1);  // the frame of the change is the blend's first: it already moves
    EXPECT_TRUE(rig.brain.isBlending());
    EXPECT_GT(rig.at().x, 0.0f);
    // A linear blend would already be at 10 / 60 = 0.17 here, so this limit tells a slow start
    // from an even one.
    EXPECT_LT(rig.at().x, 0.05f);
    rig.Frames(29);  // half-way in time is half-way in space for an ease-in-out
    EXPECT_NEAR(rig.at().x, 5.0f, 0.01f);
    // The lens blends along with the position: half-way between 40 and 80 degrees is 60.
    EXPECT_NEAR(rig.camera.fieldOfView, 60.0f, 0.1f);
    rig.Frames(30);
    EXPECT_FALSE(rig.brain.isBlending());
    ExpectNear(rig.at(), {10, 0, 0});
    EXPECT_FLOAT_EQ(rig.camera.fieldOfView, 80.0f);
}

// Pins the exact frame of arrival for different steps. With 0.25 s at steps of 0.1 s, the first
// two frames reach 0.1 and 0.2 and the third passes the end. Sixty float steps of 1/60 need not
// add up to exactly 1, yet the first case still has to arrive on frame 60.
TEST(CameraRig, BlendEndsAtItsTime) {
    struct Case {
        CameraBlendDefinition::Style style;
        float time, dt;
        int frames;  // frames from the change (included) to the one that arrives
    };
    using Style = CameraBlendDefinition::Style;
    const Case cases[] = {
        {Style::Linear, 1.0f, 1.0f / 60.0f, 60},
        {Style::EaseInOut, 0.5f, 1.0f / 30.0f, 15},
        {Style::EaseIn, 0.25f, 0.1f, 3},  // a frame that overshoots the end arrives
        {Style::EaseOut, 0.01f, 1.0f / 60.0f, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "time " << c.time << " dt " << c.dt);
        Rig rig;
        rig.brain.defaultBlend = {c.style, c.time};
        rig.Vcam("A", {0, 0, 0});
        rig.Frames(1, c.dt);
        rig.Vcam("B", {10, 0, 0});
        // Covers the frames before the arrival, which must lie strictly between both ends. With a
        // count of 1 the loop is skipped and the frame after it does the whole blend.
        for (int i = 1; i < c.frames; ++i) {
            rig.Frames(1, c.dt);
            EXPECT_TRUE(rig.brain.isBlending()) << "frame " << i;
            EXPECT_GT(rig.at().x, 0.0f) << "frame " << i;
            EXPECT_LT(rig.at().x, 10.0f) << "frame " << i;
        }
        rig.Frames(1, c.dt);
        EXPECT_FALSE(rig.brain.isBlending());
        ExpectNear(rig.at(), {10, 0, 0});
    }
}

// A return to the camera just left takes as long as the way out did, not a whole blend. After 30
// of 60 frames out, it is home 30 frames later.
TEST(CameraRig, BlendingBackOrLosingTheLiveCameraMidBlendReturnsAtThePaceItLeft) {
    for (const bool destroy : {false, true}) {
        SCOPED_TRACE(destroy ? "live camera destroyed" : "live camera deactivated");
        Rig rig;
        rig.brain.defaultBlend = {CameraBlendDefinition::Style::Linear, 1.0f};
        VirtualCamera& a = rig.Vcam("A", {0, 0, 0});
        rig.Frames(1);
        VirtualCamera& b = rig.Vcam("B", {10, 0, 0});
        rig.Frames(30);
        ASSERT_NEAR(rig.at().x, 5.0f, 1e-3f);
        // Both ways of losing B must look the same to the brain. After the destroy the reference b
        // is not used again, and the brain must cope with a live camera that no longer exists.
        if (destroy)
            rig.scene.Destroy(b.gameObject());
        else
            b.gameObject().SetActive(false);
        rig.Frames(1);
        EXPECT_EQ(rig.brain.activeVirtualCamera(), &a);
        EXPECT_TRUE(rig.brain.isBlending());
        // One frame back covers 10 / 60 = 0.17, so x is about 4.83, under the limit of 4.9. A
        // brain that held still for the first frame would fail here.
        EXPECT_LT(rig.at().x, 5.0f - 0.1f);  // on its way back from the first frame
        // That makes 29 frames back, with one step of 0.17 still to go.
        rig.Frames(28);
        EXPECT_TRUE(rig.brain.isBlending());
        rig.Frames(1);  // half a second back for half a second out
        EXPECT_FALSE(rig.brain.isBlending());
        ExpectNear(rig.at(), {0, 0, 0});
    }
}

// Here neither the camera blended to nor the one blended from is left, so the blend has to stop
// rather than run on towards a missing target.
TEST(CameraRig, LosingEveryCameraMidBlendHoldsThePose) {
    Rig rig;
    rig.brain.defaultBlend = {CameraBlendDefinition::Style::Linear, 1.0f};
    VirtualCamera& a = rig.Vcam("A", {0, 0, 0});
    rig.Frames(1);
    VirtualCamera& b = rig.Vcam("B", {10, 0, 0});
    rig.Frames(30);
    a.gameObject().SetActive(false);
    rig.scene.Destroy(b.gameObject());
    rig.Frames(3);
    EXPECT_FALSE(rig.brain.isBlending());
    EXPECT_EQ(rig.brain.activeVirtualCamera(), nullptr);
    // The tolerance leaves room for one more frame's step of the blend, 10 / 60 = 0.17, before it
    // stops.
    EXPECT_NEAR(rig.at().x, 5.0f, 0.2f);
    // A camera that turns up later blends from the held pose for the whole blend.
    rig.Vcam("C", {5, 10, 0});
    // With 59 frames done the blend is still on and frame 60 ends it. The new camera gets the full
    // second, with nothing carried over from the broken blend.
    rig.Frames(59);
    EXPECT_TRUE(rig.brain.isBlending());
    rig.Frames(1);
    ExpectNear(rig.at(), {5, 10, 0});
}

// The table is checked through BlendFor first, which needs no frames, and then through running
// blends.
TEST(CameraRig, CustomBlendsPickTheBlendPerPair) {
    using Style = CameraBlendDefinition::Style;
    Rig rig;
    rig.brain.defaultBlend = {Style::EaseInOut, 1.0f};
    // The order is deliberate: "B to any" and "any to C" both match B to C and stand before the
    // exact pair. A search that took the first match would return 3 s or a cut instead of 4 s.
    rig.brain.customBlends = {
        {"B", "*", Style::EaseIn, 3.0f},
        {"A", "B", Style::Linear, 0.5f},
        {"*", "C", Style::Cut, 0.0f},
        {"B", "C", Style::EaseOut, 4.0f},
    };
    // A has the default priority of 10 and the others 5, so A is live first and raising a priority
    // later triggers each switch.
    VirtualCamera& a = rig.Vcam("A", {0, 0, 0});
    VirtualCamera& b = rig.Vcam("B", {10, 0, 0}, 5);
    VirtualCamera& c = rig.Vcam("C", {0, 10, 0}, 5);
    struct Case {
        const VirtualCamera *from, *to;
        Style style;
        float time;
    };
    // The last two pairs match no entry and fall back to the default blend. A missing outgoing
    // camera is allowed and counts as no named camera.
    const Case cases[] = {
        {&a, &b, Style::Linear, 0.5f},   // the exact pair
        {&b, &c, Style::EaseOut, 4.0f},  // an exact pair wins over the wildcards before it
        {&a, &c, Style::Cut, 0.0f},      // any to C
        {&b, &a, Style::EaseIn, 3.0f},   // B to any
        {&c, &a, Style::EaseInOut, 1.0f}, {nullptr, &b, Style::EaseInOut, 1.0f},
    };
    for (const Case& k : cases) {
        const CameraBlendDefinition d = rig.brain.BlendFor(k.from, k.to);
        EXPECT_EQ(d.style, k.style);
        EXPECT_FLOAT_EQ(d.time, k.time);
    }

    // And the brain uses them: A to B takes half a second, B to C (its own pair) four.
    rig.Frames(1);
    b.priority = 20;
    rig.Frames(29);
    EXPECT_TRUE(rig.brain.isBlending());
    rig.Frames(1);
    EXPECT_FALSE(rig.brain.isBlending());
    c.priority = 30;
    rig.Frames(1);
    EXPECT_TRUE(rig.brain.isBlending());
    // One frame out of four seconds is 1 / 240. Had the "B to any" entry been used, it would be 1
    // / 180, which is outside the tolerance. Progress is the share of time gone, before any
    // easing.
    EXPECT_NEAR(rig.brain.blendProgress(), 1.0f / 240.0f, 1e-4f);
}

// Unlike a return to the camera just left, a change to a third camera gets the whole blend time: 1
// + 58 + 1 frames from the change.
TEST(CameraRig, ChangeDuringBlendStartsFromTheBlendedPose) {
    Rig rig;
    rig.brain.defaultBlend = {CameraBlendDefinition::Style::Linear, 1.0f};
    rig.Vcam("A", {0, 0, 0});
    rig.Frames(1);
    rig.Vcam("B", {10, 0, 0});
    rig.Frames(30);
    const vec3 midway = rig.at();
    EXPECT_NEAR(midway.x, 5.0f, 1e-3f);
    rig.Vcam("C", {0, 10, 0});
    rig.Frames(1);  // no jump on the frame the blend restarts: one frame's share of the way
    // From (5, 0, 0) one frame's share leads to about (4.92, 0.17, 0). Starting from A's or B's
    // own pose instead would show as a jump here.
    ExpectNear(rig.at(), glm::mix(midway, vec3(0, 10, 0), 1.0f / 60.0f));
    rig.Frames(58);
    EXPECT_TRUE(rig.brain.isBlending());
    rig.Frames(1);
    ExpectNear(rig.at(), {0, 10, 0});
}

TEST(CameraRig, CutJumpsAtOnce) {
    Rig rig;
    rig.Vcam("A", {0, 0, 0});
    rig.Frames(1);
    rig.Vcam("B", {4, 5, 6});
    rig.Frames(1);
    EXPECT_FALSE(rig.brain.isBlending());
    ExpectNear(rig.at(), {4, 5, 6});
}

// Projects the target back through the real camera, so the framing and the projection have to
// agree. Screen y runs down, so 0.6 is a little below the middle, and the depth must equal the
// camera distance.
TEST(CameraRig, FramingPutsTheTargetAtItsScreenPoint) {
    Rig rig;
    GameObject& target = rig.scene.CreateObject("Target");
    target.transform().SetPosition({3, 0, 7});
    VirtualCamera& v = rig.Vcam("Explo", {0, 20, 0});
    v.transform().SetRotation(EulerDegrees({55, 0, 0}));
    v.follow = target;
    auto& body = v.gameObject().AddComponent<FramingTransposer>();
    body.screenX = 0.5f;
    body.screenY = 0.6f;
    body.cameraDistance = 15.0f;
    rig.Frames(1);  // the first frame snaps, whatever the damping

    const vec3 s = rig.camera.WorldToScreenPoint(target.transform().position());
    EXPECT_NEAR(s.x, 0.5f * Screen::width, 0.5f);
    EXPECT_NEAR(s.y, 0.6f * Screen::height, 0.5f);
    EXPECT_NEAR(s.z, 15.0f, 1e-3f);
    // The body slides the camera; it never turns it.
    const quat r = rig.cameraObject.transform().rotation();
    // A quaternion and its negative are the same rotation, so the sign of the dot product is
    // dropped.
    EXPECT_NEAR(std::abs(glm::dot(r, EulerDegrees({55, 0, 0}))), 1.0f, 1e-5f);
}

// The sideways step is along the camera's own x axis, since this camera is unrotated. Damping on y
// and z alone must therefore leave no lag. With 1 s on x, what is left after one frame is 0.01 to
// the power 1/60, or 0.926.
TEST(CameraRig, DampingLagsPerAxisAndZeroDampingFollowsExactly) {
    struct Case {
        vec3 damping;
        float expectLagX;  // fraction of a 1 wu sideways step still left after one frame
    };
    for (const Case& c : {Case{{0, 0, 0}, 0.0f}, Case{{1, 0, 0}, 0.926f}, Case{{0, 1, 1}, 0.0f}}) {
        SCOPED_TRACE(testing::Message() << "damping " << c.damping.x << "," << c.damping.y << "," << c.damping.z);
        Rig rig;
        GameObject& target = rig.scene.CreateObject("Target");
        VirtualCamera& v = rig.Vcam("Explo", {0, 0, 0});
        v.follow = target;
        auto& body = v.gameObject().AddComponent<FramingTransposer>();
        body.SetDamping(c.damping);
        rig.Frames(1);
        // The camera stands off from its target, so its movement is measured from where it settled
        // and not from the target's position.
        const vec3 before = rig.at();
        target.transform().SetPosition({1, 0, 0});
        rig.Frames(1);
        EXPECT_NEAR(1.0f - (rig.at().x - before.x), c.expectLagX, 2e-3f);
    }
    // A damping of 1 s has covered 99% of the way after 1 s.
    Rig rig;
    GameObject& target = rig.scene.CreateObject("Target");
    VirtualCamera& v = rig.Vcam("Explo", {0, 0, 0});
    v.follow = target;
    v.gameObject().AddComponent<FramingTransposer>().SetDamping({1, 1, 1});
    rig.Frames(1);
    const vec3 start = rig.at();
    target.transform().SetPosition({0, 4, 0});
    // Sixty frames each leave 0.926 of the gap, which multiplies to 0.01: 3.96 of the 4 units are
    // covered.
    rig.Frames(60);
    EXPECT_NEAR(rig.at().y - start.y, 4.0f * 0.99f, 0.01f);
}

TEST(CameraRig, FrozenGameTimeFreezesFollowAndBlend) {
    Rig rig;
    rig.brain.defaultBlend = {CameraBlendDefinition::Style::Linear, 1.0f};
    GameObject& target = rig.scene.CreateObject("Target");
    VirtualCamera& v = rig.Vcam("Explo", {0, 0, 0});
    v.follow = target;
    v.gameObject().AddComponent<FramingTransposer>();
    rig.Frames(1);
    // The scale is global, so it has to be back at 1 before the second half. The target still
    // moves meanwhile, because setting a position doesn't depend on time, and the camera alone
    // must stay.
    Time::timeScale = 0.0f;
    const vec3 before = rig.at();
    target.transform().SetPosition({5, 0, 0});
    rig.Frames(30);
    ExpectNear(rig.at(), before);
    Time::timeScale = 1.0f;
    rig.Frames(5);
    // Shows that the stillness came from the frozen time: with time running again, the same gap is
    // being closed.
    EXPECT_GT(rig.at().x, before.x + 0.5f);
}

TEST(CameraRig, NoiseShakesOnlyWhileItHasGain) {
    Rig rig;
    VirtualCamera& v = rig.Vcam("Explo", {0, 5, -10});
    auto& noise = v.gameObject().AddComponent<CameraNoise>();
    // The noise component is present but its gain has not been raised yet, so the pose must be
    // untouched from the start.
    rig.Frames(3);
    ExpectNear(rig.at(), {0, 5, -10}, 1e-5f);

    noise.amplitudeGain = 2.5f;
    float largest = 0.0f;
    for (int i = 0; i < 30; ++i) {
        rig.Frames(1);
        largest = std::max(largest, glm::length(rig.at() - vec3(0, 5, -10)));
    }
    EXPECT_GT(largest, 0.01f);
    // Each axis swings by at most its amplitude times the gain, so the offset can't be longer than
    // the amplitude vector times 2.5. The lower limit above rules out a noise that does nothing.
    EXPECT_LE(largest, 2.5f * glm::length(noise.positionAmplitude) + 1e-4f);

    // Back to 0 the camera returns exactly: noise never leaks into the pose it follows.
    noise.amplitudeGain = 0.0f;
    rig.Frames(1);
    ExpectNear(rig.at(), {0, 5, -10}, 1e-5f);
}

// Damp returns the part of the distance covered in this step, not the part left over: 10 with a
// damp time of 1 s gives 9.9 after one second. A damp time of zero needs its own answer, as the
// ratio of step to damp time has no value there.
TEST(CameraRig, DampIsExponentialWithTheEdgesOfTheGame) {
    struct Case {
        float initial, dampTime, dt, expected;
    };
    const Case cases[] = {
        {10.0f, 0.0f, kDt, 10.0f},     // no damping: all the way
        {10.0f, 1.0f, 0.0f, 0.0f},     // frozen time: no movement
        {10.0f, 1.0f, 1.0f, 9.9f},     // 99% in the damp time
        {-10.0f, 2.0f, 2.0f, -9.9f},   // either direction
        {10.0f, 1.0f, 100.0f, 10.0f},  // a long frame never overshoots
    };
    for (const Case& c : cases) EXPECT_NEAR(Damp(c.initial, c.dampTime, c.dt), c.expected, 1e-3f);
}

TEST(CameraRig, SmoothNoiseIsContinuousAndBounded) {
    float previous = SmoothNoise(7, 0, 0.0f);
    // Neighbouring samples are 0.01 apart and may differ by less than 0.05, so a jump at any
    // sampled point up to 20 would fail.
    for (float t = 0.01f; t < 20.0f; t += 0.01f) {
        const float n = SmoothNoise(7, 0, t);
        EXPECT_LE(std::abs(n), 1.0f);
        EXPECT_LT(std::abs(n - previous), 0.05f);
        previous = n;
    }
    // Another second argument must give another curve, otherwise axes fed from the same seed would
    // move in step.
    EXPECT_NE(SmoothNoise(7, 0, 3.5f), SmoothNoise(7, 1, 3.5f));
}

TEST(CameraRig, CameraAxesMatchTheScreen) {
    // The camera's right is the screen's right and its up is the screen's up, seen from any pose.
    Rig rig;
    for (const vec3 euler : {vec3{0, 0, 0}, vec3{52, 0, 0}, vec3{30, 135, 0}, vec3{-20, 270, 10}}) {
        SCOPED_TRACE(testing::Message() << euler.x << "," << euler.y << "," << euler.z);
        // The transform is set directly and no frame is run, so the brain has no part in this: it
        // checks the projection against the transform's axes. A mirrored view would fail on the
        // right-hand check.
        rig.cameraObject.transform().SetPositionAndRotation({3, 4, 5}, EulerDegrees(euler));
        const Transform& t = rig.cameraObject.transform();
        const vec3 ahead = t.position() + t.forward() * 10.0f;
        const vec3 centre = rig.camera.WorldToScreenPoint(ahead);
        EXPECT_NEAR(centre.x, Screen::width * 0.5f, 1e-2f);
        EXPECT_GT(rig.camera.WorldToScreenPoint(ahead + t.right()).x, centre.x + 1.0f);
        EXPECT_LT(rig.camera.WorldToScreenPoint(ahead + t.up()).y, centre.y - 1.0f);  // screen y runs down
    }
}

TEST(CameraRig, LookAtTurnsTheCameraToItsTarget) {
    Rig rig;
    GameObject& target = rig.scene.CreateObject("Target");
    target.transform().SetPosition({4, 0, 10});
    VirtualCamera& v = rig.Vcam("Aim", {0, 3, 0});
    v.lookAt = target;
    rig.Frames(1);
    const vec3 toTarget = glm::normalize(target.transform().position() - rig.at());
    // A dot product of 0.9999 allows an error of about 0.8 degrees. The half-pixel check on the
    // screen below is the stricter one.
    EXPECT_GT(glm::dot(rig.cameraObject.transform().forward(), toTarget), 0.9999f);
    // The target sits at the centre of the screen.
    const vec3 s = rig.camera.WorldToScreenPoint(target.transform().position());
    EXPECT_NEAR(s.x, Screen::width * 0.5f, 0.5f);
    EXPECT_NEAR(s.y, Screen::height * 0.5f, 0.5f);
}

TEST(CameraRig, ARigLoadsFromASceneFile) {
    // The way the game's scene sets it up: a brain on the world camera, virtual cameras with a
    // framing body and a noise, their targets given as object paths.
    TempAssets assets{"rig"};
    // The names in the blend list and the "/Avatar" path are plain text, so renaming an object
    // here means changing them too. Zero damping and zero noise gain leave a pose that can be
    // worked out exactly.
    assets.Write("scenes/Rig.scene.json", R"({"objects": [
        {"name": "Main Camera", "tag": "MainCamera", "components": [
            {"type": "Camera"},
            {"type": "CameraBrain", "fields": {"defaultBlend": {"style": "Linear", "time": 0.5},
                "customBlends": [{"from": "VcamMerge", "to": "VcamExplo", "style": "EaseOut", "time": 1.5}]}}]},
        {"name": "Avatar", "position": [2, 0, 3]},
        {"name": "VcamExplo", "rotation": [50, 0, 0], "components": [
            {"type": "VirtualCamera", "fields": {"priority": 20, "follow": "/Avatar", "fieldOfView": 45}},
            {"type": "FramingTransposer", "fields": {"xDamping": 0, "yDamping": 0, "zDamping": 0, "cameraDistance": 12}},
            {"type": "CameraNoise", "fields": {"amplitudeGain": 0}}]},
        {"name": "VcamMerge", "components": [{"type": "VirtualCamera", "fields": {"priority": 10}}]},
        {"name": "Minimap Camera", "components": [{"type": "Camera", "fields": {
            "targetTexture": "maps/Minimap", "cullingMask": 256, "rect": [0, 0, 1, 0.5],
            "clearFlags": "SolidColor", "depth": -1}}]}
    ]})");
    assets.Write("maps/Minimap.asset.json", R"({"type": "RenderTexture", "fields": {"width": 200, "height": 100}})");
    TypeRegistry types;
    // The component types have to be known before the scene is loaded, since the file names them
    // by text. The time is reset by hand below because this test builds no Rig.
    RegisterCameraTypes(types);
    AssetDatabase db(types, assets.root);
    Time::Reset();
    Scene scene("Rig");
    App app(scene);
    LogCapture log;
    ASSERT_TRUE(db.LoadScene("Rig", scene).ok);
    // Nothing may be logged during the load. The front() call in the message runs just when the
    // check fails, so there is at least one line to read.
    EXPECT_TRUE(log.Lines().empty()) << log.Lines().front().text;
    app.Frame(kDt);
    auto* brain = scene.FindObjectOfType<CameraBrain>();
    ASSERT_NE(brain, nullptr);
    EXPECT_EQ(brain->defaultBlend.style, CameraBlendDefinition::Style::Linear);
    ASSERT_EQ(brain->customBlends.size(), 1u);
    EXPECT_EQ(brain->customBlends[0].from, "VcamMerge");
    EXPECT_EQ(brain->customBlends[0].to, "VcamExplo");
    EXPECT_EQ(brain->customBlends[0].style, CameraBlendDefinition::Style::EaseOut);
    EXPECT_FLOAT_EQ(brain->customBlends[0].time, 1.5f);
    ASSERT_NE(brain->activeVirtualCamera(), nullptr);
    EXPECT_EQ(brain->activeVirtualCamera()->gameObject().name(), "VcamExplo");
    // Framed at 12 wu, centred: the avatar is straight ahead of the camera.
    const Transform& cam = brain->transform();
    const vec3 toAvatar = vec3(2, 0, 3) - cam.position();
    // The dot product is the avatar's depth along the view, which must be the camera distance. The
    // cross product's length is the sine of the angle off the axis, and zero there means dead
    // centre.
    EXPECT_NEAR(glm::dot(toAvatar, cam.forward()), 12.0f, 1e-3f);
    EXPECT_NEAR(glm::length(glm::cross(glm::normalize(toAvatar), cam.forward())), 0.0f, 1e-4f);
    EXPECT_FLOAT_EQ(Camera::main()->fieldOfView, 45.0f);
    // The minimap camera draws its layer into its texture, never to the screen.
    Camera* map = scene.Find("Minimap Camera")->GetComponent<Camera>();
    ASSERT_NE(map, nullptr);
    ASSERT_TRUE(map->targetTexture);
    EXPECT_EQ(map->targetTexture->width, 200);
    EXPECT_EQ(map->cullingMask, 256u);
    EXPECT_EQ(map->clearFlags, CameraClearFlags::SolidColor);
    // The rect is a share of the target texture, not of the screen: full width and half the height
    // of 200 by 100 give 200 by 50.
    EXPECT_EQ(map->pixelRect(), vec4(0, 0, 200, 50));
    EXPECT_NE(Camera::main(), map);
}

// A view framed for 9:16 keeps its width on a taller phone, and only there; an orthographic one
// alike; without the setting the lens is the one set.
TEST(CameraRig, MinAspectWidensTheLensOnlyOnANarrowerScreen) {
    struct Case {
        int width, height;
        float minAspect;
        bool orthographic;
        float fov, size;  // what the camera gets
    };
    // Half the view's height at unit distance. Width is this times the aspect, so keeping the
    // width on a narrower screen means scaling the tangent, not the angle.
    const float halfTan = std::tan(glm::radians(55.0f) * 0.5f);
    const float tall = 1080.0f / 2400.0f;
    // At 1080 by 2400 the aspect is 0.45, and 0.5625 / 0.45 = 1.25. The perspective lens opens
    // from 55 to about 66.1 degrees, while an orthographic size of 5 becomes 6.25. In each case
    // the value of the other projection stays as set.
    const Case cases[] = {
        {540, 960, 0.5625f, false, 55.0f, 5.0f},
        {1080, 1920, 0.5625f, false, 55.0f, 5.0f},
        {1080, 2400, 0.5625f, false, glm::degrees(2.0f * std::atan(halfTan * 0.5625f / tall)), 5.0f},
        {1080, 2400, 0.0f, false, 55.0f, 5.0f},
        {1200, 1600, 0.5625f, false, 55.0f, 5.0f},  // wider than 9:16: as set
        {1080, 2400, 0.5625f, true, 55.0f, 5.0f * 0.5625f / tall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " min " + std::to_string(c.minAspect));
        // The screen size is global and is set before the rig is built, so the camera works with
        // the new aspect from its first frame.
        Screen::width = c.width;
        Screen::height = c.height;
        Rig rig;
        VirtualCamera& v = rig.Vcam("V", {0, 10, -10});
        v.fieldOfView = 55.0f;
        v.orthographic = c.orthographic;
        v.minAspect = c.minAspect;
        rig.Frames(1);
        EXPECT_NEAR(rig.camera.fieldOfView, c.fov, 1e-3f);
        EXPECT_NEAR(rig.camera.orthographicSize, c.size, 1e-3f);
        // What shows at the sides at 9:16 still shows.
        if (!c.orthographic && c.minAspect > 0.0f) {
            const float aspect = float(c.width) / float(c.height);
            // Compares half the visible width. On the tall screen the wider lens times 0.45 gives
            // about 0.293, the same as the set lens times 0.5625.
            EXPECT_NEAR(std::tan(glm::radians(rig.camera.fieldOfView) * 0.5f) * aspect,
                        halfTan * std::max(aspect, c.minAspect), 1e-4f);
        }
    }
    // Puts the shared screen size back for tests that run after this one in the same process.
    Screen::width = 540;
    Screen::height = 960;
}
