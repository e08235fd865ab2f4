// Projectiles launched by a monster's skill or a boss's pattern. They move by tweens only and
// hit through their own trigger volume: a wild caster's projectile hurts only the avatar, an
// ally's only wild monsters that are still standing.
#pragma once
#include <cstdint>

#include "assets/handles.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Collider;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class DamageOverTime;
class EntityDamageable;
class MonsterBehaviour;

class MonsterBulletBase : public OVBehaviour {
public:
    eng::Ref<MonsterBehaviour> ownerMonster;  // set at launch
    int32_t attackPower = 0;                  // damage = the caster's attack multiplier x this
    float range = 5.0f;                       // flight distance of straight, spread and jump shots [Units: wu]
    bool useDuration = false;                 // fly in moveDuration rather than at moveSpeed
    float moveSpeed = 1.0f;                   // [Units: wu/s] [Limit: > 0]
    float moveDuration = 1.0f;                // [Units: s]
    bool destroyAfterImpact = true;           // otherwise it passes through and ends with its flight
    bool hasDamageOverTime = false;           // leaves an area where it lands
    eng::TemplateRef<DamageOverTime> dotPrefab;
    int32_t dotDamage = 1;                // per tick
    float dotDelayBetweenTwoHits = 1.0f;  // [Units: s]
    float dotLifeSpan = 2.0f;             // [Units: s]
    float dotRange = 2.0f;                // [Units: wu]
    eng::TemplateRef<eng::GameObject> impactVFX;
    // Shown where the shot hurts a victim, on top of the impact: a hit must read apart from a
    // shot spent on the ground or on a friend.
    eng::TemplateRef<eng::GameObject> hitVFX;

    // Launches the projectile towards `targetPosition`. The base part, run first by every kind,
    // remembers the caster and moves an ally's shot onto the allies' projectile layer.
    virtual void ShootBullet(MonsterBehaviour* monsterCaster, const eng::vec3& targetPosition);

    // The flat direction from `from` to `aim`: zero when the aim is straight above or below.
    static eng::vec3 FlatDirection(const eng::vec3& from, const eng::vec3& aim);
    bool ownerIsAlly() const { return _ownerIsAlly; }
    int hits() const { return _hits; }

    void OnTriggerEnter(eng::Collider& other) override;
    void OnDestroy() override;

protected:
    // The flight time over `distance` at moveSpeed, or moveDuration when useDuration.
    float FlightTime(float distance) const;
    void SpawnImpactVFX();
    void SpawnDamageOverTime();
    void Disappear();
    // Shrinks to nothing in 0.2 s, then (for landing shots) shows the impact and leaves the area.
    void ShrinkThenDisappear(bool landing);

private:
    friend void RegisterWorldTypes(eng::TypeRegistry&);
    void Hit(EntityDamageable* victim);

    // Kept from the launch: a caster destroyed while its shot flies still decides whom it hurts.
    bool _ownerIsAlly = false;
    float _ownerAttackMultiplier = 0.0f;
    eng::Ref<eng::GameObject> _ownerObject;
    bool _launched = false;
    bool _gone = false;
    int _hits = 0;
};

// Flies `range` along the flat direction to the aim, then shrinks away.
class StraightBullet : public MonsterBulletBase {
public:
    void ShootBullet(MonsterBehaviour* monsterCaster, const eng::vec3& targetPosition) override;
};

// Flies as a straight shot; the spread skill sends it off to the sides.
class SpreadBullet : public StraightBullet {};

// Flies to the aim point itself, at moveSpeed always, then leaves its area there.
class WindBullet : public MonsterBulletBase {
public:
    void ShootBullet(MonsterBehaviour* monsterCaster, const eng::vec3& targetPosition) override;
};

// One arc of height jumpPower to `range` along the flat direction; its flight time is measured
// to the aim point, so a near target gets a quick full-range lob.
class JumpBullet : public MonsterBulletBase {
public:
    float jumpPower = 1.0f;  // [Units: wu] height of the arc
    void ShootBullet(MonsterBehaviour* monsterCaster, const eng::vec3& targetPosition) override;
};

}  // namespace menagerie
