/*
 * Builds a rectangular matrix of cells under one parent object, puts merge objects into them and
 * reads and writes the content as a document. Init uses the cells a scene lists or bakes new ones,
 * and each cell is hooked so that its changes reach _OnSlotDirty. LateUpdate then turns the
 * changes of a frame into one onIsDirty, which drives the automatic save. The Add overloads check
 * the cell and end in _Place, while loading calls _Place directly and so passes over locks. The
 * matrix is stored row first, so a cell x;y is found at [y][x]. _storeIsCurrent and _loading keep
 * a load from being written straight back.
 */
#include "game/merge/merge_grid.h"

#include <fmt/format.h>

#include "core/log.h"
#include "game/core/data_manager.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace menagerie {

namespace {
// Column first, then row: Cell(3, 1) gives "3;1", although the matrix is indexed the other way
// round.
std::string Cell(int x, int y) { return fmt::format("{};{}", x, y); }
}  // namespace

// ---- lifecycle

void MergeGrid::Awake() {
    // The order matters: new cells are created under the grid parent, and Load fits a document to
    // the cells that Init has prepared.
    OVBehaviour::Awake();
    gridParent();
    ComputePlane();
    Init();
    if (_shouldAutoLoad) Load(saveKey);
    if (_shouldAutoSave) _autoSaveConnection = onIsDirty.Connect([this](MergeGrid*) { _AutoSave(); });
}

// Many cell changes in one frame give a single onIsDirty. The flags are cleared after the
// listeners have run, so a listener can still read hasObjectsChanged.
void MergeGrid::LateUpdate() {
    if (_isDirty) {
        onIsDirty.Invoke(this);
        _isDirty = false;
        hasObjectsChanged = false;
    }
    gridParent();
    ComputePlane();
}

void MergeGrid::_AutoSave() {
    // Right after a load the store already holds this content; writing it back would also erase
    // the parts of a damaged document that could not be loaded before anything changed.
    if (_storeIsCurrent) return;
    // Save marks the store as current again for this key, so later notifications write nothing
    // until another cell changes outside a load.
    Save(saveKey);
}

// Listeners are told of every cell change, but one made while _loading is above zero does not
// count as content the store lacks.
void MergeGrid::_OnSlotDirty() {
    _isDirty = true;
    if (_loading == 0) _storeIsCurrent = false;
}

// Created on first need and kept, so callers can use the result without a null check. It is asked
// for again every LateUpdate, which replaces a parent that is no longer there.
eng::Transform& MergeGrid::gridParent() {
    if (!_gridParent) {
        eng::Log::Warning("CreateGridParent");
        eng::GameObject& parent = scene().CreateObject("gridParent", &transform());
        parent.transform().SetLocalPosition(eng::vec3(0.0f));
        _gridParent.Reset(&parent);
    }
    return _gridParent->transform();
}

// The plane passes through the parent's position and faces against its up direction. It is a copy
// of that pose, so it has to be computed again whenever the parent may have moved.
void MergeGrid::ComputePlane() {
    eng::Transform& parent = gridParent();
    _plane = eng::Plane(-parent.up(), parent.position());
}

