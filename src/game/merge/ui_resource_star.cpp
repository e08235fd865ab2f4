/*
 * Switches star objects on and off by tier. Awake gathers the three colour lists into the pointer
 * array that UpdateStars passes on; until then its entries are null and are skipped.
 */
#include "game/merge/ui_resource_star.h"

#include "core/log.h"
#include "scene/game_object.h"

namespace menagerie {

void UIResourceStar::Awake() {
    OVBehaviour::Awake();
    _arrStars = {&_arrStarsSilver, &_arrStarsGold, &_arrStarsRubis};
}

void ShowTierStars(const std::array<std::vector<eng::Ref<eng::GameObject>>*, 3>& groups, int tier) {
    if (tier < 0) return;
    const int colours = static_cast<int>(groups.size());
    // Tier 4 gives group 1 and count 1: gold stars 0 and 1. Tier 9 gives group 3, which hides all.
    const int group = tier / colours;
    const int count = tier % colours;
    for (int i = 0; i < colours; ++i) {
        if (!groups[static_cast<size_t>(i)]) continue;
        const auto& stars = *groups[static_cast<size_t>(i)];
        for (size_t j = 0; j < stars.size(); ++j)
            if (stars[j]) stars[j]->SetActive(i == group && static_cast<int>(j) <= count);
    }
}

void UIResourceStar::UpdateStars() { ShowTierStars(_arrStars, tier); }

void UIResourceStar::Show(bool enable) {
    if (!canvas) {
        eng::Log::Warning("Canvas null on " + gameObject().name());
        return;
    }
    canvas->SetActive(enable);
}

}  // namespace menagerie
