/*
 * Runs the game's Cam component and its small camera helpers inside a real scene, stepping the app
 * frame by frame. CamRig builds the scene, wires Cam to its cameras and wakes it; the tests then
 * call Cam or change the game state and read the effect from the engine's own components. Game
 * state changes reach Cam through the onStateChange event, while camera choice, shakes and helper
 * motion show after one or more frames. Time is static and shared between tests, so the rig resets
 * it at both ends of its life.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "camera/camera.h"
#include "camera/camera_brain.h"
#include "camera/camera_noise.h"
#include "camera/framing_transposer.h"
#include "camera/virtual_camera.h"
#include "core/log.h"
#include "core/time.h"
#include "game/camera/cam.h"
#include "game/camera/camera_helpers.h"
#include "game/core/game.h"
#include "renderdata/light.h"
#include "scene/scene.h"
#include "support/cam_test_access.h"
#include "ui/canvas.h"

using namespace menagerie;
using eng::vec3;

namespace {

// A fixed step turns frame counts into durations: 60 frames are one second, 15 are a quarter.
constexpr float kDt = 1.0f / 60.0f;

// Compares each component with an absolute tolerance, so a failure names the axis that is off.
void ExpectNear(const vec3& a, const vec3& b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// The game's camera set-up: a world camera with its brain, the four virtual cameras (the
// exploration one with a framing body following the avatar and a noise), and Cam over them.
struct CamRig {
    explicit CamRig(bool withBody = true, bool withNoise = true) {
        eng::Time::Reset();
        eng::GameObject& w = scene.CreateObject("World Camera");
        w.tag = "MainCamera";
        worldCamera = &w.AddComponent<eng::Camera>();
        brain = &w.AddComponent<eng::CameraBrain>();
        // A cut of zero length lets the brain change cameras within one frame, so tests can read
        // the result without waiting for a blend.
        brain->defaultBlend = {eng::CameraBlendDefinition::Style::Cut, 0.0f};
        avatar = &scene.CreateObject("Avatar");
        // The order matters: tests and Active() address these by index, 0 for exploration, 1 for
        // merge, 2 for the haven bag and 3 for the free camera.
        for (const char* name : {"VcamExplo", "VcamMerge", "VcamHavreBag", "VcamFree"}) {
            eng::GameObject& g = scene.CreateObject(name);
            vcams.push_back(&g.AddComponent<eng::VirtualCamera>());
        }
        vcams[0]->follow = *avatar;
        // Both parts are optional, and their pointers stay null when left out, so tests can check
        // that Cam copes without them.
        if (withBody) body = &vcams[0]->gameObject().AddComponent<eng::FramingTransposer>();
        if (withNoise) noise = &vcams[0]->gameObject().AddComponent<eng::CameraNoise>();

        eng::GameObject& c = scene.CreateObject("Cam");
        c.SetActive(false);  // its fields are set before it wakes, as a scene load does
        cam = &c.AddComponent<Cam>();
        cam->ovCamera = *worldCamera;
        cam->vcamExploration = *vcams[0];
        cam->vcamMerge = *vcams[1];
        cam->vcamTransiToHavreBag = *vcams[2];
        cam->vcamFreeToMove = *vcams[3];
        // The damping Cam restores when play begins; it must be known here for tests to compare
        // against.
        CamTestAccess::baseDamping(*cam) = designed;
        c.SetActive(true);
    }
    // RotatorSpinsOnGameTime ends with timeScale at zero, which would freeze the tests that
    // follow.
    ~CamRig() { eng::Time::Reset(); }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.Frame(kDt);
    }
    // Reads each object's own active flag, in the order of vcams.
    std::vector<bool> Active() const {
        std::vector<bool> out;
        for (auto* v : vcams) out.push_back(v->gameObject().activeSelf());
        return out;
    }

    // Members are initialised in this order: app and game are built from scene, so scene must come
    // first, and it is destroyed after them.
    eng::Scene scene{"CamTest"};
    eng::App app{scene};
    Game& game = scene.CreateObject("Game").AddComponent<Game>();
    // These point at objects created in scene and are valid as long as the rig lives.
    eng::Camera* worldCamera = nullptr;
    eng::CameraBrain* brain = nullptr;
    eng::GameObject* avatar = nullptr;
    std::vector<eng::VirtualCamera*> vcams;
    eng::FramingTransposer* body = nullptr;
    eng::CameraNoise* noise = nullptr;
    Cam* cam = nullptr;
    // Three different values, so swapped axes would show up in a comparison.
    const vec3 designed{0.4f, 0.8f, 1.5f};
};

}  // namespace

TEST(Cam, RegistersItselfAndFindsTheBrainAndTheBody) {
    CamRig rig;
    // Nothing was called on Cam yet: waking it in the rig is enough to register it and find its
    // brain and body.
    EXPECT_EQ(OVBehaviour::cam(), rig.cam);
    EXPECT_EQ(rig.cam->vcamBrain(), rig.brain);
    EXPECT_EQ(rig.cam->framingTransposer(), rig.body);
    EXPECT_EQ(Cam::WorldCamera(), rig.worldCamera);
}

TEST(Cam, SetCamLeavesExactlyOneVirtualCameraActive) {
    CamRig rig;
    struct Case {
        CamType type;
        std::vector<bool> active;
    };
    const Case cases[] = {
        {CamType::Merge, {false, true, false, false}},
        {CamType::Explo, {true, false, false, false}},
        {CamType::FreeToMove, {false, false, false, true}},
        {CamType::TransitionToHavreBag, {false, false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(ToString(c.type));
        // Whatever was active before: all of them, or a mix.
        for (size_t i = 0; i < rig.vcams.size(); ++i) rig.vcams[i]->gameObject().SetActive(true);
        // Merge stays on in the Explo case and is off in the others. In the Merge case the target
        // therefore starts off, so SetCam has to switch it on as well as switch the rest off.
        rig.vcams[1]->gameObject().SetActive(c.type == CamType::Explo);  // and once a mix
        rig.cam->SetCam(c.type);
        EXPECT_EQ(rig.Active(), c.active);
        // The brain picks up the newly active camera during a frame, not inside SetCam.
        rig.Frames(1);
        EXPECT_EQ(rig.brain->activeVirtualCamera(), rig.cam->GetCam(c.type)) << "the brain follows";
    }
    // A cast can carry a number that names no camera; GetCam then returns null, above the range
    // and below it.
    EXPECT_EQ(rig.cam->GetCam(static_cast<CamType>(4)), nullptr);
    EXPECT_EQ(rig.cam->GetCam(static_cast<CamType>(-1)), nullptr);
}

TEST(Cam, SetupPicksTheCameraForThePlace) {
    CamRig rig;
    bool inBag = false;
    // Cam asks this callback when it sets up. Capturing inBag by reference lets each case change
    // the answer without installing a new one.
    rig.cam->isPlayerInHavreBag = [&] { return inBag; };
    struct Case {
        bool isMerge, inBag;
        CamType expect;
    };
    // A merge wins over the haven bag; the callback's answer matters only when isMerge is false.
    const Case cases[] = {
        {true, false, CamType::Merge},
        {true, true, CamType::Merge},
        {false, false, CamType::Explo},
        {false, true, CamType::TransitionToHavreBag},  // standing in the haven bag
    };
    for (const Case& c : cases) {
        inBag = c.inBag;
        rig.cam->SetupVcamGame(c.isMerge);
        EXPECT_TRUE(rig.cam->GetCam(c.expect)->gameObject().activeSelf()) << ToString(c.expect);
        int active = 0;
        for (bool a : rig.Active()) active += a;
        // With exactly one camera active and the expected one on, no other can be on.
        EXPECT_EQ(active, 1);
    }
    // Without a haven bag in the scene, the avatar is never in one.
    rig.cam->isPlayerInHavreBag = nullptr;
    rig.cam->SetupVcamGame(false);
    EXPECT_TRUE(rig.vcams[0]->gameObject().activeSelf());
}

TEST(Cam, HomeSnapsTheFollowAndPlayingRestoresTheDesignedDamping) {
    CamRig rig;
    // Differs from both zero and the designed damping, so a missing write by Cam cannot pass
    // unnoticed.
    rig.body->SetDamping({3, 3, 3});  // what the scene file set on the body
    std::vector<std::pair<States, vec3>> seen;
    // Connected after the Cam, so it sees the damping the Cam has just written.
    auto watch = rig.game.onStateChange.Connect([&](States s) { seen.emplace_back(s, rig.body->damping()); });
    eng::LogCapture log;              // the game flow's own lines
    // One call raises two notifications, Home and then Playing. The damping is recorded inside
    // each, because by the time the call returns the zero set for Home is already gone.
    rig.game.SetState(States::Home);  // passes straight on to Playing
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, States::Home);
    ExpectNear(seen[0].second, vec3(0.0f));
    EXPECT_EQ(seen[1].first, States::Playing);
    // Playing brings back the base damping given to Cam, not the 3, 3, 3 the body held before.
    ExpectNear(seen[1].second, rig.designed);
    ExpectNear(rig.body->damping(), rig.designed);

    // Other states leave it alone.
    rig.body->SetDamping({2, 2, 2});
    rig.game.SetState(States::Lose);
    ExpectNear(rig.body->damping(), {2, 2, 2});

    rig.cam->SetDamping({0.1f, 0.2f, 0.3f});
    ExpectNear(rig.body->damping(), {0.1f, 0.2f, 0.3f});
}

TEST(Cam, ZeroDampingAtHomeMakesTheCameraSnapToTheAvatar) {
    // What the zeroed damping is for: with it the exploration camera keeps the avatar exactly
    // framed from one frame to the next; with the designed damping it lags.
    for (const bool snap : {true, false}) {
        SCOPED_TRACE(snap ? "zero damping" : "designed damping");
        CamRig rig;
        rig.cam->SetCam(CamType::Explo);
        // Lets the camera settle on the avatar first, so the movement measured below comes from
        // the avatar's step alone.
        rig.Frames(2);
        rig.cam->SetDamping(snap ? vec3(0.0f) : rig.designed);
        const vec3 before = rig.worldCamera->transform().position();
        rig.avatar->transform().SetPosition({3, 0, 1});
        rig.Frames(1);
        // Measuring the displacement, not the position, keeps the framing offset out of the
        // comparison.
        const vec3 moved = rig.worldCamera->transform().position() - before;
        // The avatar moves about 3.16 units. Undamped, the camera must cover all of it in one
        // frame; damped, less than half, about 1.58.
        if (snap)
            ExpectNear(moved, {3, 0, 1}, 1e-3f);
        else
            EXPECT_LT(glm::length(moved), 0.5f * glm::length(vec3(3, 0, 1)));
    }
}

TEST(Cam, WithoutAFramingBodyDampingDoesNothing) {
    CamRig rig(/*withBody=*/false);
    EXPECT_EQ(rig.cam->framingTransposer(), nullptr);
    eng::LogCapture log;
    // Entering Home makes Cam write damping by itself, so this covers the missing body on that
    // path as well as on the direct call below.
    rig.game.SetState(States::Home);
    rig.cam->SetDamping({1, 2, 3});  // no crash, nothing to write
    EXPECT_FALSE(log.Contains(eng::LogLevel::Error, "Cam"));
}

