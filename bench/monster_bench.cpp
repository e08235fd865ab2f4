// A frame of the wild monsters of a zone (navigation, state machine, animator, physics step)
// and one physics step of the avatar with its followers.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>

#include "anim/animator.h"
#include "app/app.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/core/game.h"
#include "game/world/monster_behaviour.h"
#include "game/world/player.h"
#include "game/world/player_movement.h"
#include "nav/nav_mesh_agent.h"
#include "nav/nav_system.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "physics/rigidbody.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"
#include "ui/joystick.h"

namespace {

using namespace menagerie;

// The scene both benchmarks start from: the game object with its joystick, a ground slab and the
// avatar. The store precedes the scope that refers to it, and the scene precedes its app. The
// player and stick pointers are not owned; they last as long as the scene.
struct Field {
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefs{*store};
    eng::Scene scene{"Bench"};
    eng::App app{scene};
    Player* player = nullptr;
    eng::Joystick* stick = nullptr;

    Field() {
        // Only errors pass this level, and the empty sink set below then discards those too.
        eng::Log::SetMinimumLevel(eng::LogLevel::Error);
        // The layer names have to be loaded before the NameToLayer calls further down, here and in
        // the benchmarks.
        eng::PhysicsLayers::LoadFromFile(std::string(MENAGERIE_ASSETS_DIR) + "/physics/layers.json");
        // No catalogue here: monsters keep zero stats, which the benchmark does not need.
        eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
        eng::Time::Reset();
        // A fixed seed gives random choices the same starting point on each run.
        eng::Random::InitState(5);
        eng::Scene::LoadBatch batch(scene);
        eng::GameObject& g = scene.CreateObject("Game");
        auto& game = g.AddComponent<Game>();
        stick = &scene.CreateObject("Joystick", &g.transform()).AddComponent<eng::Joystick>();
        game.joystick.Reset(&stick->gameObject());
        eng::GameObject& a = scene.CreateObject("Player");
        a.tag = "Player";
        a.layer = eng::PhysicsLayers::NameToLayer("Player");
        auto& body = a.AddComponent<eng::Rigidbody>();
        // The avatar can slide over the ground and turn about the vertical axis, but cannot rise,
        // sink or tip over.
        body.constraints = eng::RigidbodyConstraints::FreezePositionY | eng::RigidbodyConstraints::FreezeRotationX |
                           eng::RigidbodyConstraints::FreezeRotationZ;
        eng::GameObject& ground = scene.CreateObject("Ground");
        // The slab is 1 thick, so a centre at -0.5 puts its top at height 0, level with the
        // navigation quad.
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<eng::BoxCollider>().size = {120, 1, 120};
        auto& capsule = a.AddComponent<eng::CapsuleCollider>();
        capsule.radius = 0.35f;
        capsule.height = 1.6f;
        // Raised by half the height, 1.6 / 2 = 0.8, so that the object's origin is at the avatar's
        // feet.
        capsule.center = {0, 0.8f, 0};
        player = &a.AddComponent<Player>();
        // Health this large keeps attacks from ending the avatar during a long run, which would
        // change the load being timed.
        player->maxHealth = 1e9f;
        a.AddComponent<PlayerMovement>();
    }
    // Call this once the monsters are in the scene. One frame runs first, then the stick is
    // switched on and tilted; its axes have length 1, as 0.36 + 0.64 = 1.
    void Explore() {
        app.Frame(1.0f / 60.0f);
        stick->gameObject().SetActive(true);
        stick->SetAxes(0.6f, 0.8f);
    }
};

void BM_MonstersFrame(benchmark::State& state) {
    Field f;
    eng::NavMeshGeometry ground;
    ground.AddQuad({-60, 0, -60}, {60, 0, -60}, {60, 0, 60}, {-60, 0, 60});
    // The mesh is built before the agents are created, so there is ground for them to stand on.
    // Its quad covers the same 120 by 120 area as the slab.
    f.scene.GetSystem<eng::NavSystem>().BuildNavMesh(ground, {});
    const auto controller = eng::AnimatorController::LoadFile(std::string(MENAGERIE_ASSETS_DIR) +
                                                              "/anim/monster/MonsterPompom.controller.json");
    {
        eng::Scene::LoadBatch batch(f.scene);
        for (int i = 0; i < state.range(0); ++i) {
            eng::GameObject& g = f.scene.CreateObject("Monster");
            g.tag = "Monster";
            g.layer = eng::PhysicsLayers::NameToLayer("Monster");
            // Rows of 20, spaced 5 apart: monster 47 is in column 7 of row 2, at x = 7 * 5 - 50 =
            // -15 and z = 2 * 5 - 25 = -15. With 200 monsters x runs from -50 to 45 and z from -25
            // to 20, inside the mesh.
            g.transform().SetPosition(
                {static_cast<float>(i % 20) * 5.0f - 50.0f, 0, static_cast<float>(i / 20) * 5.0f - 25.0f});
            auto& body = g.AddComponent<eng::Rigidbody>();
            // A kinematic body is placed by code and not pushed by forces, which leaves movement
            // to the agent.
            body.isKinematic = true;
            body.useGravity = false;
            g.AddComponent<eng::SphereCollider>().radius = 0.35f;
            eng::GameObject& sightObject = f.scene.CreateObject("Sight", &g.transform());
            sightObject.layer = eng::PhysicsLayers::NameToLayer("Sight");
            // A trigger reports overlaps without blocking anything, so sight does not get in the
            // way of bodies.
            sightObject.AddComponent<eng::SphereCollider>().isTrigger = true;
            g.AddComponent<eng::NavMeshAgent>();
            g.AddComponent<eng::Animator>().controller = controller;
            auto& m = g.AddComponent<MonsterBehaviour>();
            m.maxHealth = 1e9f;
            m.speed = 1.8f;
            m.roamingRadius = 4.0f;
            m.roamingMoveMax = 2.5f;
        }
    }
    f.Explore();
    // Warm up: paths planned, some monsters chasing the walking avatar.
    for (int i = 0; i < 120; ++i) f.app.Frame(1.0f / 60.0f);
    // Looked up once and reused in every sample, which relies on the monsters staying alive; their
    // huge maxHealth serves that.
    const std::vector<MonsterBehaviour*> monsters = f.scene.FindObjectsOfType<MonsterBehaviour>();
    int frame = 0, samples = 0;
    double chasing = 0, walking = 0;
    for (auto _ : state) {
        // The avatar walks a circle inside the pack, so some always see it.
        const float turn = 0.5f * static_cast<float>(++frame) / 60.0f;  // a circle of 10 m
        // Sine and cosine keep the stick at full tilt while its direction turns by half a radian a
        // second. A full circle takes about 754 frames.
        f.stick->SetAxes(std::cos(turn), std::sin(turn));
        f.app.Frame(1.0f / 60.0f);
        if (frame % 30 == 0) {
            // What the frames do: how many chase the avatar, how many walk.
            ++samples;
            for (MonsterBehaviour* m : monsters) {
                // The comparison adds 1 or 0, so this sums the chasing monsters over all samples.
                chasing += m->currentTarget() != nullptr;
                walking += glm::length(m->agent()->velocity()) > 0.1f;
            }
        }
    }
    // A run of fewer than 30 rounds takes no sample, and dividing would then give 0 / 0. Otherwise
    // the sums become averages: 400 over 10 samples is reported as 40.
    if (samples) {
        chasing /= samples;
        walking /= samples;
    }
    state.counters["chasing"] = chasing;
    state.counters["walking"] = walking;
}
BENCHMARK(BM_MonstersFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

// Followers are made tame while the batch is open and join the avatar only after Explore has run
// its first frame.
void BM_TrailFollow(benchmark::State& state) {
    Field f;
    {
        eng::Scene::LoadBatch batch(f.scene);
        for (int i = 0; i < state.range(0); ++i) {
            eng::GameObject& g = f.scene.CreateObject("Follower");
            auto& body = g.AddComponent<eng::Rigidbody>();
            body.isKinematic = true;
            g.AddComponent<eng::SphereCollider>().radius = 0.35f;
            g.AddComponent<MonsterBehaviour>().SetIsWild(false);
        }
    }
    f.Explore();
    f.player->index = f.player->spaceBetweenMonster;
    for (MonsterBehaviour* m : f.scene.FindObjectsOfType<MonsterBehaviour>()) f.player->AddMonsterToFollowPlayer(m);
    // Two seconds of frames with the stick held, so the avatar is already under way when timing
    // starts.
    for (int i = 0; i < 120; ++i) f.app.Frame(1.0f / 60.0f);
    // One physics step: every component's fixed update, the simulation, its reports.
    for (auto _ : state) {
        // The phases are called directly and not through App::Frame, which limits the timing to
        // fixed-step work.
        f.scene.RunFixedUpdate();
        f.scene.RunSystemsFixedStep(eng::Time::fixedDeltaTime);
        f.scene.RunSystemsAfterFixedStep();
    }
}
BENCHMARK(BM_TrailFollow)->Arg(12)->Unit(benchmark::kMicrosecond);

}  // namespace
