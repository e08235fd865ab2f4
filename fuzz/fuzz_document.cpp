// A stored grid document is outside input (a hand edit, a damaged save): reading must never
// throw, a failed read must leave the target as it was, and what reads must write back to a text
// that reads again to itself. The records are the game's own, read both ways the game reads them:
// whole (MergeGridSave) and cell by cell (MergeGridSaveRead, as the grid loads).
#include <cstdint>
#include <string>

#include "game/merge/merge_grid_save.h"
#include "json/json.h"

namespace {

template <class T>
bool RoundTrips(const T& value) {
    const std::string text = eng::ToJson(value);
    T again;
    return eng::FromJson(text, again) && eng::ToJson(again) == text;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);  // libFuzzer's entry point
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    using menagerie::MergeGridSave;
    using menagerie::MergeGridSaveRead;

    MergeGridSave whole;
    whole.matrixSave.listArrays.resize(1);  // a marker: a failed read must not touch it
    std::string error;
    const bool wholeRead = eng::FromJson(text, whole, &error);
    if (!wholeRead && (whole.matrixSave.listArrays.size() != 1 || error.empty())) __builtin_trap();
    if (wholeRead && !RoundTrips(whole)) __builtin_trap();

    MergeGridSaveRead cells;
    const bool cellsRead = eng::FromJson(text, cells, &error);
    // Reading cell by cell refuses no less than reading whole...
    if (wholeRead && !cellsRead) __builtin_trap();
    if (cellsRead) {
        size_t bad = 0;
        for (const auto& row : cells.matrixSave.listArrays)
            for (const auto& cell : row.listCells) {
                if (cell.read) continue;
                ++bad;
                if (cell.error.empty()) __builtin_trap();  // every bad cell says why
            }
        // ...and a document that reads whole has no bad cell.
        if (wholeRead && bad != 0) __builtin_trap();
        if (!RoundTrips(cells)) __builtin_trap();
    }
    return 0;
}
