// A monster on a grid: the grid object whose visual is the monster itself. The same pair lies in a
// cell in the haven bag and walks in the world when the team explores; after a merge the new
// monster takes the stronger parent's stat multiplier.
#pragma once
#include "core/event.h"
#include "game/merge/merge_grid_object.h"
#include "scene/object.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class MonsterBehaviour;
class UIMonsterStar;

class MergeGridObjectMergeable_Monster : public MergeGridObjectMergeable {
public:
    // The monster under this object; with tryGetComponent a missing one is looked for among the
    // children (inactive ones too).
    MonsterBehaviour* GetMonster(bool tryGetComponent);
    MonsterBehaviour* TryGetMonsterBehaviour();
    UIMonsterStar* uiMonsterStar() const { return _uiMonsterStar.get(); }
    // Family and tier follow the monster's.
    void UpdateMergeInfos();
    // Back into the cell: an ally's agent off, object and monster at the cell with no turn.
    void ResetPositions();
    void EnableAgent();

    void ChangeToNotMergeableColor() override;
    void ChangeToMergeableColor() override;

    static MergeGridObjectMergeable_Resource* TryToGetGridObjResource(MergeGridObject* obj1, MergeGridObject* obj2);
    static MergeGridObjectMergeable_Monster* TryToGetGridObjMonster(MergeGridObject* obj1, MergeGridObject* obj2);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend void RegisterWorldTypes(eng::TypeRegistry&);
    void _OnSpawnedViaMerge(MergeGridObjectMergeable* giver, MergeGridObjectMergeable* receiver);
    // The larger multiplier; 1 when a monster or its handler is missing.
    static float _GetHighestStatMult(MonsterBehaviour* monster1, MonsterBehaviour* monster2);

    // The badge comes with the monster's template, so it is looked for again whenever the
    // visual changes (the catalogue and a capture install the monster after creation).
    void _FindStarBadge();

    eng::Ref<MonsterBehaviour> _monster;
    eng::Ref<UIMonsterStar> _uiMonsterStar;
    eng::ScopedConnection _mergeSpawnConnection, _setVisualConnection, _returnConnection, _exploreConnection;
};

}  // namespace menagerie