// Runs once, later calls return at once. It either adopts the listed cells or bakes a new grid
// when automatic baking is on and the listed shape differs from _gridSize. Without automatic
// baking, listed cells are used in whatever shape they have.
void MergeGrid::Init() {
    if (_hasInit) return;
    _hasInit = true;
    // Cells a scene lists (to lock one, say) count as built.
    if (_list2DSlots.Count() > 0) _hasCells = true;
    // Only the first row's length is compared. For a _gridSize of 4 by 3, three rows whose first
    // has 4 cells match, while a first row of 5 does not. A built grid of height 0 matches with no
    // row to measure.
    const bool matches = _hasCells && _list2DSlots.Count() == _gridSize.y &&
                         (_gridSize.y == 0 || (_list2DSlots.Count() > 0 && _list2DSlots[0].Count() == _gridSize.x));
    if (_shouldAutoBake && !matches) {
        BakeGrid();
        // There is no editor pass here to place freshly baked cells.
        if (_shouldAutoUpdateSlotPos) UpdateCellsPosition();
        // Baked cells already got their position, parent and hook on creation; going on to the
        // loop below would hook each one a second time.
        return;
    }
    for (int y = 0; y < _list2DSlots.Count(); ++y) {
        auto& row = _list2DSlots[static_cast<size_t>(y)];
        for (int x = 0; x < row.Count(); ++x) {
            MergeGridSlot* slot = row[static_cast<size_t>(x)].get();
            if (!slot) continue;
            // Listed cells know their place from the list.
            slot->_cellPos = {x, y};
            slot->gridParent.Reset(this);
            _HookSlot(*slot);
        }
    }
}

// ---- cells

void MergeGrid::_HookSlot(MergeGridSlot& slot) {
    // Call once per cell, since each call adds a connection. They are gathered in _slotConnections
    // so that baking and resizing can drop them all together.
    _slotConnections += slot.onIsDirty.Connect([this] { _OnSlotDirty(); });
}

// Uses the cell template when there is one and a plain object otherwise, adding the component if
// it is missing, so the result is not null. The cell is hooked and linked to the grid, but the
// caller must still set _cellPos and store it in the matrix.
MergeGridSlot* MergeGrid::_CreateGridSlot(eng::ivec2 coordinates) {
    eng::Transform& parent = gridParent();
    eng::GameObject* cellObject = nullptr;
    if (_prefabGridSlot) cellObject = _prefabGridSlot->Instantiate(scene(), &parent);
    if (!cellObject) cellObject = &scene().CreateObject("GridSlot", &parent);
    cellObject->SetName(fmt::format("GridSlot {};{}", coordinates.x, coordinates.y));
    MergeGridSlot* slot = cellObject->GetComponent<MergeGridSlot>();
    if (!slot) {
        if (_prefabGridSlot)
            eng::Log::Error("MergeGrid : the cell template of " + gameObject().name() + " has no MergeGridSlot");
        slot = &cellObject->AddComponent<MergeGridSlot>();
    }
    _HookSlot(*slot);
    slot->gridParent.Reset(this);
    return slot;
}

// Replaces the matrix without destroying the cells it held; BakeGrid does that first. A size of
// zero gives an empty matrix that still counts as built, so Load will not build it again.
void MergeGrid::_CreateGrid(eng::ivec2 size) {
    _list2DSlots = {};
    for (int y = 0; y < size.y; ++y) {
        _list2DSlots.Add({});
        for (int x = 0; x < size.x; ++x) {
            MergeGridSlot* slot = _CreateGridSlot({x, y});
            slot->_cellPos = {x, y};
            _list2DSlots[static_cast<size_t>(y)].Add(eng::Ref<MergeGridSlot>(slot));
        }
    }
    _hasCells = true;
}

// Starts over with new cells of _gridSize. The objects in the old cells are not carried over;
// ResizeKeepingObjects is the way to change the size and keep them.
void MergeGrid::BakeGrid() {
    _list2DSlots.Clear();
    _slotConnections.Clear();
    eng::Transform& parent = gridParent();
    const auto& children = parent.children();
    // Walked from the end so that the remaining indices stay valid if destroying a child shortens
    // the list.
    for (size_t i = children.size(); i-- > 0;) {
        eng::GameObject& child = children[i]->gameObject();
        if (child.GetComponent<MergeGridSlot>()) scene().Destroy(child);
    }
    _CreateGrid(_gridSize);
}

