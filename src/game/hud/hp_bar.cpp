/*
 * Each bar finds its EntityDamageable among its parents in Awake, connects to the health event in
 * Start and from then on moves only when that event fires. The slider bar animates first and
 * decides its visibility when the slide ends. The ring converts the life ratio to a fill and runs
 * two arcs to the same target, one delayed. The wild monster's ring adds colour and removal on the
 * monster's events, and settles on the navigation mesh in LateUpdate.
 */
#include "game/hud/hp_bar.h"

#include "core/log.h"
#include "game/monster/entity_damageable.h"
#include "game/world/monster_behaviour.h"
#include "nav/nav_system.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "tween/visual_tweens.h"
#include "ui/image.h"
#include "ui/slider.h"

namespace menagerie {

// --- Slider bar ---------------------------------------------------------------------------

void HPBar::Awake() {
    OVBehaviour::Awake();
    _slider.Reset(GetComponentInChildren<eng::Slider>(true));
    _entityOwner.Reset(GetComponentInParent<EntityDamageable>(true));
    if (!_slider || !_entityOwner) {
        eng::Log::Warning("HPBar : " + gameObject().name() + (_slider ? " has no entity above it" : " has no slider"));
        return;
    }
    _slider->SetMaxValue(_entityOwner->maxHealth);
    // Starts full and silent, so listeners of the slider are not told of a change that is only
    // setup.
    _slider->SetValueWithoutNotify(_entityOwner->maxHealth);
}

void HPBar::Start() {
    if (_slider && _entityOwner)
        _healthConnection = _entityOwner->onEntityHealthChange.Connect([this] { UpdateHPBar(); });
    // Hidden only after connecting; the health event still reaches the inactive bar, and
    // _ShowIfHurt can bring it back.
    gameObject().SetActive(false);
}

void HPBar::OnDestroy() {
    OVBehaviour::OnDestroy();
    _healthConnection.Disconnect();
    _tween.Kill();
}

void HPBar::UpdateHPBar() {
    if (!_slider || !_entityOwner) return;
    _tween.Kill(true);
    // The avatar's and a boss's maximum can grow; the bar keeps measuring against it.
    _slider->SetMaxValue(_entityOwner->maxHealth);
    _tween = eng::DOValue(*_slider, _entityOwner->currentHealthPoint(), kTweenDuration)
                 .SetEase(eng::Ease::Linear)
                 .OnComplete([this] { _ShowIfHurt(); });
}

void HPBar::_ShowIfHurt() {
    const float v = _slider->value();
    // Both bounds are strict. With a maximum of 100, a value of 60 shows the bar, while 0 and 100
    // hide it.
    gameObject().SetActive(v > 0.0f && v < _slider->maxValue());
}

// --- Ring ---------------------------------------------------------------------------------

void CircleHPBar::Awake() {
    OVBehaviour::Awake();
    _entityOwner.Reset(GetComponentInParent<EntityDamageable>(true));
    if (_imageLife) _imageLife->SetFillAmount(maxFill);
    if (_imageLifeDelayed) {
        _imageLifeDelayed->SetFillAmount(maxFill);
        _imageLifeDelayed->gameObject().SetActive(_enableDelayedLifeBar);
    }
}

void CircleHPBar::Start() {
    if (_entityOwner) _healthConnection = _entityOwner->onEntityHealthChange.Connect([this] { UpdateHPBar(); });
}

void CircleHPBar::OnDestroy() {
    OVBehaviour::OnDestroy();
    _healthConnection.Disconnect();
    // The tweens write to these images, so they must not outlive the ring.
    if (_imageLife) eng::DOKill(*_imageLife);
    if (_imageLifeDelayed) eng::DOKill(*_imageLifeDelayed);
}

float CircleHPBar::TargetFill() const {
    const float ratio = _entityOwner ? _entityOwner->GetLifeRatio() : 1.0f;
    // Maps the ratio linearly between the two fills. With the defaults, half health gives 0.05 +
    // 0.5 * 0.4 = 0.25; with no owner the ratio is 1 and the ring stays at maxFill.
    return minFill + ratio * (maxFill - minFill);
}

void CircleHPBar::UpdateHPBar() {
    const float target = TargetFill();
    if (_imageLife) {
        eng::DOKill(*_imageLife);
        eng::DOFillAmount(*_imageLife, target, kTweenDuration).SetEase(eng::Ease::OutQuint);
    }
    if (_imageLifeDelayed) {
        // A second hit during the lag restarts it from where the trailing arc stands.
        eng::DOKill(*_imageLifeDelayed);
        // At the default delay the trailing arc sets off just as the front arc's 0.2 s end, and
        // arrives at 0.4 s.
        eng::DOFillAmount(*_imageLifeDelayed, target, kTweenDuration).SetDelay(_delay).SetEase(eng::Ease::OutQuint);
    }
}

void CircleHPBar::SetBackgroundColor(const eng::color& c) {
    for (eng::Image* image :
         {_imageBackground.get(), _imageBackgroundFillerLeft.get(), _imageBackgroundFillerRight.get()})
        if (image) image->SetColor(c);
}

// --- Ring of a wild monster ---------------------------------------------------------------

void CircleHPBar_Monster::Awake() {
    CircleHPBar::Awake();
    // Casts the owner found by the base Awake, which therefore has to run first.
    _monster.Reset(dynamic_cast<MonsterBehaviour*>(_entityOwner.get()));
    if (!_monster) {
        const eng::Transform* parent = transform().parent();
        eng::Log::Warning("CircleHPBar_Monster : Cant find monster script in " +
                          (parent ? parent->gameObject().name() : std::string()));
        gameObject().SetActive(false);
        return;
    }
    _wildConnection = _monster->onWildStateChange.Connect([this](bool) { _ApplyWildState(); });
    _deathConnection = _monster->onDeath.Connect([this] { SetBackgroundColor(kStunnedColor); });
    _oldPos = transform().position();
    _groundRotation = transform().localRotation();  // as if its monster faced north
}

void CircleHPBar_Monster::Start() {
    CircleHPBar::Start();
    // The event reports only changes, so a monster that is already caught when the ring starts has
    // to be checked here.
    _ApplyWildState();
}

void CircleHPBar_Monster::_ApplyWildState() {
    if (_monster && !_monster->isWild()) scene().Destroy(gameObject());
}

void CircleHPBar_Monster::LateUpdate() {
    // Restored every frame, before the distance test, because a monster turning on the spot
    // rotates its child ring without moving it.
    transform().SetRotation(_groundRotation);
    const eng::vec3 position = transform().position();
    const eng::vec3 moved = position - _oldPos;
    // Compares squares: a move of 0.01 gives 0.0001, below 0.000225, and is skipped. _oldPos is
    // left alone then, so slow drift adds up until it passes the limit.
    if (glm::dot(moved, moved) < kSnapDistance * kSnapDistance) return;
    const eng::NavHit hit = scene().GetSystem<eng::NavSystem>().SamplePosition(position, kGroundSearch);
    if (hit.found) {
        // Only the height comes from the mesh, raised slightly; x and z stay under the monster
        // even if the nearest mesh point lies to the side.
        transform().SetPosition({position.x, hit.position.y + kAboveGround, position.z});
        _navMeshMissing = false;
    } else if (!_navMeshMissing) {
        eng::Log::Warning("Cant find Navmesh");
        _navMeshMissing = true;
    }
    // Read again after the snap, so the height correction is not taken for movement next frame.
    // After a failed search it also holds off another one until the ring moves.
    _oldPos = transform().position();
}

}  // namespace menagerie
