// The panel that celebrates a beaten boss: it pops up with its rewards, and its continue
// button sends it away. Shown by a beaten boss that guards no zone, and by a zone's barrier
// once its opening sequence is over.
#pragma once
#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Button;
class Scene;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class BossBeatenPanel : public OVBehaviour {
public:
    static constexpr float kPopTime = 0.4f;  // [Units: s] scale tween in and out

    eng::Ref<eng::Button> continueButton;

    // Shows the game's panel, wherever the scene keeps it; false when it has none.
    static bool ShowInGame(eng::Scene& scene);
    // Shown from the moment Display is called until its hide tween ends.
    bool isShown() const;

    void Display() override;
    void Hide() override;
    void Awake() override;
    void OnDestroy() override;

private:
    eng::ScopedConnection _continue;
    bool _hiding = false;  // a second tap during the shrink must not restart it from its overshoot
};

}  // namespace menagerie
