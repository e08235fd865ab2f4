// Health bars floating with their entity: a straight slider bar that shows only while the entity
// is hurt but alive, and a ring on the ground whose filled arc is the health left, with a
// trailing arc that lingers a moment on what was just lost.
#pragma once
#include "core/event.h"
#include "core/math.h"
#include "game/core/ov_behaviour.h"
#include "scene/object.h"
#include "tween/tween.h"

namespace eng {
class Image;
class Slider;
class TypeRegistry;
}  // namespace eng

namespace menagerie {

class EntityDamageable;
class MonsterBehaviour;

class HPBar : public OVBehaviour {
public:
    static constexpr float kTweenDuration = 0.25f;  // [Units: s]

    EntityDamageable* entityOwner() const { return _entityOwner.get(); }
    eng::Slider* slider() const { return _slider.get(); }
    // Slides to the owner's health; at the end the bar shows only if it is neither full nor empty.
    void UpdateHPBar();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    friend void RegisterHudTypes(eng::TypeRegistry&);
    void _ShowIfHurt();

    eng::Ref<eng::Slider> _slider;
    eng::Ref<EntityDamageable> _entityOwner;
    eng::Tween _tween;
    eng::ScopedConnection _healthConnection;
};

class CircleHPBar : public OVBehaviour {
public:
    static constexpr float kTweenDuration = 0.2f;  // [Units: s]

    float maxFill = 0.45f;  // fill of the ring at full health [Limit: 0..1]
    float minFill = 0.05f;  // fill at zero health [Limit: 0..1]

    EntityDamageable* entityOwner() const { return _entityOwner.get(); }
    eng::Image* imageLife() const { return _imageLife.get(); }
    eng::Image* imageLifeDelayed() const { return _imageLifeDelayed.get(); }
    // The fill that stands for the owner's life ratio now.
    float TargetFill() const;
    // Paints the three background pieces.
    void SetBackgroundColor(const eng::color& c);

    void Awake() override;
    void Start() override;
    virtual void UpdateHPBar();
    void OnDestroy() override;

protected:
    eng::Ref<EntityDamageable> _entityOwner;

private:
    friend void RegisterHudTypes(eng::TypeRegistry&);
    friend struct HudTestAccess;

    bool _enableDelayedLifeBar = true;
    float _delay = 0.2f;  // [Units: s] lag of the trailing ring
    eng::Ref<eng::Image> _imageLife;
    eng::Ref<eng::Image> _imageLifeDelayed;
    eng::Ref<eng::Image> _imageBackground;
    eng::Ref<eng::Image> _imageBackgroundFillerLeft;
    eng::Ref<eng::Image> _imageBackgroundFillerRight;
    eng::ScopedConnection _healthConnection;
};

// The ring under a wild monster: yellow once the monster is stunned, gone once it is caught.
// It lies on the navigation mesh under the monster, however the monster walks or jumps, and
// keeps its facing in the world, so the health arc stays on the side the camera sees.
class CircleHPBar_Monster : public CircleHPBar {
public:
    static constexpr float kSnapDistance = 0.015f;  // [Units: wu] moves below this keep the last snap
    static constexpr float kGroundSearch = 15.0f;   // [Units: wu]
    static constexpr float kAboveGround = 0.01f;    // [Units: wu]
    static inline const eng::color kStunnedColor{1.0f, 0.86f, 0.1f, 1.0f};

    MonsterBehaviour* monster() const { return _monster.get(); }
    eng::vec3 oldPos() const { return _oldPos; }

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

private:
    void _ApplyWildState();

    eng::Ref<MonsterBehaviour> _monster;
    eng::vec3 _oldPos{0.0f};
    eng::quat _groundRotation{1.0f, 0.0f, 0.0f, 0.0f};  // kept in the world, whatever the monster faces
    bool _navMeshMissing = false;                       // said once, not every frame the monster walks off the mesh
    eng::ScopedConnection _wildConnection, _deathConnection;
};

}  // namespace menagerie
