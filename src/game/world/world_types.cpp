#include "game/world/world_types.h"

#include "assets/type_registry.h"
#include "game/world/black_screen.h"
#include "game/world/damage_over_time.h"
#include "game/world/go_button.h"
#include "game/world/merge_grid_object_monster.h"
#include "game/world/monster_behaviour.h"
#include "game/world/player.h"
#include "game/world/player_movement.h"
#include "game/world/return_to_grid_trigger.h"
#include "game/world/track_mouse.h"
#include "physics/collider.h"
#include "renderdata/particle_system.h"
#include "ui/canvas.h"

namespace menagerie {

void RegisterWorldTypes(eng::TypeRegistry& reg) {
    reg.Enum<MonsterState>("MonsterState", {{"Wild", MonsterState::Wild},
                                            {"Ally", MonsterState::Ally},
                                            {"Boss", MonsterState::Boss},
                                            {"Capturable", MonsterState::Capturable}});
    reg.Struct<MonsterStats>("MonsterStats")
        .Field("attackMultiplier", &MonsterStats::attackMultiplier)
        .Field("damageOnContact", &MonsterStats::damageOnContact);
    reg.Component<MonsterBehaviour>("MonsterBehaviour")
        .Base<EntityDamageable>()
        .Field("despawnDelay", &MonsterBehaviour::despawnDelay)
        .Field("_hasCustomizedStats", &MonsterBehaviour::_hasCustomizedStats)
        .Field("_statsCustomized", &MonsterBehaviour::_statsCustomized)
        .Field("_isWild", &MonsterBehaviour::_isWild)
        .Field("family", &MonsterBehaviour::family)
        .Field("familyTier", &MonsterBehaviour::familyTier)
        .Field("canRoam", &MonsterBehaviour::canRoam)
        .Field("roamingRadius", &MonsterBehaviour::roamingRadius)
        .Field("roamingMoveMin", &MonsterBehaviour::roamingMoveMin)
        .Field("roamingMoveMax", &MonsterBehaviour::roamingMoveMax)
        .Field("roamingRate", &MonsterBehaviour::roamingRate)
        .Field("roamingRateRandom", &MonsterBehaviour::roamingRateRandom)
        .Field("roamingCenter_Optional", &MonsterBehaviour::roamingCenter_Optional)
        .Field("canMove", &MonsterBehaviour::canMove)
        .Field("speed", &MonsterBehaviour::speed)
        .Field("maxMoveRange", &MonsterBehaviour::maxMoveRange)
        .Field("delayUpdateDestination", &MonsterBehaviour::delayUpdateDestination)
        .Field("canStrafe", &MonsterBehaviour::canStrafe)
        .Field("strafeRate", &MonsterBehaviour::strafeRate)
        .Field("strafeMultiplier", &MonsterBehaviour::strafeMultiplier)
        .Field("sightRange", &MonsterBehaviour::sightRange)
        .Field("canLookAtTarget", &MonsterBehaviour::canLookAtTarget)
        .Field("catchVFX", &MonsterBehaviour::catchVFX)
        .Field("confettiVFX", &MonsterBehaviour::confettiVFX)
        .Field("stunVFX", &MonsterBehaviour::stunVFX)
        .Field("poofVFXPrefab", &MonsterBehaviour::poofVFXPrefab);
    reg.Component<MergeGridObjectMergeable_Monster>("MergeGridObjectMergeable_Monster")
        .Base<MergeGridObjectMergeable>()
        .Field("_monster", &MergeGridObjectMergeable_Monster::_monster);
    reg.Component<DamageOverTime>("DamageOverTime")
        .Base<OVBehaviour>()
        .Field("ownerCaster", &DamageOverTime::ownerCaster)
        .Field("_damage", &DamageOverTime::_damage)
        .Field("_delayBetweenTwoHits", &DamageOverTime::_delayBetweenTwoHits)
        .Field("_lifeSpan", &DamageOverTime::_lifeSpan)
        .Field("_range", &DamageOverTime::_range)
        .Field("_sphere", &DamageOverTime::_sphere);

    reg.AddValidator<MonsterBehaviour>([](const MonsterBehaviour& m, eng::ValidationContext& ctx) {
        if (m.family == MergeFamily::None) ctx.Error("family", "a monster needs its merge family");
        if (m.familyTier < 0) ctx.Error("familyTier", "a monster needs its tier (0 or more)");
    });
    reg.Component<Player>("Player")
        .Base<EntityDamageable>()
        .Field("spaceBetweenMonster", &Player::spaceBetweenMonster)
        .Field("playerMovement", &Player::playerMovement)
        .Field("playerPoint", &Player::playerPoint);
    reg.Component<PlayerMovement>("PlayerMovement")
        .Base<OVBehaviour>()
        .Field("playerSpeed", &PlayerMovement::playerSpeed);
    reg.Component<GoButton>("GoButton").Base<OVBehaviour>();
    reg.Component<BlackScreen>("BlackScreen").Base<OVBehaviour>();
    reg.Component<TrackMouse>("TrackMouse").Base<OVBehaviour>().Field("canvas", &TrackMouse::canvas);
    reg.Component<ReturnToGridTrigger>("ReturnToGridTrigger")
        .Base<OVBehaviour>()
        .Field("enterDelay", &ReturnToGridTrigger::enterDelay);
}

}  // namespace menagerie
