// The grid document's records, and the row-of-rows container the grid keeps its cells in.
// Member names and order are the stored format: never rename or reorder them.
#pragma once
#include <cstddef>
#include <utility>
#include <vector>

#include "game/merge/merge_family.h"
#include "json/json.h"

namespace menagerie {

// One row. "Count" is written for readers of the document and ignored on reading.
template <class T>
struct ListSerializable {
    std::vector<T> listCells;

    int Count() const { return static_cast<int>(listCells.size()); }
    T& operator[](size_t index) { return listCells[index]; }
    const T& operator[](size_t index) const { return listCells[index]; }
    void Clear() { listCells.clear(); }
    void Add(T item) { listCells.push_back(std::move(item)); }

    template <class V>
    void Reflect(V& v) {
        v("listCells", listCells);
        const int count = Count();
        v.ReadOnly("Count", count);
    }
};

// Rows of cells, row 0 first; element (row, column).
template <class T>
struct Matrix2D {
    std::vector<ListSerializable<T>> listArrays;

    int Count() const { return static_cast<int>(listArrays.size()); }
    ListSerializable<T>& operator[](size_t row) { return listArrays[row]; }
    const ListSerializable<T>& operator[](size_t row) const { return listArrays[row]; }
    T& operator()(size_t row, size_t column) { return listArrays[row][column]; }
    const T& operator()(size_t row, size_t column) const { return listArrays[row][column]; }
    // Empties every row but keeps the rows.
    void Clear() {
        for (auto& row : listArrays) row.Clear();
    }
    void Add(ListSerializable<T> row) { listArrays.push_back(std::move(row)); }

    template <class V>
    void Reflect(V& v) {
        v("listArrays", listArrays);
        const int count = Count();
        v.ReadOnly("Count", count);
    }
};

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
    bool isEmpty = false;
    MergeObjectSave objectSave;

    template <class V>
    void Reflect(V& v) {
        v("isEmpty", isEmpty);
        v("objectSave", objectSave);
    }
};

struct MergeGridSave {
    Matrix2D<MergeSlotSave> matrixSave;

    template <class V>
    void Reflect(V& v) {
        v("matrixSave", matrixSave);
    }
};

// The same document as the grid reads it: each cell on its own, so that one cell that does not read
// (a wrong kind of value, a fractional tier) costs that cell only. Written, it is the same text.
struct MergeGridSaveRead {
    Matrix2D<eng::JsonPiece<MergeSlotSave>> matrixSave;

    template <class V>
    void Reflect(V& v) {
        v("matrixSave", matrixSave);
    }
};

}  // namespace menagerie