TEST(Cam, AShakeRunsAtFullAmplitudeForItsTimeThenStopsAtOnce) {
    CamRig rig;
    rig.cam->SetCam(CamType::Explo);
    rig.Frames(1);
    rig.cam->CamShake(2.5f, 0.25f);  // the boss's circular explosion
    EXPECT_EQ(rig.cam->vcamNoise(), rig.noise);
    // The amplitude is set by the call itself, before any frame has run.
    EXPECT_FLOAT_EQ(rig.noise->amplitudeGain, 2.5f);
    EXPECT_FLOAT_EQ(rig.cam->shakeTimerTotal(), 0.25f);
    EXPECT_FLOAT_EQ(rig.cam->startingIntensity(), 2.5f);
    // 15 frames of 1/60 s are 0.25 s: full amplitude on each frame before the last.
    for (int i = 0; i < 14; ++i) {
        rig.Frames(1);
        EXPECT_FLOAT_EQ(rig.noise->amplitudeGain, 2.5f) << "frame " << i;
    }
    // Takes the total to 16 frames, about 0.267 s. The spare frame absorbs rounding, as fifteen
    // float steps may not add up to exactly 0.25.
    rig.Frames(2);
    EXPECT_FLOAT_EQ(rig.noise->amplitudeGain, 0.0f);
    EXPECT_LE(rig.cam->shakeTimer(), 0.0f);

    // A second shake during a shake starts over with its own values.
    rig.cam->CamShake(1.0f, 0.5f);
    rig.Frames(10);
    rig.cam->CamShake(3.0f, 0.2f);
    EXPECT_FLOAT_EQ(rig.noise->amplitudeGain, 3.0f);
    EXPECT_FLOAT_EQ(rig.cam->shakeTimer(), 0.2f);
    EXPECT_FLOAT_EQ(rig.cam->shakeTimerTotal(), 0.2f);
    // 13 frames are about 0.217 s, past the second shake's 0.2 s, while the first would still have
    // had some 0.12 s to run.
    rig.Frames(13);
    EXPECT_FLOAT_EQ(rig.noise->amplitudeGain, 0.0f) << "ended on the second shake's time, not the first's";

    // Game time: a frozen game holds the shake.
    rig.cam->CamShake(2.0f, 0.1f);
    eng::Time::timeScale = 0.0f;
    // Half a second of frames, five times the shake's length, yet the timer must not move while
    // the time scale is zero.
    rig.Frames(30);
    EXPECT_FLOAT_EQ(rig.noise->amplitudeGain, 2.0f);
    eng::Time::timeScale = 1.0f;
    rig.Frames(7);
    EXPECT_FLOAT_EQ(rig.noise->amplitudeGain, 0.0f);
}

