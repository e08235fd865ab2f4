// The component that makes a monster act in the world: a wild monster roams around its spawn
// point and chases the avatar, a stunned one is captured by touch, an ally walks the avatar's
// trail and goes back to its cell.
#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "assets/handles.h"
#include "core/event.h"
#include "core/math.h"
#include "game/merge/merge_family.h"
#include "game/monster/entity_damageable.h"
#include "game/monster/monster_stats.h"
#include "game/world/monster_save.h"
#include "routine/routine.h"
#include "scene/object.h"
#include "tween/tween.h"

namespace eng {
class Animator;
class LineRenderer;
class NavMeshAgent;
class ParticleSystem;
class SphereCollider;
class TrailRenderer;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class MergeGrid;
class MergeGridObject;
class MonsterSkillBase;

// The outward classification of a monster (the minimap and the snapshot use it).
enum class MonsterState : int32_t { Wild = 0, Ally = 1, Boss = 2, Capturable = 3 };
const char* ToString(MonsterState state);

// Where a capture puts the monster. The one rule, kept here: the team grid first when it has a
// free cell, else the inventory grid; a capture is refused only when neither has room. (A full
// inventory does not refuse a capture the team grid can take.) In a scene without grids the
// monster joins the followers without a cell.
enum class CaptureDestination { Refused, TeamGrid, InventoryGrid, FollowerOnly };
CaptureDestination ChooseCaptureDestination(MergeGrid* teamGrid, MergeGrid* inventoryGrid);

class MonsterBehaviour : public EntityDamageable {
public:
    // Where a capture goes when the team grid is full; the grid manager sets it while it lives.
    static inline MergeGrid* captureInventoryGrid = nullptr;

    static const int WALK;
    static const int RUN;
    static const int ATTACK;
    static const int STUNNED;
    static const int CAPTURED;

    eng::Event<MonsterBehaviour*> onCatch;
    float despawnDelay = 10.0f;  // a stunned wild monster vanishes after this [Units: s]
    eng::Event<EntityDamageable*> onAddPotentialTarget;
    eng::Event<EntityDamageable*> onRemovePotentialTarget;
    eng::Event<bool> onWildStateChange;
    eng::Event<EntityDamageable*> onChangeTarget;

    MergeFamily family = MergeFamily::None;
    int familyTier = -1;

    bool canRoam = true;
    float roamingRadius = 3.0f;      // [Units: wu]
    float roamingMoveMin = 0.0f;     // shortest roaming step [Units: wu]
    float roamingMoveMax = 2.0f;     // longest roaming step [Units: wu]
    float roamingRate = 2.0f;        // pause between roaming decisions [Units: s]
    float roamingRateRandom = 0.5f;  // random extra pause, 0 to this [Units: s]
    eng::Ref<eng::GameObject> roamingCenter_Optional;

    bool canMove = true;
    float speed = 1.0f;                   // navigation speed of a wild monster [Units: wu/s]
    float maxMoveRange = 5.0f;            // one chasing step [Units: wu]
    float delayUpdateDestination = 0.2f;  // period of the chasing steps [Units: s]
    bool canStrafe = false;
    float strafeRate = 0.2f;        // [Units: s]
    float strafeMultiplier = 1.0f;  // [Units: wu]
    float sightRange = 5.0f;        // radius of the sight volume [Units: wu]
    bool canLookAtTarget = true;
    bool canMoveWhileAiming = false;  // keeps chasing while the aim line shows

    // Dashes, jumps and aims of a wild monster at its target; each rests in real time after.
    bool canDash = false;
    float dashCooldown = 1.0f;  // [Units: s]
    float dashRange = 1.0f;     // [Units: wu]
    eng::Event<MonsterBehaviour*> onStartDash, onEndDash;
    bool canJump = false;
    float jumpCooldown = 1.0f;  // [Units: s]
    float jumpRange = 1.0f;     // [Units: wu]
    float jumpDuration = 0.5f;  // [Units: s]
    eng::Event<MonsterBehaviour*> onStartJump, onEndJump;
    bool canAimPreview = false;
    float aimDuration = 1.0f;  // how long the aim line shows [Units: s]
    float aimCooldown = 1.0f;  // rest between two aims [Units: s]
    eng::Event<MonsterBehaviour*> onAimEnd;
    static constexpr float kDashTime = 0.25f;  // [Units: s]

    // Shots: the skill fires at the hit frame of the attack animation (its "HitTarget" event).
    // When unset, the first skill among the monster's children is used.
    eng::Ref<MonsterSkillBase> skill;
    eng::Ref<eng::GameObject> projectileSpawnPoint;  // where shots start; the monster itself when unset
    bool canAutoShootProjectile = false;             // a wild monster shoots (allies always do)
    float projectileCooldown = 1.0f;                 // rest after a shot, in real time [Units: s]

    eng::Ref<eng::ParticleSystem> catchVFX, confettiVFX, stunVFX;
    eng::TemplateRef<eng::GameObject> poofVFXPrefab;

    bool isFollowing = false;
    int monsterIndex = 0;  // the trail index it follows
    eng::vec3 followDest{0.0f};

