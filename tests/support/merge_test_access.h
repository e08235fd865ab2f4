// Tests and benchmarks build merge grids and families in code rather than from scene files; the
// designer fields they fill in are private, and this friend of the merge classes reaches them.
#pragma once
#include <optional>

#include "core/math.h"
#include "game/merge/merge_family.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_cursor.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"

namespace menagerie {

// Gives tests a way into private members of the merge classes in two forms. Field accessors return
// a reference to the member itself, so an assignment lands directly in the object and no setter or
// check runs. The cursor functions forward to its private methods, so the real lookup, grab and
// release code runs. Nothing is kept here, and a returned reference is valid only while its object
// lives.
struct MergeTestAccess {
    static eng::ivec2& gridSize(MergeGrid& g) { return g._gridSize; }
    static std::string& saveKey(MergeGrid& g) { return g._saveKey; }
    static eng::vec2& cellSize(MergeGrid& g) { return g._cellSize; }
    static eng::TemplateRef<MergeGridSlot>& prefabGridSlot(MergeGrid& g) { return g._prefabGridSlot; }
    static bool& shouldAutoSave(MergeGrid& g) { return g._shouldAutoSave; }
    static bool& shouldAutoLoad(MergeGrid& g) { return g._shouldAutoLoad; }

    static bool& canBeSaved(MergeGridObject& o) { return o._canBeSaved; }

    static std::optional<eng::ivec2> MouseToCellPos(const MergeGridCursor& c, MergeGrid& g) {
        return c._MouseToCellPos(g);
    }
    // The caller chooses the object, so no mouse press is needed. Release names none and relies on
    // the cursor's own state.
    static void Grab(MergeGridCursor& c, MergeGridObject* o) { c._GrabObject(o); }
    static void Release(MergeGridCursor& c) { c._ReleaseObject(); }
    static std::optional<eng::vec3> GetMouseToPlanePos(const MergeGridCursor& c, const eng::Plane& plane) {
        return c._GetMouseToPlanePos(plane);
    }

    static bool& needSpecificObjToUpSubFamily(SubMergeFamily& s) { return s._needSpecificObjToUpSubFamily; }
    static MergeFamily& specificObjectFamily(SubMergeFamily& s) { return s._specificObjectFamily; }
    static int& specificObjectTier(SubMergeFamily& s) { return s._specificObjectTier; }

    static eng::TemplateRef<MergeGridObjectMergeable>& prefabBaseObject(SO_MergeFamily& f) {
        return f._prefabBaseObject;
    }
    // Shares its name with the SubMergeFamily accessor above; the argument's type decides whose
    // tier is changed.
    static int& specificObjectTier(SO_MergeFamily& f) { return f._specificObjectTier; }
    static bool& specificObjectIgnoreTier(SO_MergeFamily& f) { return f._specificObjectIgnoreTier; }
};

}  // namespace menagerie
