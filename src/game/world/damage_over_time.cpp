/*
 * Runs one damage routine for each target that enters the area and stops it when the target
 * leaves. The owner's side decides who qualifies, so SetupDot has to record the owner before a
 * collider can select a target. OnTriggerEnter stores the routine's id beside its target in
 * _chains, and OnTriggerExit uses that pair to stop it. TickChain also checks the victim before
 * every hit, so it ends by itself on death or a change of side.
 */
#include "game/world/damage_over_time.h"

#include <algorithm>

#include "game/world/monster_behaviour.h"
#include "game/world/player.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"

namespace menagerie {

void DamageOverTime::Awake() {
    OVBehaviour::Awake();
    OwnerIsAlly();
    if (!_sphere) _sphere.Reset(GetComponent<eng::SphereCollider>());
}

void DamageOverTime::SetupDot(float damage, float delayBetweenTwoHits, float lifeSpan, float range,
                              MonsterBehaviour* owner) {
    _damage = damage;
    // Keeps a pause between hits: a delay of 0 or less becomes 0.01 s, while 0.25 stays 0.25.
    _delayBetweenTwoHits = std::max(0.01f, delayBetweenTwoHits);
    _lifeSpan = lifeSpan;
    _range = range;
    ownerCaster.Reset(owner);
    // Forgets the side of an earlier owner first; otherwise a null owner would leave the area
    // acting for the previous one.
    _hasOwner = false;
    OwnerIsAlly();
    if (_sphere) _sphere->radius = range;
    if (lifeSpan > 0.0f) Invoke(lifeSpan, [this] { scene().Destroy(gameObject()); });
}

std::optional<bool> DamageOverTime::OwnerIsAlly() const {
    // The owner's side is remembered: an area outlives a caster that was destroyed meanwhile.
    if (const MonsterBehaviour* owner = ownerCaster.get()) {
        _hasOwner = true;
        _ownerIsAlly = !owner->isWild();
    }
    if (!_hasOwner) return std::nullopt;
    return _ownerIsAlly;
}

// Returns null when the collider is no target for this side, or when no owner was ever known.
// Entering requires a living monster; leaving does not, so the chain of one that died inside is
// still found and removed.
EntityDamageable* DamageOverTime::SelectTarget(eng::Collider& other, bool requireAlive) const {
    const std::optional<bool> ally = OwnerIsAlly();
    if (!ally) return nullptr;
    eng::Rigidbody* body = other.attachedRigidbody();
    const eng::GameObject& g = body ? body->gameObject() : other.gameObject();
    if (!*ally) return g.tag == "Player" ? static_cast<EntityDamageable*>(PLAYER) : nullptr;
    MonsterBehaviour* m = g.GetComponent<MonsterBehaviour>();
    if (!m || !m->isWild() || (requireAlive && m->isDead())) return nullptr;
    return m;
}

bool DamageOverTime::StillAVictim(const EntityDamageable& target) const {
    if (target.isDead()) return false;
    // A monster caught while it stood in an ally's area has joined the team.
    if (OwnerIsAlly().value_or(false))
        if (const auto* m = dynamic_cast<const MonsterBehaviour*>(&target)) return m->isWild();
    return true;
}

void DamageOverTime::OnTriggerEnter(eng::Collider& other) {
    if (other.isTrigger) return;
    EntityDamageable* target = SelectTarget(other, true);
    if (!target || target->isDead()) return;
    std::erase_if(_chains, [](const Chain& c) { return !c.target; });
    _chains.push_back({eng::Ref<EntityDamageable>(target), StartRoutine(TickChain(target))});
}

void DamageOverTime::OnTriggerExit(eng::Collider& other) {
    if (other.isTrigger) return;
    EntityDamageable* target = SelectTarget(other, false);
    if (!target) return;
    for (Chain& c : _chains)
        if (c.target.get() == target) StopRoutine(c.routine);
    std::erase_if(_chains, [&](const Chain& c) { return !c.target || c.target.get() == target; });
}

eng::Routine DamageOverTime::TickChain(EntityDamageable* target) {
    eng::Ref<EntityDamageable> victim(target);
    // The first hit comes before the first wait: with a delay of 1 s, hits fall at about 0, 1 and
    // 2 s from the routine's start. The reference is tested again after each wait because the
    // victim may be destroyed meanwhile.
    while (victim && StillAVictim(*victim)) {
        victim->TakeDamage(ownerCaster.get(), _damage);
        co_await eng::WaitSeconds{_delayBetweenTwoHits};
    }
}

}  // namespace menagerie