TEST(Cam, ShakingWithoutANoiseSaysSoOnce) {
    CamRig rig(/*withBody=*/true, /*withNoise=*/false);
    eng::LogCapture log;
    rig.cam->CamShake(2.5f, 0.25f);
    rig.cam->CamShake(2.5f, 0.25f);
    // Two calls, one message; the timer also stays at zero, so no shake is under way.
    EXPECT_EQ(log.Count("Cam : the exploration camera has no noise component"), 1);
    EXPECT_FLOAT_EQ(rig.cam->shakeTimer(), 0.0f);
}

TEST(CamHelpers, FaceCameraTurnsToTheCameraFlatOrAway) {
    CamRig rig;
    rig.brain->SetEnabled(false);  // the camera stays where the test puts it
    rig.worldCamera->transform().SetPosition({0, 10, -10});
    struct Case {
        bool flattened, inverted;
        vec3 forward;
    };
    // From the origin the camera lies along (0, 10, -10), which normalises to (0, s, -s) with s
    // about 0.707. Flattening drops the height before normalising, and inverting flips the sign.
    const float s = std::sqrt(0.5f);
    const Case cases[] = {
        {false, false, {0, s, -s}},
        {true, false, {0, 0, -1}},
        {false, true, {0, -s, s}},
        {true, true, {0, 0, 1}},
    };
    for (const Case& c : cases) {
        eng::GameObject& g = rig.scene.CreateObject("Facer");
        auto& f = g.AddComponent<FaceCamera>();
        f.flattened = c.flattened;
        f.inverted = c.inverted;
        // The facing is applied during a frame, so the object must live through one before it is
        // read.
        rig.Frames(1);
        ExpectNear(g.transform().forward(), c.forward, 1e-4f);
    }
}

