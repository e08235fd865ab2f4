/*
 * Fits a rect to the screen's safe area by turning pixel bounds into anchor fractions of the
 * parent. Apply does the work and records the inputs it used; Update compares them each frame and
 * reapplies on a difference. A parent that moves or resizes by itself is not among those inputs,
 * so call Apply after such a change.
 */
#include "ui/safe_area.h"

#include <algorithm>

#include "core/log.h"
#include "scene/game_object.h"
#include "ui/rect_transform.h"

namespace eng {

Rect ScreenSafeArea() {
    const ScreenInsets s = Screen::SafeInsets();
    return {s.left, s.top, float(Screen::width) - s.left - s.right, float(Screen::height) - s.top - s.bottom};
}

void SafeArea::Apply() {
    // Recorded before the early returns, so a failed fit is not retried every frame.
    _width = Screen::width;
    _height = Screen::height;
    _insets = Screen::safeAreaInsets;
    _x = conformX;
    _y = conformY;
    auto* rt = GetComponent<RectTransform>();
    if (!rt) {
        if (!_warned) Log::Warningf("SafeArea : {} has no RectTransform; nothing to fit", gameObject().Path());
        _warned = true;
        return;
    }
    // The anchors are fractions of the parent's rect, so the safe area is measured against it.
    Rect parent{0.0f, 0.0f, float(Screen::width), float(Screen::height)};
    if (Transform* p = transform().parent())
        if (auto* prt = p->gameObject().GetComponent<RectTransform>()) {
            const Rect r = prt->GetScreenRect();
            if (r.width > 0.0f && r.height > 0.0f) parent = r;
        }
    if (parent.width <= 0.0f || parent.height <= 0.0f) return;
    const Rect safe = ScreenSafeArea();
    vec2 lo = glm::clamp((safe.min() - parent.min()) / parent.size(), vec2(0.0f), vec2(1.0f));
    // Using lo as the lower bound keeps anchorMax from falling below anchorMin. A 2000 px high
    // full-screen parent with insets of 100 at the top and 60 at the bottom gets y anchors 0.05
    // and 0.97.
    vec2 hi = glm::clamp((safe.max() - parent.min()) / parent.size(), lo, vec2(1.0f));
    if (!conformX) lo.x = 0.0f, hi.x = 1.0f;
    if (!conformY) lo.y = 0.0f, hi.y = 1.0f;
    rt->anchorMin = lo;
    rt->anchorMax = hi;
    // With zero offsets the rect is exactly the span between the anchors.
    rt->anchoredPosition = vec2(0.0f);
    rt->sizeDelta = vec2(0.0f);
}

void SafeArea::OnEnable() { Apply(); }

void SafeArea::Update() {
    if (_width != Screen::width || _height != Screen::height || !(_insets == Screen::safeAreaInsets) ||
        _x != conformX || _y != conformY)
        Apply();
}

}  // namespace eng