// Cells present in both sizes stay, counted from 0;0, and objects of removed cells move to free
// ones. Every check comes before the first change, so a refusal leaves the grid as it was. False
// means either that the size is the same or that the objects do not fit.
bool MergeGrid::ResizeKeepingObjects(eng::ivec2 newSize) {
    newSize = {std::max(0, newSize.x), std::max(0, newSize.y)};
    if (!_hasCells) {
        _gridSize = newSize;
        _CreateGrid(_gridSize);
        if (_shouldAutoUpdateSlotPos) UpdateCellsPosition();
        return true;
    }
    if (newSize == _gridSize) return false;
    auto kept = [&](int x, int y) { return x < newSize.x && y < newSize.y; };
    // The objects of cells that go, and the free cells that stay, row by row.
    std::vector<MergeGridObject*> homeless;
    // isLocked is not looked at here, so a locked cell can take in a displaced object.
    std::vector<MergeGridSlot*> free;
    for (int y = 0; y < _list2DSlots.Count(); ++y)
        for (int x = 0; x < _list2DSlots[static_cast<size_t>(y)].Count(); ++x) {
            MergeGridSlot* slot = _list2DSlots(static_cast<size_t>(y), static_cast<size_t>(x)).get();
            if (!slot) continue;
            if (!kept(x, y)) {
                if (MergeGridObject* o = slot->gridObject()) homeless.push_back(o);
            } else if (slot->IsEmpty()) {
                free.push_back(slot);
            }
        }
    // New area minus the area shared with the old size. Going from 4x3 to 3x5 gives 15 - 3 * 3 = 6
    // new cells, while the three cells of column 3 go.
    const size_t newCells = static_cast<size_t>(newSize.x) * static_cast<size_t>(newSize.y) -
                            std::min(static_cast<size_t>(newSize.x), static_cast<size_t>(_gridSize.x)) *
                                std::min(static_cast<size_t>(newSize.y), static_cast<size_t>(_gridSize.y));
    if (homeless.size() > free.size() + newCells) {
        eng::Log::Error(fmt::format("MergeGrid : {} cannot shrink to {}x{}: {} objects would have no cell",
                                    gameObject().name(), newSize.x, newSize.y, homeless.size()));
        return false;
    }
    Matrix2D<eng::Ref<MergeGridSlot>> cells;
    for (int y = 0; y < newSize.y; ++y) {
        cells.Add({});
        for (int x = 0; x < newSize.x; ++x) {
            // _gridSize is still the old one here, so a checked read would log an error for each
            // new cell. Null means a place beyond the old matrix or a gap in it, and both get a
            // new cell. New cells join the end of the free list, so kept cells are filled first.
            MergeGridSlot* slot = GetSlot(x, y, false);
            if (!slot) {
                slot = _CreateGridSlot({x, y});
                slot->_cellPos = {x, y};
                free.push_back(slot);
            }
            cells[static_cast<size_t>(y)].Add(eng::Ref<MergeGridSlot>(slot));
        }
    }
    size_t next = 0;
    // Done while the old cells still exist, because each object is asked for the cell it leaves.
    // The count check above keeps `next` inside the free list.
    for (MergeGridObject* o : homeless) {
        if (MergeGridSlot* from = o->gridSlot()) from->UnsetGridObject(false);
        free[next++]->SetGridObject(o, true, true);
    }
    // The old matrix is still needed to find the cells to destroy, so it is replaced only after
    // this loop.
    for (int y = 0; y < _list2DSlots.Count(); ++y)
        for (int x = 0; x < _list2DSlots[static_cast<size_t>(y)].Count(); ++x)
            if (!kept(x, y))
                if (MergeGridSlot* slot = _list2DSlots(static_cast<size_t>(y), static_cast<size_t>(x)).get())
                    scene().Destroy(slot->gameObject());
    _list2DSlots = std::move(cells);
    _gridSize = newSize;
    // No hook may outlive a cell that went.
    _slotConnections.Clear();
    // Clearing also dropped the hooks _CreateGridSlot had just made, so kept and new cells alike
    // are hooked again here, once each.
    for (auto& row : _list2DSlots.listArrays)
        for (auto& slot : row.listCells)
            if (slot) _HookSlot(*slot);
    if (_shouldAutoUpdateSlotPos) UpdateCellsPosition();
    // The shape is part of what CreateSave writes, so a resize counts as a change even when no
    // object moved.
    _OnSlotDirty();
    return true;
}

