/*
 * Shows a generator's stored crystals as a fill bar, a count text and an animated icon, skipping a
 * widget that is unset.
 */
#include "game/offline/crystals_generator_ui.h"

#include <fmt/format.h>

#include "scene/game_object.h"
#include "scene/transform.h"
#include "tween/tween.h"
#include "ui/image.h"
#include "ui/text.h"

namespace menagerie {

void CrystalsGeneratorUI::Awake() {
    OVBehaviour::Awake();
    if (crystalImage) _defaultScale = crystalImage->transform().localScale();
}

void CrystalsGeneratorUI::SetFillBarPercent(float fillPercent) {
    if (fillBar) fillBar->SetFillAmount(_lockFillAtMax ? 1.0f : fillPercent);
}

void CrystalsGeneratorUI::SetAmountTextValue(int currentCrystal, int maxCrystal) {
    if (textMesh) textMesh->SetText(fmt::format("{} / {}", currentCrystal, maxCrystal));
    // Takes effect at the next SetFillBarPercent, so callers set the amount before the bar.
    _lockFillAtMax = currentCrystal == maxCrystal;
}

void CrystalsGeneratorUI::PunchScaleAnimation() {
    if (!crystalImage) return;
    eng::Transform& icon = crystalImage->transform();
    // A running tween is stopped and the scale restored first, so quick repeats do not start from
    // a half-punched size.
    eng::DOKill(icon);
    icon.SetLocalScale(_defaultScale);
    eng::DOPunchScale(icon, eng::vec3(0.3f), 0.2f, 1, 1.0f);
    icon.SetLocalRotation(eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
    eng::DOShakeRotation(icon, 0.2f, eng::vec3(0.0f, 0.0f, 60.0f), 4, 60.0f, true);
}

}  // namespace menagerie
