// Moving from one zone into the next: the zone two steps ahead wakes (its spawn points, their
// wild monsters with their agents, bodies and animators) and the one two steps behind sleeps.
// Six zones from the game's own zone templates, every one with its monsters spawned.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/app.h"
#include "app/assets_tool.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/merge/merge_family.h"
#include "game/world/monster_behaviour.h"
#include "game/zone/world_manager.h"
#include "game_assets.h"
#include "nav/nav_system.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"
#include "scene/transform.h"

namespace {

using namespace menagerie;

constexpr float kDt = 1.0f / 60.0f;
constexpr int kZones = 6;
constexpr float kZoneLength = 100.0f;  // the copies stand one after another along z

void BM_ZoneSwitch(benchmark::State& state) {
    bench::GameAssets assets(7);
    eng::AssetDatabase& db = assets.db;
    {
        eng::Scene scene{"Bench"};
        eng::App app{scene};
        eng::NavMeshGeometry ground;
        ground.AddQuad({-20, 0, -20}, {20, 0, -20}, {20, 0, kZones * kZoneLength}, {-20, 0, kZones * kZoneLength});
        scene.GetSystem<eng::NavSystem>().BuildNavMesh(ground, {});
        WorldManager* world = nullptr;
        {
            eng::Scene::LoadBatch batch(scene);
            scene.CreateObject("Managers").AddComponent<DataManager>();
            db.LoadTemplate<eng::GameObject>("prefabs/monster/ManagerMonsterRank")->Instantiate(scene, nullptr);
            scene.CreateObject("Game").AddComponent<Game>();
            eng::GameObject& w = scene.CreateObject("World");
            world = &w.AddComponent<WorldManager>();
            for (int i = 0; i < kZones; ++i) {
                const char* zoneTemplate = i % 2 == 0 ? "prefabs/world/Zone0_GreenHill" : "prefabs/world/Zone1_Forest";
                eng::GameObject* z = db.LoadTemplate<eng::GameObject>(zoneTemplate)->Instantiate(scene, &w.transform());
                z->transform().SetPosition({0, 0, kZoneLength * static_cast<float>(i)});
                z->GetComponent<WorldZone>()->zone = static_cast<ZoneEnum>(i);
            }
        }
        app.Frame(kDt);
        // Walk the whole chain once, so every spawn point has put its monster down.
        for (int i = 1; i < kZones; ++i) {
            world->ChangeWorld(static_cast<ZoneEnum>(i));
            app.Frame(kDt);
        }
        for (int i = kZones - 2; i >= 0; --i) {
            world->ChangeWorld(static_cast<ZoneEnum>(i));
            app.Frame(kDt);
        }
        const size_t monsters = scene.FindObjectsOfType<MonsterBehaviour>(true).size();
        for (auto _ : state) {
            world->ChangeWorld(ZoneEnum::Zone1_Forest);  // zone 2 wakes
            state.PauseTiming();
            world->ChangeWorld(ZoneEnum::Zone0_GreenHill);  // and sleeps again
            state.ResumeTiming();
        }
        state.counters["monsters"] = static_cast<double>(monsters);
        state.counters["zones"] = kZones;
    }
    SO_MergeDatas::SetInstance(nullptr);
}
BENCHMARK(BM_ZoneSwitch)->Unit(benchmark::kMicrosecond);

}  // namespace