// Lays the cells out from the parent's origin, x along right and y along forward, one step being
// _cellSize times _cellScale. The parent is then shifted on x alone to centre the columns: with 5
// columns and a step of 1, cells at 0 to 4 and a parent at -2 put the middle column at 0.
void MergeGrid::UpdateCellsPosition() {
    for (int y = 0; y < _list2DSlots.Count(); ++y) {
        const auto& row = _list2DSlots[static_cast<size_t>(y)];
        for (int x = 0; x < _gridSize.x; ++x) {
            MergeGridSlot* slot = x < row.Count() ? row[static_cast<size_t>(x)].get() : nullptr;
            if (!slot) {
                eng::Log::Info("GridBase2D : You cell is null (" + Cell(x, y) + ")");
                // Ends this row only: the cells after a gap keep their old place, and the next row
                // goes on.
                break;
            }
            eng::Transform& t = slot->transform();
            t.SetLocalScale(_cellScale);
            t.SetLocalPosition(eng::axis::right * (_cellSize.x * _cellScale.x * static_cast<float>(x)) +
                               eng::axis::forward * (_cellSize.y * _cellScale.y * static_cast<float>(y)));
        }
    }
    const int columns = _list2DSlots.Count() > 0 ? _list2DSlots[0].Count() : 0;
    eng::Transform& parent = gridParent();
    eng::vec3 p = parent.localPosition();
    p.x = (1.0f - static_cast<float>(columns)) * 0.5f;
    parent.SetLocalPosition(p);
}

// The checked form compares with _gridSize and logs an error. The unchecked form compares only
// with the matrix and returns null silently, which suits callers that probe or report by
// themselves. Even a checked read can give null, for a cell missing from the list.
MergeGridSlot* MergeGrid::GetSlot(int x, int y, bool checkBounds) {
    if (checkBounds && !IsInsideBounds(x, y)) {
        eng::Log::Error("MergeGrid : You tried to get a MergeGridSlot outside of the Grid bounds. " + Cell(x, y));
        return nullptr;
    }
    // Unchecked reads still stay inside the matrix as it was built.
    if (y < 0 || y >= _list2DSlots.Count()) return nullptr;
    const auto& row = _list2DSlots[static_cast<size_t>(y)];
    if (x < 0 || x >= row.Count()) return nullptr;
    return row[static_cast<size_t>(x)].get();
}

// Fractions are cut off, not rounded: (2.9, 1.2) asks for the cell 2;1.
MergeGridSlot* MergeGrid::GetSlot(eng::vec2 pos) {
    return GetSlot(static_cast<int>(pos.x), static_cast<int>(pos.y), true);
}

// Tests against _gridSize and not the matrix, so a place inside the bounds may still have no cell.
bool MergeGrid::IsInsideBounds(int x, int y) const { return x >= 0 && x < _gridSize.x && y >= 0 && y < _gridSize.y; }

bool MergeGrid::IsInsideBounds(eng::vec2 pos) const {
    return IsInsideBounds(static_cast<int>(pos.x), static_cast<int>(pos.y));
}

// False does not prove that the cell is occupied: a place outside the grid or without a cell gives
// false too, with a message. A lock plays no part in the answer.
bool MergeGrid::IsSlotEmpty(int x, int y) {
    if (!IsInsideBounds(x, y)) {
        eng::Log::Warning("MergeGrid : You tried to get a GridSot outside of the Grid bounds. " + Cell(x, y));
        return false;
    }
    MergeGridSlot* slot = GetSlot(x, y, false);
    if (!slot) {
        eng::Log::Error("MergeGrid : GridSlot null at pos : " + Cell(x, y));
        return false;
    }
    return slot->IsEmpty();
}

