/*
 * Runs a resource node through damage, breaking and regrowth. TakeDamage lowers the health,
 * BreakParts hides the parts whose threshold is reached and calls Drop for their share, then the
 * node either dies or wobbles. Die starts _respawnTimer, Update counts it down while _isDestroyed
 * is set, and Regrow brings the parts back before it restores the health. That order matters,
 * because isDead turns hits away until the node is whole.
 */
#include "game/resource/resource_zone.h"

#include <cmath>

#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/core/game.h"
#include "game/resource/drop_base.h"
#include "physics/collider.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "scene/transform.h"

namespace menagerie {

namespace {

constexpr float kPunch = 0.15f;
constexpr float kPunchTime = 0.2f;
constexpr float kWobbleStep = 0.15f;
constexpr float kTiltAway = 10.0f;  // [Units: degrees]
constexpr float kTiltBack = 5.0f;   // [Units: degrees]
constexpr float kPartVfxScale = 1.3f;

eng::Transform* GameParent() { return OVBehaviour::GAME ? &OVBehaviour::GAME->transform() : nullptr; }

}  // namespace

void ResourceZone::Awake() {
    EntityDamageable::Awake();
    _collider = GetComponent<eng::Collider>();
    _baseRotation = transform().rotation();
    _baseScale = transform().localScale();
    _resourcesRemaining = resourcesAvailable;
    _partScales.clear();
    // A missing part still gets an entry, which keeps the indexes equal to those of healthParts.
    for (const eng::Ref<eng::GameObject>& part : healthParts)
        _partScales.push_back(part ? part->transform().localScale() : eng::vec3(1.0f));
}

void ResourceZone::TakeDamage(EntityDamageable* /*damager*/, float damageValue, std::optional<eng::vec3> hitPosition) {
    if (isDead()) return;
    SetCurrentHealthPoint(currentHealthPoint() - damageValue);
    onEntityHealthChange();  // the node's health bar follows
    // This runs before the death check because the first part's threshold is 0, so the killing hit
    // has to break it.
    BreakParts();
    if (isDead()) {
        Die();
        return;
    }
    eng::DOKill(transform());
    // A punch killed halfway leaves the scale off, and the next one would build on it.
    transform().SetLocalScale(_baseScale);
    if (hitPosition)
        Wobble(*hitPosition);
    else
        eng::DOPunchScale(transform(), eng::vec3(kPunch), kPunchTime, 10, 1.0f);
}

void ResourceZone::BreakParts() {
    const int n = static_cast<int>(healthParts.size());
    if (n == 0) return;
    // 7 resources over 3 parts give 2 drops each, 6 in all.
    const int per = resourcesAvailable / n;  // the remainder is never dropped
    if (per < 0) {
        eng::Log::Error("Prevent infiniteLoop");
        return;
    }
    // The last piece goes first, at (n - 1) / n of the health; the first piece last, at death.
    for (int i = 0; i < n; ++i) {
        eng::GameObject* part = healthParts[static_cast<size_t>(i)].get();
        // An inactive part counts as already broken, so a part pays out once per life.
        if (!part || !part->activeSelf()) continue;
        // With 90 health and 3 parts the thresholds are 0, 30 and 60; one hit down to 25 breaks
        // the parts at indexes 1 and 2 together.
        if (currentHealthPoint() > maxHealth / static_cast<float>(n) * static_cast<float>(i)) continue;
        const eng::vec3 at = part->transform().position();
        for (int k = 0; k < per; ++k) Drop(at);
        _resourcesRemaining -= per;
        part->SetActive(false);
        if (vfx_partDestroyed) {
            eng::GameObject* vfx =
                vfx_partDestroyed.Instantiate(scene(), at, vfx_partDestroyed->rootRotation(), GameParent());
            if (vfx) vfx->transform().SetLocalScale(vfx->transform().localScale() * kPartVfxScale);
        }
    }
}

void ResourceZone::Wobble(const eng::vec3& hitPosition) {
    const eng::vec3 toHit = hitPosition - transform().position();
    const float length = glm::length(toHit);
    // Written as a negation so that a NaN length also takes the plain punch instead of the
    // division below.
    if (!(length > 1e-5f)) {
        eng::DOPunchScale(transform(), eng::vec3(kPunch), kPunchTime, 10, 1.0f);
        return;
    }
    const eng::vec3 d = toHit / length;
    _tweenerFeedbackRotation.Kill();
    // A tilt away from the hit, a smaller one back toward it, then upright again.
    const eng::quat away =
        eng::RotateTowards(_baseRotation, _baseRotation * eng::FromToRotation(eng::axis::up, -d), kTiltAway);
    const eng::quat back =
        eng::RotateTowards(_baseRotation, _baseRotation * eng::FromToRotation(eng::axis::up, d), kTiltBack);
    // Each step stores its own tween, so the Kill above reaches whichever of the three is running;
    // the whole tilt takes 0.45 s.
    _tweenerFeedbackRotation =
        eng::DORotateQuaternion(transform(), away, kWobbleStep).SetEase(eng::Ease::InBack).OnComplete([this, back] {
            _tweenerFeedbackRotation = eng::DORotateQuaternion(transform(), back, kWobbleStep).OnComplete([this] {
                _tweenerFeedbackRotation = eng::DORotateQuaternion(transform(), _baseRotation, kWobbleStep);
            });
        });
}

void ResourceZone::Drop(const eng::vec3& spawnPos) {
    // The spawn height is ignored: a part at (4, 2, 1) scatters its drops within 2.5 of (4, 0, 1),
    // landing at y 0.27.
    const eng::vec3 landing =
        DropBase::ScatterAround({spawnPos.x, 0.0f, spawnPos.z}, radiusMax) + eng::vec3(0.0f, kDropLift, 0.0f);
    if (DropBase* drop = DropBase::Spawn(resourceDropPrefab, scene(), spawnPos, eng::Random::Rotation(), landing))
        onDrop(&drop->gameObject());
}

void ResourceZone::Die() {
    EntityDamageable::Die();
    _isDestroyed = true;
    if (_collider) _collider->SetEnabled(false);
    eng::DOKill(transform());
    transform().SetLocalScale(_baseScale);
    _respawnTimer = respawnDelay;
}

void ResourceZone::Update() {
    if (!_isDestroyed) return;
    _respawnTimer -= eng::Time::deltaTime;
    if (_respawnTimer > 0.0f) return;
    // Cleared before the routine starts, so the next Update does not start a second one.
    _isDestroyed = false;
    StartRoutine(Regrow());
}

eng::Routine ResourceZone::Regrow() {
    for (size_t i = 0; i < healthParts.size(); ++i) {
        if (_collider) _collider->SetEnabled(true);
        eng::GameObject* part = healthParts[i].get();
        if (!part) continue;
        part->transform().SetLocalScale(eng::vec3(0.0f));
        part->SetActive(true);
        eng::DOKill(part->transform());
        eng::DOScale(part->transform(), i < _partScales.size() ? _partScales[i] : eng::vec3(1.0f), kRegrowPartTime)
            .SetEase(eng::Ease::OutBack);
        // Three parts take 0.9 s in all, and the health returns only after the last wait.
        co_await eng::WaitSeconds{kRegrowPartGap};
    }
    // With an empty part list the loop never runs, and this line alone turns the collider back on.
    if (_collider) _collider->SetEnabled(true);
    SetCurrentHealthPoint(maxHealth);
    _resourcesRemaining = resourcesAvailable;
    onRespawn();
}

void ResourceZone::OnDestroy() {
    // The wobble's callbacks capture this, so its tweens must end with the node.
    eng::DOKill(transform());
    EntityDamageable::OnDestroy();
}

}  // namespace menagerie
