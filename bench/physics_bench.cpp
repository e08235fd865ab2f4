// Physics step and queries in a world shaped like an exploration scene: a ground, monsters on
// kinematic bodies walking about with sight triggers, a few dynamic bodies, zone triggers. Where
// plain Bullet can do the same work, its figure is measured beside ours in the same binary.
//
// Counters: "allocs" is heap allocations per iteration (operator new and Bullet's allocator).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "alloc_count/alloc_count.h"
#include "core/random.h"
#include "physics/collider.h"
#include "physics/physics_system.h"
#include "physics/rigidbody.h"
#include "scene/scene.h"

namespace {

using namespace eng;
using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) { return std::chrono::duration<double>(Clock::now() - from).count(); }

struct Listener : Component {
    int heard = 0;
    void OnTriggerEnter(Collider&) override { ++heard; }
    void OnTriggerStay(Collider&) override { ++heard; }
    void OnTriggerExit(Collider&) override { ++heard; }
    void OnCollisionEnter(const Collision&) override { ++heard; }
};

// What a monster's sight does: notes who comes and goes, never asks for stays.
struct SightListener : Component {
    int seen = 0;
    void OnTriggerEnter(Collider&) override { ++seen; }
    void OnTriggerExit(Collider&) override { --seen; }
};

// A pick-up volume: acts on every step something stays inside.
struct StayListener : Component {
    int stays = 0;
    void OnTriggerStay(Collider&) override { ++stays; }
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
    menagerie::AllocationScope allocs;
    for (auto _ : state) world.Step();
    state.counters["allocs"] = benchmark::Counter(double(allocs.Count()), benchmark::Counter::kAvgIterations);
    state.counters["pairs"] = static_cast<double>(world.physics.world().TouchingPairCount());
}
BENCHMARK(BM_PhysicsStep)->Arg(300)->Unit(benchmark::kMicrosecond);

// ----- plain Bullet, the same bodies and triggers as BM_PhysicsStep

// Collision groups standing in for the engine's body rules: kinematic hulls meet dynamic bodies
// and triggers, static solids meet dynamic bodies and moving triggers, triggers meet bodies.
namespace group {
constexpr int Dynamic = 1, Hull = 2, Sight = 4, Zone = 8, Solid = 16;
constexpr int DynamicMask = Dynamic | Hull | Sight | Zone | Solid;
constexpr int HullMask = Dynamic | Sight | Zone;
constexpr int SightMask = Dynamic | Hull | Sight | Zone | Solid;
constexpr int ZoneMask = Dynamic | Hull | Sight;
constexpr int SolidMask = Dynamic | Sight;
}  // namespace group

struct BareBullet {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btCollisionObject>> objects;
    struct Walker {
        btRigidBody* body;
        btCollisionObject* sight;
        btVector3 home;
    };
    std::vector<Walker> walkers;
    int frame = 0;
    size_t touching = 0;

    BareBullet() {
        world.setGravity(btVector3(0, -9.81f, 0));
        broadphase.m_deferedcollide = true;
        world.setForceUpdateAllAabbs(false);
    }
    ~BareBullet() {
        for (auto& o : objects) {
            if (auto* rb = btRigidBody::upcast(o.get()))
                world.removeRigidBody(rb);
            else
                world.removeCollisionObject(o.get());
        }
    }

