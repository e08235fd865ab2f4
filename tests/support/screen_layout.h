// What the layout tests share: phone screens to act out, and boxes on the screen.
#pragma once
#include <algorithm>

#include "camera/camera.h"
#include "core/screen.h"
#include "game/core/ov_behaviour.h"
#include "game/world/player.h"
#include "ui/rect.h"

struct Phone {
    int width, height;
    eng::ScreenInsets insets;
};

// A phone's screen for as long as it lives; then the default screen again.
struct ScreenScope {
    explicit ScreenScope(const Phone& p) {
        eng::Screen::width = p.width;
        eng::Screen::height = p.height;
        eng::Screen::safeAreaInsets = p.insets;
    }
    ~ScreenScope() {
        eng::Screen::width = 540;
        eng::Screen::height = 960;
        eng::Screen::safeAreaInsets = {};
    }
    ScreenScope(const ScreenScope&) = delete;
    ScreenScope& operator=(const ScreenScope&) = delete;
};

// Half a pixel either way counts as inside: rects are rounded.
inline bool Inside(const eng::Rect& inner, const eng::Rect& outer) {
    const float e = 0.5f;
    return inner.x >= outer.x - e && inner.y >= outer.y - e && inner.x + inner.width <= outer.x + outer.width + e &&
           inner.y + inner.height <= outer.y + outer.height + e;
}

inline bool Overlap(const eng::Rect& a, const eng::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

// The avatar's screen box: its capsule (of `halfWidth` each way) with the hat, from the feet to
// the top of the head.
inline eng::Rect AvatarBox(float halfWidth = 0.35f) {
    const eng::Camera* cam = eng::Camera::main();
    const eng::vec3 feet = menagerie::OVBehaviour::PLAYER->transform().position();
    float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
    for (float up : {0.0f, 1.8f})
        for (float side : {-halfWidth, halfWidth})
            for (float depth : {-halfWidth, halfWidth}) {
                const eng::vec3 p = cam->WorldToScreenPoint(feet + eng::vec3(side, up, depth));
                x0 = std::min(x0, p.x), x1 = std::max(x1, p.x), y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
            }
    return {x0, y0, x1 - x0, y1 - y0};
}
