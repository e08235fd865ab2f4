/*
 * Runs a monster in the world on both sides of a capture. While wild it roams, collects targets
 * through its trigger sphere, chases one and attacks; at zero health it lies stunned until the
 * player touches it or the despawn delay hides it. A capture turns it into an ally, which trails
 * the player and fires at wild monsters and resource nodes. Target changes go through
 * SetCurrentTarget, whose event picks the roaming or the chasing routine. Shots pass through the
 * animator: a trigger starts the clip, the clip's event fires the skill, and a cooldown asks for
 * the next one.
 */
#include "game/world/monster_behaviour.h"
#include "game/world/merge_grid_object_monster.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "anim/animator.h"
#include "core/log.h"
#include "core/random.h"
#include "core/time.h"
#include "game/core/game.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_object.h"
#include "game/merge/merge_grid_slot.h"
#include "game/monster/hit_drops.h"
#include "game/world/go_button.h"
#include "game/world/monster_skill.h"
#include "game/world/player.h"
#include "game/world/return_to_grid_trigger.h"
#include "nav/nav_mesh_agent.h"
#include "nav/nav_system.h"
#include "physics/collider.h"
#include "physics/collision.h"
#include "physics/layers.h"
#include "physics/rigidbody.h"
#include "renderdata/line_renderer.h"
#include "renderdata/particle_system.h"
#include "renderdata/trail_renderer.h"
#include "scene/transform.h"
#include "tween/tween.h"

