// One frame of a boss fight at its busiest: a hundred of the boss's shots in the air and three
// blasts open round the avatar, with the boss's own patterns, sight and physics.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "assets_tool.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/boss/boss_monster.h"
#include "game/boss/boss_pattern.h"
#include "game/core/game.h"
#include "game/world/monster_bullet.h"
#include "game/world/player.h"
#include "game/world/player_movement.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "physics/rigidbody.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"
#include "scene/transform.h"
#include "support/boss_test_access.h"

namespace {

using namespace menagerie;

// Builds ground, avatar and boss in one batch, brings a hundred shots and three blasts to a steady
// state, then times nothing but App::Frame. Layers are loaded before NameToLayer is asked for one,
// and types are registered before the database built on them loads a template. Time and random
// draws are reset so that each call starts from the same state. The scene pointers declared ahead
// of the batch are filled inside it and used after it closes.
void BM_BossFrame(benchmark::State& state) {
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    eng::Log::SetSink([](eng::LogLevel, std::string_view) {});
    eng::PhysicsLayers::LoadFromFile(std::string(MENAGERIE_ASSETS_DIR) + "/physics/layers.json");
    eng::TypeRegistry types;
    RegisterAppTypes(types);
    eng::AssetDatabase db(types, MENAGERIE_ASSETS_DIR);
    const auto shot = db.LoadTemplate<MonsterBulletBase>("prefabs/boss/BossShot");
    auto store = eng::PrefStore::OpenInMemory();
    // The scope refers to the store, so it is declared after it and goes away first.
    eng::Prefs::Scope prefs{*store};
    eng::Scene scene{"Bench"};
    eng::App app{scene};
    eng::Time::Reset();
    eng::Random::InitState(5);

    BulletPattern* bullets = nullptr;
    std::vector<CircularExplosionAttackPattern*> blasts;
    BossMonster* boss = nullptr;
    Player* player = nullptr;
    {
        // AddComponent hands back a component whose fields are still to be set, so the batch spans
        // both the creation and the settings and closes before the first frame.
        eng::Scene::LoadBatch batch(scene);
        scene.CreateObject("Game").AddComponent<Game>();
        eng::GameObject& ground = scene.CreateObject("Ground");
        // A box one unit high centred at -0.5 has its top face at y = 0, where the avatar and the
        // boss stand.
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<eng::BoxCollider>().size = {200, 1, 200};
        eng::GameObject& a = scene.CreateObject("Player");
        a.tag = "Player";
        a.layer = eng::PhysicsLayers::NameToLayer("Player");
        a.AddComponent<eng::Rigidbody>().constraints = eng::RigidbodyConstraints::FreezeRotation;
        auto& capsule = a.AddComponent<eng::CapsuleCollider>();
        capsule.radius = 0.35f;
        capsule.height = 1.6f;
        // The centre is half the height of 1.6, which puts the capsule's lower end at the object's
        // origin, on the ground.
        capsule.center = {0, 0.8f, 0};
        player = &a.AddComponent<Player>();
        player->maxHealth = 1e9f;
        a.AddComponent<PlayerMovement>();

        eng::GameObject& b = scene.CreateObject("Boss");
        b.tag = "Monster";
        b.layer = eng::PhysicsLayers::NameToLayer("Monster");
        b.transform().SetPosition({0, 0, 6});
        auto& body = b.AddComponent<eng::Rigidbody>();
        body.isKinematic = true;
        body.useGravity = false;
        b.AddComponent<eng::SphereCollider>().radius = 1.0f;
        eng::GameObject& sight = scene.CreateObject("Sight", &b.transform());
        sight.layer = eng::PhysicsLayers::NameToLayer("Sight");
        sight.AddComponent<eng::SphereCollider>().isTrigger = true;
        // Makes a child of the boss with a kinematic body of its own that gravity leaves alone. It
        // captures the scene and the boss by reference, so it is good only within this block.
        auto kinematicChild = [&](const char* name) -> eng::GameObject& {
            eng::GameObject& g = scene.CreateObject(name, &b.transform());
            auto& rb = g.AddComponent<eng::Rigidbody>();
            rb.isKinematic = true;
            rb.useGravity = false;
            return g;
        };
        bullets = &kinematicChild("Bullets").AddComponent<BulletPattern>();
        bullets->bulletPrefab = shot;
        bullets->attackRange = 1e5f;  // they fly on for the whole run
        for (const char* name : {"Blast0", "Blast1", "Blast2"}) {
            eng::GameObject& g = kinematicChild(name);
            g.AddComponent<eng::SphereCollider>().isTrigger = true;
            auto& p = g.AddComponent<CircularExplosionAttackPattern>();
            p.attackPower = 1.0f;
            // The same 3 as the radius set on the blasts after the first frame; change both
            // together.
            p.attackRange = 3.0f;
            blasts.push_back(&p);
        }
        boss = &b.AddComponent<BossMonster>();
        boss->maxHealth = 1e9f;
        // With roaming and moving off the boss stays at (0, 0, 6), so the distances below hold for
        // the whole run.
        boss->canRoam = false;
        boss->canMove = false;
        boss->sightRange = 12.0f;
        BossTestAccess::SetStats(*boss, 2.0f);
    }
    app.Frame(1.0f / 60.0f);
    // A hundred shots launched at the avatar, which then steps aside: they all fly on.
    for (int i = 0; i < 100; ++i) {
        // Ten columns by ten rows of aiming points: i = 37 gives x = 7 - 4.5 = 2.5 and, by integer
        // division, z = -3. No frame runs between the launches, so the shots start out together.
        player->transform().SetPosition({static_cast<float>(i % 10) - 4.5f, 0, -static_cast<float>(i / 10)});
        bullets->StartAnimationAttack();
    }
    player->SetPosition({30, 0, 0});
    // Three blasts held open round the avatar's new place.
    for (size_t i = 0; i < blasts.size(); ++i) {
        // Centres at x = 28, 30 and 32 lie 2, 0 and 2 from the avatar at x = 30, so with a radius
        // of 3 each blast covers it.
        blasts[i]->transform().SetPosition({28.0f + 2.0f * static_cast<float>(i), 0, 0});
        BossTestAccess::SetBlastRadius(*blasts[i], 3.0f);
    }
    // Ten unmeasured frames let the move and the new blasts take effect before timing starts.
    for (int i = 0; i < 10; ++i) app.Frame(1.0f / 60.0f);
    for (auto _ : state) app.Frame(1.0f / 60.0f);
    // Read after the loop, so it shows how many shots were still flying at the end; the blast
    // counter is just the number of patterns built.
    state.counters["bullets"] = static_cast<double>(bullets->bulletsInFlight());
    state.counters["blasts"] = static_cast<double>(blasts.size());
}
BENCHMARK(BM_BossFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
