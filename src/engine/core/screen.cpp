#include "core/screen.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

float Edge(float v) { return std::isfinite(v) ? std::max(v, 0.0f) : 0.0f; }

// Two opposite edges that together would cover more than `span` shrink in proportion.
void Fit(float& a, float& b, float span) {
    span = std::max(span, 0.0f);
    const float sum = a + b;
    if (sum <= span || sum <= 0.0f) return;
    a *= span / sum;
    b = span - a;
}

}  // namespace

ScreenInsets Screen::SafeInsets() {
    ScreenInsets s{Edge(safeAreaInsets.left), Edge(safeAreaInsets.top), Edge(safeAreaInsets.right),
                   Edge(safeAreaInsets.bottom)};
    Fit(s.left, s.right, float(width));
    Fit(s.top, s.bottom, float(height));
    return s;
}

}  // namespace eng
