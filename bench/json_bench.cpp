#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "json/json.h"

namespace {

// The grid document's records as the game declares them.
enum class MergeFamily { None = 0, Crystal = 12 };

struct MergeObjectSave {
    int tier = 0;
    MergeFamily famillyType = MergeFamily::None;
    template <class V>
    void Reflect(V& v) {
        v("tier", tier);
        v("famillyType", famillyType);
    }
};

struct MergeSlotSave {
    bool isEmpty = true;
    MergeObjectSave objectSave;
    template <class V>
    void Reflect(V& v) {
        v("isEmpty", isEmpty);
        v("objectSave", objectSave);
    }
};

template <class T>
struct ListSerializable {
    std::vector<T> listCells;
    template <class V>
    void Reflect(V& v) {
        v("listCells", listCells);
        v.ReadOnly("Count", static_cast<int>(listCells.size()));
    }
};

template <class T>
struct Matrix2D {
    std::vector<ListSerializable<T>> listArrays;
    template <class V>
    void Reflect(V& v) {
        v("listArrays", listArrays);
        v.ReadOnly("Count", static_cast<int>(listArrays.size()));
    }
};

struct MergeGridSave {
    Matrix2D<MergeSlotSave> matrixSave;
    template <class V>
    void Reflect(V& v) {
        v("matrixSave", matrixSave);
    }
};

// 6 columns by 5 rows, every other cell holding an object.
MergeGridSave SixByFive() {
    MergeGridSave save;
    for (int y = 0; y < 5; ++y) {
        ListSerializable<MergeSlotSave> row;
        for (int x = 0; x < 6; ++x) {
            MergeSlotSave cell;
            if ((x + y) % 2 == 0) cell = {false, {1 + (x + y) % 5, MergeFamily::Crystal}};
            row.listCells.push_back(cell);
        }
        save.matrixSave.listArrays.push_back(row);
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
        MergeGridSave save;
        const bool ok = eng::FromJson(text, save);
        benchmark::DoNotOptimize(ok);
        benchmark::DoNotOptimize(save);
    }
}
BENCHMARK(BM_JsonDocumentRead)->Unit(benchmark::kMicrosecond);
