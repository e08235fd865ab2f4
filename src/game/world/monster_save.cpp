/*
 * Builds the saved document for the monsters standing in a grid's cells, and puts its values back
 * on them. Saving walks the slots, asks each monster's handler for a record and stamps it with the
 * slot's cell. Loading maps cells to monsters, checks the records one by one against that map and
 * collects the stats to apply. Only after all checks does it keep a copy of a document that would
 * lose content, and then change the monsters. Records are matched by cell alone, so the monsters
 * must be in their cells before a load.
 */
#include "game/world/monster_save.h"

#include <cmath>
#include <map>
#include <utility>

#include <fmt/format.h>

#include "core/log.h"
#include "game/core/data_manager.h"
#include "game/core/ov_behaviour.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"
#include "game/world/monster_behaviour.h"
#include "scene/game_object.h"

namespace menagerie {

// Without an owner the result is a default record. Without a slot the stats are still filled in
// and gridPos stays at 0;0, which cannot be told from a real position; the grid-wide save
// overwrites it with the slot's own cell.
MonsterSave MonsterSaveHandler::CreateSave() const {
    MonsterSave save;
    if (!owner) {
        eng::Log::Error("Wtf, owner is null");
        return save;
    }
    save.statSave = owner->StatHandler().CreateSave();
    const MergeGridObject* gridObject = owner->mergeGridObject();
    if (!gridObject) gridObject = owner->GetComponentInParent<MergeGridObject>(true);
    const MergeGridSlot* slot = gridObject ? gridObject->gridSlot() : nullptr;
    if (!slot) {
        eng::Log::Warning("Cant save gridPos of " + owner->gameObject().name());
        return save;
    }
    save.gridPos = {static_cast<float>(slot->cellPos().x), static_cast<float>(slot->cellPos().y)};
    return save;
}

// Restores the stats only. gridPos is ignored, so loading never moves a monster; matching a record
// to its cell is up to the caller.
void MonsterSaveHandler::Load(const MonsterSave& monsterSave) {
    if (!owner) {
        eng::Log::Error("Wtf, owner is null");
        return;
    }
    owner->StatHandler().LoadSave(monsterSave.statSave);
}

MonsterBehaviour* MonsterOfGridObject(const MergeGridObject* gridObject) {
    if (!gridObject || gridObject->IsDestroyed()) return nullptr;
    return gridObject->gameObject().GetComponentInChildren<MonsterBehaviour>(true);
}

std::string GetSaveKey_GridMonsterSave(const MergeGrid& grid) { return grid.saveKey + "_monsterData"; }

namespace {

// The monsters in the grid's cells, row by row and column by column within a row.
template <class F>
void ForEachCellMonster(MergeGrid& grid, F&& f) {
    const auto& rows = grid.list2DSlots().listArrays;
    for (const auto& row : rows)
        for (const auto& ref : row.listCells) {
            MergeGridSlot* slot = ref.get();
            // Empty slot references are skipped, as are slots whose object is missing, destroyed
            // or carries no monster, so the callback can take both arguments by reference.
            if (!slot) continue;
            if (MonsterBehaviour* monster = MonsterOfGridObject(slot->gridObject())) f(*slot, *monster);
        }
}

// The finite test is needed because floor of infinity equals infinity and would pass as whole. So
// 2.0 passes, while 2.5, NaN and infinity fail.
bool IsWhole(float v) { return std::isfinite(v) && std::floor(v) == v; }

}  // namespace

MergeGridMonsterSave CreateSaveMonsterData(MergeGrid& grid) {
    MergeGridMonsterSave save;
    ForEachCellMonster(grid, [&](MergeGridSlot& slot, MonsterBehaviour& monster) {
        MonsterSave record = monster.SaveHandler().CreateSave();
        // The cell the grid holds it in is the truth, whatever the monster's own links say.
        record.gridPos = {static_cast<float>(slot.cellPos().x), static_cast<float>(slot.cellPos().y)};
        save.listMonsterSave.push_back(record);
    });
    return save;
}

// Replaces the whole document under the key; nothing is merged with what was stored. A grid
// without monsters therefore writes an empty list.
void SaveGridMonsters(MergeGrid& grid) {
    DataManager* data = OVBehaviour::dataManager();
    if (!data) {
        eng::Log::Error("GridManager : no DataManager, the monsters of " + grid.saveKey + " are not saved");
        return;
    }
    data->SetObject(GetSaveKey_GridMonsterSave(grid), CreateSaveMonsterData(grid));
}

void LoadGridMonsters(MergeGrid& grid) {
    DataManager* data = OVBehaviour::dataManager();
    const std::string key = GetSaveKey_GridMonsterSave(grid);
    // A missing key is not reported: the monsters simply keep their present stats.
    if (!data || !data->HasKey(key)) return;
    MergeGridMonsterSaveRead save;
    // A document that does not read as a whole is kept aside and reported by the store; the
    // monsters keep the stats they were made with.
    if (!data->TryGetObject(key, save)) return;

    std::map<std::pair<int, int>, MonsterBehaviour*> monsters;
    ForEachCellMonster(grid, [&](MergeGridSlot& slot, MonsterBehaviour& monster) {
        monsters[{slot.cellPos().x, slot.cellPos().y}] = &monster;
    });

    std::vector<std::string> problems;
    bool losesContent = false;
    // Stats wait here until every record has been checked, so no monster changes before the
    // document has been copied.
    std::vector<std::pair<MonsterBehaviour*, MonsterStatSave>> loads;
    std::map<std::pair<int, int>, bool> done;
    for (size_t i = 0; i < save.listMonsterSave.size(); ++i) {
        const eng::JsonPiece<MonsterSave>& piece = save.listMonsterSave[i];
        // The cell of such a record is unknown and is not marked as done, so its monster also
        // shows up below as having no record.
        if (!piece.read) {
            problems.push_back(fmt::format("record {} does not read ({})", i, piece.error));
            losesContent = true;
            continue;
        }
        MonsterSave record = piece.value;
        const MonsterGridPos p = record.gridPos;
        if (!IsWhole(p.x) || !IsWhole(p.y)) {
            problems.push_back(fmt::format("record {} names the cell ({};{}), not a cell", i, p.x, p.y));
            losesContent = true;
            continue;
        }
        const std::pair<int, int> cell{static_cast<int>(p.x), static_cast<int>(p.y)};
        const auto it = monsters.find(cell);
        // This counts as a loss because the next save writes records only for cells that hold a
        // monster.
        if (it == monsters.end()) {
            problems.push_back(
                fmt::format("record {} is for the cell {};{} that holds no monster", i, cell.first, cell.second));
            losesContent = true;
            continue;
        }
        // The first usable record for a cell wins. With two records for 2;1, the first is loaded
        // and the second only reported.
        if (done[cell]) {
            problems.push_back(fmt::format("record {} is a second one for the cell {};{}", i, cell.first, cell.second));
            losesContent = true;
            continue;
        }
        // Marked before the values are checked: a record that needs its rank or progress corrected
        // still claims the cell.
        done[cell] = true;
        MonsterStatSave& stat = record.statSave;
        const auto rank = static_cast<int32_t>(stat.monsterRank);
        // The rank is compared as an integer because the stored number may match no enumerator. A
        // rank of -1 becomes 0, and one equal to kMonsterRankCount becomes kMonsterRankCount - 1.
        if (rank < 0 || rank >= kMonsterRankCount) {
            const auto fixed = static_cast<EMonsterRank>(std::clamp(rank, 0, kMonsterRankCount - 1));
            problems.push_back(fmt::format("cell {};{} has the rank {}, loaded as {}", cell.first, cell.second, rank,
                                           ToString(fixed)));
            stat.monsterRank = fixed;
            losesContent = true;
        }
        const float progress = stat.normalisedRankProgress;
        // Written as a negated range test so that NaN, which fails every comparison, also enters.
        // It needs its own case because clamp would hand NaN back. A progress of 1.2 becomes 1,
        // -0.5 becomes 0 and NaN becomes 0.
        if (!(progress >= 0.0f && progress <= 1.0f)) {
            const float fixed = std::isnan(progress) ? 0.0f : std::clamp(progress, 0.0f, 1.0f);
            problems.push_back(
                fmt::format("cell {};{} has the progress {}, loaded as {}", cell.first, cell.second, progress, fixed));
            stat.normalisedRankProgress = fixed;
            losesContent = true;
        }
        loads.emplace_back(it->second, stat);
    }
    // A monster without a record is reported but does not set losesContent, since nothing in the
    // document is dropped.
    for (const auto& [cell, monster] : monsters)
        if (!done[cell])
            problems.push_back(
                fmt::format("no record for the monster in {};{}, it keeps its stats", cell.first, cell.second));

    // Copied before anything changes: the next save of the grid writes this document anew.
    std::string kept;
    if (losesContent) kept = data->KeepUnreadDocument(key);
    // gridPos is left at its default here, as the handler's Load does not read it.
    for (auto& [monster, stat] : loads) {
        MonsterSave record;
        record.statSave = stat;
        monster->SaveHandler().Load(record);
    }
    if (!problems.empty()) {
        std::string text;
        for (const std::string& line : problems) text += (text.empty() ? "" : ", ") + line;
        eng::Log::Warning("GridManager : the monster document " + key + " does not fit the grid (" + text +
                          "); what fits is loaded" +
                          (kept.empty() ? std::string() : "; the document as it was is kept under " + kept));
    }
}

}  // namespace menagerie
