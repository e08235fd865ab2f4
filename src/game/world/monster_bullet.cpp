/*
 * Moves a launched shot with tweens and settles what its trigger contacts do. ShootBullet fixes
 * the caster's side, attack multiplier and object, then the subclass starts a tween to the end of
 * the flight. Contacts arrive in OnTriggerEnter, which picks a victim by side and passes it to
 * Hit. A shot ends either on such a contact or when its tween completes, and both ways lead to
 * Disappear, where the shared _gone flag lets only the first call through.
 */
#include "game/world/monster_bullet.h"

#include "game/core/game.h"
#include "game/world/damage_over_time.h"
#include "game/world/monster_behaviour.h"
#include "game/world/player.h"
#include "physics/collider.h"
#include "physics/layers.h"
#include "physics/rigidbody.h"
#include "scene/transform.h"
#include "tween/tween.h"

namespace menagerie {

namespace {

constexpr float kShrinkTime = 0.2f;

eng::Transform* GameParent() { return OVBehaviour::GAME ? &OVBehaviour::GAME->transform() : nullptr; }

// The object a collider stands for: its body's when it has one.
eng::GameObject& OwnerObjectOf(eng::Collider& other) {
    eng::Rigidbody* body = other.attachedRigidbody();
    return body ? body->gameObject() : other.gameObject();
}

}  // namespace

// Height is dropped before normalizing: from (0, 1, 0) to (3, 5, 4) the offset becomes (3, 0, 4),
// its length 5 and the result (0.6, 0, 0.8). The threshold keeps a near-zero length from being
// divided by.
eng::vec3 MonsterBulletBase::FlatDirection(const eng::vec3& from, const eng::vec3& aim) {
    eng::vec3 d = aim - from;
    d.y = 0.0f;
    const float length = glm::length(d);
    return length > 1e-5f ? d / length : eng::vec3(0.0f);
}

// With useDuration the distance is ignored. Otherwise 5 wu at 2 wu/s take 2.5 s, and a speed of 0
// or less gives 0 instead of a division by zero.
float MonsterBulletBase::FlightTime(float distance) const {
    if (useDuration) return moveDuration;
    return moveSpeed > 0.0f ? distance / moveSpeed : 0.0f;
}

// Without a caster the shot counts as a wild one with multiplier 0. The side is read once here, so
// a monster that changes sides later does not change the shots already flying.
void MonsterBulletBase::ShootBullet(MonsterBehaviour* monsterCaster, const eng::vec3& /*targetPosition*/) {
    ownerMonster.Reset(monsterCaster);
    _launched = true;
    _ownerIsAlly = monsterCaster && !monsterCaster->isWild();
    _ownerAttackMultiplier = monsterCaster ? monsterCaster->attackMultiplier() : 0.0f;
    _ownerObject.Reset(monsterCaster ? &monsterCaster->gameObject() : nullptr);
    if (_ownerIsAlly) {
        const int layer = eng::PhysicsLayers::NameToLayer("PlayerBullet");
        if (layer >= 0) gameObject().layer = layer;
    }
}

void MonsterBulletBase::OnTriggerEnter(eng::Collider& other) {
    // Before launch the side is not known yet, and after _gone further contacts must not hurt a
    // second victim.
    if (!_launched || _gone || other.isTrigger) return;
    eng::GameObject& g = OwnerObjectOf(other);
    // A shot never stops on the monster that fired it.
    if (_ownerObject && &g == _ownerObject.get()) return;
    // A wild monster's shot flies through other monsters without an impact; on anything else that
    // is solid it is spent, and only the avatar is hurt.
    if (!_ownerIsAlly) {
        if (g.tag == "Monster") return;
        if (g.tag == "Player") {
            EntityDamageable* avatar = g.GetComponent<EntityDamageable>();
            Hit(avatar ? avatar : static_cast<EntityDamageable*>(PLAYER));
        }
    } else if (MonsterBehaviour* m = g.GetComponent<MonsterBehaviour>()) {
        // A friend or a stunned monster takes no damage, yet the shot still goes on to the impact
        // below.
        if (m->isWild() && !m->isDead()) Hit(m);
    } else if (EntityDamageable* node = g.GetComponent<EntityDamageable>(); node && node->isResourceNode) {
        Hit(node);
    }
    SpawnImpactVFX();
    if (destroyAfterImpact) Disappear();
}

// Damage is multiplier times power: 1.5 x 4 gives 6. The multiplier comes from the launch because
// ownerMonster may be gone by now.
void MonsterBulletBase::Hit(EntityDamageable* victim) {
    if (!victim || victim->isDead()) return;
    ++_hits;
    victim->TakeDamage(ownerMonster.get(), _ownerAttackMultiplier * static_cast<float>(attackPower),
                       transform().position());
    if (hitVFX) hitVFX.Instantiate(scene(), transform().position(), hitVFX->rootRotation(), GameParent());
}

void MonsterBulletBase::SpawnImpactVFX() {
    if (!impactVFX) return;
    impactVFX.Instantiate(scene(), transform().position(), impactVFX->rootRotation(), GameParent());
}

void MonsterBulletBase::SpawnDamageOverTime() {
    if (!hasDamageOverTime || !dotPrefab) return;
    DamageOverTime* area =
        dotPrefab.Instantiate(scene(), transform().position(), dotPrefab->rootRotation(), GameParent());
    if (area)
        area->SetupDot(static_cast<float>(dotDamage), dotDelayBetweenTwoHits, dotLifeSpan, dotRange,
                       ownerMonster.get());
}

void MonsterBulletBase::Disappear() {
    if (_gone) return;
    _gone = true;
    // The tween callbacks capture this, so they are killed before the object goes.
    eng::DOKill(transform());
    scene().Destroy(gameObject());
}

// The impact and the area wait for the end of the shrink. _gone stays false until then, so a
// contact during the shrink still counts.
void MonsterBulletBase::ShrinkThenDisappear(bool landing) {
    eng::DOScale(transform(), 0.0f, kShrinkTime).SetEase(eng::Ease::Linear).OnComplete([this, landing] {
        if (landing) {
            SpawnImpactVFX();
            SpawnDamageOverTime();
        }
        Disappear();
    });
}

// Covers a destruction that did not pass through Disappear, such as that of a parent: no tween may
// call back into a dead bullet.
void MonsterBulletBase::OnDestroy() {
    eng::DOKill(transform());
    OVBehaviour::OnDestroy();
}

void StraightBullet::ShootBullet(MonsterBehaviour* monsterCaster, const eng::vec3& targetPosition) {
    MonsterBulletBase::ShootBullet(monsterCaster, targetPosition);
    const eng::vec3 start = transform().position();
    const eng::vec3 end = start + FlatDirection(start, targetPosition) * range;
    eng::DOMove(transform(), end, FlightTime(glm::length(end - start))).SetEase(eng::Ease::Linear).OnComplete([this] {
        ShrinkThenDisappear(false);
    });
}

// The flight ends at the aim point, height included, so range plays no part.
void WindBullet::ShootBullet(MonsterBehaviour* monsterCaster, const eng::vec3& targetPosition) {
    MonsterBulletBase::ShootBullet(monsterCaster, targetPosition);
    const eng::vec3 start = transform().position();
    const float time = moveSpeed > 0.0f ? glm::length(targetPosition - start) / moveSpeed : 0.0f;
    eng::DOMove(transform(), targetPosition, time).SetEase(eng::Ease::Linear).OnComplete([this] {
        ShrinkThenDisappear(true);
    });
}

void JumpBullet::ShootBullet(MonsterBehaviour* monsterCaster, const eng::vec3& targetPosition) {
    MonsterBulletBase::ShootBullet(monsterCaster, targetPosition);
    const eng::vec3 start = transform().position();
    const eng::vec3 end = start + FlatDirection(start, targetPosition) * range;
    // The time comes from the aim and the length from range: with range 5 and speed 2, a target 1
    // wu away gives a 5 wu jump in 0.5 s.
    eng::DOJump(transform(), end, jumpPower, 1, FlightTime(glm::length(targetPosition - start)))
        .SetEase(eng::Ease::Linear)
        .OnComplete([this] {
            SpawnImpactVFX();
            SpawnDamageOverTime();
            Disappear();
        });
}

}  // namespace menagerie
