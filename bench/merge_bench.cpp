/*
 * Times saving a grid, loading it back and evaluating one merge rule, all on small generated
 * assets. BenchAssets writes the JSON files and opens a database on them; GridWorld adds in-memory
 * preferences, a scene and a 6 by 5 grid, which Fill loads with objects before timing. The merge
 * data instance is static state shared by all of them, so only one BenchAssets should be alive at
 * a time.
 */
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include <fmt/format.h>

#include "app/app.h"
#include "assets/resources.h"
#include "assets/type_registry.h"
#include "core/log.h"
#include "core/time.h"
#include "game/core/core_types.h"
#include "game/core/data_manager.h"
#include "game/merge/merge_family.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"
#include "game/merge/merge_types.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"
#include "support/merge_test_access.h"
#include "support/temp_folder.h"

using namespace menagerie;

namespace {

// A throwaway assets folder shaped like the game's: a grid object with a visual parent, tier
// visuals of three objects, three families of three sub-families.
struct BenchAssets {
    // The order of these members matters: root is taken from folder, and db is built from types
    // and root. Destruction runs the other way, so the folder goes last.
    TempFolder folder{"merge-bench"};
    std::filesystem::path root = folder.path();
    eng::TypeRegistry types;
    std::unique_ptr<eng::AssetDatabase> db;

    BenchAssets() {
        Write("prefabs/GridObject.prefab.json", R"({"components": [{"type": "MergeGridObjectMergeable",
            "fields": {"_visualTransform": "Visual"}}], "children": [{"name": "Visual"}]})");
        Write("prefabs/Tier.prefab.json", R"({"children": [{"name": "Body"}, {"name": "Head"}]})");
        std::string list;
        for (const char* family : {"Crystal", "MonsterPompom", "EvoResRed"}) {
            std::string subs;
            // Each family gets three sub-families of three tiers, starting at 0, 3 and 6, which
            // makes tiers 0 to 8. Only the first two sub-families of MonsterPompom ask for a
            // specific object to move up, as the third has none after it.
            for (int s = 0; s < 3; ++s)
                subs += fmt::format(
                    R"({}{{"index": {}, "startIndex": {}, "listPrefabTier": ["prefabs/Tier", "prefabs/Tier", "prefabs/Tier"]{}}})",
                    s ? ", " : "", s, 3 * s,
                    std::string_view(family) == "MonsterPompom" && s < 2
                        ? R"(, "_needSpecificObjToUpSubFamily": true, "_specificObjectFamily": "EvoResRed", "_specificObjectTier": 1)"
                        : "");
            Write(
                fmt::format("merge/families/{}.asset.json", family),
                fmt::format(R"({{"type": "SO_MergeFamily", "fields": {{"mergeFamilyType": "{}", "listSubFamilies": [{}],
                      "listAdditionalFamiliesYouCanMergeWith": [{{"family": "Crystal"}}]}}}})",
                            family, subs));
            list += fmt::format(R"({}"merge/families/{}")", list.empty() ? "" : ", ", family);
        }
        // The list holds the same paths the loop above wrote the family files to, without their
        // .asset.json ending.
        Write("merge/MergeDatas.asset.json", fmt::format(R"({{"type": "SO_MergeDatas", "fields": {{
            "prefabBaseGridObject": "prefabs/GridObject", "listMergeFamillies": [{}]}}}})",
                                                         list));
        RegisterCoreTypes(types);
        RegisterMergeTypes(types);
        db = std::make_unique<eng::AssetDatabase>(types, root);
        // Drops an instance left by earlier work, so lookups cannot return data that belongs to
        // another database.
        SO_MergeDatas::SetInstance(nullptr);
    }
    ~BenchAssets() {
        // Cleared before the database is released, so the static instance does not outlive the
        // assets it came from.
        SO_MergeDatas::SetInstance(nullptr);
        db.reset();
    }
    void Write(const std::string& rel, const std::string& text) const {
        std::filesystem::create_directories((root / rel).parent_path());
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the database is opened.
        std::ofstream(root / rel) << text;
    }
};

// Members are built from top to bottom: the assets before the scene that uses them, the store
// before the scope that refers to it, the scene before its app. The grid pointer is not owned; the
// scene holds the object.
struct GridWorld {
    BenchAssets assets;
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefs{*store};
    eng::Scene scene{"Bench"};
    eng::App app{scene};
    MergeGrid* grid = nullptr;

    GridWorld() {
        eng::Log::SetMinimumLevel(eng::LogLevel::Error);
        eng::Time::Reset();
        scene.CreateObject("Managers").AddComponent<DataManager>();
        // The batch stays open until the constructor returns, so the grid's size, key and
        // auto-save flag are all set within it.
        eng::Scene::LoadBatch batch(scene);
        MergeGrid& g = scene.CreateObject("Grid").AddComponent<MergeGrid>();
        MergeTestAccess::gridSize(g) = {6, 5};
        g.saveKey = "BenchGrid";
        MergeTestAccess::shouldAutoSave(g) = false;
        grid = &g;
    }
    ~GridWorld() { eng::Log::SetMinimumLevel(eng::LogLevel::Info); }
    void Fill() {
        const MergeFamily families[] = {MergeFamily::Crystal, MergeFamily::MonsterPompom, MergeFamily::EvoResRed};
        // Thirty adds match the 6 * 5 cells. As 9 is a multiple of 3, each family meets only three
        // tiers: Crystal 0, 3 and 6, MonsterPompom 1, 4 and 7, EvoResRed 2, 5 and 8.
        for (int i = 0; i < 30; ++i) grid->Add(families[i % 3], i % 9);
        app.Frame(1.0f / 60.0f);
    }
};

}  // namespace

// Building and storing the document of a full 6 x 5 grid.
static void BM_GridSave(benchmark::State& state) {
    GridWorld w;
    w.Fill();
    for (auto _ : state) w.grid->Save();
    benchmark::DoNotOptimize(w.store->GetString("BenchGrid1").size());
}
BENCHMARK(BM_GridSave)->Name("BM_GridSave/6x5");

// Loading it back into the grid: the document is read, the old objects are let go and 30 objects
// with their visuals are made. Tearing the old ones down at the end of the frame is not counted.
static void BM_GridLoad(benchmark::State& state) {
    GridWorld w;
    w.Fill();
    // Load needs a stored document, and auto-save is off, so it is written by hand once.
    w.grid->Save();
    for (auto _ : state) {
        w.grid->Load();
        state.PauseTiming();
        // Without this the objects released by each load would pile up from round to round.
        w.scene.RunEndOfFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridLoad)->Name("BM_GridLoad/6x5");

// One evaluation of the merge rule: a monster with a crystal partner, the tier upgrade attempt.
static void BM_MergeRule(benchmark::State& state) {
    BenchAssets assets;
    // The family belongs to the assets above, which have to stay alive for the whole loop.
    const SO_MergeFamily* pompom = SO_MergeDatas::GetFamily_Static(MergeFamily::MonsterPompom, true);
    int tier = 0;
    for (auto _ : state) {
        MergeItemInfos infos;
        benchmark::DoNotOptimize(pompom->GetMergeResult(tier, MergeFamily::Crystal, tier, infos));
        benchmark::DoNotOptimize(infos);
        // Tiers cycle through 0 to 7 and leave out 8, the last one, so there is always a tier
        // above. The cycle includes 2 and 5, the last tiers of the first two sub-families, where
        // moving up crosses into the next one.
        tier = (tier + 1) % 8;
    }
}
BENCHMARK(BM_MergeRule);
