// A boss: a large wild monster that fights through a sequence of attack patterns (its
// BossPattern children) instead of the ordinary attacks. Beaten, it is never stunned or
// captured: it spins away, vanishes, and pays a Key and more maximum health for the avatar.
#pragma once
#include <string>
#include <vector>

#include "core/event.h"
#include "game/world/monster_behaviour.h"
#include "scene/object.h"
#include "tween/tween.h"

namespace eng {
class TypeRegistry;
}

namespace menagerie {

class BossPattern;

class BossMonster : public MonsterBehaviour {
public:
    static constexpr const char* BOSS_BEATEN = "BOSS_BEATEN_";  // + bossID: a boss guarding no zone was beaten
    static constexpr float kMaxHealthReward = 5.0f;
    static constexpr int kKeyReward = 1;
    static constexpr float kPanelDelay = 0.5f;  // [Units: s] game time

    float delayBetweenTwoPatterns = 1.0f;  // pause before each pattern [Units: s] [Limit: >= 0]
    bool nextPatternIsRandom = false;      // patterns at random (repeats allowed) rather than in order
    // Set by the barrier this boss guards; such a boss leaves the beaten panel to the barrier.
    bool unlockZone = false;
    // Stores the beaten flag of a boss that guards no zone, so it stays beaten; empty: never stored.
    std::string bossID;
    eng::Event<> onBossDefeated;  // when the defeat starts

    const std::vector<eng::Ref<BossPattern>>& patterns() const { return _patterns; }
    int currentPatternIndex() const { return _currentPatternIndex; }
    // True from the start of the defeat: the boss hurts nobody any more.
    bool isDefeated() const { return _defeated; }
    // Whether a boss with this id was beaten in an earlier run.
    static bool IsBeaten(std::string_view bossID);
    // The store key of that flag (before the store's suffix).
    static std::string BeatenKey(std::string_view bossID);

    MonsterState state() const override { return MonsterState::Boss; }
    void EnableAnimation(bool isEnabled);
    void StartAttackAnimation();

    void StartAttackAction() override;
    void HitTarget() override;
    void Die() override;

    void Awake() override;
    void OnDestroy() override;

protected:
    // Bosses never dash, jump or shoot on their own: their patterns do.
    void ManageAttacks() override {}

private:
    friend void RegisterBossTypes(eng::TypeRegistry&);
    friend struct BossTestAccess;  // tests give bosses their stats in code
    void SelectNextPattern();
    void FinishDefeat();

    std::vector<eng::Ref<BossPattern>> _patterns;
    eng::Ref<eng::GameObject> _circleHpBar;  // the ring health bar, hidden at the defeat
    int _currentPatternIndex = -1;
    bool _defeated = false;
    eng::ScopedConnection _endPatternConnection;
    eng::ScopedConnection _targetConnection;
    eng::RoutineId _nextPatternCall{};
    eng::Sequence _defeatSequence;
};

}  // namespace menagerie
