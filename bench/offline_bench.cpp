// Opening the game after a week away: every offline element reads its saved time and timer and
// catches up.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "core/clock.h"
#include "core/log.h"
#include "game/core/data_manager.h"
#include "game/egg/incubator.h"
#include "game/offline/crystals_generator.h"
#include "prefs/pref_store.h"
#include "scene/scene.h"

namespace {

using namespace menagerie;

// Prepares elements with week-old entries in an in-memory store, then times calls to Load on all
// of them. No frame is run: the scene only holds the components. The clock is fixed first, so that
// every pass catches up over the same span whatever the real time is.
void BM_OfflineCatchUp(benchmark::State& state) {
    const eng::LogLevel previousLevel = eng::Log::MinimumLevel();
    eng::Log::SetMinimumLevel(eng::LogLevel::Error);
    const eng::DateTime now = eng::DateTime::FromCivil(2030, 3, 11, 9, 0, 0, 0, 60);
    eng::Clock::SetManual(now);
    auto store = eng::PrefStore::OpenInMemory();
    eng::Prefs::Scope scope(*store);
    eng::Scene scene("Bench");
    std::vector<OfflineElement*> elements;
    {
        eng::Scene::LoadBatch batch(scene);
        scene.CreateObject("Managers").AddComponent<DataManager>();
        // Seven days are 604800 s. The quotation marks are part of the stored text, not only of
        // the C++ literal.
        const std::string weekAgo = '"' + now.AddSeconds(-7.0 * 86400.0).ToIso8601() + '"';
        // Half generators, half incubators with an egg inside, each with its week-old save.
        for (int i = 0; i < state.range(0); ++i) {
            const std::string id = "E" + std::to_string(i);
            eng::GameObject& g = scene.CreateObject(id);
            OfflineElement* e = nullptr;
            if (i % 2 == 0) {
                auto& generator = g.AddComponent<CrystalsGenerator>();
                // A week holds 10080 periods of 60 s, far beyond the storage limit of 10, so the
                // catch-up meets the cap.
                generator.generateDelay = 60.0f;
                generator.maxCrystalsInStorage = 10;
                store->SetInt("CRYSTALS_GENERATOR_STORAGE_" + id + "1", 2);
                e = &generator;
            } else {
                auto& incubator = g.AddComponent<Incubator>();
                // About 116 days, so a week away does not use up the incubation time.
                incubator.maxTimeInSeconds = 1.0e7f;
                store->SetInt(id + "_HAVE_EGG_IN_INCUBATION1", 1);
                e = &incubator;
            }
            e->ID = id;
            // Keys are built from the ID plus a trailing 1: E4 is stored under
            // OFFLINE_ELEMENT_TIMER_E41. They have to match what Load reads for the ID set above.
            store->SetFloat("OFFLINE_ELEMENT_TIMER_" + id + "1", 30.0f);
            store->SetString("OFFLINE_TIME" + id + "1", weekAgo);
            elements.push_back(e);
        }
    }
    for (auto _ : state) {
        for (OfflineElement* e : elements) e->Load();
        benchmark::DoNotOptimize(elements.front()->elementTimer());
    }
    // Counts elements rather than passes, so the reported rate is per element: 100 for each
    // iteration here.
    state.SetItemsProcessed(state.iterations() * state.range(0));
    // The clock and the log level are global, so they are put back for the benchmarks that run
    // next.
    eng::Clock::UseSystemClock();
    eng::Log::SetMinimumLevel(previousLevel);
}
BENCHMARK(BM_OfflineCatchUp)->Arg(100)->Unit(benchmark::kMicrosecond);

}  // namespace
