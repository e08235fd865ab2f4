/*
 * Applies damage and healing to one clamped health value and announces the results through events.
 * Awake caches the body's materials and fills health; TakeDamage then lowers it, blinks those
 * materials, fires the change event and, at zero, calls the virtual Die. Heal and FullHeal have no
 * dead check, which is how they can revive.
 */
#include "game/monster/entity_damageable.h"

#include <algorithm>

#include "game/core/game.h"
#include "game/util/renderer_helper.h"
#include "renderdata/material.h"
#include "renderdata/renderer.h"
#include "scene/transform.h"

namespace menagerie {

namespace {

constexpr eng::color kBlinkColor{1.0f, 0.92f, 0.016f, 1.0f};  // yellow

}  // namespace

void EntityDamageable::Awake() {
    OVBehaviour::Awake();
    CollectRenderers();
    _currentHealthPoint = std::max(0.0f, maxHealth);
}

// Clearing first lets a repeat call rebuild both lists; without a body they stay empty and a hit
// blinks nothing.
void EntityDamageable::CollectRenderers() {
    _renderers.clear();
    _materials.clear();
    if (!entityBody) return;
    _renderers = entityBody->GetComponentsInChildren<eng::Renderer>(true);
    // Each renderer's own copies, so one entity's blink never colours another.
    for (eng::Renderer* r : _renderers)
        for (const std::shared_ptr<eng::Material>& m : r->materials()) _materials.push_back(m);
}

void EntityDamageable::SetCurrentHealthPoint(float value) {
    _currentHealthPoint = std::clamp(value, 0.0f, std::max(0.0f, maxHealth));
}

void EntityDamageable::TakeDamage(EntityDamageable* /*damager*/, float damage,
                                  std::optional<eng::vec3> /*hitPosition*/) {
    // Without this return, another hit on a dead entity would reach Die and fire both death events
    // again.
    if (isDead()) return;
    SetCurrentHealthPoint(_currentHealthPoint - damage);
    for (const std::shared_ptr<eng::Material>& m : _materials)
        RendererHelper::BlinkColor(*m, kBlinkColor, kBlinkDuration, kBlinks);
    onEntityHealthChange();
    if (isDead()) Die();
}

void EntityDamageable::Heal(float healingAmount) {
    SetCurrentHealthPoint(_currentHealthPoint + healingAmount);
    if (healingVFXPrefab) {
        eng::Transform* parent = GAME ? &GAME->transform() : nullptr;
        if (eng::GameObject* vfx = healingVFXPrefab.Instantiate(scene(), parent))
            vfx->transform().SetPosition(transform().position());
    }
    onEntityHealthChange();
}

void EntityDamageable::FullHeal() {
    _currentHealthPoint = std::max(0.0f, maxHealth);
    onEntityHealthChange();
}

// Leaves health alone, so calling it directly on a living entity fires the events while isDead
// stays false.
void EntityDamageable::Die() {
    onAnyEntityDeath(this);
    onDeath();
}

}  // namespace menagerie
