// The grid test scene's manager: hands the finger to the cursor every frame, fills the grid with
// a few objects on a first run, and saves the grid once more when the app quits.
#pragma once
#include <vector>

#include "game/core/ov_behaviour.h"
#include "game/merge/merge_family.h"
#include "scene/object.h"

namespace menagerie {

class MergeGrid;
class MergeGridCursor;

class GridTestManager : public OVBehaviour {
public:
    eng::Ref<MergeGrid> grid;
    eng::Ref<MergeGridCursor> cursor;
    std::vector<MergeItemInfos> firstRunObjects;  // placed in order, first free cell each, when no document is stored

    void Start() override;
    void Update() override;
    void OnApplicationQuit() override;
};

}  // namespace menagerie
