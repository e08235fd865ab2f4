// One frame of a field strewn with drops: every drop hovers (its tween) and its trigger is
// tested against the avatar walking among them (the physics step), none close enough to pick.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/core/game.h"
#include "game/resource/drop_base.h"
#include "game/world/player.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "physics/rigidbody.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"
#include "scene/transform.h"

namespace {

using namespace menagerie;

// Everything before the measuring loop is untimed setup; each iteration then runs one whole app
// frame, so the figure covers all drops together, not one.
void BM_DropsFrame(benchmark::State& state) {
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    // Declared after the store it refers to, so it is destroyed first and never outlives it.
    eng::Prefs::Scope prefs{*store};
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
    // Must come before the NameToLayer calls below, which look up "Player" and "PlayerDetector" by
    // name.
    eng::PhysicsLayers::LoadFromFile(std::string(MENAGERIE_ASSETS_DIR) + "/physics/layers.json");
    eng::Time::Reset();
    eng::Random::InitState(7);
    eng::Scene scene{"Bench"};
    eng::App app{scene};
    Player* player = nullptr;
    {
        // The batch closes with this block, before the first frame runs; the player pointer is
        // declared outside because it is used afterwards.
        eng::Scene::LoadBatch batch(scene);
        scene.CreateObject("Game").AddComponent<Game>();
        eng::GameObject& ground = scene.CreateObject("Ground");
        ground.transform().SetPosition({0, -0.5f, 0});
        // One unit thick and centred at y = -0.5, so its top face lies at y = 0, the height the
        // player is placed at.
        ground.AddComponent<eng::BoxCollider>().size = {60, 1, 60};
        eng::GameObject& a = scene.CreateObject("Player");
        a.tag = "Player";
        a.layer = eng::PhysicsLayers::NameToLayer("Player");
        a.AddComponent<eng::Rigidbody>().constraints =
            eng::RigidbodyConstraints::FreezeRotationX | eng::RigidbodyConstraints::FreezeRotationZ;
        auto& capsule = a.AddComponent<eng::CapsuleCollider>();
        capsule.radius = 0.35f;
        capsule.height = 1.6f;
        capsule.center = {0, 0.8f, 0};
        player = &a.AddComponent<Player>();
    }
    app.Frame(1.0f / 60.0f);
    player->FinishStartNow();
    player->SetPosition({0, 0, 0});
    const int count = static_cast<int>(state.range(0));
    std::vector<DropBase*> drops;
    for (int i = 0; i < count; ++i) {
        eng::Scene::LoadBatch batch(scene);
        eng::GameObject& g = scene.CreateObject("Drop");
        g.layer = eng::PhysicsLayers::NameToLayer("PlayerDetector");
        auto& trigger = g.AddComponent<eng::SphereCollider>();
        trigger.isTrigger = true;
        trigger.radius = 0.6f;
        // A healing drop would be picked at a touch; none lies within reach of the avatar.
        drops.push_back(&g.AddComponent<HealingDrop>());
        drops.back()->SetLifeTime(-1.0f);
        // Zero length forces at least one draw; draws nearer than 2 are rejected. Trigger and
        // capsule radii add up to only 0.6 + 0.35 = 0.95.
        eng::vec3 at{0.0f};
        while (glm::length(at) < 2.0f) at = DropBase::ScatterAround({0, 0.3f, 0}, 12.0f);
        g.transform().SetPosition(at + eng::vec3(0, 1, 0));
    }
    // Each drop starts 1 above its scattered point and jumps to 0.7 below that start, a net 0.3
    // above the point.
    for (DropBase* d : drops) d->JumpTo(d->transform().position() - eng::vec3(0, 0.7f, 0), true);
    // Sixty steps of 1/60 make one second of game time.
    for (int i = 0; i < 60; ++i) app.Frame(1.0f / 60.0f);  // all landed and hovering
    for (auto _ : state) app.Frame(1.0f / 60.0f);
    // A lost drop would leave less work per frame and flatter the timing, so a changed count voids
    // the run.
    if (DropBase::CountOnGround(scene) != count) state.SkipWithError("a drop was picked or expired");
}

}  // namespace

BENCHMARK(BM_DropsFrame)->Arg(200)->Unit(benchmark::kMicrosecond);