    btCollisionShape* Shape(btCollisionShape* s) {
        shapes.emplace_back(s);
        return s;
    }
    btCollisionObject* Static(btCollisionShape* s, const btVector3& at, bool trigger, int g, int mask) {
        auto* o = new btCollisionObject();
        o->setCollisionShape(s);
        o->setWorldTransform(btTransform(btQuaternion::getIdentity(), at));
        o->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                             (trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
        // Triggers are checked every step; solids rest, as Bullet's own static bodies do.
        o->forceActivationState(trigger ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
        objects.emplace_back(o);
        world.addCollisionObject(o, g, mask);
        return o;
    }
    btRigidBody* Body(btCollisionShape* s, const btVector3& at, bool kinematic, int g, int mask) {
        btVector3 inertia(0, 0, 0);
        const float mass = kinematic ? 0.0f : 1.0f;
        if (!kinematic) s->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, s, inertia);
        info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
        auto* rb = new btRigidBody(info);
        if (kinematic) {
            rb->setCollisionFlags(rb->getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
            rb->setActivationState(DISABLE_DEACTIVATION);
        } else {
            rb->setAngularFactor(btVector3(0, 0, 0));
        }
        objects.emplace_back(rb);
        world.addRigidBody(rb, g, mask);
        return rb;
    }

    // Mirrors World(bodies, triggers), draw for draw.
    BareBullet(int bodies, int triggers) : BareBullet() {
        Random::InitState(7);
        Static(Shape(new btBoxShape(btVector3(100, 0.5f, 100))), btVector3(0, -0.5f, 0), false, group::Solid,
               group::SolidMask);
        btCollisionShape* ball = Shape(new btSphereShape(0.5f));
        btCollisionShape* hull = Shape(new btCapsuleShape(0.5f, 1.0f));
        btCollisionShape* sight = Shape(new btSphereShape(5.0f));
        btCollisionShape* zone = Shape(new btBoxShape(btVector3(2, 1, 2)));
        const int sights = triggers / 5;
        int withSight = 0;
        for (int i = 0; i < bodies; ++i) {
            const btVector3 at(Random::Range(-90.0f, 90.0f), 0.0f, Random::Range(-90.0f, 90.0f));
            if (i % 6 == 0) {
                Body(ball, at + btVector3(0, 0.5f, 0), false, group::Dynamic, group::DynamicMask);
                continue;
            }
            const btVector3 home = at + btVector3(0, 1, 0);
            btRigidBody* rb = Body(hull, home, true, group::Hull, group::HullMask);
            btCollisionObject* s = nullptr;
            if (withSight++ < sights) s = Static(sight, home, true, group::Sight, group::SightMask);
            walkers.push_back({rb, s, home});
        }
        for (int i = sights; i < triggers; ++i) {
            const btVector3 at(Random::Range(-90.0f, 90.0f), 1, Random::Range(-90.0f, 90.0f));
            Static(zone, at, true, group::Zone, group::ZoneMask);
        }
        for (int i = 0; i < 50; ++i) Step();
    }

    void Step() {
        ++frame;
        for (size_t i = 0; i < walkers.size(); ++i) {
            const float phase = 0.05f * frame + static_cast<float>(i);
            const btTransform t(btQuaternion::getIdentity(),
                                walkers[i].home + btVector3(3 * std::sin(phase), 0, 3 * std::cos(phase)));
            walkers[i].body->setWorldTransform(t);
            if (walkers[i].sight) walkers[i].sight->setWorldTransform(t);
        }
        world.stepSimulation(0.02f, 0);
        // What a game needs from the step: which pairs touch.
        touching = 0;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* pm = dispatcher.getManifoldByIndexInternal(m);
            for (int k = 0; k < pm->getNumContacts(); ++k)
                if (pm->getContactPoint(k).getDistance() <= 0.0f) {
                    ++touching;
                    break;
                }
        }
    }
};

void BM_BulletBare(benchmark::State& state) {
    BareBullet world(static_cast<int>(state.range(0)), 50);
    menagerie::AllocationScope allocs;
    for (auto _ : state) world.Step();
    state.counters["allocs"] = benchmark::Counter(double(allocs.Count()), benchmark::Counter::kAvgIterations);
    state.counters["pairs"] = static_cast<double>(world.touching);
}
BENCHMARK(BM_BulletBare)->Arg(300)->Unit(benchmark::kMicrosecond);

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

// ----- the exploration probe

// Six zones of 60 m side by side, each a subtree under its own root with 951 props (static
// boxes on the Default layer) and 8 dynamic crates; zone 0 also holds the 240 monsters: a
// kinematic body with a capsule hull on the monster's root, a sight sphere (trigger, radius 5)
// on a "Sight" child, an empty "Model" child, all walking small circles within a 31.5 m square,
// and 20 pick-up volumes that act on every stay. The sight child is on the "Sight" layer. Zone 0
// is 1 700 objects; its sight spheres hold about 5 000 touching pairs.
struct Probe {
    static constexpr int kZones = 6;
    static constexpr int kPropsPerZone = 951;
    static constexpr int kCrates = 8;
    static constexpr float kZoneSize = 60.0f;
    static constexpr float kHerdSize = 31.5f;