// First fit, row by row from 0;0, so objects added without a position fill the lowest row first.
MergeGridSlot* MergeGrid::GetEmptyGridSlot(bool allowLockedSlots) {
    for (auto& row : _list2DSlots.listArrays)
        for (auto& ref : row.listCells) {
            MergeGridSlot* slot = ref.get();
            if (slot && slot->IsEmpty() && (allowLockedSlots || !slot->isLocked)) return slot;
        }
    return nullptr;
}

bool MergeGrid::HasFreeSpace() { return GetEmptyGridSlot(false) != nullptr; }

// Searches the cell components below this object instead of the matrix, and leaves out objects
// already marked as destroyed.
std::vector<MergeGridObject*> MergeGrid::GetMergeGridObjects() const {
    std::vector<MergeGridObject*> out;
    for (MergeGridSlot* slot : gameObject().GetComponentsInChildren<MergeGridSlot>(false)) {
        MergeGridObject* object = slot->gridObject();
        if (object && !object->IsDestroyed()) out.push_back(object);
    }
    return out;
}

// ---- placing objects

MergeGridObject* MergeGrid::Add(MergeGridObject* gridObject) {
    // When no unlocked cell is empty the result is null and the object is left untouched, so it
    // remains the caller's to deal with.
    if (!gridObject) return nullptr;
    MergeGridSlot* slot = GetEmptyGridSlot(false);
    if (!slot) {
        eng::Log::Warning(gameObject().name() + " : No empty slot available. Cant add " +
                          ToString(gridObject->family()) + std::to_string(gridObject->tier()));
        return nullptr;
    }
    return Add(gridObject, slot);
}

// Finds the cell before anything is created, so a full grid leaves no unplaced object. The cell is
// passed on by its cellPos, which must therefore agree with its place in the matrix.
MergeGridObject* MergeGrid::Add(MergeFamily familly, int tier) {
    MergeGridSlot* slot = GetEmptyGridSlot(false);
    if (!slot) {
        eng::Log::Warning(gameObject().name() + " : No empty slot available. Cant add " + ToString(familly) +
                          std::to_string(tier));
        return nullptr;
    }
    return Add(familly, tier, slot->cellPos().x, slot->cellPos().y);
}

// An empty text means the cell accepts. An object may be put again into the cell it already
// occupies, whereas a null object is refused by any occupant. The lock is tested first and refuses
// even the present occupant.
std::string MergeGrid::_RefusalOf(const MergeGridSlot& slot, const MergeGridObject* gridObject) const {
    const eng::ivec2 c = slot.cellPos();
    if (slot.isLocked) return "MergeGrid : the cell " + Cell(c.x, c.y) + " of " + gameObject().name() + " is locked";
    const MergeGridObject* occupant = slot.gridObject();
    if (occupant && occupant != gridObject)
        return "MergeGrid : the cell " + Cell(c.x, c.y) + " of " + gameObject().name() + " already holds " +
               ToString(occupant->family()) + std::to_string(occupant->tier());
    return {};
}

MergeGridObject* MergeGrid::Add(MergeFamily familly, int tier, int x, int y) {
    // The cell first, so that a bad cell leaves no stray object behind.
    MergeGridSlot* slot = GetSlot(x, y, false);
    if (!slot || !IsInsideBounds(x, y)) {
        eng::Log::Error("MergeGrid : You tried to get a GridSlot but its null. " + Cell(x, y));
        return nullptr;
    }
    if (const std::string refusal = _RefusalOf(*slot, nullptr); !refusal.empty()) {
        eng::Log::Error(refusal + "; " + ToString(familly) + std::to_string(tier) + " is not made");
        return nullptr;
    }
    SO_MergeDatas* datas = mergeData();
    // CreateGridObject returns null for an unknown family or tier and creates nothing then, so
    // there is nothing to clean up. The cell was checked above, hence the direct call to _Place.
    MergeGridObject* object = datas ? datas->CreateGridObject(familly, tier) : nullptr;
    if (!object) return nullptr;
    return _Place(object, *slot);
}

