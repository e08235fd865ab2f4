// A small world built in code: the game flow with its joystick, a camera, flat ground, the
// avatar, and monsters made on demand.
#pragma once
#include <functional>
#include <memory>

#include "app/app.h"
#include "camera/camera.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/core/data_manager.h"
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

namespace menagerie::test {

// Members are destroyed in reverse order, so the app goes before the scene, and the scene before
// the preference scope and its store. The raw pointers point into the scene and are valid no
// longer than it is.
struct World {
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefsScope{*store};
    eng::Scene scene{"World"};
    eng::App app{scene};
    Game* game = nullptr;
    eng::Joystick* stick = nullptr;
    eng::Camera* camera = nullptr;
    Player* player = nullptr;
    PlayerMovement* movement = nullptr;
    static constexpr float kDt = 1.0f / 60.0f;

    // `storeMaxHp` is written before the avatar loads it.
    explicit World(std::optional<float> storeMaxHp = {}) {
        // The clock and the random generator are shared by the whole program. Resetting both makes
        // roaming repeatable, but building a second World also resets them for the first.
        eng::Time::Reset();
        eng::Random::InitState(3);
        // The batch lasts until the constructor ends, so that fields set after AddComponent, such
        // as maxHealth, are in place when the objects wake.
        eng::Scene::LoadBatch batch(scene);
        eng::GameObject& managers = scene.CreateObject("Managers");
        auto& data = managers.AddComponent<DataManager>();
        // The key comes from the data manager, which therefore has to be created first.
        if (storeMaxHp) store->SetFloat(data.GetKey(Player::PLAYER_MAX_HP), *storeMaxHp);
        eng::GameObject& g = scene.CreateObject("Game");
        game = &g.AddComponent<Game>();
        stick = &scene.CreateObject("Joystick", &g.transform()).AddComponent<eng::Joystick>();
        game->joystick.Reset(&stick->gameObject());
        eng::GameObject& cam = scene.CreateObject("Main Camera");
        cam.tag = "MainCamera";
        camera = &cam.AddComponent<eng::Camera>();
        eng::GameObject& ground = scene.CreateObject("Ground");
        // The box is 1 thick, so a centre at -0.5 puts its top at height 0.
        ground.transform().SetPosition({0, -0.5f, 0});
        ground.AddComponent<eng::BoxCollider>().size = {100, 1, 100};
        eng::GameObject& a = scene.CreateObject("Player");
        a.tag = "Player";
        auto& body = a.AddComponent<eng::Rigidbody>();
        // The body cannot tip over but can still turn about the vertical axis.
        body.constraints = eng::RigidbodyConstraints::FreezeRotationX | eng::RigidbodyConstraints::FreezeRotationZ;
        auto& capsule = a.AddComponent<eng::CapsuleCollider>();
        capsule.radius = 0.35f;
        capsule.height = 1.6f;
        // Half the height of 1.6, which puts the avatar's origin at its feet.
        capsule.center = {0, 0.8f, 0};
        player = &a.AddComponent<Player>();
        player->maxHealth = 100.0f;
        movement = &a.AddComponent<PlayerMovement>();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) app.Frame(kDt);
    }
    // Rounds instead of truncating, because the quotient can land just below a whole number: 1.05
    // s gives 63 frames.
    void Seconds(float s) { Frames(static_cast<int>(std::lround(s / kDt))); }
    // The joystick shows once the player leaves the grid (the avatar enters it 0.1 s after start).
    void Explore() {
        // Ten frames are about 0.17 s, past the entry at 0.1 s.
        Frames(10);
        stick->gameObject().SetActive(true);
    }
    // A flat navigation mesh over the ground.
    void BuildNavMesh() {
        eng::NavMeshGeometry ground;
        ground.AddQuad({-40, 0, -40}, {40, 0, -40}, {40, 0, 40}, {-40, 0, 40});
        scene.GetSystem<eng::NavSystem>().BuildNavMesh(ground, {});
    }
    // `dress` adds parts (an animator, a skill) before the monster wakes and looks for them.
    MonsterBehaviour& Monster(const char* name, const eng::vec3& at, bool wild, bool walks = false,
                              const std::function<void(eng::GameObject&)>& dress = {}) {
        // The monster wakes when this batch ends on return, with its health, speed and wild flag
        // already set.
        eng::Scene::LoadBatch batch(scene);
        eng::GameObject& g = scene.CreateObject(name);
        if (dress) dress(g);
        g.transform().SetPosition(at);
        auto& body = g.AddComponent<eng::Rigidbody>();
        // Physics does not push it or pull it down; code moves it.
        body.isKinematic = true;
        body.useGravity = false;
        g.AddComponent<eng::SphereCollider>().radius = 0.35f;
        if (walks) g.AddComponent<eng::NavMeshAgent>().speed = 3.0f;
        auto& m = g.AddComponent<MonsterBehaviour>();
        // Expected health values in the tests build on this 10.
        m.maxHealth = 10.0f;
        m.canRoam = walks;
        m.speed = 3.0f;
        m.SetIsWild(wild);
        return m;
    }
};

}  // namespace menagerie::test
