// A rectangle of cells on a plane. It places objects in cells, saves every cell's content as one
// document under its save key at the end of any frame in which a cell changed, and rebuilds the
// objects from that document.
#pragma once
#include <string>
#include <vector>

#include "core/event.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "game/merge/merge_family.h"
#include "game/merge/merge_grid_save.h"
#include "game/merge/merge_types.h"
#include "scene/object.h"

namespace menagerie {

class MergeGridSlot;
class MergeGridObject;

class MergeGrid : public OVBehaviour {
public:
    eng::Event<MergeGrid*, MergeGridObject*> onAddObject;  // after an object was placed through Add
    eng::Event<MergeGrid*> onSave;                         // after the document was written
    eng::Event<MergeGrid*> onLoad;                         // after a document was loaded
    eng::Event<MergeGrid*> onIsDirty;                      // once at the end of a frame in which a cell changed

    std::string saveKey = "MergeGrid0";  // store key of the document
    bool hasObjectsChanged = false;      // an object placed by Add came out of a merge this frame

    eng::ivec2 gridSize() const { return _gridSize; }
    eng::vec2 cellSize() const { return _cellSize; }
    eng::vec2 cellScale() const { return {_cellScale.x, _cellScale.y}; }
    const eng::Plane& plane() const { return _plane; }
    const Matrix2D<eng::Ref<MergeGridSlot>>& list2DSlots() const { return _list2DSlots; }
    eng::Transform& gridParent();
    const std::string& SaveKey() const { return saveKey; }
    static SO_MergeDatas* mergeData() { return SO_MergeDatas::Instance(); }
    // How tools name the grid and which level it shows (grids that grow override these).
    virtual std::string SnapshotName() const { return saveKey; }
    virtual int SnapshotLevel() const { return 0; }

    MergeGridSlot* GetSlot(int x, int y, bool checkBounds);
    MergeGridSlot* GetSlot(eng::vec2 pos);
    bool IsInsideBounds(int x, int y) const;
    bool IsInsideBounds(eng::vec2 pos) const;
    bool IsSlotEmpty(int x, int y);
    MergeGridSlot* GetEmptyGridSlot(bool allowLockedSlots);
    bool HasFreeSpace();
    std::vector<MergeGridObject*> GetMergeGridObjects() const;

    MergeGridObject* Add(MergeGridObject* gridObject);
    MergeGridObject* Add(MergeFamily familly, int tier);
    // The forms that name the cell refuse a cell that is locked or holds another object (one
    // error, null; the object stays where it was and nothing is made).
    MergeGridObject* Add(MergeFamily familly, int tier, int x, int y);
    MergeGridObject* Add(MergeGridObject* gridObject, int x, int y);
    MergeGridObject* Add(MergeGridObject* gridObject, MergeGridSlot* slot);

    void Save() { Save(saveKey); }
    void Save(const std::string& key);
    bool HasSave() const;
    // The last Load found a document and read it as a whole (false also before any load).
    bool documentRead() const { return _documentRead; }
    void Load() { Load(saveKey); }
    // Rebuilds the objects from the stored document, cell by cell. Without a document, or with one
    // that does not read as a whole, the cells are left as they are. A document that loses
    // something on loading (it does not read, a cell does not read or names what does not exist,
    // objects lie beyond the grid) is first copied aside by the store, so no later save loses it.
    void Load(const std::string& key);
    // The document of the current content, row by row.
    MergeGridSave CreateSave() const;
    // Fills the cells from a document; `key` names it in messages.
    void LoadSave(const MergeGridSave& save, const std::string& key);
    void LoadSave(const MergeGridSaveRead& save, const std::string& key) { _LoadSave(save, key, {}); }

    virtual void BakeGrid();
    // Stores the size without touching the cells (before the grid wakes, or before a resize).
    void SetGridSize(eng::ivec2 newSize) { _gridSize = newSize; }
    // Brings the cells to `newSize`, keeping every cell that stays with its object and making only
    // the new ones. The objects of cells that go move to free cells that stay; a shrink that
    // leaves no room for them changes nothing (one error). False when nothing changed.
    bool ResizeKeepingObjects(eng::ivec2 newSize);
    void UpdateCellsPosition();
    void Init();
    void ComputePlane();

    void Awake() override;
    void LateUpdate() override;

protected:
    virtual MergeGridSlot* _CreateGridSlot(eng::ivec2 coordinates);
    void _CreateGrid(eng::ivec2 size);
    void _HookSlot(MergeGridSlot& slot);
    // What a document holds that does not load; `losesContent` when a save would lose some of it.
    struct SaveProblems {
        std::vector<std::string> lines;
        bool losesContent = false;
    };
    SaveProblems _CheckSave(const MergeGridSaveRead& save) const;
    // The family to make a saved cell's object from; null for an empty cell or one that cannot
    // load, then `problem` (when given) says why.
    const SO_MergeFamily* _SavedFamily(const MergeSlotSave& cell, int x, int y, std::string* problem) const;
    void _LoadSave(const MergeGridSaveRead& save, const std::string& key, const std::string& keptKey);
    // Why `slot` cannot take `gridObject` through Add, or empty.
    std::string _RefusalOf(const MergeGridSlot& slot, const MergeGridObject* gridObject) const;
    // The common end of Add; `slot` is known to take the object (loading also fills locked cells).
    MergeGridObject* _Place(MergeGridObject* gridObject, MergeGridSlot& slot);

private:
    friend void RegisterMergeTypes(eng::TypeRegistry&);
    friend struct MergeTestAccess;

    bool _canChangeSaveKey = false;
    std::string _saveKey = "MergeGrid0";  // designer value
    eng::ivec2 _gridSize{1, 1};           // (columns, rows) [Limit: >= 0]
    eng::TemplateRef<MergeGridSlot>
        _prefabGridSlot;  // cell template; unset: an empty object with a plain MergeGridSlot
    Matrix2D<eng::Ref<MergeGridSlot>> _list2DSlots;
    bool _hasCells = false;  // _list2DSlots was built
    eng::Ref<eng::GameObject> _gridParent;
    bool _shouldAutoUpdateSlotPos = true;  // lay the cells out when the grid bakes them
    bool _shouldAutoSave = true;
    bool _shouldAutoLoad = true;
    eng::vec2 _cellSize{1.0f, 1.0f};  // [Units: wu] cell pitch before scaling
    eng::vec3 _cellScale{1.0f, 1.0f, 1.0f};
    bool _hasAMoveOccured = false;
    bool _hasInit = false;
    bool _isDirty = false;
    eng::Plane _plane;
    float _planeGizmoSize = 10.0f;
    static constexpr bool _shouldAutoBake = true;

    void _OnSlotDirty();
    void _AutoSave();

    eng::ConnectionBag _slotConnections;
    eng::ScopedConnection _autoSaveConnection;
    int _loading = 0;
    bool _storeIsCurrent = false;  // the stored document already holds the current content
    bool _documentRead = false;
};

}  // namespace menagerie
