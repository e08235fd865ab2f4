// Tests and benchmarks build interface widgets in code; this friend of the widgets reaches the
// designer fields a template would set.
#pragma once
#include "game/hud/hp_bar.h"
#include "game/hud/minimap.h"

namespace menagerie {

struct HudTestAccess {
    static eng::Ref<eng::Image>& imageLife(CircleHPBar& b) { return b._imageLife; }
    static eng::Ref<eng::Image>& imageLifeDelayed(CircleHPBar& b) { return b._imageLifeDelayed; }
    static bool& lockRotation(UIMinimap_Icon& i) { return i._lockRotation; }
};

}  // namespace menagerie
