// One frame of the interface over the world during an exploration: the bars, badges and minimap
// icons of N monsters from the game's own template (most walking, so their rings look for the
// ground every frame; some stunned, showing their rank; some allies), a hit every frame, the
// minimap panel on, and the interface laid out as the renderer asks for it. Drawing is the
// window's and is measured by `menagerie play --benchmark`.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/assets_tool.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "camera/camera.h"
#include "core/log.h"
#include "core/random.h"
#include "core/screen.h"
#include "core/time.h"
#include "game/camera/cam.h"
#include "game/core/data_manager.h"
#include "game/merge/merge_family.h"
#include "game/world/go_button.h"
#include "game/world/monster_behaviour.h"
#include "nav/nav_system.h"
#include "physics/layers.h"
#include "prefs/pref_store.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "ui/ui_system.h"

using namespace menagerie;

namespace {

struct Exploration {
    eng::TypeRegistry types;
    std::unique_ptr<eng::AssetDatabase> db;
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefs{*store};
    std::unique_ptr<eng::Scene> scene;
    std::unique_ptr<eng::App> app;
    std::vector<MonsterBehaviour*> walkers;

    explicit Exploration(int monsters) {
        eng::Log::SetMinimumLevel(eng::LogLevel::Error);
        RegisterAppTypes(types);
        db = std::make_unique<eng::AssetDatabase>(types);
        eng::PhysicsLayers::LoadFromFile((db->root() / "physics/layers.json").string());
        SO_MergeDatas::SetInstance(nullptr);
        eng::Time::Reset();
        eng::Random::InitState(5);
        eng::Screen::width = 540;
        eng::Screen::height = 960;
        scene = std::make_unique<eng::Scene>("Bench");
        app = std::make_unique<eng::App>(*scene);
        eng::NavMeshGeometry ground;
        ground.AddQuad({-60, 0, -60}, {60, 0, -60}, {60, 0, 60}, {-60, 0, 60});
        scene->GetSystem<eng::NavSystem>().BuildNavMesh(ground, {});
        {
            eng::Scene::LoadBatch batch(*scene);
            scene->CreateObject("Managers").AddComponent<DataManager>();
            Instantiate("prefabs/monster/ManagerMonsterRank", nullptr);
            eng::GameObject& camera = scene->CreateObject("Main Camera");
            camera.tag = "MainCamera";
            camera.transform().SetPosition({0, 14, -9});
            auto& cam = scene->CreateObject("Cam").AddComponent<Cam>();
            cam.ovCamera.Reset(&camera.AddComponent<eng::Camera>());
            Instantiate("prefabs/hud/Minimap", nullptr);
        }
        for (int i = 0; i < monsters; ++i) {
            eng::Scene::LoadBatch batch(*scene);
            eng::GameObject& g = scene->CreateObject("Monster");
            g.transform().SetPosition(
                {static_cast<float>(i % 10) * 3.0f - 15.0f, 0, static_cast<float>(i / 10) * 3.0f});
            auto& m = g.AddComponent<MonsterBehaviour>();
            m.family = MergeFamily::MonsterPompom;
            m.familyTier = i % 9;
            m.maxHealth = 1e9f;
            m.canRoam = false;
            m.despawnDelay = 1e9f;    // stunned ones stay for the whole run
            m.SetIsWild(i % 6 != 0);  // one in six is an ally
            m.StatHandler().Set_BaseStatMult(0.85f + 0.02f * static_cast<float>(i));
            Instantiate("prefabs/hud/MonsterHud", &g.transform());
            if (m.isWild()) walkers.push_back(&m);
        }
        app->Frame(1.0f / 60.0f);
        GoButton::onStartExploration();
        // A few wild monsters are stunned: yellow ring, rank shown.
        for (size_t i = 0; i < walkers.size(); i += 5) walkers[i]->TakeDamage(nullptr, 1e9f);
        for (int i = 0; i < 30; ++i) Frame(i);
    }
    ~Exploration() {
        app.reset();
        scene.reset();
        SO_MergeDatas::SetInstance(nullptr);
        eng::Log::SetMinimumLevel(eng::LogLevel::Info);
    }
    void Instantiate(const std::string& path, eng::Transform* parent) {
        db->LoadTemplate<eng::GameObject>(path)->Instantiate(*scene, parent);
    }
    // The wild monsters walk small circles; one takes a hit.
    void Frame(int frame) {
        const float t = static_cast<float>(frame) / 60.0f;
        for (size_t i = 0; i < walkers.size(); ++i) {
            MonsterBehaviour* m = walkers[i];
            if (m->isDead()) continue;
            const eng::vec3 p = m->transform().position();
            const float a = t + static_cast<float>(i);
            m->transform().SetPosition(
                {p.x + 0.03f * std::cos(a), 0.3f * std::abs(std::sin(2 * a)), p.z + 0.03f * std::sin(a)});
        }
        MonsterBehaviour* hit = walkers[static_cast<size_t>(frame) % walkers.size()];
        if (!hit->isDead()) hit->TakeDamage(nullptr, 1.0f);
        app->Frame(1.0f / 60.0f);
        benchmark::DoNotOptimize(scene->GetSystem<eng::UISystem>().Layout().size());
    }
};

}  // namespace

static void BM_HudFrame(benchmark::State& state) {
    Exploration e(static_cast<int>(state.range(0)));
    int frame = 30;
    for (auto _ : state) e.Frame(++frame);
    size_t canvases = 0, nodes = 0;
    for (const eng::CanvasLayout& l : e.scene->GetSystem<eng::UISystem>().Layout()) {
        ++canvases;
        nodes += l.nodes.size();
    }
    state.counters["canvases"] = static_cast<double>(canvases);
    state.counters["nodes"] = static_cast<double>(nodes);
}
BENCHMARK(BM_HudFrame)->Arg(60)->Unit(benchmark::kMicrosecond);