MergeGridObject* MergeGrid::Add(MergeGridObject* gridObject, int x, int y) {
    MergeGridSlot* slot = IsInsideBounds(x, y) ? GetSlot(x, y, false) : nullptr;
    if (!slot) {
        eng::Log::Error("MergeGrid : You tried to get a GridSlot but its null. " + Cell(x, y));
        return nullptr;
    }
    return Add(gridObject, slot);
}

// The other overloads for an existing object end here. A missing cell is logged as an error, but a
// null object just returns null.
MergeGridObject* MergeGrid::Add(MergeGridObject* gridObject, MergeGridSlot* slot) {
    if (!slot) {
        eng::Log::Error("MergeGrid : You gave a  --> slot null <--  to insert the object " +
                        (gridObject ? gridObject->gameObject().name() : std::string("null")));
        return nullptr;
    }
    if (!gridObject) return nullptr;
    if (const std::string refusal = _RefusalOf(*slot, gridObject); !refusal.empty()) {
        eng::Log::Error(refusal + "; " + ToString(gridObject->family()) + std::to_string(gridObject->tier()) +
                        " stays where it was");
        return nullptr;
    }
    return _Place(gridObject, *slot);
}

// Checks neither lock nor occupant. The Add overloads do so beforehand, and a load skips the lock
// on purpose to restore what a locked cell held.
MergeGridObject* MergeGrid::_Place(MergeGridObject* gridObject, MergeGridSlot& slot) {
    if (!slot.SetGridObject(gridObject, true, true)) return nullptr;
    if (auto* mergeable = dynamic_cast<MergeGridObjectMergeable*>(gridObject)) {
        // Dies with the object; the grid may go first.
        mergeable->onSpawnedViaMerge.ConnectForever([grid = eng::Ref<MergeGrid>(this)](MergeGridObjectMergeable*,
                                                                                       MergeGridObjectMergeable*,
                                                                                       MergeGridObjectMergeable*) {
            if (grid) grid->hasObjectsChanged = true;
        });
    }
    // Sent once the cell has taken the object, and for each object placed by a load as well.
    onAddObject.Invoke(this, gridObject);
    return gridObject;
}

// ---- document

MergeGridSave MergeGrid::CreateSave() const {
    // The saved matrix has the same shape as the grid. A missing cell is written as an empty one,
    // so the cells after it keep their column.
    MergeGridSave save;
    save.matrixSave.listArrays.reserve(_list2DSlots.listArrays.size());
    for (const auto& row : _list2DSlots.listArrays) {
        ListSerializable<MergeSlotSave> savedRow;
        savedRow.listCells.reserve(row.listCells.size());
        for (const auto& slot : row.listCells) {
            MergeSlotSave cell;
            if (slot)
                cell = slot->CreateSave();
            else
                cell.isEmpty = true;
            savedRow.Add(cell);
        }
        save.matrixSave.Add(std::move(savedRow));
    }
    return save;
}

void MergeGrid::Save(const std::string& key) {
    DataManager* data = dataManager();
    if (!data) {
        eng::Log::Error("MergeGrid : no DataManager, the grid " + key + " is not saved");
        return;
    }
    data->SetObject(key, CreateSave());
    // Only the grid's own key counts: a copy saved under another key leaves the automatic save
    // still due. The flag is set before onSave, so its listeners already see the new state.
    if (key == saveKey) _storeIsCurrent = true;
    onSave.Invoke(this);
}

// Tells only that the key exists, not that its document can be read or fits the grid.
bool MergeGrid::HasSave() const {
    const DataManager* data = dataManager();
    return data && data->HasKey(saveKey);
}

