// A resource node in the world (a rock, a bush, a crystal cluster). Allies shoot it like a wild
// monster; as its health falls its parts break off one by one, each scattering drops around it.
// A broken node waits its respawn delay and grows its parts back.
#pragma once
#include <vector>

#include "assets/handles.h"
#include "core/event.h"
#include "core/math.h"
#include "game/monster/entity_damageable.h"
#include "routine/routine.h"
#include "scene/object.h"
#include "tween/tween.h"

namespace eng {
class Collider;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class DropBase;

// How the minimap shows a node.
enum class ResourceNodeState : int32_t { Collectable = 0, Collected = 1 };

class ResourceZone : public EntityDamageable {
public:
    static constexpr float kRegrowPartTime = 0.12f;  // [Units: s]
    static constexpr float kRegrowPartGap = 0.3f;    // [Units: s]
    static constexpr float kDropLift = 0.27f;        // [Units: wu] above the ground

    int resourcesAvailable = 3;  // dropped over one life of the node [Limit: >= 0]
    eng::TemplateRef<DropBase> resourceDropPrefab;
    float respawnDelay = 30.0f;                          // [Units: s] from breaking to regrowing
    std::vector<eng::Ref<eng::GameObject>> healthParts;  // break from the last to the first
    eng::Event<> onRespawn;
    eng::Event<eng::GameObject*> onDrop;
    eng::TemplateRef<eng::GameObject> vfx_partDestroyed;  // where a part breaks
    float radiusMax = 2.5f;                               // [Units: wu] scatter of the drops

    ResourceNodeState state() const {
        return _isDestroyed ? ResourceNodeState::Collected : ResourceNodeState::Collectable;
    }
    bool isDestroyed() const { return _isDestroyed; }
    float respawnTimer() const { return _respawnTimer; }
    int resourcesRemaining() const { return _resourcesRemaining; }
    ResourceZone() { isResourceNode = true; }

    // A hit on a dead (broken or regrowing) node is ignored.
    void TakeDamage(EntityDamageable* damager, float damageValue, std::optional<eng::vec3> hitPosition = {}) override;
    void Die() override;
    // One drop thrown from `spawnPos` to a point on the ground around the node.
    virtual void Drop(const eng::vec3& spawnPos);

    void Awake() override;
    void Update() override;
    void OnDestroy() override;

private:
    friend void RegisterResourceTypes(eng::TypeRegistry&);
    void BreakParts();
    void Wobble(const eng::vec3& hitPosition);
    eng::Routine Regrow();

    bool _isDestroyed = false;
    float _respawnTimer = 0.0f;
    int _resourcesRemaining = 0;
    eng::Collider* _collider = nullptr;
    eng::Tween _tweenerFeedbackRotation;
    eng::quat _baseRotation{1.0f, 0.0f, 0.0f, 0.0f};
    eng::vec3 _baseScale{1.0f};
    std::vector<eng::vec3> _partScales;  // each part's scale as designed, grown back to
};

}  // namespace menagerie
