// An area that hurts what stands in it, tick after tick: left by projectiles and boss attacks.
// A wild owner's area hurts only the avatar; an ally's hurts only wild monsters still alive.
#pragma once
#include <optional>
#include <vector>

#include "game/core/ov_behaviour.h"
#include "routine/routine.h"
#include "scene/object.h"

namespace eng {
class Collider;
class SphereCollider;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class EntityDamageable;
class MonsterBehaviour;

class DamageOverTime : public OVBehaviour {
public:
    eng::Ref<MonsterBehaviour> ownerCaster;  // decides whom the area hurts

    void SetupDot(float damage, float delayBetweenTwoHits, float lifeSpan, float range, MonsterBehaviour* owner);
    float damage() const { return _damage; }
    size_t tickChains() const { return _chains.size(); }

    void Awake() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;

private:
    friend void RegisterWorldTypes(eng::TypeRegistry&);
    struct Chain {
        eng::Ref<EntityDamageable> target;
        eng::RoutineId routine;
    };
    EntityDamageable* SelectTarget(eng::Collider& other, bool requireAlive) const;
    eng::Routine TickChain(EntityDamageable* target);
    bool StillAVictim(const EntityDamageable& target) const;
    std::optional<bool> OwnerIsAlly() const;

    float _damage = 1.0f;               // per tick
    float _delayBetweenTwoHits = 1.0f;  // [Units: s] [Limit: > 0]
    float _lifeSpan = 0.0f;             // [Units: s] 0 or less: until its owner removes it
    float _range = 1.0f;                // radius [Units: wu]
    eng::Ref<eng::SphereCollider> _sphere;
    std::vector<Chain> _chains;
    mutable bool _hasOwner = false, _ownerIsAlly = false;
};

}  // namespace menagerie