// Replaces the content with the document under the key. With no store, no such key or a document
// that does not read, it returns early: the present objects stay, _documentRead is false and
// onLoad is not sent.
void MergeGrid::Load(const std::string& key) {
    if (!_hasCells) _CreateGrid(_gridSize);
    _documentRead = false;
    DataManager* data = dataManager();
    if (!data || !data->HasKey(key)) return;
    MergeGridSaveRead save;
    // A document that does not read as a whole is kept aside and reported by the store; the cells
    // stay as they are.
    if (!data->TryGetObject(key, save)) return;
    _documentRead = true;
    // Copied before any object is placed: a listener of the placing may already save.
    std::string kept;
    if (_CheckSave(save).losesContent) kept = data->KeepUnreadDocument(key);
    // What the document holds is what the store holds: loading is no change to save.
    ++_loading;
    // Empties every cell, including those the document does not reach; _LoadSave alone would clear
    // only the part where grid and document overlap.
    for (auto& row : _list2DSlots.listArrays)
        for (auto& slot : row.listCells)
            if (slot && !slot->IsEmpty()) slot->UnsetGridObject(true);
    _LoadSave(save, key, kept);
    --_loading;
    // The cell changes of the load still lead to onIsDirty at the next LateUpdate; this flag is
    // what makes _AutoSave skip it.
    if (key == saveKey) _storeIsCurrent = true;
}

// Wraps each cell as one that was read, so both kinds of load share one path. Unlike Load, it does
// not empty cells beyond the given document, and its changes count as unsaved. The key serves only
// for the warning text.
void MergeGrid::LoadSave(const MergeGridSave& save, const std::string& key) {
    MergeGridSaveRead read;
    for (const auto& row : save.matrixSave.listArrays) {
        ListSerializable<eng::JsonPiece<MergeSlotSave>> cells;
        for (const MergeSlotSave& cell : row.listCells) cells.Add({cell, true, {}});
        read.matrixSave.Add(std::move(cells));
    }
    _LoadSave(read, key, {});
}

// Returns a family only when it has the saved tier, which matters because CreateObject does not
// check the tier. Null with `problem` untouched means there is nothing to report, as for an empty
// cell; null with a text means the saved object cannot be made.
const SO_MergeFamily* MergeGrid::_SavedFamily(const MergeSlotSave& cell, int x, int y, std::string* problem) const {
    const MergeObjectSave& object = cell.objectSave;
    if (cell.isEmpty || object.famillyType == MergeFamily::None) return nullptr;
    SO_MergeDatas* datas = mergeData();
    if (!datas) return nullptr;
    const SO_MergeFamily* family = datas->GetFamily(object.famillyType, false);
    if (!family) {
        if (problem)
            *problem = fmt::format("cell {} names the unknown family {}", Cell(x, y),
                                   static_cast<int32_t>(object.famillyType));
        return nullptr;
    }
    if (!family->DoesTierExist(object.tier)) {
        if (problem)
            *problem = fmt::format("cell {} names tier {} that {} does not have", Cell(x, y), object.tier,
                                   ToString(object.famillyType));
        return nullptr;
    }
    return family;
}

