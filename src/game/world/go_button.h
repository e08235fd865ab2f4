// The button that leaves the grid for the world, and the black fade behind which the avatar
// respawns: small forms of the menus, here until the menus get their own module.
#pragma once
#include <functional>

#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "tween/tween.h"

namespace eng {
class Button;
class Image;
}  // namespace eng

namespace menagerie {

class GoButton : public OVBehaviour {
public:
    static inline GoButton* Instance = nullptr;
    // The player leaves the grid for the world.
    static inline eng::Event<> onStartExploration;

    eng::Button* button() const { return _button; }
    // What a click does: the exploration starts.
    void Click();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    eng::Button* _button = nullptr;
    eng::ConnectionBag _connections;
};

}  // namespace menagerie