    Scene scene{"Probe"};
    PhysicsSystem& physics = PhysicsSystem::Of(scene);
    std::vector<GameObject*> zones;
    std::vector<Transform*> walkers;
    std::vector<vec3> homes;
    int frame = 0;
    int monsterLayer = 0, sightLayer = 0, bulletLayer = 0;

    explicit Probe(int monsters = 240) {
        Random::InitState(11);
        PhysicsLayers::ResetToDefaults();
        monsterLayer = PhysicsLayers::NameToLayer("Monster");
        sightLayer = PhysicsLayers::NameToLayer("Sight");
        if (sightLayer < 0) sightLayer = monsterLayer;
        bulletLayer = PhysicsLayers::NameToLayer("PlayerBullet");
        GameObject& ground = scene.CreateObject("Ground");
        ground.layer = PhysicsLayers::NameToLayer("Ground");
        ground.transform().SetPosition(vec3(kZones * kZoneSize * 0.5f, -0.5f, 0));
        ground.AddComponent<BoxCollider>().size = vec3(kZones * kZoneSize, 1, kZoneSize);
        for (int z = 0; z < kZones; ++z) {
            GameObject& zone = scene.CreateObject("Zone" + std::to_string(z));
            zone.transform().SetPosition(vec3((z + 0.5f) * kZoneSize, 0, 0));
            zones.push_back(&zone);
            for (int i = 0; i < kPropsPerZone; ++i) {
                GameObject& prop = scene.CreateObject("Prop", &zone.transform());
                prop.transform().SetLocalPosition(
                    vec3(Random::Range(-28.0f, 28.0f), 0.5f, Random::Range(-28.0f, 28.0f)));
                prop.AddComponent<BoxCollider>().size = vec3(0.6f);
            }
            for (int i = 0; i < kCrates; ++i) {
                GameObject& crate = scene.CreateObject("Crate", &zone.transform());
                crate.transform().SetLocalPosition(
                    vec3(Random::Range(-28.0f, 28.0f), 2.0f, Random::Range(-28.0f, 28.0f)));
                crate.AddComponent<Rigidbody>();
                crate.AddComponent<BoxCollider>();
            }
        }
        Transform& herd = zones[0]->transform();
        const float half = kHerdSize * 0.5f;
        for (int i = 0; i < monsters; ++i) {
            GameObject& m = scene.CreateObject("Monster", &herd);
            m.layer = monsterLayer;
            m.transform().SetLocalPosition(vec3(Random::Range(-half, half), 1, Random::Range(-half, half)));
            m.AddComponent<Rigidbody>().isKinematic = true;
            m.AddComponent<CapsuleCollider>();
            m.AddComponent<SightListener>();
            GameObject& sight = scene.CreateObject("Sight", &m.transform());
            sight.layer = sightLayer;
            auto& sphere = sight.AddComponent<SphereCollider>();
            sphere.isTrigger = true;
            sphere.radius = 5.0f;
            scene.CreateObject("Model", &m.transform());
            walkers.push_back(&m.transform());
            homes.push_back(m.transform().localPosition());
        }
        for (int i = 0; i < 20; ++i) {
            GameObject& pickup = scene.CreateObject("Pickup", &herd);
            pickup.transform().SetLocalPosition(vec3(Random::Range(-half, half), 0.5f, Random::Range(-half, half)));
            auto& sphere = pickup.AddComponent<SphereCollider>();
            sphere.isTrigger = true;
            pickup.AddComponent<StayListener>();
        }
        for (int i = 0; i < 60; ++i) Step();  // crates land and sleep, pairs form
    }

