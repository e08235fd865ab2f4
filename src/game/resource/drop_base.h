// Pick-ups in the world: thrown out on an arc, hovering, collected when the avatar touches them
// once they are half a second old, gone after their lifetime. Resource nodes, hit monsters and
// the crystal generator all make them through DropBase::Spawn.
#pragma once
#include <cstdint>

#include "assets/handles.h"
#include "core/event.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "game/merge/merge_family.h"
#include "routine/routine.h"

namespace eng {
class Collider;
class Scene;
class TrailRenderer;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class MergeGrid;
class MergeGridObjectMergeable;

class DropBase : public OVBehaviour {
public:
    static constexpr float kPickableAfter = 0.5f;  // [Units: s] of life before a touch picks it
    static constexpr float kJumpDuration = 0.5f;   // [Units: s] of the throw
    static constexpr float kArcHeight = 3.0f;      // [Units: wu] of the throw's control point
    static constexpr float kPickFlight = 0.1f;     // [Units: s] to the avatar
    static constexpr float kHoverHeight = 0.25f;   // [Units: wu]
    static constexpr float kHoverPeriod = 1.0f;    // [Units: s] one way

    float canPickDelay = 0.5f;  // kept for the designers' files; the delay is kPickableAfter
    eng::TemplateRef<eng::GameObject> pickVFXPrefab;
    bool isPicked = false;

    // Makes a drop of `prefab` at `from` under the Game object and throws it to `landing`, where
    // it hovers. Null when the template is empty or carries no drop.
    static DropBase* Spawn(const eng::TemplateRef<DropBase>& prefab, eng::Scene& scene, const eng::vec3& from,
                           const eng::quat& rotation, const eng::vec3& landing);
    // A random point within `radius` of `center`, at the centre's height.
    static eng::vec3 ScatterAround(const eng::vec3& center, float radius);
    // Drops lying in the world (not on their way to the avatar).
    static int CountOnGround(eng::Scene& scene);

    float lifeTime() const { return _lifeTime; }
    // Negative: the drop lies there for ever.
    void SetLifeTime(float seconds) { _lifeTime = seconds; }
    float currentLifeTimer() const { return _currentLifeTimer; }
    bool isFlying() const { return static_cast<bool>(_flight); }
    bool isDispawning() const { return _dispawning; }

    // Throws the drop to `destination` in kJumpDuration; a picked drop ignores it.
    void JumpTo(const eng::vec3& destination, bool levitateOnComplete);
    // The avatar takes the drop: it flies to the avatar, then OnPickAction decides its fate.
    void PlayerPickUpDrop();
    // Removes an expired drop with a shrink.
    virtual void Dispawn();

    void Awake() override;
    void Update() override;
    void OnTriggerStay(eng::Collider& other) override;
    void OnDestroy() override;

protected:
    // What picking does. False when the drop could not be used (the inventory filled up on its
    // way): it then goes back where it lay instead of being destroyed with its content.
    virtual bool OnPickAction() { return true; }
    virtual bool CheckCanPickupConditions(eng::Collider& /*playerCollider*/) { return true; }

private:
    friend void RegisterResourceTypes(eng::TypeRegistry&);
    friend struct ResourceTestAccess;
    eng::Routine BezierFlight(eng::vec3 destination, float duration, bool levitateOnComplete);
    void Levitate();
    void FinishPick();

    float _lifeTime = 30.0f;  // [Units: s]; negative: for ever
    float _currentLifeTimer = 0.0f;
    eng::TrailRenderer* _trail = nullptr;
    eng::Collider* _collider = nullptr;
    eng::RoutineId _flight{};
    eng::vec3 _restPosition{0.0f};  // where it lay when the avatar took it
    bool _dispawning = false;
};

// Health for the avatar.
class HealingDrop : public DropBase {
public:
    int32_t healingPower = 10;

protected:
    bool OnPickAction() override;
};

// A resource that becomes a merge object on the inventory grid.
class ResourceDrop : public DropBase {
public:
    // A resource picked into the inventory, with the object it became (the tutorial listens).
    static inline eng::Event<MergeGridObjectMergeable*> onPickResourceDrop;

    MergeFamily mergeFamily = MergeFamily::None;
    int tier = 0;

    // The inventory grid of the grid manager, if there is one.
    static MergeGrid* Inventory();

protected:
    bool CheckCanPickupConditions(eng::Collider& playerCollider) override;
    bool OnPickAction() override;
};

}  // namespace menagerie
