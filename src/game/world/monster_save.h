// The saved form of the monsters on a grid: one record per monster object (its stat multiplier as
// rank and progress, and its cell), kept beside the grid's own document under the grid's save key
// followed by "_monsterData". Family and tier come from the grid document, which loads first.
#pragma once
#include <string>
#include <vector>

#include "game/monster/monster_stats.h"
#include "json/json.h"

namespace menagerie {

class MergeGrid;
class MergeGridObject;
class MonsterBehaviour;

// Member names and order are the stored format: never rename or reorder them.
struct MonsterGridPos {
    float x = 0.0f;  // column
    float y = 0.0f;  // row

    template <class V>
    void Reflect(V& v) {
        v("x", x);
        v("y", y);
    }
};

struct MonsterSave {
    MonsterStatSave statSave;
    MonsterGridPos gridPos;

    template <class V>
    void Reflect(V& v) {
        v("statSave", statSave);
        v("gridPos", gridPos);
    }
};

struct MergeGridMonsterSave {
    std::vector<MonsterSave> listMonsterSave;

    template <class V>
    void Reflect(V& v) {
        v("listMonsterSave", listMonsterSave);
    }
};

// The same document as it is read: each record on its own, so one that does not read costs only itself.
struct MergeGridMonsterSaveRead {
    std::vector<eng::JsonPiece<MonsterSave>> listMonsterSave;

    template <class V>
    void Reflect(V& v) {
        v("listMonsterSave", listMonsterSave);
    }
};

// Each monster owns one.
class MonsterSaveHandler {
public:
    MonsterBehaviour* owner = nullptr;

    MonsterSave CreateSave() const;
    void Load(const MonsterSave& monsterSave);
};

// The monster living under a grid object (its visual), or null.
MonsterBehaviour* MonsterOfGridObject(const MergeGridObject* gridObject);

// The monster document of a grid, written and read beside the grid document.
std::string GetSaveKey_GridMonsterSave(const MergeGrid& grid);
MergeGridMonsterSave CreateSaveMonsterData(MergeGrid& grid);
void SaveGridMonsters(MergeGrid& grid);
// Applies the stored records to the monsters now on the grid. What does not fit (a record for a
// cell without a monster, twice the same cell, a bad rank or progress, a record that does not
// read) is reported in one warning, and a document that loses something is first kept aside by
// the store. A monster without a sound record keeps its stats, or gets the default ones.
void LoadGridMonsters(MergeGrid& grid);

}  // namespace menagerie
