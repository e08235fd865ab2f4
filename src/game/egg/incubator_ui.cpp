/*
 * Draws the incubator's panel and animates its opening and closing. It holds no incubation state:
 * Incubator pushes in the time, the fraction and what to show. Each setter skips a widget that is
 * not assigned.
 */
#include "game/egg/incubator_ui.h"

#include <cmath>

#include <fmt/format.h>

#include "scene/game_object.h"
#include "scene/transform.h"
#include "tween/tween.h"
#include "ui/button.h"
#include "ui/slider.h"
#include "ui/text.h"

namespace menagerie {

void IncubatorUI::Awake() {
    OVBehaviour::Awake();
    if (exitButton) _exitConnection = exitButton->onClick.Connect([this] { Hide(); });
}

void IncubatorUI::OnDestroy() {
    _exitConnection.Disconnect();
    OVBehaviour::OnDestroy();
}

void IncubatorUI::SetSliderPercent(float percent) {
    if (slider) slider->SetValueWithoutNotify(percent);
}

void IncubatorUI::SetSliderTimerText(float timeInSeconds) {
    if (!(timeInSeconds > 0.0f) || !sliderTimerText) return;
    const double t = timeInSeconds;
    const auto hours = static_cast<long long>(std::floor(t / 3600.0));
    const double rest = std::fmod(t, 3600.0);
    const auto minutes = static_cast<long long>(std::floor(rest / 60.0));
    const auto seconds = static_cast<long long>(std::floor(std::fmod(rest, 60.0)));
    sliderTimerText->SetText(fmt::format("{}h{}m{}s", hours, minutes, seconds));
}

void IncubatorUI::ShowSlider(bool b) {
    if (slider) slider->gameObject().SetActive(b);
}

void IncubatorUI::ShowCollectButton(bool b) {
    if (collectButton) collectButton->gameObject().SetActive(b);
}

void IncubatorUI::ShowEgg(bool b) {
    if (eggVisual) eggVisual->SetActive(b);
    if (plusIcon) plusIcon->SetActive(!b);
}

void IncubatorUI::Display() {
    gameObject().SetActive(true);
    eng::Transform& t = transform();
    // Stops a closing tween still running, whose completion would deactivate the panel just
    // opened.
    eng::DOKill(t);
    eng::DOScale(t, 1.0f, 0.3f).SetEase(eng::Ease::OutBack);
}

void IncubatorUI::Hide() {
    eng::Transform& t = transform();
    eng::DOKill(t);
    eng::GameObject* self = &gameObject();
    // The object stays active until the tween ends, so for those 0.3 s Incubator still refreshes
    // it and ignores taps.
    eng::DOScale(t, 0.0f, 0.3f).SetEase(eng::Ease::InBack).OnComplete([self] { self->SetActive(false); });
}

}  // namespace menagerie
