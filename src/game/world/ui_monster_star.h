// The tier badge of a monster: the same three colour groups of three stars as a resource's,
// shown while the monster lies on a grid and hidden while the team explores. A wild monster
// shows no stars.
#pragma once
#include <array>
#include <vector>

#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class MonsterBehaviour;

class UIMonsterStar : public OVBehaviour {
public:
    static constexpr int kColours = 3;

    eng::Ref<MonsterBehaviour> monster;

    void SetMonster(MonsterBehaviour* m);
    // Tier t of the monster shows group t / 3 with stars 0 to t % 3; without a monster (or
    // with tier -1) the stars stay as they are.
    void UpdateStars();
    // Shows or hides the canvas that holds the stars.
    void Show(bool enable);
    void ShowOnGrid();
    void HideOnExploration();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend void RegisterWorldTypes(eng::TypeRegistry&);
    friend struct HudTestAccess;

    std::vector<eng::Ref<eng::GameObject>> _arrStarsSilver;
    std::vector<eng::Ref<eng::GameObject>> _arrStarsGold;
    std::vector<eng::Ref<eng::GameObject>> _arrStarsRubis;
    std::array<std::vector<eng::Ref<eng::GameObject>>*, kColours> _arrStars{};  // silver, gold, ruby
    eng::Ref<eng::GameObject> canvas;                                           // holds the stars
    eng::ScopedConnection _returnConnection, _exploreConnection;
};

}  // namespace menagerie
