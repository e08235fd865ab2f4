/*
 * Carries a boss's attacks from aiming to their end event. PlayPattern shows the marker and waits,
 * or goes straight to Attack; the overrides of Attack start the boss's animation or a leap, and
 * StartAnimationAttack or the landing deals the blow. A finished attack calls EndPattern, on which
 * the boss chains its next pattern. _pending holds the delayed step in progress, so OnBossDefeated
 * can stop it, and its overrides also take down their own bullets, blast or moving area.
 */
#include "game/boss/boss_pattern.h"

#include <algorithm>

#include "game/boss/boss_monster.h"
#include "game/camera/cam.h"
#include "game/core/game.h"
#include "game/world/damage_over_time.h"
#include "game/world/monster_bullet.h"
#include "game/world/player.h"
#include "nav/nav_mesh_agent.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "renderdata/particle_system.h"
#include "scene/scene.h"
#include "scene/transform.h"

namespace menagerie {

// --- BossPattern --------------------------------------------------------------------------

void BossPattern::Awake() {
    OVBehaviour::Awake();
    _bossOwner.Reset(GetComponentInParent<BossMonster>(true));
    if (attackPreview) attackPreview->SetActive(false);
    if (BossMonster* boss = _bossOwner.get())
        _connections += boss->onBossDefeated.Connect([this] { OnBossDefeated(); });
}

void BossPattern::OnDestroy() {
    _connections.Clear();
    OVBehaviour::OnDestroy();
}

// False without an owner too, so code past this check may use bossOwner() with no null test of its
// own.
bool BossPattern::BossCanAttack() const {
    const BossMonster* boss = _bossOwner.get();
    return boss && !boss->isDead() && !boss->isDefeated();
}

void BossPattern::HidePreview() {
    _previewing = false;
    if (attackPreview) attackPreview->SetActive(false);
}

void BossPattern::OnBossDefeated() {
    StopRoutine(_pending);
    _pending = {};
    HidePreview();
}

void BossPattern::PlayPattern() {
    if (!attackPreview) {
        Attack();
        return;
    }
    BossMonster* boss = _bossOwner.get();
    if (boss) {
        // Unless bossCanMoveWhileAiming is set, the boss stands still and stops turning while it
        // aims; BossMonster::StartAttackAction gives both back after the pattern.
        if (eng::NavMeshAgent* a = boss->agent()) a->SetEnabled(bossCanMoveWhileAiming);
        boss->canLookAtTarget = bossCanMoveWhileAiming;
    }
    if (PLAYER) {
        const eng::vec3 avatar = PLAYER->transform().position();
        if (targetPlayer) attackPreview->transform().SetPosition(avatar);
        // Takes no time and turns about the y axis only, so the pattern faces the avatar without
        // tilting up or down.
        eng::DOLookAt(transform(), avatar, 0.0f, eng::AxisConstraint::Y);
    }
    attackPreview->SetActive(true);
    _previewing = true;
    _pending = InvokeCallback(previewDuration, [this] {
        _pending = {};
        HidePreview();
        Attack();
    });
}

// Only raises the start event. The overrides repeat the check before calling this, because the
// return here would not stop the rest of their own code.
void BossPattern::Attack() {
    if (!BossCanAttack()) return;
    onStartPattern();
}

// --- BulletPattern ------------------------------------------------------------------------

void BulletPattern::Attack() {
    if (!BossCanAttack()) return;
    BossPattern::Attack();
    bossOwner()->StartAttackAnimation();
}

void BulletPattern::StartAnimationAttack() {
    BossMonster* boss = bossOwner();
    if (!boss || !BossCanAttack()) return;
    const eng::vec3 spawn =
        boss->projectileSpawnPoint ? boss->projectileSpawnPoint->transform().position() : boss->transform().position();
    eng::Transform* parent = GAME ? &GAME->transform() : nullptr;
    const eng::quat rotation = bulletPrefab.get() ? bulletPrefab->rootRotation() : eng::quat(1, 0, 0, 0);
    if (MonsterBulletBase* bullet = bulletPrefab.Instantiate(scene(), spawn, rotation, parent)) {
        bullet->range = attackRange;
        // References to bullets already gone are swept at each shot, so the list does not grow
        // through a long fight.
        std::erase_if(_bullets, [](const eng::Ref<MonsterBulletBase>& b) { return !b; });
        _bullets.emplace_back(bullet);
        bullet->ShootBullet(boss, PLAYER ? PLAYER->transform().position() : boss->transform().position());
    }
    // The pattern ends at the launch, not at the impact, so the next one can begin while the shot
    // still flies. It also ends when no bullet was made, or the boss's loop would stall.
    EndPattern();
}

size_t BulletPattern::bulletsInFlight() const {
    return static_cast<size_t>(std::count_if(_bullets.begin(), _bullets.end(),
                                             [](const auto& b) { return b && !b->gameObject().IsDestroyed(); }));
}

void BulletPattern::OnBossDefeated() {
    BossPattern::OnBossDefeated();
    // A beaten boss's shots still flying would hit an avatar held still by the defeat.
    for (eng::Ref<MonsterBulletBase>& b : _bullets)
        if (b) scene().Destroy(b->gameObject());
    _bullets.clear();
}

// --- CircularExplosionAttackPattern -------------------------------------------------------

void CircularExplosionAttackPattern::Awake() {
    BossPattern::Awake();
    if (!_sphereCollider) _sphereCollider.Reset(GetComponent<eng::SphereCollider>());
    SetRadius(0.0f);
}

void CircularExplosionAttackPattern::OnDestroy() {
    _slam.Kill();
    BossPattern::OnDestroy();
}

float CircularExplosionAttackPattern::radius() const { return _sphereCollider ? _sphereCollider->radius : 0.0f; }

void CircularExplosionAttackPattern::SetRadius(float r) {
    if (!_sphereCollider) return;
    _sphereCollider->radius = r;
    // A sphere of radius 0 is switched off: out of the physics world rather than a bad shape.
    _sphereCollider->SetEnabled(r > 0.0f);
}

// Leaves the sphere open at attackRange. The caller must close it with SetRadius(0) and call
// EndPattern after kBlastTime.
void CircularExplosionAttackPattern::Blast() {
    if (CAM) CAM->CamShake(kShakeStrength, kShakeTime);
    if (attackVFX) attackVFX->Play();
    SetRadius(attackRange);
}

void CircularExplosionAttackPattern::Attack() {
    if (!BossCanAttack()) return;
    BossPattern::Attack();
    BossMonster* boss = bossOwner();
    if (targetPlayer) {
        boss->StartAttackAnimation();
        return;
    }
    // A slam on the spot: the body leaps, spins a full turn and lands on the blast.
    if (!boss->entityBody) {
        // With no body to leap, the blast comes at once and closes on the same timing as after a
        // landing.
        Blast();
        _pending = InvokeCallback(kBlastTime, [this] {
            SetRadius(0.0f);
            EndPattern();
        });
        return;
    }
    // The leap is tweened, so the animator stays off until the landing switches it on again.
    boss->EnableAnimation(false);
    eng::Transform& body = boss->entityBody->transform();
    // Read before the leap, so that the drop returns the body to exactly this height.
    const float height = body.position().y;
    _slam.Kill();
    _slam = eng::MakeSequence(&scene());
    // Spin and rise share the first 0.5 s, the body hangs for 0.25 s and drops in 0.25 s, so the
    // blast comes 1 s after the attack starts. A body at y = 1 rises to 3 and lands at 1.
    _slam.Append(eng::DOLocalRotate(body, {-360.0f, 0.0f, 0.0f}, 0.5f, eng::RotateMode::LocalAxisAdd)
                     .SetEase(eng::Ease::Linear));
    _slam.Join(eng::DOMoveY(body, height + 2.0f, 0.5f).SetEase(eng::Ease::Linear));
    _slam.AppendInterval(0.25f);
    _slam.Append(eng::DOMoveY(body, height, 0.25f).SetEase(eng::Ease::Linear));
    _slam.SetTarget(eng::TweenTarget(body));
    _slam.OnComplete([this] {
        BossMonster* owner = bossOwner();
        if (!BossCanAttack()) return;
        owner->EnableAnimation(true);
        Blast();
        _pending = InvokeCallback(kBlastTime, [this] {
            SetRadius(0.0f);
            EndPattern();
        });
    });
}

void CircularExplosionAttackPattern::StartAnimationAttack() {
    if (!BossCanAttack()) return;
    // The marker is hidden by now but still gives the spot the player was shown, so the blast
    // lands there even if the avatar has moved away.
    if (attackPreview) transform().SetPosition(attackPreview->transform().position());
    Blast();
    _pending = InvokeCallback(kBlastTime, [this] {
        // Undoes the move to the marker, putting the pattern back at its parent's origin.
        transform().SetLocalPosition(eng::vec3(0.0f));
        SetRadius(0.0f);
        EndPattern();
    });
}

// Triggers are ignored, and the tag is read from the rigidbody's object when the collider has one,
// so a collider on a child of the avatar still counts. An attackPower of 10 with a multiplier of
// 1.5 passes 15 to TakeDamage.
void CircularExplosionAttackPattern::OnTriggerEnter(eng::Collider& other) {
    if (other.isTrigger || radius() <= 0.0f || !BossCanAttack()) return;
    eng::Rigidbody* body = other.attachedRigidbody();
    const eng::GameObject& g = body ? body->gameObject() : other.gameObject();
    if (g.tag != "Player" || !PLAYER) return;
    BossMonster* boss = bossOwner();
    PLAYER->TakeDamage(boss, attackPower * boss->attackMultiplier());
}

void CircularExplosionAttackPattern::OnBossDefeated() {
    BossPattern::OnBossDefeated();
    // The boss's defeat spin turns the same body, so a leap still running must stop first; Die
    // raises this event before it builds that spin.
    _slam.Kill();
    SetRadius(0.0f);
}

// --- ForwardLineAttack --------------------------------------------------------------------

void ForwardLineAttack::Start() {
    HideArea();
    // attackPower is handed to the area here, once, so a value changed after Start does not reach
    // it.
    if (dot) dot->SetupDot(attackPower, 1.0f, -1.0f, kAreaRadius, bossOwner());
}

void ForwardLineAttack::OnDestroy() {
    _travel.Kill();
    BossPattern::OnDestroy();
}

void ForwardLineAttack::HideArea() {
    if (dot) dot->gameObject().SetActive(false);
}

void ForwardLineAttack::Attack() {
    if (!BossCanAttack()) return;
    BossPattern::Attack();
    bossOwner()->StartAttackAnimation();
}

void ForwardLineAttack::StartAnimationAttack() {
    BossMonster* boss = bossOwner();
    if (!boss || !BossCanAttack()) return;
    if (attackVFX) attackVFX->Play();
    // With no area to send, the pattern must still end, or the boss would never chain the next
    // one.
    if (!dot) {
        EndPattern();
        return;
    }
    eng::Transform& area = dot->transform();
    area.SetPosition(transform().position());
    dot->gameObject().SetActive(true);
    // The centre stops one radius short, so the area's edge is what reaches attackRange: a range
    // of 10 puts the centre 8 units ahead of the boss. The end is measured from the boss, while
    // the start is the pattern's own position.
    const eng::vec3 end = boss->transform().position() + boss->transform().forward() * (attackRange - kAreaRadius);
    _travel.Kill();
    _travel = eng::DOMove(area, end, kTravelTime).SetEase(eng::Ease::OutSine).OnComplete([this] {
        HideArea();
        // The area is gone on arrival, 0.65 s after the hit, and the rest brings the pattern's end
        // to 1.65 s after it.
        _pending = InvokeCallback(kRestAfter, [this] {
            _pending = {};
            EndPattern();
        });
    });
}

void ForwardLineAttack::OnBossDefeated() {
    BossPattern::OnBossDefeated();
    // Killed before the area is hidden, so its completion cannot schedule another rest and end
    // event.
    _travel.Kill();
    HideArea();
}

}  // namespace menagerie
