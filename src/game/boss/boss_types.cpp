/*
 * Describes the boss, its attack patterns and the beaten panel to the type registry, by name, base
 * type and designer fields. The concrete patterns name BossPattern as their base and list only the
 * fields they add. Validators next to the registrations report values or missing references that
 * the fight code could not use properly.
 */
#include "game/boss/boss_types.h"

#include "assets/type_registry.h"
#include "game/boss/boss_beaten_panel.h"
#include "game/boss/boss_monster.h"
#include "game/boss/boss_pattern.h"
#include "game/world/damage_over_time.h"
#include "game/world/monster_bullet.h"
#include "physics/collider.h"
#include "renderdata/particle_system.h"
#include "ui/button.h"

namespace menagerie {

// BossMonster and CircularExplosionAttackPattern declare this function a friend, because it takes
// the addresses of their private _circleHpBar and _sphereCollider.
void RegisterBossTypes(eng::TypeRegistry& reg) {
    reg.Component<BossMonster>("BossMonster")
        .Base<MonsterBehaviour>()
        .Field("delayBetweenTwoPatterns", &BossMonster::delayBetweenTwoPatterns)
        .Field("nextPatternIsRandom", &BossMonster::nextPatternIsRandom)
        .Field("unlockZone", &BossMonster::unlockZone)
        .Field("bossID", &BossMonster::bossID)
        .Field("_circleHpBar", &BossMonster::_circleHpBar);
    reg.AddValidator<BossMonster>([](const BossMonster& b, eng::ValidationContext& ctx) {
        // The negated comparison also catches NaN: NaN >= 0 is false and gets reported, while a
        // plain test for < 0 would let it through.
        if (!(b.delayBetweenTwoPatterns >= 0.0f))
            ctx.Error("delayBetweenTwoPatterns", "the pause between patterns is a time of 0 s or more");
    });
    reg.Component<BossPattern>("BossPattern")
        .Base<OVBehaviour>()
        .Field("attackPower", &BossPattern::attackPower)
        .Field("attackRange", &BossPattern::attackRange)
        .Field("attackVFX", &BossPattern::attackVFX)
        .Field("attackHasPreview", &BossPattern::attackHasPreview)
        .Field("attackPreview", &BossPattern::attackPreview)
        .Field("previewDuration", &BossPattern::previewDuration)
        .Field("targetPlayer", &BossPattern::targetPlayer)
        .Field("bossCanMoveWhileAiming", &BossPattern::bossCanMoveWhileAiming);
    reg.AddValidator<BossPattern>([](const BossPattern& p, eng::ValidationContext& ctx) {
        if (!(p.previewDuration >= 0.0f)) ctx.Error("previewDuration", "a preview lasts 0 s or more");
        // A range of 0 passes. For the circular explosion it keeps the sphere switched off, so
        // such a blast hurts nobody.
        if (!(p.attackRange >= 0.0f)) ctx.Error("attackRange", "an attack's size is 0 or more");
    });
    reg.Component<BulletPattern>("BulletPattern")
        .Base<BossPattern>()
        .Field("bulletPrefab", &BulletPattern::bulletPrefab);
    reg.AddValidator<BulletPattern>([](const BulletPattern& p, eng::ValidationContext& ctx) {
        if (!p.bulletPrefab) ctx.Error("bulletPrefab", "a bullet pattern needs its projectile template");
    });
    // _sphereCollider may stay empty, since Awake then looks for a sphere on the pattern's own
    // object.
    reg.Component<CircularExplosionAttackPattern>("CircularExplosionAttackPattern")
        .Base<BossPattern>()
        .Field("_sphereCollider", &CircularExplosionAttackPattern::_sphereCollider);
    reg.Component<ForwardLineAttack>("ForwardLineAttack").Base<BossPattern>().Field("dot", &ForwardLineAttack::dot);
    reg.AddValidator<ForwardLineAttack>([](const ForwardLineAttack& p, eng::ValidationContext& ctx) {
        // Without the area the pattern still plays its effect and ends normally, so the gap would
        // be easy to miss in play.
        if (!p.dot) ctx.Error("dot", "a forward line needs its damage area");
    });
    // An empty continueButton is accepted: Awake then connects nothing, and the panel closes only
    // when code calls Hide.
    reg.Component<BossBeatenPanel>("BossBeatenPanel")
        .Base<OVBehaviour>()
        .Field("continueButton", &BossBeatenPanel::continueButton);
}

}  // namespace menagerie
