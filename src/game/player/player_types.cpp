/*
 * Registers the player-side components with the type registry, giving each its base type and the
 * fields that can be filled in from data. A member left out here is not known to the registry
 * under any name.
 */
#include "game/player/player_types.h"

#include "assets/type_registry.h"
#include "game/player/black_screen.h"
#include "game/player/go_button.h"
#include "game/player/player.h"
#include "game/player/player_movement.h"
#include "game/player/return_to_grid_trigger.h"

namespace menagerie {

void RegisterPlayerTypes(eng::TypeRegistry& reg) {
    reg.Component<Player>("Player")
        .Base<EntityDamageable>()
        .Field("spaceBetweenMonster", &Player::spaceBetweenMonster)
        .Field("playerMovement", &Player::playerMovement)
        .Field("playerPoint", &Player::playerPoint);
    reg.Component<PlayerMovement>("PlayerMovement")
        .Base<OVBehaviour>()
        .Field("playerSpeed", &PlayerMovement::playerSpeed);
    // These two register no fields of their own, just their base.
    reg.Component<GoButton>("GoButton").Base<OVBehaviour>();
    reg.Component<BlackScreen>("BlackScreen").Base<OVBehaviour>();
    reg.Component<ReturnToGridTrigger>("ReturnToGridTrigger")
        .Base<OVBehaviour>()
        .Field("enterDelay", &ReturnToGridTrigger::enterDelay);
}

}  // namespace menagerie