TEST(CamHelpers, RotatorSpinsOnGameTime) {
    CamRig rig;
    eng::GameObject& g = rig.scene.CreateObject("Spinner");
    // A starting tilt shows that the spin changes yaw alone and leaves the other angles as they
    // were.
    g.transform().SetLocalEulerAngles({20, 0, 0});
    g.AddComponent<Rotator>().Speed = 90.0f;
    rig.Frames(60);  // 90 degrees
    const vec3 e = g.transform().localEulerAngles();
    EXPECT_NEAR(e.x, 20.0f, 1e-2f);
    EXPECT_NEAR(e.y, 90.0f, 0.05f);
    EXPECT_NEAR(e.z, 0.0f, 1e-2f);
    eng::Time::timeScale = 0.0f;
    rig.Frames(10);
    EXPECT_NEAR(g.transform().localEulerAngles().y, 90.0f, 0.05f);
}

TEST(CamHelpers, CanvasesAndPanelsFollowTheRightCameras) {
    CamRig rig;
    rig.brain->SetEnabled(false);  // the camera stays where the test puts it
    eng::GameObject& uiCam = rig.scene.CreateObject("UI Camera");
    rig.cam->ovCameraUI = uiCam.AddComponent<eng::Camera>();
    rig.worldCamera->transform().SetRotation(eng::EulerDegrees({50, 30, 0}));

    eng::GameObject& menu = rig.scene.CreateObject("Menu");
    // Kept inactive until both components are on it, so the setter finds its canvas when it wakes.
    // The camera is then checked without running a frame.
    menu.SetActive(false);
    auto& menuCanvas = menu.AddComponent<eng::Canvas>();
    menu.AddComponent<CanvasCamUISetter>();
    menu.SetActive(true);
    EXPECT_EQ(menuCanvas.worldCamera.get(), rig.cam->ovCameraUI.get());

    eng::GameObject& badge = rig.scene.CreateObject("Badge");
    badge.SetActive(false);
    auto& badgeCanvas = badge.AddComponent<eng::Canvas>();
    badge.AddComponent<WorldCamFront>();
    badge.SetActive(true);
    EXPECT_EQ(badgeCanvas.worldCamera.get(), rig.worldCamera);
    // A quaternion and its negative are the same rotation, so the dot product may be 1 or -1; the
    // absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(badge.transform().rotation(), rig.worldCamera->transform().rotation())), 1.0f, 1e-5f);
    rig.worldCamera->transform().SetRotation(eng::EulerDegrees({10, 200, 0}));
    // The badge turns with the camera again on the next frame, so its rotation is not just copied
    // once on waking.
    rig.Frames(1);
    EXPECT_NEAR(std::abs(glm::dot(badge.transform().rotation(), rig.worldCamera->transform().rotation())), 1.0f, 1e-5f);
}