    // Views.
    bool isWild() const { return _isWild; }
    void SetIsWild(bool value);
    // A boss reports itself as one.
    virtual MonsterState state() const;
    const MonsterStats& stats();
    float attackMultiplier() { return stats().attackMultiplier; }
    // What a touch of the avatar costs it: contact damage times the attack multiplier.
    float damageOnContact() { return stats().damageOnContact * stats().attackMultiplier; }
    MonsterStatHandler& StatHandler();
    MonsterSaveHandler& SaveHandler() {
        _saveHandler.owner = this;
        return _saveHandler;
    }
    EntityDamageable* currentTarget() const { return _currentTarget.get(); }
    void SetCurrentTarget(EntityDamageable* target);
    void ClearAllTargets();
    eng::NavMeshAgent* agent() const { return _agent; }
    MergeGridObject* mergeGridObject() const { return _mergeGridObject.get(); }
    const std::vector<eng::Ref<EntityDamageable>>& targetsInSight() const { return _targetsInSight; }
    eng::vec3 spawnPos() const { return _spawnPos; }

    void InitHandler();
    // `rankTable`: the ranks of the zone it spawns in; none for the rank manager's wild table.
    void ForceStartWildMonster(const SO_WeightedDropRank* rankTable = nullptr);
    void RoamMonster();
    void MoveMonster();
    void RoamAgain();
    void StopRoaming();
    void AddMonsterToPlayerList(int index);
    void TeleportToGrid();
    void CatchMonster();

    // Asks the attack animation for a shot at the current (else the nearest) target.
    void UseProjectile();
    // The hit frame: the skill fires at the current target, the nearest target is chosen again,
    // and after the cooldown the next shot is asked for.
    virtual void HitTarget();
    // One round of attack decisions, taking the nearest target when it has none. The monster's
    // own code never calls it; a subclass with attacks of its own (a boss) may.
    virtual void StartAttackAction();
    // Run every frame while the monster has a target and is alive: an ally shoots, a wild
    // monster dashes, jumps, shoots and aims as its abilities allow. A boss replaces it.
    virtual void ManageAttacks();
    void Dash();
    void Jump();
    void Aim();
    bool isCoolingDown() const { return _projectileCooling; }
    bool isDashing() const { return _dashTweener.IsActive(); }
    bool isJumping() const { return _jumpSequence.IsActive() && !_jumpSequence.IsComplete(); }
    bool isAiming() const { return _aiming; }
    eng::LineRenderer* aimPreview() const { return _aimPreview.get(); }
    eng::TrailRenderer* trail() const { return _trail.get(); }
    bool OnAnimationEvent(std::string_view handler) override;

    void TakeDamage(EntityDamageable* damager, float damage, std::optional<eng::vec3> hitPosition = {}) override;
    // For a wild monster: the stun. An ally only dies.
    void Die() override;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
    void OnCollisionEnter(const eng::Collision& collision) override;

protected:
    // Valid: alive, and the avatar for a wild monster; a wild, standing monster or a resource
    // node for an ally.
    bool IsValidTarget(EntityDamageable* target) const;
    // The valid entry of the sight list nearest to the monster; the earlier one on a tie.
    EntityDamageable* GetNearestTarget() const;
    eng::Animator* animator() const { return _animator; }
    bool hasCustomizedStats() const { return _hasCustomizedStats; }
    void SetCustomizedStats(const MonsterStats& s) {
        _hasCustomizedStats = true;
        _statsCustomized = s;
    }

private:
    friend void RegisterWorldTypes(eng::TypeRegistry&);
    eng::Routine RoamRoutine();
    eng::Routine MoveRoutine();
    eng::Routine DespawnRoutine();
    bool CanActInWorld() const;
    void OnTargetChanged(EntityDamageable* target);
    void ReturnToGrid();
    void FaceTarget(float dt);
    void Poof();
    void WildAttackDecisions();
    void EndAim();
    void SetTrail(bool on);
    void UpdateAimLine();
    eng::vec3 ProjectileSpawnPosition() const;
    static EntityDamageable* DamageableOf(eng::Collider& other);

    bool _hasCustomizedStats = false;
    MonsterStats _statsCustomized;
    bool _isWild = true;
    MonsterStatHandler _statHandler;
    MonsterSaveHandler _saveHandler;
    eng::vec3 _spawnPos{0.0f};
    float _currentStrafeTimer = 0.0f;
    eng::vec3 _currentStrafeOffset{0.0f};
    std::vector<eng::Ref<EntityDamageable>> _targetsInSight;
    eng::Ref<EntityDamageable> _currentTarget;
    bool _hasInitHandlers = false;
    eng::Ref<MergeGridObject> _mergeGridObject;
    eng::NavMeshAgent* _agent = nullptr;
    eng::Animator* _animator = nullptr;
    eng::SphereCollider* _colliderRange = nullptr;
    eng::RoutineId _roamCoroutine{}, _moveCoroutine{}, _despawnCoroutine{};
    eng::ConnectionBag _connections;
    eng::ScopedConnection _newPointConnection;
    bool _started = false;
    bool _projectileCooling = false;
    eng::Tween _projectileCooldownCall;
    eng::Tween _dashTweener, _dashCooldownCall;
    bool _dashResting = false;
    eng::Tween _jumpSequence;
    eng::Tween _jumpCooldownCall;
    bool _jumpResting = false;
    bool _aiming = false, _aimResting = false;
    eng::Tween _aimCall;
    eng::Ref<eng::LineRenderer> _aimPreview;
    eng::Ref<eng::TrailRenderer> _trail;
    bool _hadTarget = false;  // the target was set: its destruction is noticed
};

}  // namespace menagerie
