// The tier badge above a resource: three colour groups of three stars (silver, gold, ruby); a
// tier shows one group with one to three stars.
#pragma once
#include <array>
#include <vector>

#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

// The one star rule of tier badges, shared by resources and monsters: tier t shows group t / 3
// (silver, gold, ruby) with stars 0 to t % 3, every other star hidden; a negative tier leaves
// the stars as designed.
void ShowTierStars(const std::array<std::vector<eng::Ref<eng::GameObject>>*, 3>& groups, int tier);

class UIResourceStar : public OVBehaviour {
public:
    static constexpr int kColours = 3;

    void SetTier(int newTier) { tier = newTier; }
    int Tier() const { return tier; }
    // Tier t shows group t / 3 with stars 0 to t % 3; tier -1 leaves the stars as designed.
    void UpdateStars();
    void Show(bool enable);

    void Awake() override;

private:
    friend void RegisterMergeTypes(eng::TypeRegistry&);
    friend struct MergeTestAccess;

    std::vector<eng::Ref<eng::GameObject>> _arrStarsSilver;
    std::vector<eng::Ref<eng::GameObject>> _arrStarsGold;
    std::vector<eng::Ref<eng::GameObject>> _arrStarsRubis;
    std::array<std::vector<eng::Ref<eng::GameObject>>*, kColours> _arrStars{};  // silver, gold, ruby
    eng::Ref<eng::GameObject> canvas;                                           // holds the stars
    int tier = -1;
};

}  // namespace menagerie
