/*
 * Fires a monster's projectiles in the number and timing its skill level asks for. Each use runs
 * the level-independent step and then at most one level step, so levels do not add up by
 * themselves: a higher step calls the lower one where it wants those shots too. All shots pass
 * through Shoot, which makes a copy of template 0 and launches it at an aim point. Delayed shots
 * hold references to skill, caster and target, and check them again when they fire.
 */
#include "game/world/monster_skill.h"

#include <fmt/format.h>

#include "core/log.h"
#include "game/core/game.h"
#include "game/world/monster_behaviour.h"
#include "game/world/monster_bullet.h"
#include "scene/transform.h"
#include "tween/tween.h"

namespace menagerie {

void MonsterSkillBase::UseSkill(MonsterBehaviour* monsterCaster, EntityDamageable* target,
                                const eng::vec3& spawnPosition) {
    UseSkillLevelIndependent(monsterCaster, target, spawnPosition);
    // Level None ends after the independent step. A straight skill then still fires its one shot,
    // while a spread skill, which has no independent step, fires nothing.
    switch (skillLevel) {
        case SkillLevel::One: UseSkillLevelOne(monsterCaster, target, spawnPosition); break;
        case SkillLevel::Two: UseSkillLevelTwo(monsterCaster, target, spawnPosition); break;
        case SkillLevel::Three: UseSkillLevelThree(monsterCaster, target, spawnPosition); break;
        case SkillLevel::None: break;
    }
}

MonsterBulletBase* MonsterSkillBase::InstantiateBullet(const eng::vec3& spawnPosition, int bulletIndex) {
    // The index is tested before the list is read, and an entry without a template is treated like
    // a missing one.
    if (bulletIndex < 0 || bulletIndex >= static_cast<int>(bulletPrefabs.size()) || !bulletPrefabs[bulletIndex]) {
        eng::Log::Warning(
            fmt::format("MonsterSkillBase : {} has no projectile template {}", gameObject().name(), bulletIndex));
        return nullptr;
    }
    eng::Transform* parent = GAME ? &GAME->transform() : nullptr;
    return bulletPrefabs[bulletIndex].Instantiate(scene(), spawnPosition, eng::quat(1.0f, 0.0f, 0.0f, 0.0f), parent);
}

void MonsterSkillBase::Shoot(MonsterBehaviour* caster, const eng::vec3& spawnPosition, const eng::vec3& aim) {
    // With no projectile the shot is dropped; InstantiateBullet has already logged why.
    if (MonsterBulletBase* bullet = InstantiateBullet(spawnPosition, 0)) bullet->ShootBullet(caster, aim);
}

void DotShotSkill::UseSkillLevelIndependent(MonsterBehaviour* caster, EntityDamageable* target,
                                            const eng::vec3& spawnPosition) {
    if (target) Shoot(caster, spawnPosition, target->transform().position());
}

// This first shot is shared by all levels. In total, level one fires at 0 s, level two at 0 and
// 0.15 s, level three at 0, 0.15 and 0.3 s.
void StraightShotSkill::UseSkillLevelIndependent(MonsterBehaviour* caster, EntityDamageable* target,
                                                 const eng::vec3& spawnPosition) {
    if (target) Shoot(caster, spawnPosition, target->transform().position());
}

void StraightShotSkill::UseSkillLevelTwo(MonsterBehaviour* caster, EntityDamageable* target,
                                         const eng::vec3& spawnPosition) {
    DelayedShot(kSecondShotDelay, caster, target, spawnPosition);
}

void StraightShotSkill::UseSkillLevelThree(MonsterBehaviour* caster, EntityDamageable* target,
                                           const eng::vec3& spawnPosition) {
    UseSkillLevelTwo(caster, target, spawnPosition);
    // Both delays count from the same moment, so the third shot comes 0.15 s after the second, not
    // 0.3 s.
    DelayedShot(kThirdShotDelay, caster, target, spawnPosition);
}

void StraightShotSkill::DelayedShot(float delay, MonsterBehaviour* caster, EntityDamageable* target,
                                    const eng::vec3& spawnPosition) {
    // Anything destroyed in the meantime (the skill, the caster, the target) ends the shot
    // cleanly: it is not fired.
    eng::Ref<StraightShotSkill> self(this);
    eng::Ref<MonsterBehaviour> from(caster);
    eng::Ref<EntityDamageable> at(target);
    // The lambda copies spawnPosition because the parameter is only a reference that may not
    // outlive this call. A late shot thus starts from the original point even if the caster has
    // moved, but aims at the target's position at that time.
    eng::DelayedCall(
        delay,
        [self, from, at, spawnPosition] {
            if (self && from && at) self->Shoot(from.get(), spawnPosition, at->transform().position());
        },
        true, &scene());
}

void SpreadShotSkill::UseSkillLevelOne(MonsterBehaviour* caster, EntityDamageable* target,
                                       const eng::vec3& spawnPosition) {
    if (target) Shoot(caster, spawnPosition, target->transform().position());
}

// The target is ignored: both shots follow the caster's facing. With spreadPower 2, a caster at
// the origin, forward (0,0,1) and right (1,0,0), the aims are (-0.2,0,1) and (0.2,0,1), about 11
// degrees to each side when seen from the caster's position. The projectiles start at
// spawnPosition, so an offset there changes the angle.
void SpreadShotSkill::UseSkillLevelTwo(MonsterBehaviour* caster, EntityDamageable*, const eng::vec3& spawnPosition) {
    if (!caster) return;
    const eng::Transform& t = caster->transform();
    const eng::vec3 ahead = t.position() + t.forward();
    Shoot(caster, spawnPosition, ahead + t.right() * (-spreadPower / 10.0f));
    Shoot(caster, spawnPosition, ahead + t.right() * (spreadPower / 10.0f));
}

// Three shots at once: the centre one needs a target, the side ones only a caster.
void SpreadShotSkill::UseSkillLevelThree(MonsterBehaviour* caster, EntityDamageable* target,
                                         const eng::vec3& spawnPosition) {
    UseSkillLevelOne(caster, target, spawnPosition);
    UseSkillLevelTwo(caster, target, spawnPosition);
}

}  // namespace menagerie
