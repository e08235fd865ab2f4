/*
 * Starts the exploration when the button is clicked and shows the button again on the return to
 * the grid. Click announces the start first, then turns on the joystick, hides the button and
 * makes the monsters follow.
 */
#include "game/world/go_button.h"

#include "game/core/game.h"
#include "game/world/player.h"
#include "game/world/return_to_grid_trigger.h"
#include "scene/game_object.h"
#include "ui/button.h"

namespace menagerie {

void GoButton::Awake() {
    OVBehaviour::Awake();
    Instance = this;
    _button = GetComponent<eng::Button>();
}

void GoButton::Start() {
    _connections += ReturnToGridTrigger::onReturnToGrid.Connect([this] { Display(); });
    if (_button) _connections += _button->onClick.Connect([this] { Click(); });
}

void GoButton::OnDestroy() {
    // The return event is static and outlives this button, so its handler must be dropped here.
    _connections.Clear();
    if (Instance == this) Instance = nullptr;
    OVBehaviour::OnDestroy();
}

void GoButton::Click() {
    // No interstitial before the onboarding tutorial exists to say it is completed.
    onStartExploration();
    if (GAME && GAME->joystick) GAME->joystick->SetActive(true);
    gameObject().SetActive(false);
    if (PLAYER) PLAYER->MonstersStartToFollowPlayer();
}

}  // namespace menagerie