// Compares document and grid without changing either, so Load can keep a copy before it places
// anything. A differing shape adds a line but is no loss in itself: a row of 5 saved cells for 4
// sets losesContent only if the fifth holds an object or does not read.
MergeGrid::SaveProblems MergeGrid::_CheckSave(const MergeGridSaveRead& save) const {
    SaveProblems out;
    const auto& savedRows = save.matrixSave.listArrays;
    if (static_cast<int>(savedRows.size()) != _list2DSlots.Count())
        out.lines.push_back(fmt::format("{} rows for {}", savedRows.size(), _list2DSlots.Count()));
    for (size_t y = 0; y < savedRows.size(); ++y) {
        const auto& savedRow = savedRows[y];
        // A row beyond the grid has 0 columns, so all its readable cells take the branch for cells
        // outside the grid.
        const int columns = y < _list2DSlots.listArrays.size() ? _list2DSlots[y].Count() : 0;
        if (y < _list2DSlots.listArrays.size() && savedRow.Count() != columns)
            out.lines.push_back(fmt::format("row {} has {} cells for {}", y, savedRow.Count(), columns));
        for (size_t x = 0; x < savedRow.listCells.size(); ++x) {
            const eng::JsonPiece<MergeSlotSave>& cell = savedRow[x];
            const int cx = static_cast<int>(x), cy = static_cast<int>(y);
            // What such a cell held is unknown, so it counts as lost wherever it lies.
            if (!cell.read) {
                out.lines.push_back(fmt::format("cell {} does not read ({})", Cell(cx, cy), cell.error));
                out.losesContent = true;
                continue;
            }
            if (cx >= columns) {
                // Beyond the grid: only an object there is lost.
                if (!cell.value.isEmpty && cell.value.objectSave.famillyType != MergeFamily::None)
                    out.losesContent = true;
                continue;
            }
            std::string problem;
            if (!_SavedFamily(cell.value, cx, cy, &problem) && !problem.empty()) {
                out.lines.push_back(std::move(problem));
                out.losesContent = true;
            }
        }
    }
    return out;
}

void MergeGrid::_LoadSave(const MergeGridSaveRead& save, const std::string& key, const std::string& keptKey) {
    // Collected before the placing starts, so the report is not affected by what listeners do to
    // the grid meanwhile.
    const SaveProblems problems = _CheckSave(save);
    const auto& savedRows = save.matrixSave.listArrays;
    // Only the overlap is loaded: a grid 4 wide and 3 high with a document 5 wide and 2 high fills
    // 2 rows of 4 cells.
    const int rows = std::min(_list2DSlots.Count(), static_cast<int>(savedRows.size()));
    for (int y = 0; y < rows; ++y) {
        auto& row = _list2DSlots[static_cast<size_t>(y)];
        const auto& savedRow = savedRows[static_cast<size_t>(y)];
        const int columns = std::min(row.Count(), savedRow.Count());
        for (int x = 0; x < columns; ++x) {
            MergeGridSlot* slot = row[static_cast<size_t>(x)].get();
            if (!slot) continue;
            // Load has already emptied the cells, so this mostly serves LoadSave, which comes here
            // with the grid as it is.
            if (!slot->IsEmpty()) {
                eng::Log::Info("GridSlot _Load() : Found an existing grid slot that wasn't empty " + Cell(x, y));
                slot->UnsetGridObject(true);
            }
            const eng::JsonPiece<MergeSlotSave>& cell = savedRow[static_cast<size_t>(x)];
            if (!cell.read) continue;
            // No problem text is asked for, since _CheckSave has already gathered it for the
            // warning below.
            const SO_MergeFamily* family = _SavedFamily(cell.value, x, y, nullptr);
            if (!family) continue;
            // A locked cell keeps what the document put there.
            if (MergeGridObject* created = family->CreateObject(cell.value.objectSave.tier)) _Place(created, *slot);
        }
    }
    // All problems go into one warning, joined by commas, with the name of the kept copy when
    // there is one.
    if (!problems.lines.empty()) {
        std::string text;
        for (const std::string& p : problems.lines) text += (text.empty() ? "" : ", ") + p;
        std::string kept = keptKey.empty() ? std::string() : "; the document as it was is kept under " + keptKey;
        eng::Log::Warning("MergeGrid : the grid document " + key + " does not fit the grid (" + text +
                          "); what fits is loaded, the rest stays empty" + kept);
    }
    // Sent even when parts of the document did not fit, after all placing is done.
    onLoad.Invoke(this);
}

}  // namespace menagerie
