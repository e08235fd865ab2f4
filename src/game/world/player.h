// The avatar: a physics body the joystick drives (PlayerMovement), a damageable entity whose
// maximum health grows and is saved, and the head of the chain of followers walking its trail.
#pragma once
#include <deque>
#include <string>
#include <vector>

#include "core/event.h"
#include "core/math.h"
#include "game/monster/entity_damageable.h"
#include "scene/object.h"

namespace eng {
class Animator;
class Collider;
class Rigidbody;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class MonsterBehaviour;
class PlayerMovement;

struct MonsterToTP {
    eng::Ref<MonsterBehaviour> monster;
    eng::vec3 worldPosBeforeTp{0.0f};
};

class Player : public EntityDamageable {
public:
    static constexpr const char* PLAYER_MAX_HP = "PlayerMaxHP";
    static const int DIE;
    static const int RESET;
    static constexpr float kMinTrailStep = 0.01f;  // a trail point needs the avatar this far on [Units: wu]

    std::vector<eng::Ref<MonsterBehaviour>> monsters;  // the followers, in joining order
    int spaceBetweenMonster = 4;                       // trail points between two followers [Limit: >= 1]
    int maxCapacity = 0;                               // most trail points kept
    std::deque<eng::vec3> previousPositions;           // the trail, newest first
    bool isMoving = false;                             // written by PlayerMovement every physics step
    int index = 0;                                     // trail index the next follower gets
    eng::Ref<PlayerMovement> playerMovement;
    // Where the avatar stands on the grid; respawn and entering the grid put it there.
    eng::Ref<eng::GameObject> playerPoint;
    eng::Event<MonsterBehaviour*> onAddMonsterToFollow;
    eng::Event<float> onAddMaxHealth;
    eng::Event<> onNewPoint;

    // The follower chain from the monsters on the team grid (the Go button calls it).
    void MonstersStartToFollowPlayer();
    void AddMonsterToFollowPlayer(MonsterBehaviour* monster);
    void RemoveMonsterFromFollowers(MonsterBehaviour* monster);
    bool GetIfMonsterIsWithPlayer(const MonsterBehaviour* monster) const;
    bool isFighting() const;
    // While the go button shows: the player is on the grid, not exploring.
    bool isInGrid() const;
    void SetPosition(const eng::vec3& newPos);
    // Runs the grid entry that every run makes shortly after its start, if it is still to come, so
    // that a placement made now (a warp) is not undone by it a few frames later.
    void FinishStartNow();
    void ResetPlayer();
    void AddMaximumHealth(float nbHealhToAdd);
    // The point a follower with that trail index walks to, if the trail reaches it.
    const eng::vec3* TrailPoint(int trailIndex) const;

    void Die() override;
    void Awake() override;
    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;

private:
    friend void RegisterWorldTypes(eng::TypeRegistry&);
    void LoadMaxHealth();
    void EnterGridAfterStart();

    std::vector<MonsterToTP> _listMonstersToTP;
    eng::RoutineId _startEntry{};
    bool _startEntryPending = false;
    eng::Animator* _animator = nullptr;
    eng::Rigidbody* _rigidbody = nullptr;
};

// True for any collider of the avatar, its trigger volumes included.
bool IsAvatarCollider(const eng::Collider& other);
// True for the avatar's own (non-trigger) collider.
bool IsAvatarBody(const eng::Collider& other);

}  // namespace menagerie
