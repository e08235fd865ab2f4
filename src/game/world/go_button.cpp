#include "game/world/go_button.h"

#include "game/core/game.h"
#include "game/world/black_screen.h"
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
    // A press while the black fade covers the screen (the avatar respawning) would start an
    // exploration nobody sees begin.
    if (_button)
        _connections += _button->onClick.Connect([this] {
            if (BlackScreen::Instance && BlackScreen::Instance->isFading()) return;
            Click();
        });
}

void GoButton::OnDestroy() {
    // The return event is static and outlives this button, so its handler must be dropped here.
    _connections.Clear();
    if (Instance == this) Instance = nullptr;
    OVBehaviour::OnDestroy();
}

void GoButton::Click() {
    // The interstitial offered on leaving the grid is asked by the front layer (MenuFront), which
    // hears this notification; the exploration never waits for it.
    onStartExploration();
    if (GAME && GAME->joystick) GAME->joystick->SetActive(true);
    gameObject().SetActive(false);
    if (PLAYER) PLAYER->MonstersStartToFollowPlayer();
}

}  // namespace menagerie
