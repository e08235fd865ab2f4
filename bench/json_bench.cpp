/*
 * Times writing a merge grid save as JSON text and parsing such text back into a save. Both
 * benchmarks work on the same half-filled grid, so their times can be compared.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/merge/merge_grid_save.h"
#include "json/json.h"

namespace {

using menagerie::ListSerializable;
using menagerie::MergeFamily;
using menagerie::MergeGridSave;
using menagerie::MergeSlotSave;

// 6 columns by 5 rows, every other cell holding an object.
MergeGridSave SixByFive() {
    MergeGridSave save;
    for (int y = 0; y < 5; ++y) {
        ListSerializable<MergeSlotSave> row;
        for (int x = 0; x < 6; ++x) {
            MergeSlotSave cell;
            cell.isEmpty = (x + y) % 2 != 0;
            // An even x + y marks a filled cell. At x = 3, y = 1 the sum is 4, so the first value
            // is 1 + 4 % 5 = 5; over the grid it stays within 1 to 5.
            if (!cell.isEmpty) cell.objectSave = {1 + (x + y) % 5, MergeFamily::Crystal};
            row.Add(cell);
        }
        save.matrixSave.Add(row);
    }
    return save;
}

}  // namespace

static void BM_JsonDocumentWrite(benchmark::State& state) {
    const MergeGridSave save = SixByFive();
    for (auto _ : state) {
        std::string text = eng::ToJson(save);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_JsonDocumentWrite)->Unit(benchmark::kMicrosecond);

static void BM_JsonDocumentRead(benchmark::State& state) {
    const std::string text = eng::ToJson(SixByFive());
    for (auto _ : state) {
        // A new save each round makes every read start from the same empty state.
        MergeGridSave save;
        const bool ok = eng::FromJson(text, save);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(save);
    }
}
BENCHMARK(BM_JsonDocumentRead)->Unit(benchmark::kMicrosecond);
