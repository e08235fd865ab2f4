// The haven bag's grids with the game's own monsters: loading a full team grid with its monster
// document, and growing a full inventory by one level.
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
#include "game/grid/merge_grid_inventory.h"
#include "game/merge/merge_family.h"
#include "game/merge/merge_grid.h"
#include "game/world/monster_behaviour.h"
#include "game/world/monster_save.h"
#include "physics/layers.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"
#include "support/merge_test_access.h"

using namespace menagerie;

namespace {

struct Haven {
    eng::TypeRegistry types;
    std::unique_ptr<eng::AssetDatabase> db;
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefs{*store};
    std::unique_ptr<eng::Scene> scene;
    std::unique_ptr<eng::App> app;

    Haven() {
        eng::Log::SetMinimumLevel(eng::LogLevel::Error);
        RegisterAppTypes(types);
        db = std::make_unique<eng::AssetDatabase>(types);
        eng::PhysicsLayers::LoadFromFile((db->root() / "physics/layers.json").string());
        SO_MergeDatas::SetInstance(nullptr);
        eng::Time::Reset();
        eng::Random::InitState(5);
        scene = std::make_unique<eng::Scene>("Bench");
        app = std::make_unique<eng::App>(*scene);
        eng::Scene::LoadBatch batch(*scene);
        scene->CreateObject("Managers").AddComponent<DataManager>();
        db->LoadTemplate<eng::GameObject>("prefabs/monster/ManagerMonsterRank")->Instantiate(*scene, nullptr);
    }
    ~Haven() {
        app.reset();
        scene.reset();
        SO_MergeDatas::SetInstance(nullptr);
        eng::Log::SetMinimumLevel(eng::LogLevel::Info);
    }
    template <class G>
    G& MakeGrid(eng::ivec2 size, const char* key) {
        eng::Scene::LoadBatch batch(*scene);
        G& g = scene->CreateObject(key).AddComponent<G>();
        MergeTestAccess::gridSize(g) = size;
        g.saveKey = key;
        MergeTestAccess::shouldAutoSave(g) = false;
        return g;
    }
    void Frame() { app->Frame(1.0f / 60.0f); }
};

const MergeFamily kMonsters[] = {MergeFamily::MonsterPompom,    MergeFamily::MonsterFennominion,
                                 MergeFamily::MonsterRacoonter, MergeFamily::MonsterDevilain,
                                 MergeFamily::MonsterPelimbo,   MergeFamily::MonsterKitteno,
                                 MergeFamily::MonsterLileaf};

}  // namespace

// The team's grid document and monster document are read, the old monsters let go, 12 monsters
// made from their templates and their stats restored. Tearing the old ones down at the end of the
// frame is not counted.
static void BM_TeamGridLoad(benchmark::State& state) {
    Haven h;
    const int n = static_cast<int>(state.range(0));
    MergeGrid& grid = h.MakeGrid<MergeGrid>({4, (n + 3) / 4}, "BenchTeam");
    for (int i = 0; i < n; ++i) {
        MergeGridObject* o = grid.Add(kMonsters[i % 7], i % 9);
        if (MonsterBehaviour* m = MonsterOfGridObject(o)) m->StatHandler().Set_BaseStatMult(0.9f + 0.07f * i);
    }
    h.Frame();
    grid.Save();
    SaveGridMonsters(grid);
    for (auto _ : state) {
        grid.Load();
        LoadGridMonsters(grid);
        state.PauseTiming();
        h.Frame();
        state.ResumeTiming();
    }
    state.counters["monsters"] = static_cast<double>(grid.GetMergeGridObjects().size());
}
BENCHMARK(BM_TeamGridLoad)->Arg(12)->Unit(benchmark::kMicrosecond);

// A full 5 x 5 inventory grows to 6 x 5: the 25 objects stay in their cells, only the new column is
// made and the locks are laid again. Shrinking back between rounds is not counted.
static void BM_GridRebuild(benchmark::State& state) {
    Haven h;
    MergeGrid_Inventory& grid = h.MakeGrid<MergeGrid_Inventory>({5, 5}, "BenchInventory");
    grid.showNextLevel = false;
    grid.gridLevelsData = {{{5, 5}, 0}, {{6, 5}, 5}};
    h.Frame();
    for (int i = 0; i < 25; ++i) grid.Add(i % 2 ? MergeFamily::Crystal : kMonsters[i % 7], i % 4);
    h.Frame();
    for (auto _ : state) {
        grid.ChangeGridDimension({6, 5}, true);
        state.PauseTiming();
        grid.ChangeGridDimension({5, 5}, true);
        h.Frame();
        state.ResumeTiming();
    }
    state.counters["objects"] = static_cast<double>(grid.GetMergeGridObjects().size());
}
BENCHMARK(BM_GridRebuild)->Name("BM_GridRebuild/6x5")->Unit(benchmark::kMicrosecond);