    void Walk() {
        ++frame;
        for (size_t i = 0; i < walkers.size(); ++i) {
            const float phase = 0.05f * frame + static_cast<float>(i);
            walkers[i]->SetLocalPosition(homes[i] + vec3(1.5f * std::sin(phase), 0, 1.5f * std::cos(phase)));
        }
    }
    void Step() {
        Walk();
        physics.FixedStep(0.02f);
        physics.AfterFixedStep();
    }
    size_t Pairs() const { return physics.world().TouchingPairCount(); }
};

void BM_TriggerPairs(benchmark::State& state) {
    Probe probe;
    menagerie::AllocationScope allocs;
    for (auto _ : state) probe.Step();
    state.counters["allocs"] = benchmark::Counter(double(allocs.Count()), benchmark::Counter::kAvgIterations);
    state.counters["pairs"] = static_cast<double>(probe.Pairs());
}
BENCHMARK(BM_TriggerPairs)->Arg(5000)->Unit(benchmark::kMicrosecond);

size_t SubtreeSize(const Transform& t) {
    size_t n = 1;
    for (const Transform* c : t.children()) n += SubtreeSize(*c);
    return n;
}

// Zone 0 off, then on again, each with the next step. The time is the toggle's own cost per
// way: the toggle and its next step, less a step of the same world without the toggle (the step
// before it in the same state). off_ms and on_ms say each way; step_ms is that steady step with
// the zone on.
void BM_ZoneToggle(benchmark::State& state) {
    Probe probe;
    GameObject& zone = *probe.zones[0];
    double off = 0, on = 0, steadyOn = 0;
    const size_t pairs = probe.Pairs();
    auto timed = [](auto&& f) {
        const auto t0 = Clock::now();
        f();
        return Seconds(t0);
    };
    for (auto _ : state) {
        const double stepOn = timed([&] { probe.Step(); });
        const double a = timed([&] {
            zone.SetActive(false);
            probe.Step();
        });
        const double stepOff = timed([&] { probe.Step(); });
        const double b = timed([&] {
            zone.SetActive(true);
            probe.Step();
        });
        off += a - stepOff;
        on += b - stepOn;
        steadyOn += stepOn;
        state.SetIterationTime(std::max(0.0, (a - stepOff + b - stepOn) * 0.5));
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["off_ms"] = off / n * 1e3;
    state.counters["on_ms"] = on / n * 1e3;
    state.counters["step_ms"] = steadyOn / n * 1e3;
    state.counters["pairs"] = static_cast<double>(pairs);
    state.counters["objects"] = static_cast<double>(SubtreeSize(zone.transform()));
}
BENCHMARK(BM_ZoneToggle)->Arg(1700)->UseManualTime()->Unit(benchmark::kMillisecond);

// 50 shots flying among the monsters are destroyed: Destroy and the end-of-frame teardown.
void BM_ProjectileTeardown(benchmark::State& state) {
    Probe probe;
    const int n = static_cast<int>(state.range(0));
    std::vector<GameObject*> shots;
    double pairsBefore = 0;
    for (auto _ : state) {
        shots.clear();
        for (int i = 0; i < n; ++i) {
            GameObject& shot = probe.scene.CreateObject("Shot");
            shot.layer = probe.bulletLayer;
            shot.transform().SetPosition(probe.walkers[size_t(i) * 4 % probe.walkers.size()]->position());
            shot.AddComponent<Rigidbody>().isKinematic = true;
            auto& sphere = shot.AddComponent<SphereCollider>();
            sphere.isTrigger = true;
            sphere.radius = 0.3f;
            shot.AddComponent<SightListener>();
            shots.push_back(&shot);
        }
        probe.Step();
        pairsBefore = double(probe.Pairs());
        const auto t0 = Clock::now();
        for (GameObject* s : shots) probe.scene.Destroy(*s);
        probe.scene.RunEndOfFrame();
        state.SetIterationTime(Seconds(t0));
    }
    state.counters["pairs"] = pairsBefore;
}
BENCHMARK(BM_ProjectileTeardown)->Arg(50)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
