// A boss's attack patterns: components among the boss's children, played one at a time. A
// pattern with a preview marker shows it on the ground first (under the avatar when it targets
// the player), so the player can read the attack and step out of it.
#pragma once
#include <vector>

#include "assets/handles.h"
#include "core/event.h"
#include "game/core/ov_behaviour.h"
#include "routine/routine.h"
#include "scene/object.h"
#include "tween/tween.h"

namespace eng {
class Collider;
class ParticleSystem;
class SphereCollider;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class BossMonster;
class DamageOverTime;
class MonsterBulletBase;

class BossPattern : public OVBehaviour {
public:
    eng::Event<> onStartPattern;  // the attack starts
    eng::Event<> onEndPattern;    // the pattern is over; the boss chains its next one on it
    float attackPower = 0.0f;     // damage factor of the pattern
    float attackRange = 0.0f;     // size of the attack [Units: wu]
    eng::Ref<eng::ParticleSystem> attackVFX;
    bool attackHasPreview = false;  // nothing reads it: a set attackPreview decides
    eng::Ref<eng::GameObject> attackPreview;
    float previewDuration = 2.0f;  // how long the marker shows before the attack [Units: s]
    bool targetPlayer = false;     // the marker (and the explosion) goes to the avatar
    bool bossCanMoveWhileAiming = false;

    BossMonster* bossOwner() const { return _bossOwner.get(); }
    bool isPreviewing() const { return _previewing; }

    // The preview first when there is a marker, then the attack.
    void PlayPattern();
    virtual void Attack();
    // The attack animation's hit frame, through the boss.
    virtual void StartAnimationAttack() {}

    void Awake() override;
    void OnDestroy() override;

protected:
    // The boss's defeat started: nothing of this pattern may hurt any more.
    virtual void OnBossDefeated();
    void HidePreview();
    // The attack may go on: a boss that is beaten (or gone) stops its patterns.
    bool BossCanAttack() const;
    void EndPattern() { onEndPattern(); }
    eng::ConnectionBag _connections;
    eng::RoutineId _pending{};  // the preview wait or the pattern's own delayed step

private:
    friend void RegisterBossTypes(eng::TypeRegistry&);
    eng::Ref<BossMonster> _bossOwner;
    bool _previewing = false;
};

// Shots at the avatar: one projectile per attack, from the boss's projectile spawn point.
class BulletPattern : public BossPattern {
public:
    eng::TemplateRef<MonsterBulletBase> bulletPrefab;

    void Attack() override;
    void StartAnimationAttack() override;
    size_t bulletsInFlight() const;

protected:
    void OnBossDefeated() override;

private:
    std::vector<eng::Ref<MonsterBulletBase>> _bullets;  // launched and not yet gone
};

// A blast: on the preview marker under the avatar, or, without targetPlayer, a slam on the spot
// after the boss leaps up and spins. The sphere's radius is 0 between blasts, so it hurts nobody.
class CircularExplosionAttackPattern : public BossPattern {
public:
    static constexpr float kBlastTime = 0.5f;  // [Units: s] how long the blast hurts
    static constexpr float kShakeStrength = 2.5f;
    static constexpr float kShakeTime = 0.25f;  // [Units: s]

    float radius() const;
    void Attack() override;
    void StartAnimationAttack() override;
    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnDestroy() override;

protected:
    void OnBossDefeated() override;

private:
    friend void RegisterBossTypes(eng::TypeRegistry&);
    friend struct BossTestAccess;  // benchmarks hold a blast open
    void Blast();
    void SetRadius(float r);
    eng::Ref<eng::SphereCollider> _sphereCollider;
    eng::Sequence _slam;
};

// A damage area sent from the boss along its facing; it hurts at once and every second while
// the avatar stays in it.
class ForwardLineAttack : public BossPattern {
public:
    static constexpr float kAreaRadius = 2.0f;   // [Units: wu]
    static constexpr float kTravelTime = 0.65f;  // [Units: s]
    static constexpr float kRestAfter = 1.0f;    // [Units: s]

    eng::Ref<DamageOverTime> dot;

    void Attack() override;
    void StartAnimationAttack() override;
    void Start() override;
    void OnDestroy() override;

protected:
    void OnBossDefeated() override;

private:
    void HideArea();
    eng::Tween _travel;
};

}  // namespace menagerie
