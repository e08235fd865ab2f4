/*
 * Tests the rendering components by setting them up in a small scene, advancing it in fixed steps
 * and reading their state back. The materials, particles and lines groups share one fixture under
 * different names, so each has its own suite name. Expected particle and trail counts follow from
 * the step of 0.1 s, the rate and the lifetime, so changing the default step changes them. Time is
 * global to the process and is reset before each test that depends on it.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "core/log.h"
#include "core/time.h"
#include "renderdata/light.h"
#include "renderdata/line_renderer.h"
#include "renderdata/mesh_renderer.h"
#include "renderdata/particle_system.h"
#include "renderdata/render_registry.h"
#include "renderdata/trail_renderer.h"
#include "scene/scene.h"

using namespace eng;

namespace {
struct Fixture : ::testing::Test {
    // Runs after scene and app are built but before the test body. Without it, a timeScale of 0
    // set by one test would freeze the next.
    Fixture() { Time::Reset(); }
    Scene scene{"Test"};
    // Takes the scene above, so it must be declared after it: the scene is then built first and
    // destroyed last.
    App app{scene};
    void Frames(int n, float dt = 0.1f) {
        for (int i = 0; i < n; ++i) app.Frame(dt);
    }
};
}  // namespace

using Materials = Fixture;

TEST_F(Materials, ReadingMaterialCopiesTheSharedOneOnce) {
    auto shared = std::make_shared<Material>("Fur");
    shared->SetColor(color(0.2f, 0.4f, 0.6f));
    auto& a = scene.CreateObject("A").AddComponent<MeshRenderer>();
    auto& b = scene.CreateObject("B").AddComponent<MeshRenderer>();
    a.SetSharedMaterial(shared);
    b.SetSharedMaterial(shared);

    // This read has a side effect: it makes the renderer's own copy and installs it in place of
    // the shared material. sharedMaterial() below reads without copying.
    auto own = a.material();
    EXPECT_NE(own.get(), shared.get());
    EXPECT_EQ(own->name, "Fur (Instance)");
    EXPECT_EQ(own->color(), shared->color());
    EXPECT_EQ(a.material(), own) << "a second read keeps the same copy";
    EXPECT_EQ(a.sharedMaterial(), own.get()) << "the copy takes the shared one's place";

    own->SetColor(color(1, 1, 0));
    EXPECT_EQ(shared->color(), color(0.2f, 0.4f, 0.6f)) << "the other renderer's colour is untouched";
    EXPECT_EQ(b.sharedMaterial(), shared.get());

    // Editing the shared material reaches every renderer still using it.
    shared->SetColor(color(0, 0, 1));
    // b still points at the shared material and turns blue; a reads from its copy and stays
    // yellow.
    EXPECT_EQ(b.GetEffectiveColor(0, "_Color"), color(0, 0, 1));
    EXPECT_EQ(a.GetEffectiveColor(0, "_Color"), color(1, 1, 0));
}

TEST_F(Materials, MaterialsListAndDefaultMaterial) {
    auto& r = scene.CreateObject("R").AddComponent<MeshRenderer>();
    // No material at all: asking for one gives a fresh default instead of nothing.
    auto m = r.material();
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->HasProperty("_Color"));
    EXPECT_TRUE(m->HasColor("_EmissionColor"));
    EXPECT_FALSE(m->HasProperty("_Glossiness"));

    auto s1 = std::make_shared<Material>("One"), s2 = std::make_shared<Material>("Two");
    r.SetMaterials({s1, s2});
    // Reading the list copies each entry, just as material() does for a single one, so neither
    // pointer matches what was set.
    const auto& list = r.materials();
    ASSERT_EQ(list.size(), 2u);
    EXPECT_NE(list[0], s1);
    EXPECT_NE(list[1], s2);
    EXPECT_EQ(list[1]->name, "Two (Instance)");
}

TEST_F(Materials, EmissionKeywordAndPropertyBlock) {
    auto shared = std::make_shared<Material>("Body");
    auto& r = scene.CreateObject("R").AddComponent<MeshRenderer>();
    r.SetSharedMaterial(shared);
    // Taken before the edits; the test asks only that the version grows, not by how much.
    const uint64_t v = shared->version();

    shared->EnableKeyword("_EMISSION");
    // Enabling twice keeps a single entry, so one DisableKeyword is enough to turn it off.
    shared->EnableKeyword("_EMISSION");
    EXPECT_EQ(shared->keywords().size(), 1u);
    shared->SetColor("_EmissionColor", color(2, 2, 0));
    EXPECT_TRUE(shared->IsKeywordEnabled("_EMISSION"));
    shared->DisableKeyword("_EMISSION");
    EXPECT_FALSE(shared->IsKeywordEnabled("_EMISSION"));
    EXPECT_GT(shared->version(), v);

    // A property block overrides the colour without copying the material.
    MaterialPropertyBlock block;
    block.SetColor("_Color", color(1, 0, 0));
    r.SetPropertyBlock(block);
    EXPECT_EQ(r.sharedMaterial(), shared.get());
    EXPECT_EQ(r.GetEffectiveColor(0, "_Color"), color(1, 0, 0));
    // The block holds no _EmissionColor, so this falls through to the material. The colour is
    // returned even though the _EMISSION keyword is off by now.
    EXPECT_EQ(r.GetEffectiveColor(0, "_EmissionColor"), color(2, 2, 0));
    MaterialPropertyBlock readBack;
    r.GetPropertyBlock(readBack);
    EXPECT_EQ(readBack.GetColor("_Color"), color(1, 0, 0));
    // A name the block lacks reads as the clear colour.
    EXPECT_EQ(readBack.GetColor("_Missing"), color::clear());
    // An empty block counts as none, and the colour comes from the material again, which is white
    // by default.
    r.SetPropertyBlock({});
    EXPECT_FALSE(r.HasPropertyBlock());
    EXPECT_EQ(r.GetEffectiveColor(0, "_Color"), color::white());
}

TEST_F(Materials, RegistryFollowsActivation) {
    auto& registry = scene.GetSystem<RenderRegistry>();
    GameObject& g = scene.CreateObject("Lamp");
    auto& mesh = g.AddComponent<MeshRenderer>();
    auto& light = g.AddComponent<Light>();
    EXPECT_EQ(registry.renderers().size(), 1u);
    EXPECT_EQ(registry.lights().size(), 1u);
    // Deactivating the object takes out both of its components; disabling a component, as below,
    // takes out that one.
    g.SetActive(false);
    EXPECT_TRUE(registry.renderers().empty());
    EXPECT_TRUE(registry.lights().empty());
    g.SetActive(true);
    mesh.SetEnabled(false);
    EXPECT_TRUE(registry.renderers().empty());
    mesh.SetEnabled(true);
    scene.Destroy(g);
    // A frame runs after Destroy before the lists are checked, so the test does not require the
    // removal to be immediate.
    Frames(1);
    EXPECT_TRUE(registry.renderers().empty());
    EXPECT_TRUE(registry.lights().empty());
    (void)light;
}

TEST_F(Materials, RegistryKeepsEnableOrderThroughRemovals) {
    auto& registry = scene.GetSystem<RenderRegistry>();
    std::vector<MeshRenderer*> r;
    for (const char* name : {"A", "B", "C", "D"}) r.push_back(&scene.CreateObject(name).AddComponent<MeshRenderer>());
    r[1]->SetEnabled(false);
    r[3]->SetEnabled(false);
    r[1]->SetEnabled(true);  // back at the end
    // Starting from A B C D, removing B and D leaves A C, and enabling B again gives A C B.
    ASSERT_EQ(registry.renderers().size(), 3u);
    EXPECT_EQ(registry.renderers()[0], r[0]);
    EXPECT_EQ(registry.renderers()[1], r[2]);
    EXPECT_EQ(registry.renderers()[2], r[1]);
    r[0]->SetEnabled(false);
    r[0]->SetEnabled(true);
    r[0]->SetEnabled(false);  // removed twice over: gone once
    // Turning A off, on and off leaves C B: A must not linger from its brief return, nor may its
    // removal take a neighbour along.
    ASSERT_EQ(registry.renderers().size(), 2u);
    EXPECT_EQ(registry.renderers()[0], r[2]);
}

TEST(MeshShapes, BoundsFollowTheShapeAndTheTransform) {
    // Half extents are half the full size: 2, 4, 6 gives 1, 2, 3.
    EXPECT_EQ(MeshShape::Box({2, 4, 6}).LocalHalfExtents(), vec3(1, 2, 3));
    EXPECT_EQ(MeshShape::Sphere(0.5f).LocalHalfExtents(), vec3(0.5f));
    // Two caps of radius 0.5 already span 1.0, more than the 0.2 given, so the result stays 0.5 on
    // each axis.
    EXPECT_EQ(MeshShape::Round(MeshKind::Capsule, 0.5f, 0.2f).LocalHalfExtents(), vec3(0.5f))
        << "a capsule shorter than its caps is a sphere";
    MeshShape torus;
    torus.kind = MeshKind::Torus;
    torus.radius = 1.0f;
    torus.tubeRadius = 0.25f;
    // The ring lies in the xz plane: 1 + 0.25 = 1.25 outwards, and just the tube's 0.25 upwards.
    EXPECT_EQ(torus.LocalHalfExtents(), vec3(1.25f, 0.25f, 1.25f));

    // This test has no fixture, so it resets the time itself.
    Time::Reset();
    Scene scene;
    auto& r = scene.CreateObject("Crate").AddComponent<MeshRenderer>();
    r.mesh = MeshShape::Box({2, 2, 2});
    r.transform().SetPosition({5, 0, 0});
    r.transform().SetLocalScale({2, 1, 1});
    r.transform().SetEulerAngles({0, 90, 0});
    vec3 c, e;
    // The box's half extents of 1, 1, 1 scale to 2, 1, 1, and the quarter turn about y swaps x and
    // z to give 1, 1, 2 around the centre at x = 5.
    r.GetWorldBounds(c, e);
    EXPECT_NEAR(c.x, 5.0f, 1e-5f);
    EXPECT_NEAR(e.x, 1.0f, 1e-5f);
    EXPECT_NEAR(e.z, 2.0f, 1e-5f) << "turned a quarter: the long side lies along z";
}

using Particles = Fixture;

TEST_F(Particles, PlayEmitsAtItsRateAndStopLetsParticlesLiveOut) {
    GameObject& g = scene.CreateObject("Sparks");
    auto& ps = g.AddComponent<ParticleSystem>();
    EXPECT_TRUE(ps.isPlaying()) << "plays on awake by default";
    // The system plays as soon as it is added, so it is stopped and emptied first; the counts
    // below then start from zero with the new settings.
    ps.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    ps.rateOverTime = 10.0f;
    // Not a multiple of the 0.1 s step, so no death falls exactly on a frame's edge, where
    // rounding could decide it.
    ps.startLifetime = 0.95f;
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_TRUE(ps.isStopped());

    ps.Play();
    Frames(5);  // 0.5 s at 10 per second
    EXPECT_EQ(ps.particleCount(), 5);
    EXPECT_TRUE(ps.isEmitting());

    ps.Stop();
    EXPECT_FALSE(ps.isPlaying());
    EXPECT_FALSE(ps.isStopped()) << "particles still alive";
    // At 1.2 s the particles born at 0.1 to 0.5 s are 1.1, 1.0, 0.9, 0.8 and 0.7 s old; the first
    // two are past 0.95.
    Frames(7);
    EXPECT_EQ(ps.particleCount(), 3) << "no new ones; the two oldest died";
    Frames(10);
    EXPECT_EQ(ps.particleCount(), 0);
    EXPECT_TRUE(ps.isStopped());
}

TEST_F(Particles, EmitWorksWhileStoppedAndRespectsTheCap) {
    auto& ps = scene.CreateObject("Puff").AddComponent<ParticleSystem>();
    ps.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    ps.maxParticles = 8;
    ps.startLifetime = 0.25f;
    ps.Emit(5);
    EXPECT_EQ(ps.particleCount(), 5);
    // Only three of these fit: 5 + 5 would be 10, over the cap of 8.
    ps.Emit(5);
    EXPECT_EQ(ps.particleCount(), 8);
    EXPECT_FALSE(ps.isPlaying());
    // Emitted particles age even though the system is not playing: 0.3 s takes them past their
    // 0.25 s.
    Frames(3);
    EXPECT_EQ(ps.particleCount(), 0);
}

TEST_F(Particles, OneShotBurstEndsAndDestroysItsObject) {
    GameObject& g = scene.CreateObject("Confetti");
    auto& ps = g.AddComponent<ParticleSystem>();
    ps.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    ps.looping = false;
    ps.duration = 0.5f;
    ps.rateOverTime = 0.0f;
    ps.bursts = {{0.0f, 20}};
    ps.startLifetime = 1.0f;
    ps.stopAction = ParticleStopAction::Destroy;
    // The last check goes through this reference, because g and ps are no longer valid once the
    // object is destroyed.
    Ref<GameObject> ref(g);

    ps.Play();
    Frames(1);
    EXPECT_EQ(ps.particleCount(), 20);
    // At 0.7 s the 0.5 s cycle is over. Unlike after an explicit Stop, isPlaying stays true until
    // the particles are gone.
    Frames(6);  // past the cycle, particles still alive
    EXPECT_FALSE(ps.isEmitting());
    EXPECT_TRUE(ps.isPlaying());
    EXPECT_EQ(ps.particleCount(), 20) << "the burst fires once per cycle";
    // At 1.3 s the burst has outlived its 1 s, so the system stops and its stop action destroys
    // the object.
    Frames(6);
    EXPECT_FALSE(ref) << "gone once its last particle died";
}

TEST_F(Particles, LoopingReburstsAndPauseFreezes) {
    auto& ps = scene.CreateObject("Loop").AddComponent<ParticleSystem>();
    ps.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    ps.duration = 0.5f;
    ps.rateOverTime = 0.0f;
    ps.bursts = {{0.0f, 3}};
    // Longer than the whole test, so nothing dies and three bursts of 3 add up to 9.
    ps.startLifetime = 10.0f;
    ps.Play();
    Frames(11);  // 1.1 s: cycles starting at 0, 0.5 and 1.0
    EXPECT_EQ(ps.particleCount(), 9);
    ps.Pause();
    EXPECT_TRUE(ps.isPaused());
    const vec3 before = ps.particles().front().position;
    Frames(5);
    EXPECT_EQ(ps.particleCount(), 9);
    EXPECT_EQ(ps.particles().front().position, before);
    ps.Play();
    EXPECT_TRUE(ps.isPlaying());
}

TEST_F(Particles, PlayAndStopReachChildrenAndTimeScaleZeroFreezes) {
    GameObject& parent = scene.CreateObject("Effect");
    auto& a = parent.AddComponent<ParticleSystem>();
    // Sits on a child object: the calls on a below must reach it without naming it.
    auto& b = scene.CreateObject("Child", &parent.transform()).AddComponent<ParticleSystem>();
    a.Stop();
    EXPECT_FALSE(b.isPlaying());
    a.Play();
    EXPECT_TRUE(b.isPlaying());
    a.Clear();
    b.rateOverTime = 10.0f;
    Time::timeScale = 0.0f;
    Frames(5);
    EXPECT_EQ(b.particleCount(), 0) << "game time stands still";
    // Now the same five frames count in full: 0.5 s at 10 per second gives 5, with timeScale still
    // 0.
    b.useUnscaledTime = true;
    Frames(5);
    EXPECT_EQ(b.particleCount(), 5);
}

TEST_F(Particles, WorldSpaceParticlesStayBehindAMovingEmitter) {
    GameObject& g = scene.CreateObject("Smoke");
    auto& ps = g.AddComponent<ParticleSystem>();
    ps.Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    ps.simulationSpace = ParticleSimulationSpace::World;
    // With no speed and no radius the particle is born exactly at the emitter and stays there, so
    // x = 10 shows that the later move to 20 did not carry it along.
    ps.startSpeed = 0.0f;
    ps.shapeRadius = 0.0f;
    g.transform().SetPosition({10, 0, 0});
    ps.Emit(1);
    g.transform().SetPosition({20, 0, 0});
    Frames(1);
    EXPECT_NEAR(ps.particles().front().position.x, 10.0f, 1e-4f);
    // The particle has been at y = 0 so far; one frame of gravity must bring it below.
    ps.gravityModifier = 1.0f;
    Frames(1);
    EXPECT_LT(ps.particles().front().position.y, 0.0f);
}

using Lines = Fixture;

TEST_F(Lines, TrailRecordsMovementAndForgetsOldPoints) {
    GameObject& g = scene.CreateObject("Dasher");
    auto& trail = g.AddComponent<TrailRenderer>();
    trail.emitting = false;
    trail.time = 0.5f;
    trail.minVertexDistance = 0.5f;
    Frames(2);
    EXPECT_EQ(trail.positionCount(), 0);

    trail.emitting = true;
    // The positions 0, 1, 2, 3 lie further apart than the minimum distance of 0.5, so each frame
    // adds a point.
    for (int i = 0; i < 4; ++i) {
        g.transform().SetPosition({static_cast<float>(i), 0, 0});
        Frames(1);
    }
    EXPECT_EQ(trail.positionCount(), 4);
    // The oldest point is 0.4 s old here, still within the trail's 0.5 s.
    Frames(1);  // did not move: no new point
    EXPECT_EQ(trail.positionCount(), 4);
    EXPECT_EQ(trail.GetPosition(0), vec3(0, 0, 0));
    trail.emitting = false;
    // Even the newest point is now 0.6 s old, so none is left.
    Frames(5);
    EXPECT_EQ(trail.positionCount(), 0) << "points older than the trail's time fade";
}

TEST_F(Lines, LinePositionsAndBadIndices) {
    GameObject& g = scene.CreateObject("Aim");
    auto& line = g.AddComponent<LineRenderer>();
    line.SetPositionCount(2);
    line.SetPosition(1, {0, 0, 5});
    // Created after the valid calls, so the count covers just the bad index: with two positions, 2
    // is the first one out of range.
    LogCapture log;
    line.SetPosition(2, {9, 9, 9});
    EXPECT_EQ(log.Count("out of range"), 1);
    EXPECT_EQ(line.positionCount(), 2);
    // Reading a bad index gives the zero vector.
    EXPECT_EQ(line.GetPosition(7), vec3(0.0f));
    // Growing repeats the last point, (0, 0, 5), in the new slot.
    line.SetPositionCount(3);
    EXPECT_EQ(line.GetPosition(2), vec3(0, 0, 5));
    // A negative count is treated as zero.
    line.SetPositionCount(-1);
    EXPECT_EQ(line.positionCount(), 0);

    line.useWorldSpace = false;
    // SetPositions also sets the count, which was 0. In local space the object's position is
    // added: (1, 0, 0) + (0, 3, 0) = (1, 3, 0).
    line.SetPositions({{1, 0, 0}});
    g.transform().SetPosition({0, 3, 0});
    EXPECT_EQ(line.GetWorldPosition(0), vec3(1, 3, 0));
}
