/*
 * Turns a tier number into visible star objects: Awake gathers the three colour lists into the
 * array that UpdateStars indexes, so it has to run first.
 */
#include "game/merge/ui_resource_star.h"

#include "core/log.h"
#include "scene/game_object.h"

namespace menagerie {

void UIResourceStar::Awake() {
    OVBehaviour::Awake();
    _arrStars = {&_arrStarsSilver, &_arrStarsGold, &_arrStarsRubis};
}

void UIResourceStar::UpdateStars() {
    if (tier < 0) return;
    // Tier 4 gives group 1 and count 1, showing gold stars 0 and 1; tier 9 or above matches no
    // group and hides them all.
    const int group = tier / kColours;
    const int count = tier % kColours;
    for (int i = 0; i < kColours; ++i) {
        const auto& stars = *_arrStars[static_cast<size_t>(i)];
        for (size_t j = 0; j < stars.size(); ++j)
            if (stars[j]) stars[j]->SetActive(i == group && static_cast<int>(j) <= count);
    }
}

void UIResourceStar::Show(bool enable) {
    if (!canvas) {
        eng::Log::Warning("Canvas null on " + gameObject().name());
        return;
    }
    canvas->SetActive(enable);
}

}  // namespace menagerie
