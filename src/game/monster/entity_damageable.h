// The health model of everything that can be hurt: the avatar, monsters, bosses and resource
// nodes. Health is a float kept within 0..maxHealth; a dead entity (health 0) takes no damage
// and dies once, until healing makes it alive again.
#pragma once
#include <memory>
#include <optional>
#include <vector>

#include "assets/handles.h"
#include "core/event.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"

namespace eng {
class Material;
class ParticleSystem;
class Renderer;
class Transform;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class EntityDamageable : public OVBehaviour {
public:
    eng::Event<> onEntityHealthChange;  // after every change through TakeDamage, Heal, FullHeal
    eng::Event<> onDeath;               // fired by Die
    // Every entity's death, before its own onDeath; monsters drop dead targets on it.
    static inline eng::Event<EntityDamageable*> onAnyEntityDeath;

    bool isPlayer = false;
    bool isResourceNode = false;           // set by resource nodes, which the team shoots as it walks
    float maxHealth = 3.0f;                // [Limit: > 0]
    eng::Ref<eng::GameObject> entityBody;  // the visual whose renderers blink on hits
    eng::TemplateRef<eng::GameObject> healingVFXPrefab;

    static constexpr float kBlinkDuration = 0.25f;
    static constexpr int kBlinks = 2;

    float currentHealthPoint() const { return _currentHealthPoint; }
    // Clamped into 0..maxHealth; fires nothing.
    void SetCurrentHealthPoint(float value);
    bool isDead() const { return _currentHealthPoint <= 0.0f; }
    float GetLifeRatio() const { return maxHealth > 0.0f ? _currentHealthPoint / maxHealth : 0.0f; }
    const std::vector<eng::Renderer*>& renderers() const { return _renderers; }

    // Nothing happens to an entity that is already dead: it takes no damage and does not die again.
    virtual void TakeDamage(EntityDamageable* damager, float damage, std::optional<eng::vec3> hitPosition = {});
    void Heal(float healingAmount);
    void FullHeal();
    virtual void Die();

    void Awake() override;

private:
    friend void RegisterMonsterTypes(eng::TypeRegistry&);
    void CollectRenderers();

    float _currentHealthPoint = 0.0f;
    std::vector<eng::Renderer*> _renderers;
    std::vector<std::shared_ptr<eng::Material>> _materials;
};

}  // namespace menagerie
