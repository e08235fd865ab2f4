// What the local mediation network puts on the screen: the full-screen ad with its countdown and
// close button, and the banner strip at the bottom. It only shows the network's state; the close
// button is the player's way out (a rewarded ad closed before its end pays nothing).
#pragma once
#include <string>

#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Button;
class Image;
}  // namespace eng

namespace menagerie {

class I18nText;
class LocalMediation;

class LocalAdPanel : public OVBehaviour {
public:
    eng::Ref<eng::GameObject> panel;  // the full-screen ad
    eng::Ref<I18nText> countdown;     // "Reward in 12 s"
    eng::Ref<eng::Button> bClose;
    eng::Ref<eng::GameObject> bannerStrip;  // the banner itself, above the facade's backdrop

    void Awake() override;
    void LateUpdate() override;

private:
    void BuildDefaultLayout();
    LocalMediation* _mediation = nullptr;  // the scene's; it outlives every component
    std::string _shownKey;
    int _shownSeconds = -1;
    eng::ScopedConnection _close;
};

}  // namespace menagerie
