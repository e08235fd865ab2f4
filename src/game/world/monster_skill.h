// A monster's attack: fired at the hit frame of its attack animation, it makes projectiles from
// its templates and launches them at the target. The level decides how many fly and when.
#pragma once
#include <vector>

#include "assets/handles.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class EntityDamageable;
class MonsterBehaviour;
class MonsterBulletBase;

class MonsterSkillBase : public OVBehaviour {
public:
    enum class SkillLevel : int32_t { None = 0, One = 1, Two = 2, Three = 3 };

    SkillLevel skillLevel = SkillLevel::None;
    std::vector<eng::TemplateRef<MonsterBulletBase>> bulletPrefabs;  // the skills here use entry 0

    // The level-independent step, then the step of the skill's level.
    void UseSkill(MonsterBehaviour* monsterCaster, EntityDamageable* target, const eng::vec3& spawnPosition);

    virtual void UseSkillLevelIndependent(MonsterBehaviour*, EntityDamageable*, const eng::vec3&) {}
    virtual void UseSkillLevelOne(MonsterBehaviour*, EntityDamageable*, const eng::vec3&) {}
    virtual void UseSkillLevelTwo(MonsterBehaviour*, EntityDamageable*, const eng::vec3&) {}
    virtual void UseSkillLevelThree(MonsterBehaviour*, EntityDamageable*, const eng::vec3&) {}

    // A copy of template `bulletIndex` at `spawnPosition`, unrotated, under the game object;
    // null (with one warning) when the template is missing.
    MonsterBulletBase* InstantiateBullet(const eng::vec3& spawnPosition, int bulletIndex);

protected:
    // One shot of template 0 from `spawnPosition` at `aim`.
    void Shoot(MonsterBehaviour* caster, const eng::vec3& spawnPosition, const eng::vec3& aim);
};

// One shot at the target; its projectile usually leaves an area.
class DotShotSkill : public MonsterSkillBase {
public:
    void UseSkillLevelIndependent(MonsterBehaviour* caster, EntityDamageable* target,
                                  const eng::vec3& spawnPosition) override;
};

// One shot at the target, and at higher levels one more 0.15 s and 0.3 s later (real time),
// each aimed where the target is when it fires.
class StraightShotSkill : public MonsterSkillBase {
public:
    static constexpr float kSecondShotDelay = 0.15f;
    static constexpr float kThirdShotDelay = 0.3f;
    void UseSkillLevelIndependent(MonsterBehaviour* caster, EntityDamageable* target,
                                  const eng::vec3& spawnPosition) override;
    void UseSkillLevelTwo(MonsterBehaviour* caster, EntityDamageable* target, const eng::vec3& spawnPosition) override;
    void UseSkillLevelThree(MonsterBehaviour* caster, EntityDamageable* target,
                            const eng::vec3& spawnPosition) override;

private:
    void DelayedShot(float delay, MonsterBehaviour* caster, EntityDamageable* target, const eng::vec3& spawnPosition);
};

// A shot at the target, and two to the sides of the caster's forward at higher levels.
class SpreadShotSkill : public MonsterSkillBase {
public:
    float spreadPower = 2.0f;  // the side shots aim spreadPower / 10 to each side of one unit ahead
    void UseSkillLevelOne(MonsterBehaviour* caster, EntityDamageable* target, const eng::vec3& spawnPosition) override;
    void UseSkillLevelTwo(MonsterBehaviour* caster, EntityDamageable* target, const eng::vec3& spawnPosition) override;
    void UseSkillLevelThree(MonsterBehaviour* caster, EntityDamageable* target,
                            const eng::vec3& spawnPosition) override;
};

}  // namespace menagerie
