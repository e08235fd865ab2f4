// SafeArea keeps a menu clear of the notch, the rounded corners and the home bar: it sets its
// rect's anchors so the rect covers the part of its parent inside the screen's safe area.
// Put it on a full-screen panel under a screen-space canvas and lay the menu out inside it.
#pragma once
#include "core/screen.h"
#include "scene/component.h"
#include "ui/rect.h"

namespace eng {

// The screen minus its safe-area insets, in screen pixels.
Rect ScreenSafeArea();

class SafeArea : public Component {
public:
    bool conformX = true;  // keep clear of the left and right insets
    bool conformY = true;  // keep clear of the top and bottom insets

    // Sets the anchors now. It also runs on enable and on every frame the screen's size or
    // insets (or the flags) changed.
    void Apply();

    void OnEnable() override;
    void Update() override;

private:
    int _width = -1, _height = -1;
    ScreenInsets _insets;
    bool _x = true, _y = true;
    bool _warned = false;
};

}  // namespace eng
