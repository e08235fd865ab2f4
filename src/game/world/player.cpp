/*
 * Runs the avatar's life from its entry on the grid to its death and return, and keeps the trail
 * its monsters walk. FixedUpdate puts new positions at the front of previousPositions, and each
 * follower holds an index into that trail, a larger one lying further back. The members index and
 * maxCapacity grow with the team, so that the trail is long enough for its last follower. Death
 * sends the followers home, then resets the avatar behind a black screen and enters the grid
 * again.
 */
#include "game/world/player.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "anim/animator.h"
#include "core/log.h"
#include "game/camera/cam.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/merge/merge_grid.h"
#include "game/merge/merge_grid_object.h"
#include "game/world/black_screen.h"
#include "game/world/go_button.h"
#include "game/world/monster_behaviour.h"
#include "game/world/player_movement.h"
#include "game/world/return_to_grid_trigger.h"
#include "nav/nav_mesh_agent.h"
#include "physics/collider.h"
#include "physics/rigidbody.h"
#include "scene/transform.h"

namespace menagerie {

const int Player::DIE = eng::Animator::StringToHash("Die");
const int Player::RESET = eng::Animator::StringToHash("Reset");

void Player::Awake() {
    EntityDamageable::Awake();
    SetPlayer(this);
    isPlayer = true;
    _rigidbody = GetComponent<eng::Rigidbody>();
    _animator = GetComponentInChildren<eng::Animator>(true);
    if (!playerMovement) playerMovement.Reset(GetComponent<PlayerMovement>());
    LoadMaxHealth();
}

// Without a stored value the configured maxHealth stays. The value read here is the whole maximum
// that AddMaximumHealth writes, not a bonus to add.
void Player::LoadMaxHealth() {
    if (!DATAMANAGER || !DATAMANAGER->HasKey(PLAYER_MAX_HP)) return;
    const float stored = DATAMANAGER->GetFloat(PLAYER_MAX_HP, maxHealth);
    // A save that lost its number must not leave the avatar dead or immortal.
    if (!std::isfinite(stored) || stored <= 0.0f) {
        eng::Log::Warning(fmt::format("Player : the stored {} ({}) is not a health above 0; keeping {}", PLAYER_MAX_HP,
                                      stored, maxHealth));
        return;
    }
    maxHealth = stored;
    Heal(stored);
}

void Player::Start() {
    // Every run starts on the grid.
    _startEntryPending = true;
    // The id is kept so that FinishStartNow can cancel the delayed call.
    _startEntry = InvokeCallback(0.1f, [this] { EnterGridAfterStart(); });
}

// Does the delayed entry at once. The pending call is stopped first, or the grid would be entered
// a second time; once the entry has run, this does nothing.
void Player::FinishStartNow() {
    if (!_startEntryPending) return;
    StopRoutine(_startEntry);
    EnterGridAfterStart();
}

void Player::EnterGridAfterStart() {
    _startEntryPending = false;
    if (ReturnToGridTrigger::Instance)
        ReturnToGridTrigger::Instance->EnterGrid();
    else
        ResetPlayer();
}

void Player::OnDestroy() {
    // Another avatar may have registered itself since, and its registration must survive this
    // one's destruction.
    if (PLAYER == this) SetPlayer(nullptr);
    EntityDamageable::OnDestroy();
}

// Records a point only while the avatar moves with followers, and only at least kMinTrailStep from
// the last one. Trail indices therefore measure distance walked rather than time.
void Player::FixedUpdate() {
    if (!isMoving || monsters.empty()) return;
    // Pressing against a wall is no movement: points piled on one spot would walk every
    // follower into the avatar.
    const eng::vec3 at = transform().position();
    if (!previousPositions.empty() && glm::length(at - previousPositions.front()) < kMinTrailStep) return;
    // The oldest point leaves before the new one enters, which holds the size at maxCapacity. The
    // empty check covers a capacity of 0, where there is nothing to pop.
    if (static_cast<int>(previousPositions.size()) >= maxCapacity && !previousPositions.empty())
        previousPositions.pop_back();
    previousPositions.push_front(at);
    // Raised after the push, so listeners already find the new point at index 0.
    onNewPoint();
}

// Index 0 is the newest point. Null means the trail is not that long yet, as after a reset. The
// pointer leads into the trail itself, so use it before the next point is recorded.
const eng::vec3* Player::TrailPoint(int trailIndex) const {
    if (trailIndex < 0 || trailIndex >= static_cast<int>(previousPositions.size())) return nullptr;
    return &previousPositions[static_cast<size_t>(trailIndex)];
}

// Rebuilds the followers and the trail from the team grid. With 3 monsters and a spacing of 5 they
// get indices 5, 10 and 15, and the trail holds up to 30 points. A grid object without a monster
// adds to the capacity but takes no index.
void Player::MonstersStartToFollowPlayer() {
    monsters.clear();
    previousPositions.clear();
    MergeGrid* team = GAME ? GAME->mergeGridMonsterTeam.get() : nullptr;
    const std::vector<MergeGridObject*> objects = team ? team->GetMergeGridObjects() : std::vector<MergeGridObject*>{};
    maxCapacity = static_cast<int>(objects.size()) * spaceBetweenMonster * 2;
    index = spaceBetweenMonster;
    for (MergeGridObject* o : objects) {
        MonsterBehaviour* m = o ? o->GetComponentInChildren<MonsterBehaviour>(true) : nullptr;
        if (!m) continue;
        m->AddMonsterToPlayerList(index);
        monsters.emplace_back(m);
        m->ClearAllTargets();
        index += spaceBetweenMonster;
        // Followers are carried along the trail, not walked by navigation.
        if (eng::NavMeshAgent* agent = m->agent()) agent->SetEnabled(false);
    }
    if (CAM) CAM->SetupVcamGame(false);
}

void Player::AddMonsterToFollowPlayer(MonsterBehaviour* monster) {
    if (!monster) return;
    maxCapacity += spaceBetweenMonster;
    // The trail must reach the newcomer's point, also when the team started empty.
    maxCapacity = std::max(maxCapacity, index + 1);
    // With a spacing of 5 and a team that started empty, index is 5 and the capacity has just
    // grown from 0 to 5. Index 5 needs six points, hence the raise to 6 above.
    monster->monsterIndex = index;
    monsters.emplace_back(monster);
    monster->isFollowing = true;
    index += spaceBetweenMonster;
    onAddMonsterToFollow(monster);
}

// Also drops references whose monster is gone. The others keep their indices, so the gap in the
// line stays and index does not go back.
void Player::RemoveMonsterFromFollowers(MonsterBehaviour* monster) {
    std::erase_if(monsters, [&](const eng::Ref<MonsterBehaviour>& m) { return !m || m.get() == monster; });
}

bool Player::GetIfMonsterIsWithPlayer(const MonsterBehaviour* monster) const {
    return std::any_of(monsters.begin(), monsters.end(),
                       [&](const eng::Ref<MonsterBehaviour>& m) { return m && m.get() == monster; });
}

bool Player::isFighting() const {
    return std::any_of(monsters.begin(), monsters.end(),
                       [](const eng::Ref<MonsterBehaviour>& m) { return m && m->currentTarget(); });
}

bool Player::isInGrid() const { return GoButton::Instance && GoButton::Instance->gameObject().activeInHierarchy(); }

// Followers move along with the avatar, and the old trail is dropped because it would lead them
// back to where the avatar came from.
void Player::SetPosition(const eng::vec3& newPos) {
    transform().SetPosition(newPos);
    previousPositions.clear();
    for (const eng::Ref<MonsterBehaviour>& m : monsters)
        if (m) m->transform().SetPosition(newPos);
}

void Player::ResetPlayer() {
    // Lifts the lock that Die sets.
    if (playerMovement) playerMovement->LockMovement(false);
    FullHeal();
    if (_animator) _animator->SetTrigger(RESET);
    if (playerPoint) transform().SetPosition(playerPoint->transform().position());
    transform().SetRotation(eng::quat(1.0f, 0.0f, 0.0f, 0.0f));
    if (_rigidbody) _rigidbody->SetVelocity(eng::vec3(0.0f));
    // The avatar has just jumped to its start point, so the points recorded before no longer join
    // up with its path.
    previousPositions.clear();
}

// Saves the new total: 100 plus 20 stores 120, and health rises by the 20 added rather than being
// filled up.
void Player::AddMaximumHealth(float nbHealhToAdd) {
    const float newMax = maxHealth + nbHealhToAdd;
    if (DATAMANAGER) DATAMANAGER->SetFloat(PLAYER_MAX_HP, newMax);
    maxHealth = newMax;
    Heal(nbHealhToAdd);
    onAddMaxHealth(nbHealhToAdd);
}

// Movement is locked and the followers go home at once; the reset waits a second so that the death
// can be seen.
void Player::Die() {
    EntityDamageable::Die();
    if (playerMovement) playerMovement->LockMovement(true);
    if (_animator) _animator->SetTrigger(DIE);
    // A copy: a follower going home leaves the list.
    const std::vector<eng::Ref<MonsterBehaviour>> followers = monsters;
    for (const eng::Ref<MonsterBehaviour>& m : followers)
        if (m) m->TeleportToGrid();
    InvokeCallback(
        1.0f,
        [this] {
            // Camera, avatar and follower list change together under the black screen. Without one
            // the same steps run directly, so the avatar still comes back.
            auto whileBlack = [this] {
                if (CAM) CAM->SetupVcamGame(true);
                ResetPlayer();
                monsters.clear();
                if (ReturnToGridTrigger::Instance) ReturnToGridTrigger::Instance->EnterGrid();
            };
            if (BlackScreen::Instance)
                BlackScreen::Instance->FadeBlackScreen(1.0f, whileBlack);
            else
                whileBlack();
        },
        true);
}

// The tag is read from the body's object when there is one, so a collider on a child of the avatar
// counts too.
bool IsAvatarCollider(const eng::Collider& other) {
    const eng::Rigidbody* body = other.attachedRigidbody();
    const eng::GameObject& g = body ? body->gameObject() : other.gameObject();
    return g.tag == "Player";
}

// Leaves out the avatar's own trigger volumes, so only its solid body counts.
bool IsAvatarBody(const eng::Collider& other) { return !other.isTrigger && IsAvatarCollider(other); }

}  // namespace menagerie
