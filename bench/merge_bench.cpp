#include <benchmark/benchmark.h>

#include <functional>
#include <memory>

#include "app/app.h"
#include "core/log.h"
#include "core/time.h"
#include "game/core/data_manager.h"
#include "merge/merge_family.h"
#include "merge/merge_grid.h"
#include "merge/merge_grid_object.h"
#include "merge/merge_grid_slot.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"

using namespace menagerie;

namespace {

struct FnTemplate final : eng::ObjectTemplate {
    std::function<eng::GameObject*(eng::Scene&, eng::Transform*)> build;
    eng::GameObject* Instantiate(eng::Scene& scene, eng::Transform* parent) const override { return build(scene, parent); }
};

PrefabRef Template(std::function<eng::GameObject*(eng::Scene&, eng::Transform*)> build) {
    auto t = std::make_shared<FnTemplate>();
    t->build = std::move(build);
    return t;
}

// A catalogue like the game's: a grid object with a visual parent, tier visuals of a few objects.
std::shared_ptr<SO_MergeDatas> Catalogue() {
    auto datas = std::make_shared<SO_MergeDatas>();
    datas->prefabBaseGridObject = Template([](eng::Scene& s, eng::Transform* p) {
        eng::Scene::LoadBatch batch(s);
        eng::GameObject& g = s.CreateObject("GridObject", p);
        eng::GameObject& visual = s.CreateObject("Visual", &g.transform());
        g.AddComponent<MergeGridObjectMergeable>()._visualTransform.Reset(&visual);
        return &g;
    });
    const PrefabRef visual = Template([](eng::Scene& s, eng::Transform* p) {
        eng::GameObject& v = s.CreateObject("Tier", p);
        s.CreateObject("Body", &v.transform());
        s.CreateObject("Head", &v.transform());
        return &v;
    });
    for (MergeFamily type : {MergeFamily::Crystal, MergeFamily::MonsterPompom, MergeFamily::EvoResRed}) {
        auto f = std::make_shared<SO_MergeFamily>();
        f->mergeFamilyType = type;
        int start = 0;
        for (int s = 0; s < 3; ++s) {
            SubMergeFamily sub;
            sub.index = s;
            sub.startIndex = start;
            sub.listPrefabTier.assign(3, visual);
            start += 3;
            f->listSubFamilies.push_back(std::move(sub));
        }
        datas->listMergeFamillies.push_back(f);
    }
    datas->listMergeFamillies[1]->listAdditionalFamiliesYouCanMergeWith.push_back({MergeFamily::Crystal, {}});
    datas->listMergeFamillies[1]->listSubFamilies[2]._specificObjectFamily = MergeFamily::EvoResRed;
    return datas;
}

struct GridWorld {
    std::unique_ptr<eng::PrefStore> store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope prefs{*store};
    eng::Scene scene{"Bench"};
    eng::App app{scene};
    MergeGrid* grid = nullptr;

    GridWorld() {
        eng::Log::SetMinimumLevel(eng::LogLevel::Error);
        eng::Time::Reset();
        SO_MergeDatas::SetInstance(Catalogue());
        scene.CreateObject("Managers").AddComponent<DataManager>();
        eng::Scene::LoadBatch batch(scene);
        MergeGrid& g = scene.CreateObject("Grid").AddComponent<MergeGrid>();
        g._gridSize = {6, 5};
        g.saveKey = "BenchGrid";
        g._shouldAutoSave = false;
        grid = &g;
    }
    ~GridWorld() {
        eng::Log::SetMinimumLevel(eng::LogLevel::Info);
        SO_MergeDatas::SetInstance(nullptr);
    }
    void Fill() {
        const MergeFamily families[] = {MergeFamily::Crystal, MergeFamily::MonsterPompom, MergeFamily::EvoResRed};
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
    w.grid->Save();
    for (auto _ : state) {
        w.grid->Load();
        state.PauseTiming();
        w.scene.RunEndOfFrame();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_GridLoad)->Name("BM_GridLoad/6x5");

// One evaluation of the merge rule: a monster with a crystal partner, the tier upgrade attempt.
static void BM_MergeRule(benchmark::State& state) {
    SO_MergeDatas::SetInstance(Catalogue());
    const SO_MergeFamily* pompom = SO_MergeDatas::GetFamily_Static(MergeFamily::MonsterPompom, true);
    int tier = 0;
    for (auto _ : state) {
        MergeItemInfos infos;
        benchmark::DoNotOptimize(pompom->GetMergeResult(tier, MergeFamily::Crystal, tier, infos));
        benchmark::DoNotOptimize(infos);
        tier = (tier + 1) % 8;
    }
    SO_MergeDatas::SetInstance(nullptr);
}
BENCHMARK(BM_MergeRule);
