/*
 * Runs a boss's fight as a loop and its defeat as a timed sequence. A change of target calls
 * StartAttackAction, which waits delayBetweenTwoPatterns and then lets SelectNextPattern play one
 * pattern; that pattern's end event calls StartAttackAction again. The attack's hit comes back
 * through HitTarget to the pattern at _currentPatternIndex. Die stops the loop and starts the spin
 * and jump, and FinishDefeat then pays the rewards and destroys the boss.
 */
#include "game/boss/boss_monster.h"

#include <fmt/format.h>

#include "anim/animator.h"
#include "core/log.h"
#include "core/random.h"
#include "game/boss/boss_beaten_panel.h"
#include "game/boss/boss_pattern.h"
#include "game/core/currency_manager.h"
#include "game/core/data_manager.h"
#include "game/core/game.h"
#include "game/world/player.h"
#include "game/world/player_movement.h"
#include "nav/nav_mesh_agent.h"
#include "scene/scene.h"
#include "scene/transform.h"

namespace menagerie {

namespace {

constexpr float kDefeatSpinDegrees = 1260.0f;  // three and a half turns about the body's x axis
constexpr float kDefeatTime = 1.0f;            // [Units: s]
constexpr float kDefeatJumpBack = 2.0f;        // [Units: wu] backwards, and as high
constexpr float kPoofScale = 3.0f;

}  // namespace

// A bossID of "wolf" gives the key "BOSS_BEATEN_wolf".
std::string BossMonster::BeatenKey(std::string_view bossID) {
    std::string key = BOSS_BEATEN;
    key.append(bossID);
    return key;
}

// An empty id never counts as beaten; otherwise bosses without an id would share the bare prefix
// as their key.
bool BossMonster::IsBeaten(std::string_view bossID) {
    return !bossID.empty() && DATAMANAGER && DATAMANAGER->GetBool(BeatenKey(bossID), false);
}

void BossMonster::Awake() {
    MonsterBehaviour::Awake();
    // A boss beaten in an earlier run stays beaten (the barrier removes the bosses it guards).
    if (IsBeaten(bossID)) {
        // The early return leaves _patterns empty and the target connection unmade, so a change of
        // target starts no attack here.
        gameObject().SetActive(false);
        scene().Destroy(gameObject());
        return;
    }
    if (!_circleHpBar)
        if (eng::Transform* bar = transform().Find("CircleHPBar")) _circleHpBar.Reset(&bar->gameObject());
    _patterns.clear();
    for (BossPattern* p : gameObject().GetComponentsInChildren<BossPattern>(true)) _patterns.emplace_back(p);
    _targetConnection = onChangeTarget.Connect([this](EntityDamageable*) { StartAttackAction(); });
}

// Die takes the movement lock and FinishDefeat releases it, so only a defeat whose sequence is
// still active has a lock to give back here.
void BossMonster::OnDestroy() {
    // A defeat cut short (the boss removed mid-spin) must not leave the avatar held still.
    if (_defeated && _defeatSequence.IsActive() && PLAYER && PLAYER->playerMovement)
        PLAYER->playerMovement->LockMovement(false);
    _endPatternConnection.Disconnect();
    _targetConnection.Disconnect();
    // The sequence's completion captures this, so it must not outlive the component.
    _defeatSequence.Kill();
    if (entityBody) eng::DOKill(entityBody->transform());
    MonsterBehaviour::OnDestroy();
}

void BossMonster::EnableAnimation(bool isEnabled) {
    if (eng::Animator* a = animator()) a->SetEnabled(isEnabled);
}

void BossMonster::StartAttackAnimation() {
    // Without an animator there is no clip to reach the hit frame: strike at once.
    if (eng::Animator* a = animator())
        a->SetTrigger(ATTACK);
    else
        HitTarget();
}

void BossMonster::StartAttackAction() {
    // The index is -1 until a first pattern is picked, so before that there is no end event to
    // drop. After a target change in mid-pattern, that pattern's later end would otherwise
    // schedule one more selection.
    if (_currentPatternIndex != -1) _endPatternConnection.Disconnect();
    // Without a target nothing is scheduled, and the loop rests until this method is called again,
    // as it is on the next target change.
    if (!currentTarget() || isDead()) return;
    // A preview may have switched the agent off and stopped the turning; both come back for the
    // pause.
    if (eng::NavMeshAgent* a = agent()) a->SetEnabled(true);
    canLookAtTarget = true;
    _nextPatternCall = InvokeCallback(delayBetweenTwoPatterns, [this] { SelectNextPattern(); });
}

void BossMonster::SelectNextPattern() {
    _nextPatternCall = {};
    std::erase_if(_patterns, [](const eng::Ref<BossPattern>& p) { return !p; });
    if (_patterns.empty() || isDead()) return;
    const int count = static_cast<int>(_patterns.size());
    // In order, three patterns give 0, 1, 2, and then 3 wraps to 0. The initial -1 makes the first
    // pick 0.
    int index = _currentPatternIndex + 1;
    if (nextPatternIsRandom)
        index = eng::Random::Range(0, count);
    else if (index >= count)
        index = 0;
    _currentPatternIndex = index;
    BossPattern* pattern = _patterns[index].get();
    // Connected before PlayPattern because a pattern without a marker attacks at once, and on a
    // boss without an animator it can end inside that very call.
    _endPatternConnection = pattern->onEndPattern.Connect([this] { StartAttackAction(); });
    pattern->PlayPattern();
}

void BossMonster::HitTarget() {
    if (isDead()) return;
    const int count = static_cast<int>(_patterns.size());
    if (_currentPatternIndex < 0 || _currentPatternIndex >= count || !_patterns[_currentPatternIndex]) {
        eng::Log::Error(fmt::format("_currentPatternIndex is invalid : {}", _currentPatternIndex));
        return;
    }
    _patterns[_currentPatternIndex]->StartAnimationAttack();
}

// Does not call the base: the death events wait for FinishDefeat, once the sequence completes. The
// _defeated flag turns repeated calls during the spin into no-ops, so the rewards are not paid
// twice.
void BossMonster::Die() {
    if (_defeated) return;
    _defeated = true;
    StopRoutine(_nextPatternCall);
    _nextPatternCall = {};
    _endPatternConnection.Disconnect();
    // The patterns listen to this and cancel their waits, markers and damage. _defeated is already
    // true, so their BossCanAttack fails from here on.
    onBossDefeated();
    if (PLAYER && PLAYER->playerMovement) PLAYER->playerMovement->LockMovement(true);
    if (_circleHpBar) _circleHpBar->SetActive(false);
    EnableAnimation(false);
    // The jump back is a tween of the boss's own position: the agent must not walk it meanwhile.
    if (eng::NavMeshAgent* a = agent()) a->SetEnabled(false);

    eng::Transform& t = transform();
    // Spin and jump are joined, so they run side by side for kDefeatTime. Without an entityBody
    // only the jump plays, and the defeat still completes.
    _defeatSequence = eng::MakeSequence(&scene());
    if (entityBody)
        _defeatSequence.Join(eng::DOLocalRotate(entityBody->transform(), {kDefeatSpinDegrees, 0.0f, 0.0f}, kDefeatTime,
                                                eng::RotateMode::LocalAxisAdd)
                                 .SetEase(eng::Ease::OutSine));
    // A boss at the origin facing +z lands at z = -2 after a single hop 2 units high.
    _defeatSequence.Join(eng::DOJump(t, t.position() - t.forward() * kDefeatJumpBack, kDefeatJumpBack, 1, kDefeatTime)
                             .SetEase(eng::Ease::Linear));
    _defeatSequence.SetTarget(eng::TweenTarget(t));
    _defeatSequence.OnComplete([this] { FinishDefeat(); });
}

void BossMonster::FinishDefeat() {
    if (PLAYER && PLAYER->playerMovement) PLAYER->playerMovement->LockMovement(false);
    onDeath();
    onAnyEntityDeath(this);
    if (poofVFXPrefab) {
        const eng::vec3 where = entityBody ? entityBody->transform().position() : transform().position();
        eng::Transform* parent = GAME ? &GAME->transform() : nullptr;
        if (eng::GameObject* puff = poofVFXPrefab.Instantiate(scene(), where, eng::quat(1, 0, 0, 0), parent))
            puff->transform().SetLocalScale(puff->transform().localScale() * kPoofScale);
    }
    // Stored before the payout, so a boss that guards no zone never pays twice.
    if (!unlockZone && !bossID.empty() && DATAMANAGER) DATAMANAGER->SetBool(BeatenKey(bossID), true);
    if (!unlockZone && bossID.empty())
        eng::Log::Warning(gameObject().name() +
                          " : guards no zone and has no bossID, so nothing keeps it beaten: it comes back next time");
    scene().Destroy(gameObject());
    if (PLAYER) PLAYER->AddMaximumHealth(kMaxHealthReward);
    if (CurrencyManager::Instance)
        CurrencyManager::Instance->AddCurrency(CurrencyManager::CurrencyType::Key, kKeyReward);
    // The boss is being destroyed, so the wait is started on GAME and the lambda captures the
    // scene instead of this.
    if (!unlockZone && GAME) GAME->InvokeCallback(kPanelDelay, [s = &scene()] { BossBeatenPanel::ShowInGame(*s); });
}

}  // namespace menagerie
