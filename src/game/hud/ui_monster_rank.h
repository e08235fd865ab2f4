// The rank letter (F to SSS) of a monster, from its stat multiplier. A wild monster keeps it
// hidden until it is stunned, so the player sees what a capture would bring.
#pragma once
#include <vector>

#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class MonsterBehaviour;

class UIMonsterRank : public OVBehaviour {
public:
    // Entry i shows rank i: 0 = F ... 8 = SSS.
    std::vector<eng::Ref<eng::GameObject>> listRankUI;

    MonsterBehaviour* owner() const { return _owner.get(); }
    // Follows the multiplier of `monster` from now on (one subscription at most).
    void SetMonster(MonsterBehaviour* monster);
    void UpdateUI();
    // Shows the badge, then refreshes it (on the owner's death: the stun).
    void ShowUpdateUI();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend void RegisterHudTypes(eng::TypeRegistry&);

    eng::Ref<MonsterBehaviour> _owner;
    eng::ScopedConnection _statConnection, _returnConnection, _deathConnection;
};

}  // namespace menagerie
