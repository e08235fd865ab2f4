/*
 * Describes the world's actor classes to the type registry in one pass: enums as name and value
 * pairs, a stats struct, and components with their base class and the fields that data may set. A
 * field entry ties a text name to a member pointer, so renaming a member breaks the build while
 * changing only the string does not. Validators added along the way report bad bullets and
 * monsters. Members without an entry here, such as the avatar's trail, are left to the running
 * code.
 */
#include "game/world/world_types.h"

#include "assets/type_registry.h"
#include "game/world/black_screen.h"
#include "game/world/damage_over_time.h"
#include "game/world/go_button.h"
#include "game/world/merge_grid_object_monster.h"
#include "game/world/monster_behaviour.h"
#include "game/world/monster_bullet.h"
#include "game/world/monster_skill.h"
#include "game/world/player.h"
#include "game/world/player_movement.h"
#include "game/world/return_to_grid_trigger.h"
#include "game/world/track_mouse.h"
#include "game/world/ui_monster_star.h"
#include "physics/collider.h"
#include "renderdata/particle_system.h"
#include "ui/canvas.h"
#include "ui/slider.h"

namespace menagerie {

// Several of these classes declare this function a friend, which is how it can name private
// members such as `_canEnter` and `_arrStarsSilver`. A new class with private fields to register
// needs the same friend line.
void RegisterWorldTypes(eng::TypeRegistry& reg) {
    // Each name is paired with its value explicitly, so reordering the enum does not change what a
    // name means. A new state needs its own pair here to have a name.
    reg.Enum<MonsterState>("MonsterState", {{"Wild", MonsterState::Wild},
                                            {"Ally", MonsterState::Ally},
                                            {"Boss", MonsterState::Boss},
                                            {"Capturable", MonsterState::Capturable}});
    reg.Struct<MonsterStats>("MonsterStats")
        .Field("attackMultiplier", &MonsterStats::attackMultiplier)
        .Field("damageOnContact", &MonsterStats::damageOnContact);
    // Only the monster's own fields are listed; Base links the entry to EntityDamageable for the
    // rest. `family` and `familyTier` are the two that the validator further down insists on.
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
        .Field("canMoveWhileAiming", &MonsterBehaviour::canMoveWhileAiming)
        .Field("canDash", &MonsterBehaviour::canDash)
        .Field("dashCooldown", &MonsterBehaviour::dashCooldown)
        .Field("dashRange", &MonsterBehaviour::dashRange)
        .Field("canJump", &MonsterBehaviour::canJump)
        .Field("jumpCooldown", &MonsterBehaviour::jumpCooldown)
        .Field("jumpRange", &MonsterBehaviour::jumpRange)
        .Field("jumpDuration", &MonsterBehaviour::jumpDuration)
        .Field("canAimPreview", &MonsterBehaviour::canAimPreview)
        .Field("aimDuration", &MonsterBehaviour::aimDuration)
        .Field("aimCooldown", &MonsterBehaviour::aimCooldown)
        .Field("catchVFX", &MonsterBehaviour::catchVFX)
        .Field("confettiVFX", &MonsterBehaviour::confettiVFX)
        .Field("stunVFX", &MonsterBehaviour::stunVFX)
        .Field("poofVFXPrefab", &MonsterBehaviour::poofVFXPrefab)
        .Field("skill", &MonsterBehaviour::skill)
        .Field("projectileSpawnPoint", &MonsterBehaviour::projectileSpawnPoint)
        .Field("canAutoShootProjectile", &MonsterBehaviour::canAutoShootProjectile)
        .Field("projectileCooldown", &MonsterBehaviour::projectileCooldown);
    using SkillLevel = MonsterSkillBase::SkillLevel;
    // The enum is nested in MonsterSkillBase, hence the alias. None is a named value like the
    // others, so data can state it outright.
    reg.Enum<SkillLevel>(
        "SkillLevel",
        {{"None", SkillLevel::None}, {"One", SkillLevel::One}, {"Two", SkillLevel::Two}, {"Three", SkillLevel::Three}});
    // The level and the bullet templates are registered once here for the skills below, which name
    // this class as their base and list only what they add.
    reg.Component<MonsterSkillBase>("MonsterSkillBase")
        .Base<OVBehaviour>()
        .Field("skillLevel", &MonsterSkillBase::skillLevel)
        .Field("bulletPrefabs", &MonsterSkillBase::bulletPrefabs);
    reg.Component<DotShotSkill>("DotShotSkill").Base<MonsterSkillBase>();
    reg.Component<StraightShotSkill>("StraightShotSkill").Base<MonsterSkillBase>();
    // `spreadPower` belongs to this skill alone; the other two shots add no field to the base.
    reg.Component<SpreadShotSkill>("SpreadShotSkill")
        .Base<MonsterSkillBase>()
        .Field("spreadPower", &SpreadShotSkill::spreadPower);
    // `useDuration` decides whether `moveSpeed` is checked, and `hasDamageOverTime` whether
    // `dotPrefab` is; the validator below ties these pairs together.
    reg.Component<MonsterBulletBase>("MonsterBulletBase")
        .Base<OVBehaviour>()
        .Field("ownerMonster", &MonsterBulletBase::ownerMonster)
        .Field("attackPower", &MonsterBulletBase::attackPower)
        .Field("range", &MonsterBulletBase::range)
        .Field("useDuration", &MonsterBulletBase::useDuration)
        .Field("moveSpeed", &MonsterBulletBase::moveSpeed)
        .Field("moveDuration", &MonsterBulletBase::moveDuration)
        .Field("destroyAfterImpact", &MonsterBulletBase::destroyAfterImpact)
        .Field("hasDamageOverTime", &MonsterBulletBase::hasDamageOverTime)
        .Field("dotPrefab", &MonsterBulletBase::dotPrefab)
        .Field("dotDamage", &MonsterBulletBase::dotDamage)
        .Field("dotDelayBetweenTwoHits", &MonsterBulletBase::dotDelayBetweenTwoHits)
        .Field("dotLifeSpan", &MonsterBulletBase::dotLifeSpan)
        .Field("dotRange", &MonsterBulletBase::dotRange)
        .Field("impactVFX", &MonsterBulletBase::impactVFX)
        .Field("hitVFX", &MonsterBulletBase::hitVFX);
    reg.Component<StraightBullet>("StraightBullet").Base<MonsterBulletBase>();
    // The base is StraightBullet, not MonsterBulletBase, so the chain has one more step and a
    // field registered for StraightBullet would concern this class too.
    reg.Component<SpreadBullet>("SpreadBullet").Base<StraightBullet>();
    reg.Component<WindBullet>("WindBullet").Base<MonsterBulletBase>();
    reg.Component<JumpBullet>("JumpBullet").Base<MonsterBulletBase>().Field("jumpPower", &JumpBullet::jumpPower);
    // The two checks are independent, so one bullet can report both: no duration, speed 0, an area
    // switched on and no template gives two errors.
    reg.AddValidator<MonsterBulletBase>([](const MonsterBulletBase& b, eng::ValidationContext& ctx) {
        // With `useDuration` off, a speed of 0 or below is an error; with it on, a speed of 0
        // passes.
        if (!b.useDuration && b.moveSpeed <= 0.0f) ctx.Error("moveSpeed", "a projectile needs a speed above 0");
        if (b.hasDamageOverTime && !b.dotPrefab)
            ctx.Error("dotPrefab", "a projectile that leaves an area needs its template");
    });
    reg.Component<MergeGridObjectMergeable_Monster>("MergeGridObjectMergeable_Monster")
        .Base<MergeGridObjectMergeable>()
        .Field("_monster", &MergeGridObjectMergeable_Monster::_monster)
        .Field("_uiMonsterStar", &MergeGridObjectMergeable_Monster::_uiMonsterStar);
    // The order inside each list matters, since a tier lights stars 0 to t % 3 of its group: tier
    // 5 lights 0, 1 and 2 of gold. `monster` may stay unset, as Start then looks for one among the
    // parents; without `canvas`, Show only logs a warning.
    reg.Component<UIMonsterStar>("UIMonsterStar")
        .Base<OVBehaviour>()
        .Field("_arrStarsSilver", &UIMonsterStar::_arrStarsSilver)
        .Field("_arrStarsGold", &UIMonsterStar::_arrStarsGold)
        .Field("_arrStarsRubis", &UIMonsterStar::_arrStarsRubis)
        .Field("canvas", &UIMonsterStar::canvas)
        .Field("monster", &UIMonsterStar::monster);
    reg.Component<DamageOverTime>("DamageOverTime")
        .Base<OVBehaviour>()
        .Field("ownerCaster", &DamageOverTime::ownerCaster)
        .Field("_damage", &DamageOverTime::_damage)
        .Field("_delayBetweenTwoHits", &DamageOverTime::_delayBetweenTwoHits)
        .Field("_lifeSpan", &DamageOverTime::_lifeSpan)
        .Field("_range", &DamageOverTime::_range)
        .Field("_sphere", &DamageOverTime::_sphere);

    // Tier 0 is the lowest accepted and -1 is an error, in line with the star badge, which leaves
    // its stars unchanged for -1. Both checks run, so a monster lacking family and tier gets two
    // messages.
    reg.AddValidator<MonsterBehaviour>([](const MonsterBehaviour& m, eng::ValidationContext& ctx) {
        if (m.family == MergeFamily::None) ctx.Error("family", "a monster needs its merge family");
        if (m.familyTier < 0) ctx.Error("familyTier", "a monster needs its tier (0 or more)");
    });
    // The followers, the trail and its index are state of a run and have no entry.
    // `spaceBetweenMonster` starts at 4 and has to stay at 1 or more.
    reg.Component<Player>("Player")
        .Base<EntityDamageable>()
        .Field("spaceBetweenMonster", &Player::spaceBetweenMonster)
        .Field("playerMovement", &Player::playerMovement)
        .Field("playerPoint", &Player::playerPoint);
    // Only the speed can be set from data; `kMoveThreshold` is a compile-time constant, so
    // changing it takes a rebuild.
    reg.Component<PlayerMovement>("PlayerMovement")
        .Base<OVBehaviour>()
        .Field("playerSpeed", &PlayerMovement::playerSpeed);
    // These two have no fields to fill in, but the entry still makes the class known to the
    // registry by name.
    reg.Component<GoButton>("GoButton").Base<OVBehaviour>();
    reg.Component<BlackScreen>("BlackScreen").Base<OVBehaviour>();
    // An unset canvas is allowed: Awake then takes the one that holds the game menu.
    reg.Component<TrackMouse>("TrackMouse").Base<OVBehaviour>().Field("canvas", &TrackMouse::canvas);
    // `_canEnter` starts true and is registered so that a scene can begin with entry off until the
    // avatar has left the volume once. `isPlayerInGrid` and `_filling` have no entry and start
    // false. The slider and the marker may both be unset, as the trigger tests each before use.
    reg.Component<ReturnToGridTrigger>("ReturnToGridTrigger")
        .Base<OVBehaviour>()
        .Field("enterSlider", &ReturnToGridTrigger::enterSlider)
        .Field("enterZone", &ReturnToGridTrigger::enterZone)
        .Field("enterDelay", &ReturnToGridTrigger::enterDelay)
        .Field("_canEnter", &ReturnToGridTrigger::_canEnter);
}

}  // namespace menagerie
