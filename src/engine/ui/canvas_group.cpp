/*
 * Keeps the group's alpha in range and the group attached to the UISystem while enabled.
 */
#include "ui/canvas_group.h"

#include <algorithm>
#include <cmath>

#include "scene/game_object.h"
#include "scene/scene.h"
#include "ui/ui_system.h"

namespace eng {

// NaN and infinities keep the old alpha; std::clamp alone would let NaN through.
void CanvasGroup::SetAlpha(float a) { _alpha = std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : _alpha; }
void CanvasGroup::OnEnable() { scene().GetSystem<UISystem>().Attach(*this); }
void CanvasGroup::OnDisable() { scene().GetSystem<UISystem>().Detach(*this); }

}  // namespace eng