TEST(CamHelpers, DepthTextureEnableAsksItsCameraOrTheMainOne) {
    CamRig rig;
    eng::GameObject& own = rig.scene.CreateObject("Own");
    auto& ownCamera = own.AddComponent<eng::Camera>();
    own.AddComponent<DepthTextureEnable>();
    EXPECT_EQ(ownCamera.depthTextureMode, eng::DepthTextureMode::Depth);
    // A camera on the same object takes the request, and the main camera is left untouched. The
    // next object has no camera, so its request goes to the main one.
    EXPECT_EQ(rig.worldCamera->depthTextureMode, eng::DepthTextureMode::None);
    rig.scene.CreateObject("Effect").AddComponent<DepthTextureEnable>();
    EXPECT_EQ(rig.worldCamera->depthTextureMode, eng::DepthTextureMode::Depth);
}

TEST(CamHelpers, YRotationToChildTurnsEveryChildAboutTheVertical) {
    CamRig rig;
    eng::GameObject& parent = rig.scene.CreateObject("Rocks");
    std::vector<eng::GameObject*> children;
    for (int i = 0; i < 8; ++i) children.push_back(&rig.scene.CreateObject("Rock", &parent.transform()));
    eng::GameObject& grandchild = rig.scene.CreateObject("Pebble", &children[0]->transform());
    grandchild.transform().SetLocalRotation(eng::kIdentity);
    parent.AddComponent<YRotationToChild>().RotateChildren();
    int turned = 0;
    for (eng::GameObject* c : children) {
        ExpectNear(c->transform().up(), {0, 1, 0}, 1e-4f);  // about the vertical only
        // The w part is the cosine of half the angle, so below 0.9999 means a turn of more than
        // about 1.6 degrees.
        turned += std::abs(c->transform().rotation().w) < 0.9999f;
    }
    EXPECT_GE(turned, 6) << "random angles, so all but a rare one turn";
    // Only direct children get a rotation of their own; the pebble keeps its local one and is
    // merely carried along by its rock.
    ExpectNear(grandchild.transform().localEulerAngles(), {0, 0, 0}, 1e-3f);
}

TEST(CamHelpers, LightRotationTurnsTheLightsBothWaysForEver) {
    CamRig rig;
    eng::GameObject& a = rig.scene.CreateObject("Light1");
    eng::GameObject& b = rig.scene.CreateObject("Light2");
    a.transform().SetRotation(eng::EulerDegrees({50, 0, 0}));
    b.transform().SetRotation(eng::EulerDegrees({50, 0, 0}));
    eng::GameObject& g = rig.scene.CreateObject("Lights");
    // Inactive until both lights are assigned, so the component wakes with its references in
    // place.
    g.SetActive(false);
    auto& spin = g.AddComponent<LightRotation>();
    spin.light1 = a.AddComponent<eng::Light>();
    spin.light2 = b.AddComponent<eng::Light>();
    g.SetActive(true);
    const eng::quat start = eng::EulerDegrees({50, 0, 0});
    rig.Frames(120);  // 2 s: a quarter turn each way about the world's forward
    const eng::quat quarter = glm::angleAxis(glm::radians(90.0f), eng::axis::forward);
    // Multiplying on the left turns about the world's axis, not the light's tilted one. The second
    // light is compared with the inverse turn, as it goes the other way.
    EXPECT_LT(eng::AngleBetween(a.transform().rotation(), quarter * start), 1.0f);
    EXPECT_LT(eng::AngleBetween(b.transform().rotation(), glm::inverse(quarter) * start), 1.0f);
    rig.Frames(480);  // 8 s more: a whole loop, and it goes on
    // At 45 degrees a second, 10 s make 450 degrees: one full turn plus the same quarter.
    EXPECT_LT(eng::AngleBetween(a.transform().rotation(), quarter * start), 1.0f);
}
