/*
 * Times PrefStore saves to a database file in a temporary folder. Opening the store and building
 * the key names come before the timed loop, so only the SetInt calls and CommitIfDirty are
 * measured.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "prefs/pref_store.h"
#include "support/temp_folder.h"

// One frame's worth of saving: N keys changed, then the end-of-frame commit, on a real file.
static void BM_PrefsCommit(benchmark::State& state) {
    const TempFolder folder("bench-prefs");
    {
        std::string error;
        auto store = eng::PrefStore::Open(folder.File("save.db"), &error);
        if (!store) {
            state.SkipWithError(error.c_str());
            return;
        }
        const int keys = static_cast<int>(state.range(0));
        std::vector<std::string> names;
        for (int k = 0; k < keys; ++k) names.push_back("CURRENCY_" + std::to_string(k) + "1");
        int32_t value = 0;
        for (auto _ : state) {
            // Counts 1, 2, 3 and so on, so each iteration gives the keys a value different from
            // the last one saved.
            ++value;
            for (const std::string& name : names) store->SetInt(name, value);
            if (!store->CommitIfDirty()) state.SkipWithError("commit failed");
        }
    }
}
BENCHMARK(BM_PrefsCommit)->Arg(10)->Unit(benchmark::kMicrosecond);