namespace menagerie {

// Hashed once, because Update sets two of these parameters every frame.
const int MonsterBehaviour::WALK = eng::Animator::StringToHash("walk");
const int MonsterBehaviour::RUN = eng::Animator::StringToHash("run");
const int MonsterBehaviour::ATTACK = eng::Animator::StringToHash("attack");
const int MonsterBehaviour::STUNNED = eng::Animator::StringToHash("stunned");
const int MonsterBehaviour::CAPTURED = eng::Animator::StringToHash("captured");

namespace {

constexpr float kFollowEase = 0.2f;         // of the way to the trail point per physics step
constexpr float kFollowTurnDegrees = 5.0f;  // most a follower turns per physics step
constexpr float kLookAtTime = 0.1f;         // seconds to face a new target direction
constexpr float kContactReach = 0.6f;       // centre distance at which a chaser touches [Units: wu]
constexpr float kMeshSnap = 1.0f;           // how far a chasing step may be moved onto the mesh [Units: wu]

// Distance on the ground plane, height left out: from (0, 0, 0) to (3, 7, 4) it is 5. Roaming,
// chasing and following use it so that a slope or a pivot at another height doesn't count as
// distance.
float Flat(const eng::vec3& a, const eng::vec3& b) { return glm::length(eng::vec2(a.x - b.x, a.z - b.z)); }

}  // namespace

const char* ToString(MonsterState state) {
    switch (state) {
        case MonsterState::Wild: return "Wild";
        case MonsterState::Ally: return "Ally";
        case MonsterState::Boss: return "Boss";
        case MonsterState::Capturable: return "Capturable";
    }
    return "Wild";
}

// The team comes first, then the inventory. FollowerOnly needs both grids to be missing; one that
// exists but is full doesn't count as missing, so a full team grid with no inventory grid gives
// Refused.
CaptureDestination ChooseCaptureDestination(MergeGrid* teamGrid, MergeGrid* inventoryGrid) {
    if (!teamGrid && !inventoryGrid) return CaptureDestination::FollowerOnly;
    if (teamGrid && teamGrid->HasFreeSpace()) return CaptureDestination::TeamGrid;
    if (inventoryGrid && inventoryGrid->HasFreeSpace()) return CaptureDestination::InventoryGrid;
    return CaptureDestination::Refused;
}

// --- Set-up --------------------------------------------------------------------------------

void MonsterBehaviour::Awake() {
    EntityDamageable::Awake();
    _agent = GetComponent<eng::NavMeshAgent>();
    // Only a wild monster takes its own speed here; an ally's agent keeps the speed it was set up
    // with. ForceStartWildMonster sets it again for a monster that turns wild later.
    if (_agent && _isWild) _agent->speed = speed;
    _colliderRange = nullptr;
    // On the monster or a child of its own (a sight layer).
    for (eng::SphereCollider* s : gameObject().GetComponentsInChildren<eng::SphereCollider>(true))
        if (s->isTrigger && !_colliderRange) _colliderRange = s;
    // The trigger sphere is the monster's sight: its enter and exit events fill and empty
    // _targetsInSight, so sightRange decides how far away a target is noticed.
    if (_colliderRange) _colliderRange->radius = sightRange;
    _mergeGridObject.Reset(GetComponentInParent<MergeGridObject>(true));
    _animator = GetComponentInChildren<eng::Animator>(true);
    if (!skill) skill.Reset(GetComponentInChildren<MonsterSkillBase>(true));
    // The ribbon of dashes and jumps, off until one starts; the aim line, hidden until an aim.
    _trail.Reset(GetComponentInChildren<eng::TrailRenderer>(true));
    if (_trail) _trail->emitting = false;
    _aimPreview.Reset(GetComponentInChildren<eng::LineRenderer>(true));
    if (_aimPreview) {
        _aimPreview->useWorldSpace = true;
        _aimPreview->SetPositionCount(2);
        _aimPreview->SetPosition(0, ProjectileSpawnPosition());
        _aimPreview->SetEnabled(false);
    }
    InitHandler();
    _connections += onChangeTarget.Connect([this](EntityDamageable* t) { OnTargetChanged(t); });
    // Die stops the agent, and this releases it when the monster changes sides. It works only
    // while the agent is still on the mesh, so CatchMonster has to call SetIsWild before it
    // disables the agent.
    _connections += onWildStateChange.Connect([this](bool) {
        if (_agent && _agent->isOnNavMesh()) _agent->SetIsStopped(false);
    });
    _connections += ReturnToGridTrigger::onReturnToGrid.Connect([this] { ReturnToGrid(); });
}

void MonsterBehaviour::InitHandler() {
    if (_hasInitHandlers) return;
    // Set before the work, so the set-up runs once even when it fails; a missing base-stat asset
    // is reported a single time. Awake, StatHandler and stats all come through here, so whichever
    // is called first does the set-up.
    _hasInitHandlers = true;
    // A boss fights with its designer-set stats, never the rank-based ones.
    if (state() == MonsterState::Boss) {
        if (!_hasCustomizedStats)
            eng::Log::Warning(gameObject().name() + " : Doesnt have custom stat. Thats weird for a boss <.<");
        return;
    }
    _statHandler.owner = this;
    _statHandler.Set_MonsterTier(familyTier);
    SO_MergeFamily_Monster* f = dynamic_cast<SO_MergeFamily_Monster*>(SO_MergeDatas::GetFamily_Static(family, true));
    if (!f || !f->baseStat()) {
        eng::Log::Error(fmt::format("MonsterBehaviour : {} ({}) has no base-stat asset; its stats stay 0",
                                    gameObject().name(), ToString(family)));
        return;
    }
    _statHandler.Set_SoBaseStats(f->baseStat());
}

MonsterStatHandler& MonsterBehaviour::StatHandler() {
    InitHandler();
    return _statHandler;
}

// Customized stats win outright and skip the handler. Otherwise the handler is made ready first,
// so the result may be read before Awake has run.
const MonsterStats& MonsterBehaviour::stats() {
    if (_hasCustomizedStats) return _statsCustomized;
    InitHandler();
    return _statHandler.stats;
}

void MonsterBehaviour::Start() {
    _started = true;
    _spawnPos = transform().position();
    // The destination is copied when the player reports a new trail point, and FixedUpdate eases
    // towards that copy between reports. A monster that isn't following ignores the reports.
    if (PLAYER)
        _newPointConnection = PLAYER->onNewPoint.Connect([this] {
            if (!isFollowing || !PLAYER) return;
            if (const eng::vec3* p = PLAYER->TrailPoint(monsterIndex)) followDest = *p;
        });
    if (_isWild) {
        // Both switches are read once, here: turning canMove or canRoam on after Start doesn't
        // subscribe the monster to the start of exploration.
        if (canMove) _connections += GoButton::onStartExploration.Connect([this] { MoveMonster(); });
        if (canRoam) _connections += GoButton::onStartExploration.Connect([this] { RoamMonster(); });
    }
    // Target management.
    _connections += onAddPotentialTarget.Connect([this](EntityDamageable* t) {
        // A newcomer is taken only when there is no target, so a monster keeps to the one it has
        // even if another comes into sight closer by.
        if (!currentTarget() && IsValidTarget(t)) SetCurrentTarget(t);
    });
    // The one left behind is dropped for the nearest still in sight: otherwise an ally whose
    // node walked out of sight ignored a wild monster beside it until a new one came into sight.
    _connections += onRemovePotentialTarget.Connect([this](EntityDamageable* t) {
        if (t && t == currentTarget()) SetCurrentTarget(GetNearestTarget());
    });
    _connections += onDeath.Connect([this] { SetCurrentTarget(nullptr); });
    _connections += EntityDamageable::onAnyEntityDeath.Connect([this](EntityDamageable* e) {
        if (!gameObject().activeInHierarchy()) return;
        const auto it = std::find_if(_targetsInSight.begin(), _targetsInSight.end(),
                                     [&](const eng::Ref<EntityDamageable>& r) { return r.get() == e; });
        const bool wasInList = it != _targetsInSight.end();
        // Removed before the event goes out, so that a listener searching for the nearest target
        // no longer finds the dead one in the list.
        if (wasInList) _targetsInSight.erase(it);
        onRemovePotentialTarget(e);
        // Covers a monster that had no target while the list still held some. If the dead one was
        // the current target, the event above has already chosen the next.
        if (wasInList && !currentTarget() && !_targetsInSight.empty()) SetCurrentTarget(GetNearestTarget());
    });
    // A wild monster the designer placed in the world starts as a spawned one would.
    if (_isWild && !_statHandler.wasValueSetted_StatMult()) ForceStartWildMonster();
}

void MonsterBehaviour::OnEnable() {
    // The first enable comes before Start, when the spawn position isn't known yet, so roaming
    // isn't started from here until _started is set. Later enables restart the routine that
    // OnDisable forgot.
    if (_started && canRoam && !_roamCoroutine) RoamMonster();
}

void MonsterBehaviour::OnDisable() {
    // Routines stop with the component; forget their handles.
    _roamCoroutine = {};
    _moveCoroutine = {};
}

void MonsterBehaviour::OnDestroy() {
    _connections.Clear();
    _newPointConnection.Disconnect();
    // The delayed calls capture this object, so they must not outlive it. Dashes and jumps are
    // tweens on the transform and end with the DOKill below; the base class is torn down last.
    _projectileCooldownCall.Kill();
    _dashCooldownCall.Kill();
    _jumpCooldownCall.Kill();
    _aimCall.Kill();
    if (PLAYER) PLAYER->RemoveMonsterFromFollowers(this);
    eng::DOKill(transform());
    EntityDamageable::OnDestroy();
}

// Listeners hear of real changes only; setting the same value again is silent.
// ForceStartWildMonster writes the field directly and so raises no event.
void MonsterBehaviour::SetIsWild(bool value) {
    if (value == _isWild) return;
    _isWild = value;
    onWildStateChange(value);
}

// The side is checked before health, so an ally at zero health is still an Ally and can't become
// Capturable. For a wild monster, being dead means being stunned and open to capture.
MonsterState MonsterBehaviour::state() const {
    if (!_isWild) return MonsterState::Ally;
    return isDead() ? MonsterState::Capturable : MonsterState::Wild;
}

// The order matters: the side is set first because RoamMonster does nothing for an ally, and the
// handler is made ready before random stats are rolled on it.
void MonsterBehaviour::ForceStartWildMonster(const SO_WeightedDropRank* rankTable) {
    _isWild = true;
    if (_agent) {
        _agent->SetEnabled(true);
        _agent->speed = speed;
    }
    InitHandler();
    _statHandler.GenerateRandomStat_Wild(rankTable);
    if (canRoam) RoamMonster();
}

// --- Roaming and chasing ------------------------------------------------------------------

bool MonsterBehaviour::CanActInWorld() const {
    // The zone the monster lives in comes with the world; until then its own object decides.
    return _isWild && gameObject().activeInHierarchy();
}

// An old routine is stopped before a new one starts, so two never steer the same agent. For an
// ally or an inactive object this does nothing, which lets OnTargetChanged call it without
// checking the side.
void MonsterBehaviour::RoamMonster() {
    if (!CanActInWorld()) return;
    StopRoutine(_roamCoroutine);
    _roamCoroutine = StartRoutine(RoamRoutine());
}

// Takes a step, waits, and repeats until the monster is dead or no longer wild. A target only
// pauses the steps: the loop keeps running and roaming resumes on the first round without one.
eng::Routine MonsterBehaviour::RoamRoutine() {
    while (true) {
        if (_agent && _agent->enabled() && canRoam && !currentTarget()) {
            const eng::vec3 centre =
                roamingCenter_Optional ? roamingCenter_Optional->transform().position() : _spawnPos;
            const eng::vec3 position = transform().position();
            // Beyond the radius of a named centre the monster heads for a point near that centre
            // instead of stepping from where it stands, which brings it home after a chase.
            if (roamingCenter_Optional && Flat(position, centre) > roamingRadius) {
                const eng::vec3 s = eng::Random::InsideUnitSphere();
                const float r = eng::Random::Range(roamingMoveMin, roamingMoveMax);
                _agent->SetDestination({centre.x + s.x * r, centre.y, centre.z + s.y * r});
            } else {
                // Up to three random steps are tried, and the first that ends within the radius is
                // taken. With a radius of 5 and the monster 4 from the centre, a step of 3
                // straight outwards ends at 7 and is refused, while 3 inwards ends at 1 and is
                // taken. If all three fail it stays put until the next round.
                for (int attempt = 0; attempt < 3; ++attempt) {
                    // The sphere's x and y serve as the ground's x and z. The point lies inside
                    // the sphere, not on it, so a step can be shorter than roamingMoveMin: with r
                    // = 2 and (0.3, 0.4) it is 1 long.
                    const eng::vec3 s = eng::Random::InsideUnitSphere();
                    const float r = eng::Random::Range(roamingMoveMin, roamingMoveMax);
                    const eng::vec3 candidate(position.x + s.x * r, position.y, position.z + s.y * r);
                    if (Flat(candidate, centre) < roamingRadius) {
                        if (_agent->enabled()) _agent->SetDestination(candidate);
                        break;
                    }
                }
            }
        }
        // The random part keeps monsters that started together from stepping in unison. With a
        // rate of 3 and a random part of 2 the wait is between 3 and 5 seconds.
        co_await eng::WaitSeconds{roamingRate + eng::Random::Range(0.0f, roamingRateRandom)};
        if (isDead() || !_isWild) break;
    }
    _roamCoroutine = {};
}

void MonsterBehaviour::StopRoaming() {
    if (!canRoam) return;
    StopRoutine(_roamCoroutine);
    _roamCoroutine = {};
}

// Unlike RoamMonster this leaves a running routine alone, so repeated calls don't cut its wait
// short. It relies on the handle being emptied wherever the routine ends.
void MonsterBehaviour::RoamAgain() {
    if (canRoam && !_roamCoroutine) RoamMonster();
}

void MonsterBehaviour::MoveMonster() {
    if (!CanActInWorld()) return;
    StopRoutine(_moveCoroutine);
    _moveCoroutine = StartRoutine(MoveRoutine());
}

eng::Routine MonsterBehaviour::MoveRoutine() {
    while (true) {
        // An aiming monster holds still unless it may move while it aims.
        if (currentTarget() && _agent && _agent->enabled() && canMove && (!_aiming || canMoveWhileAiming)) {
            // The chase runs along the way the monster faces, not straight at the target;
            // FaceTarget turns it there frame by frame. A strafe offset is used for one step and
            // then cleared until the timer in Update rolls another.
            eng::vec3 direction = transform().forward();
            if (canStrafe) {
                direction += _currentStrafeOffset;
                _currentStrafeOffset = eng::vec3(0.0f);
            }
            // A step never goes past the target: the monster bumps into the avatar rather than
            // shoving it across the world.
            const eng::vec3 position = transform().position();
            // Distance left before contact, never negative. For a target 2 away it is 1.4, so a
            // maxMoveRange of 5 gives a step of 1.4 and a maxMoveRange of 1 gives a step of 1. At
            // 0.5 away it is 0 and adds no step.
            const float reach = std::max(0.0f, Flat(position, currentTarget()->transform().position()) - kContactReach);
            const eng::vec3 wanted = position + direction * std::min(maxMoveRange, reach);
            // Only ground the mesh holds: the edge of the world stops the chase without a fuss.
            const eng::NavHit onMesh = scene().GetSystem<eng::NavSystem>().SamplePosition(wanted, kMeshSnap);
            if (onMesh.found) _agent->SetDestination(onMesh.position);
        }
        co_await eng::WaitSeconds{delayUpdateDestination};
        if (isDead() || !_isWild) break;
    }
    _moveCoroutine = {};
}

// Starting a routine also restarts it, so a new target is acted on at once instead of after the
// rest of the old wait. The dead are left out: a stunned monster must not walk off when its target
// is cleared.
void MonsterBehaviour::OnTargetChanged(EntityDamageable* target) {
    if (isDead()) return;
    // While it has a target the monster faces it itself; otherwise it faces where it walks.
    if (_agent) _agent->updateRotation = target == nullptr;
    if (!target)
        RoamMonster();
    else
        MoveMonster();
}

void MonsterBehaviour::FaceTarget(float dt) {
    EntityDamageable* t = currentTarget();
    if (!t) return;
    eng::vec3 to = t->transform().position() - transform().position();
    to.y = 0.0f;
    if (glm::length(to) < 1e-4f) return;
    const eng::quat goal = eng::LookRotation(glm::normalize(to));
    // Turns by a share of the remaining angle: a frame of 0.02 s covers 0.2 of it. The cap at 1
    // keeps a frame longer than kLookAtTime from turning past the target.
    transform().SetRotation(glm::slerp(transform().rotation(), goal, std::min(1.0f, dt / kLookAtTime)));
}

void MonsterBehaviour::Update() {
    const float dt = eng::Time::deltaTime;
    // A target destroyed outright (not killed) leaves no death to hear of: take the next one.
    if (_hadTarget && !_currentTarget) {
        // _hadTarget tells a target that vanished from never having had one. Emptied references
        // are dropped first, then SetCurrentTarget resets the flag, so this runs once per loss.
        std::erase_if(_targetsInSight, [](const eng::Ref<EntityDamageable>& r) { return !r; });
        SetCurrentTarget(GetNearestTarget());
    }
    if (currentTarget() && !isDead()) {
        if (canLookAtTarget) FaceTarget(dt);
        if (canStrafe) {
            _currentStrafeTimer += dt;
            if (_currentStrafeTimer >= strafeRate) {
                _currentStrafeTimer = 0.0f;
                _currentStrafeOffset = eng::vec3(1.0f, 0.0f, 0.0f) * eng::Random::Range(-1.0f, 1.0f) * strafeMultiplier;
            }
        }
        ManageAttacks();
    }
    if (_aiming && currentTarget()) UpdateAimLine();
    if (_animator) {
        const bool walking = _agent && _agent->enabled() && glm::length(_agent->velocity()) > 0.1f;
        // A follower is moved through its transform, so the agent's velocity says nothing about
        // it; the distance still to go to the trail point stands in. The 0.05 margin stops the
        // walk once the easing has all but arrived.
        _animator->SetBool(WALK, walking || (isFollowing && Flat(followDest, transform().position()) > 0.05f));
        _animator->SetBool(RUN, walking && currentTarget() != nullptr);
    }
}

// --- Targets ------------------------------------------------------------------------------

EntityDamageable* MonsterBehaviour::DamageableOf(eng::Collider& other) {
    // The collider's own object is tried first, then the body it belongs to, so a hit on a child
    // collider still finds the creature.
    if (auto* e = other.GetComponent<EntityDamageable>()) return e;
    if (eng::Rigidbody* body = other.attachedRigidbody()) return body->GetComponent<EntityDamageable>();
    return nullptr;
}

// Who may be attacked depends on the side: wild monsters go for the player alone, allies for wild
// monsters and resource nodes. The monster cast comes before the node check, so another ally is
// refused there.
bool MonsterBehaviour::IsValidTarget(EntityDamageable* target) const {
    if (!target || target->isDead() || target == this) return false;
    if (_isWild) return target->isPlayer;
    if (auto* m = dynamic_cast<MonsterBehaviour*>(target)) return m->isWild();
    return target->isResourceNode;
}

// Validity is checked again here because it can change while a target stays in sight: a wild
// monster may be stunned or captured after it entered the list. Returns null when nothing valid is
// left.
EntityDamageable* MonsterBehaviour::GetNearestTarget() const {
    EntityDamageable* best = nullptr;
    float bestDistance = 0.0f;
    for (const eng::Ref<EntityDamageable>& r : _targetsInSight) {
        EntityDamageable* t = r.get();
        if (!IsValidTarget(t)) continue;
        const float d = glm::length(t->transform().position() - transform().position());
        if (!best || d < bestDistance) {
            best = t;
            bestDistance = d;
        }
    }
    return best;
}

// The event goes out even if the target is the same as before, so listeners must cope with
// repeats; OnTargetChanged then simply restarts its routine.
void MonsterBehaviour::SetCurrentTarget(EntityDamageable* target) {
    _currentTarget.Reset(target);
    _hadTarget = _currentTarget.get() != nullptr;
    onChangeTarget(_currentTarget.get());
}

// Raises no event, so neither roaming nor chasing is started by it. That is why the agent's own
// turning, which OnTargetChanged normally hands back, is restored here.
void MonsterBehaviour::ClearAllTargets() {
    _currentTarget.Reset(nullptr);
    _hadTarget = false;
    _targetsInSight.clear();
    if (_agent) _agent->updateRotation = true;
}

// Trigger colliders are ignored, otherwise one monster's sight sphere would count as a body inside
// another's. A creature with several colliders is listed once.
void MonsterBehaviour::OnTriggerEnter(eng::Collider& other) {
    if (other.isTrigger) return;
    EntityDamageable* e = DamageableOf(other);
    if (!e || !IsValidTarget(e)) return;
    for (const eng::Ref<EntityDamageable>& r : _targetsInSight)
        if (r.get() == e) return;
    _targetsInSight.emplace_back(e);
    onAddPotentialTarget(e);
}

void MonsterBehaviour::OnTriggerExit(eng::Collider& other) {
    if (other.isTrigger) return;
    EntityDamageable* e = DamageableOf(other);
    if (!e) return;
    // No validity check on the way out: a target that died or changed sides while in sight must
    // still leave the list. Emptied references go with it.
    std::erase_if(_targetsInSight, [&](const eng::Ref<EntityDamageable>& r) { return !r || r.get() == e; });
    onRemovePotentialTarget(e);
}

// --- Damage, stun, capture ----------------------------------------------------------------

void MonsterBehaviour::TakeDamage(EntityDamageable* damager, float damage, std::optional<eng::vec3> hitPosition) {
    // Every hit that lands may drop something, the stunning one too; a monster without a drop
    // table drops nothing.
    const bool lands = !isDead();
    // Whether the hit lands is read before this call, since the call itself may bring the monster
    // down.
    EntityDamageable::TakeDamage(damager, damage, hitPosition);
    if (HitDrops* drops = lands ? GetComponent<HitDrops>() : nullptr) drops->DropSomething();
}

void MonsterBehaviour::Die() {
    EntityDamageable::Die();
    if (!_isWild) return;
    if (stunVFX) stunVFX->Play();
    // CatchMonster doesn't turn these switches back on. An ally's shots don't depend on them, as
    // UseProjectile is called for allies without looking at canAutoShootProjectile.
    canMove = false;
    canStrafe = false;
    canJump = false;
    canDash = false;
    canAimPreview = false;
    canAutoShootProjectile = false;
    if (_aiming) {
        // The pending call has to go too, or EndAim would still announce a finished aim from a
        // stunned monster.
        _aimCall.Kill();
        _aiming = false;
        if (_aimPreview) _aimPreview->SetEnabled(false);
    }
    if (_agent && _agent->enabled() && _agent->isOnNavMesh()) _agent->SetIsStopped(true);
    StopRoutine(_moveCoroutine);
    _moveCoroutine = {};
    StopRoutine(_despawnCoroutine);
    _despawnCoroutine = StartRoutine(DespawnRoutine());
    if (_animator) {
        _animator->ResetTrigger(ATTACK);
        _animator->SetBool(STUNNED, true);
    }
}

// The time in which a stunned monster can be caught. CatchMonster stops this routine; the check
// after the wait also spares a monster that was healed meanwhile.
eng::Routine MonsterBehaviour::DespawnRoutine() {
    co_await eng::WaitSeconds{despawnDelay};
    if (isDead()) {
        Poof();
        gameObject().SetActive(false);
    }
}

void MonsterBehaviour::Poof() {
    if (!poofVFXPrefab) return;
    eng::Transform* parent = GAME ? &GAME->transform() : nullptr;
    if (eng::GameObject* puff = poofVFXPrefab.Instantiate(scene(), parent))
        puff->transform().SetPosition(transform().position() + eng::vec3(0.0f, 1.0f, 0.0f));
}

// Touching the player means two things for a wild monster: stunned, it is captured; otherwise it
// deals its contact damage. Allies do neither.
void MonsterBehaviour::OnCollisionEnter(const eng::Collision& collision) {
    if (!collision.gameObject || collision.gameObject->tag != "Player" || !_isWild) return;
    if (isDead()) {
        CatchMonster();
        return;
    }
    // A stunned monster never hurts, and a dead avatar takes nothing more.
    if (PLAYER && !PLAYER->isDead()) PLAYER->TakeDamage(this, damageOnContact());
}

void MonsterBehaviour::CatchMonster() {
    if (state() == MonsterState::Boss) return;  // a beaten boss vanishes; it is never captured
    MergeGrid* team = GAME ? GAME->mergeGridMonsterTeam.get() : nullptr;
    MergeGrid* inventory = captureInventoryGrid;
    // Decided before anything is changed, so a refused capture leaves the monster stunned, with
    // its despawn still running, and a later touch can try again.
    CaptureDestination where = ChooseCaptureDestination(team, inventory);
    if (where == CaptureDestination::Refused) return;
    // A monster that roamed without a grid object gets one now: on a grid, a monster is one.
    if (!_mergeGridObject && where != CaptureDestination::FollowerOnly) {
        eng::GameObject& holder = scene().CreateObject(gameObject().name() + " GridObject", transform().parent());
        holder.transform().SetPosition(transform().position());
        auto& object = holder.AddComponent<MergeGridObjectMergeable_Monster>();
        object.SetObjectVisual(&gameObject());
        object.UpdateMergeInfos();
        _mergeGridObject.Reset(&object);
    }
    // Listeners are told while the monster still counts as wild and stunned; the change of side
    // and the healing come after.
    onCatch(this);
    SetIsWild(false);
    gameObject().layer = eng::PhysicsLayers::NameToLayer("PlayerMonster");
    // Has to stop before the monster joins a grid or the followers, so that the despawn can't hide
    // it there.
    StopRoutine(_despawnCoroutine);
    _despawnCoroutine = {};
    StopRoutine(_roamCoroutine);
    _roamCoroutine = {};
    if (_agent) {
        _agent->radius = 0.5f;
        _agent->SetEnabled(false);
    }
    if (catchVFX) catchVFX->Play();
    if (confettiVFX) confettiVFX->Play();
    if (stunVFX) stunVFX->gameObject().SetActive(false);
    FullHeal();
    // The targets were chosen by a wild monster's rules, so the player may be among them; an ally
    // has to start with an empty list.
    ClearAllTargets();
    if (_animator) {
        _animator->SetBool(STUNNED, false);
        _animator->SetTrigger(CAPTURED);
    }
    // A team monster holds a cell and follows the player as well; one sent to the inventory only
    // gets a cell. Without grids it just follows.
    switch (where) {
        case CaptureDestination::TeamGrid:
            if (PLAYER) PLAYER->AddMonsterToFollowPlayer(this);
            isFollowing = true;
            if (MergeGridSlot* slot = team ? team->GetEmptyGridSlot(false) : nullptr)
                slot->SetGridObject(_mergeGridObject.get(), false, true);
            break;
        case CaptureDestination::InventoryGrid:
            if (MergeGridSlot* slot = inventory ? inventory->GetEmptyGridSlot(false) : nullptr)
                slot->SetGridObject(_mergeGridObject.get(), true, true);
            break;
        case CaptureDestination::FollowerOnly:
            if (PLAYER) PLAYER->AddMonsterToFollowPlayer(this);
            isFollowing = true;
            break;
        case CaptureDestination::Refused: break;
    }
}

// --- Shots --------------------------------------------------------------------------------

void MonsterBehaviour::ManageAttacks() {
    // Called every frame while there is a target. The attacks below keep their own running and
    // resting flags, so asking this often doesn't start them twice.
    if (!_isWild) {
        UseProjectile();
        return;
    }
    WildAttackDecisions();
}

void MonsterBehaviour::StartAttackAction() {
    if (!currentTarget()) SetCurrentTarget(GetNearestTarget());
    if (!currentTarget() || isDead() || (PLAYER && PLAYER->isInGrid())) return;
    if (!_isWild)
        UseProjectile();
    else
        WildAttackDecisions();
}

void MonsterBehaviour::WildAttackDecisions() {
    // A dash or a jump starts when none is under way and its rest is over, so a monster that
    // lost its target and found another dashes and jumps again.
    if (canDash && !_dashTweener.IsActive() && !_dashResting) Dash();
    if (canJump && !_jumpResting) Jump();
    if (canAutoShootProjectile) UseProjectile();
    if (canAimPreview) Aim();
}

void MonsterBehaviour::SetTrail(bool on) {
    if (!_trail) return;
    _trail->emitting = on;
}

// One dash along the current facing. The rest begins when the dash ends, so with a dashCooldown of
// 2 the next starts no sooner than kDashTime plus 2 seconds after this one did.
void MonsterBehaviour::Dash() {
    // A rest that ends while the monster's zone is hidden starts nothing there.
    if (_dashTweener.IsActive() || !gameObject().activeInHierarchy()) return;
    const eng::vec3 end = transform().position() + transform().forward() * dashRange;
    _dashTweener = eng::DOMove(transform(), end, kDashTime)
                       .SetEase(eng::Ease::InOutSine)
                       .OnStart([this] {
                           onStartDash(this);
                           SetTrail(true);
                       })
                       .OnComplete([this] {
                           onEndDash(this);
                           SetTrail(false);
                           _dashResting = true;
                           _dashCooldownCall.Kill();
                           _dashCooldownCall = eng::DelayedCall(
                                                   dashCooldown,
                                                   [this] {
                                                       _dashResting = false;
                                                       // If there is no target at this moment, nothing is
                                                       // started, but the rest is over, so
                                                       // WildAttackDecisions can dash as soon as one is
                                                       // found.
                                                       if (currentTarget() && canDash && !isDead()) Dash();
                                                   },
                                                   true, &scene())
                                                   .SetTarget(*this);
                       });
}

// Built like Dash: the move, then a rest counted from landing, then another jump if a target
// remains. Die clears canJump, which keeps the rest's end from starting a jump for a stunned wild
// monster.
void MonsterBehaviour::Jump() {
    if (isJumping() || !gameObject().activeInHierarchy()) return;
    const eng::vec3 end = transform().position() + transform().forward() * jumpRange;
    _jumpSequence = eng::DOJump(transform(), end, 1.0f, 1, jumpDuration)
                        .SetEase(eng::Ease::InOutSine)
                        .OnStart([this] {
                            onStartJump(this);
                            SetTrail(true);
                        })
                        .OnComplete([this] {
                            _jumpSequence = {};
                            onEndJump(this);
                            SetTrail(false);
                            _jumpResting = true;
                            _jumpCooldownCall.Kill();
                            _jumpCooldownCall = eng::DelayedCall(
                                                    jumpCooldown,
                                                    [this] {
                                                        _jumpResting = false;
                                                        if (currentTarget() && canJump) Jump();
                                                    },
                                                    true, &scene())
                                                    .SetTarget(*this);
                        });
}

void MonsterBehaviour::Aim() {
    // One aim at a time, then a rest; the calls of every frame in between change nothing.
    if (_aiming || _aimResting || !currentTarget() || isDead() || !gameObject().activeInHierarchy()) return;
    _aiming = true;
    // Sending the agent to where it already stands ends the walk in progress; MoveRoutine then
    // gives no new destination while _aiming is set.
    if (!canMoveWhileAiming && _agent && _agent->enabled() && _agent->isOnNavMesh())
        _agent->SetDestination(transform().position());
    if (_aimPreview) {
        _aimPreview->SetEnabled(true);
        UpdateAimLine();
    }
    _aimCall.Kill();
    _aimCall = eng::DelayedCall(
                   aimDuration, [this] { EndAim(); }, true, &scene())
                   .SetTarget(*this);
}

// Runs after aimDuration: the line goes off, listeners of onAimEnd act, and the rest begins. The
// target may have been lost during the aim, so onAimEnd doesn't promise that there is one.
void MonsterBehaviour::EndAim() {
    _aiming = false;
    if (_aimPreview) _aimPreview->SetEnabled(false);
    onAimEnd(this);
    // Restarts the chase at once; otherwise the monster would stand until its routine's current
    // wait ran out.
    if (!canMoveWhileAiming) MoveMonster();
    _aimResting = true;
    _aimCall = eng::DelayedCall(
                   aimCooldown,
                   [this] {
                       _aimResting = false;
                       if (currentTarget() && canAimPreview) Aim();
                   },
                   true, &scene())
                   .SetTarget(*this);
}

void MonsterBehaviour::UpdateAimLine() {
    EntityDamageable* t = currentTarget();
    if (!_aimPreview || !t) return;
    // Both ends at the height shots start from, so the line shows where a shot would fly.
    const eng::vec3 from = ProjectileSpawnPosition();
    const float lift = from.y - transform().position().y;
    _aimPreview->SetPosition(0, transform().position() + eng::vec3(0.0f, lift, 0.0f));
    _aimPreview->SetPosition(1, t->transform().position() + eng::vec3(0.0f, lift, 0.0f));
}

// Only asks for the attack clip; the skill is used when the clip raises its HitTarget event. The
// cooldown starts there too, so until then a repeated call just sets the trigger again.
void MonsterBehaviour::UseProjectile() {
    // A monster resting after its shot does not ask again: the cooldown call does, when it ends.
    if (_projectileCooling || isDead()) return;
    if (!currentTarget()) SetCurrentTarget(GetNearestTarget());
    if (!currentTarget()) return;
    if (_animator) _animator->SetTrigger(ATTACK);
}

eng::vec3 MonsterBehaviour::ProjectileSpawnPosition() const {
    return projectileSpawnPoint ? projectileSpawnPoint->transform().position() : transform().position();
}

// The return value says whether the event was handled here; names other than HitTarget are left to
// the caller.
bool MonsterBehaviour::OnAnimationEvent(std::string_view handler) {
    if (handler != "HitTarget") return false;
    HitTarget();
    return true;
}

// The target is read now rather than when the clip began, so the shot goes to whichever is
// current. If none is left, no skill is used and no rest begins.
void MonsterBehaviour::HitTarget() {
    EntityDamageable* target = currentTarget();
    if (!target) return;
    if (!skill)
        eng::Log::Error(fmt::format("{} skill is null", gameObject().name()));
    else
        skill->UseSkill(this, target, ProjectileSpawnPosition());
    // Chosen anew after each shot, so a monster moves on to whatever is nearest by now, or to no
    // target if nothing valid is in sight.
    SetCurrentTarget(GetNearestTarget());
    // The rest after the shot runs in real time, like every attack cooldown, so a paused game
    // does not stretch it; the trigger asked for during the clip is dropped with it.
    _projectileCooling = true;
    if (_animator) _animator->ResetTrigger(ATTACK);
    _projectileCooldownCall.Kill();
    _projectileCooldownCall = eng::DelayedCall(
        projectileCooldown,
        [this] {
            _projectileCooling = false;
            if (currentTarget() && (!_isWild || canAutoShootProjectile) && !isDead()) UseProjectile();
        },
        true, &scene());
}

// --- Following ----------------------------------------------------------------------------

void MonsterBehaviour::AddMonsterToPlayerList(int index) {
    if (_agent) _agent->SetEnabled(true);
    gameObject().layer = eng::PhysicsLayers::NameToLayer("PlayerMonster");
    // The index picks which trail point this monster follows, so it must match the player's list;
    // Start's listener and FixedUpdate both look the point up with it.
    monsterIndex = index;
    isFollowing = true;
}

void MonsterBehaviour::FixedUpdate() {
    if (!isFollowing || !PLAYER || !PLAYER->TrailPoint(monsterIndex)) return;
    eng::Transform& t = transform();
    // A fifth of the remaining way per step: a gap of 1 shrinks to 0.8, then 0.64. The follower
    // moves fast when far behind and settles softly.
    const eng::vec3 position = t.position() + (followDest - t.position()) * kFollowEase;
    t.SetPosition(position);
    // With a target, Update turns the monster towards it; turning along the trail as well would
    // make the two pull against each other.
    if (currentTarget()) return;
    eng::vec3 to = followDest - position;
    to.y = 0.0f;
    if (glm::length(to) < 1e-4f) return;
    const eng::quat goal = eng::LookRotation(glm::normalize(to));
    const eng::quat now = t.rotation();
    const float angle = glm::degrees(glm::angle(glm::normalize(glm::inverse(now) * goal)));
    // The share of the turn that equals at most 5 degrees: 20 degrees left gives 0.25, while 4
    // left gives 1 and finishes it. The comparison also keeps an angle of 0 out of the division.
    const float step = angle > kFollowTurnDegrees ? kFollowTurnDegrees / angle : 1.0f;
    t.SetRotation(glm::slerp(now, goal, step));
}

// Answers an event every monster hears, so wild ones drop out first. Running tweens are killed so
// that a dash or a jump can't carry the ally on after it has left the trail.
void MonsterBehaviour::ReturnToGrid() {
    if (_isWild) return;
    eng::DOKill(transform());
    isFollowing = false;
    if (PLAYER) PLAYER->RemoveMonsterFromFollowers(this);
}

void MonsterBehaviour::TeleportToGrid() {
    if (!isFollowing) return;
    // Cleared before the move, or FixedUpdate would pull the monster back towards its trail point.
    isFollowing = false;
    if (_agent) _agent->SetEnabled(false);
    // Played before the move, so the puff marks the place the monster leaves.
    Poof();
    // Home is the cell that holds the grid object, else the player's point, else where the monster
    // already stands.
    eng::vec3 home = transform().position();
    if (_mergeGridObject && _mergeGridObject->transform().parent())
        home = _mergeGridObject->transform().parent()->position();
    else if (PLAYER && PLAYER->playerPoint)
        home = PLAYER->playerPoint->transform().position();
    transform().SetPosition(home);
    transform().SetRotation(eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (_animator) _animator->SetBool(WALK, false);
    if (_agent) {
        // The agent was off during the jump so that it wouldn't steer the transform. Its
        // destination is then set to the new place, which replaces a path left from the world.
        _agent->SetEnabled(true);
        if (_agent->isOnNavMesh()) _agent->SetDestination(home);
    }
}

}  // namespace menagerie
