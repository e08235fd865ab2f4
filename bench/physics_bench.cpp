// Physics step and queries in a world shaped like an exploration scene: a ground, monsters on
// kinematic bodies walking about with sight triggers, a few dynamic bodies, zone triggers.
#include <benchmark/benchmark.h>

#include <cmath>

#include "core/random.h"
#include "physics/collider.h"
#include "physics/physics_system.h"
#include "physics/rigidbody.h"
#include "scene/scene.h"

namespace {

using namespace eng;

struct Listener : Component {
    int heard = 0;
    void OnTriggerEnter(Collider&) override { ++heard; }
    void OnTriggerStay(Collider&) override { ++heard; }
    void OnTriggerExit(Collider&) override { ++heard; }
    void OnCollisionEnter(const Collision&) override { ++heard; }
};

struct World {
    Scene scene{"Bench"};
    PhysicsSystem& physics = PhysicsSystem::Of(scene);
    std::vector<Transform*> walkers;
    std::vector<vec3> homes;
    int frame = 0;

    // `bodies` bodies: one in six dynamic, the rest kinematic walkers; `triggers` trigger
    // volumes, a fifth of them riding on walkers as sight spheres.
    World(int bodies, int triggers) {
        Random::InitState(7);
        PhysicsLayers::ResetToDefaults();
        const int monster = PhysicsLayers::NameToLayer("Monster");
        GameObject& ground = scene.CreateObject("Ground");
        ground.layer = PhysicsLayers::NameToLayer("Ground");
        ground.transform().SetPosition(vec3(0, -0.5f, 0));
        ground.AddComponent<BoxCollider>().size = vec3(200, 1, 200);
        const int sights = triggers / 5;
        for (int i = 0; i < bodies; ++i) {
            GameObject& g = scene.CreateObject("Body");
            const vec3 at(Random::Range(-90.0f, 90.0f), 0.0f, Random::Range(-90.0f, 90.0f));
            auto& rb = g.AddComponent<Rigidbody>();
            if (i % 6 == 0) {
                g.transform().SetPosition(at + vec3(0, 0.5f, 0));
                rb.constraints = RigidbodyConstraints::FreezeRotation;
                g.AddComponent<SphereCollider>();
            } else {
                g.layer = monster;
                g.transform().SetPosition(at + vec3(0, 1, 0));
                rb.isKinematic = true;
                g.AddComponent<CapsuleCollider>();
                if (static_cast<int>(walkers.size()) < sights) {
                    auto& sight = g.AddComponent<SphereCollider>();
                    sight.isTrigger = true;
                    sight.radius = 5;
                }
                walkers.push_back(&g.transform());
                homes.push_back(g.transform().position());
            }
            g.AddComponent<Listener>();
        }
        for (int i = sights; i < triggers; ++i) {
            GameObject& g = scene.CreateObject("Zone");
            g.transform().SetPosition(vec3(Random::Range(-90.0f, 90.0f), 1, Random::Range(-90.0f, 90.0f)));
            auto& box = g.AddComponent<BoxCollider>();
            box.size = vec3(4, 2, 4);
            box.isTrigger = true;
            g.AddComponent<Listener>();
        }
        for (int i = 0; i < 50; ++i) Step();  // settle: bodies land, pairs form
    }

    void Walk() {
        ++frame;
        for (size_t i = 0; i < walkers.size(); ++i) {
            const float phase = 0.05f * frame + static_cast<float>(i);
            walkers[i]->SetPosition(homes[i] + vec3(3 * std::sin(phase), 0, 3 * std::cos(phase)));
        }
    }
    void Step() {
        Walk();
        physics.FixedStep(0.02f);
        physics.AfterFixedStep();
    }
};

void BM_PhysicsStep(benchmark::State& state) {
    World world(static_cast<int>(state.range(0)), 50);
    for (auto _ : state) world.Step();
    state.counters["pairs"] = static_cast<double>(world.physics.world().TouchingPairCount());
}
BENCHMARK(BM_PhysicsStep)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_RaycastMask(benchmark::State& state) {
    World world(300, 50);
    const LayerMask mask = PhysicsLayers::GetMask({"Monster", "Ground"});
    RaycastHit hit;
    world.physics.Raycast(Ray{vec3(0, 30, -60), vec3(0, -0.5f, 1)}, hit);  // the frame's sync
    float x = -60.0f;
    int hits = 0;
    for (auto _ : state) {
        x = x > 60.0f ? -60.0f : x + 1.0f;
        hits += world.physics.Raycast(Ray{vec3(x, 30, -60), vec3(0, -0.5f, 1)}, hit, 200.0f, mask,
                                      QueryTriggerInteraction::Ignore);
    }
    benchmark::DoNotOptimize(hits);
}
BENCHMARK(BM_RaycastMask)->Unit(benchmark::kMicrosecond);

}  // namespace
