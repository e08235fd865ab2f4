// The incubator's panel: an egg picture or a plus icon, the time left, and a collect button.
#pragma once
#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Button;
class Slider;
class Text;
}  // namespace eng

namespace menagerie {

class IncubatorUI : public OVBehaviour {
public:
    eng::Ref<eng::GameObject> plusIcon;   // shown while empty; a tap on it puts an egg in
    eng::Ref<eng::GameObject> eggVisual;  // shown while an egg is inside
    eng::Ref<eng::Button> collectButton;
    eng::Ref<eng::Slider> slider;  // progress 0..1
    eng::Ref<eng::Text> sliderTimerText;
    eng::Ref<eng::Button> exitButton;

    void SetSliderPercent(float percent);
    // "1h2m5s"; a time of 0 or less leaves the last text.
    void SetSliderTimerText(float timeInSeconds);
    void ShowSlider(bool b);
    void ShowCollectButton(bool b);
    void ShowEgg(bool b);
    void Display() override;
    void Hide() override;

    void Awake() override;
    void OnDestroy() override;

private:
    eng::ScopedConnection _exitConnection;
};

}  // namespace menagerie
