// Tweens: properties animated over time by the scene's TweenSystem, which owns them in pools.
// Callers hold small handles; a handle of a killed tween reads inactive, for good.
//
//   DOScale(visual, 1.35f, 0.15f).SetEase(Ease::OutBack).OnComplete([this] { ... });
//   Sequence s = MakeSequence();
//   s.Append(DOScale(t, 0.9f, 0.1f)).Append(DOScale(t, 1.07f, 0.1f)).Append(DOScale(t, 1.0f, 0.07f));
//   DOKill(t);  // every tween whose target is t
//
// Life: a tween updates once per frame after timed routines. Start values are read when it
// starts (after its delay), and OnStart runs just before that read, so it may set the property
// up. A finished tween is killed unless SetAutoKill(false). A tween whose target object has been
// torn down is killed at its next step without writing and without any of its callbacks.
// Callback order in a step: OnUpdate, OnStepComplete (once per finished loop), OnComplete; then
// OnKill when it dies. Zero durations finish on the first step; negative ones count as zero.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>

#include "core/math.h"
#include "tween/ease.h"

namespace eng {

class Component;
class GameObject;
class Object;
class Scene;
class Transform;
class TweenSystem;
struct LifeToken;

using TweenCallback = std::function<void()>;

enum class LoopType : uint8_t {
    Restart,      // each loop starts again from the start value
    Yoyo,         // every other loop plays backwards
    Incremental,  // each loop carries on from where the last one ended
};

enum class RotateMode : uint8_t {
    Fast,           // the end angles, each axis the short way round
    FastBeyond360,  // the end angles as given, so 720 spins twice
    WorldAxisAdd,   // the given angles are added about the world (parent) axes
    LocalAxisAdd,   // the given angles are added about the object's own axes
};

// Which components a tween may change; the others keep the value they have when it writes.
enum class AxisConstraint : uint8_t { None = 0, X = 1, Y = 2, Z = 4, W = 8 };

// What a tween animates, for two purposes: kill-and-complete by target, and safety (a tween
// never writes once its target is torn down). `scene` picks the TweenSystem that runs it.
class TweenTarget {
public:
    TweenTarget() = default;
    TweenTarget(const Component& component);
    TweenTarget(const GameObject& object);
    TweenTarget(const Transform& transform);  // lives as long as its object
    TweenTarget(const Object& object);        // runs in the active scene
    // A piece of an object (a material of a renderer, a field...) that lives as long as it.
    TweenTarget(const void* id, const Object& owner, Scene* scene);

    const void* id() const { return _id; }
    Scene* scene() const { return _scene; }
    // False once the owner is torn down; a target without owner is always alive.
    bool alive() const;
    const std::shared_ptr<LifeToken>& life() const { return _life; }

private:
    const void* _id = nullptr;
    std::shared_ptr<LifeToken> _life;
    Scene* _scene = nullptr;
};

// A handle. Copies refer to the same tween; a default-constructed handle refers to none.
class TweenHandle {
public:
    // Alive: not killed yet (a finished tween with auto-kill is killed when it finishes).
    bool IsActive() const;
    // Running: alive, not paused, not finished (still in its delay counts as running).
    bool IsPlaying() const;
    bool IsComplete() const;
    // Part of a sequence: only the outermost sequence can be controlled.
    bool IsNested() const;

    // Seconds of one loop, or of all loops (infinite loops: infinity). 0 when inactive.
    float Duration(bool includeLoops = true) const;
    float Elapsed(bool includeLoops = true) const;
    float ElapsedPercentage(bool includeLoops = true) const;
    int CompletedLoops() const;
    int Loops() const;
    float Delay() const;

    // Jump to the end (OnComplete runs) and, with auto-kill, die. Sequence callbacks on the
    // way run only `withCallbacks`. Infinite loops cannot complete: false, nothing happens.
    bool Complete(bool withCallbacks = false) const;
    // Kill, after completing it if `complete`. OnKill runs.
    void Kill(bool complete = false) const;
    void Pause() const;
    void Play() const;
    void TogglePause() const;
    // Back to the start and play (again); the delay runs again if `includeDelay`.
    void Restart(bool includeDelay = true) const;
    // Back to the start and pause.
    void Rewind(bool includeDelay = true) const;
    // To `position` seconds (loops included, delay excluded); pauses unless `andPlay`.
    void Goto(float position, bool andPlay = false) const;

    friend bool operator==(const TweenHandle& a, const TweenHandle& b) {
        return a._system == b._system && a._systemGeneration == b._systemGeneration && a._index == b._index &&
               a._generation == b._generation;
    }
    explicit operator bool() const { return IsActive(); }

protected:
    TweenHandle() = default;
    void DoSetEase(Ease ease, float overshootOrAmplitude, float period) const;
    void DoSetCustomEase(std::function<float(float)> ease) const;
    void DoSetDelay(float delay) const;
    void DoSetLoops(int loops, LoopType type) const;
    void DoSetRelative(bool relative) const;
    void DoSetUpdate(bool ignoreTimeScale) const;
    void DoSetSpeedBased(bool speedBased) const;
    void DoSetAutoKill(bool autoKill) const;
    void DoSetTarget(TweenTarget target) const;
    void DoFrom(bool relative) const;
    void DoFromValue(const vec4& value, int components) const;
    enum class Hook : uint8_t { Start, Update, StepComplete, Complete, Kill };
    void DoSetCallback(Hook hook, TweenCallback fn) const;

private:
    friend class TweenSystem;
    uint32_t _system = 0;
    uint32_t _systemGeneration = 0;
    uint32_t _index = 0;
    uint32_t _generation = 0;
};

// The fluent settings, returning the handle's own type so chains keep it.
template <class Self>
class TweenOptions : public TweenHandle {
public:
    Self& SetEase(Ease ease) {
        DoSetEase(ease, DefaultEaseOvershootOrAmplitude(ease), DefaultEasePeriod(ease));
        return self();
    }
    // Back's overshoot, Elastic's amplitude or the Flash stroke count.
    Self& SetEase(Ease ease, float overshootOrAmplitude) {
        DoSetEase(ease, overshootOrAmplitude, DefaultEasePeriod(ease));
        return self();
    }
    // Elastic's amplitude and period, or the Flash stroke count and weighting.
    Self& SetEase(Ease ease, float overshootOrAmplitude, float period) {
        DoSetEase(ease, overshootOrAmplitude, period);
        return self();
    }
    // A custom ease: progress 0..1 in, eased progress out.
    Self& SetEase(std::function<float(float)> ease) {
        DoSetCustomEase(std::move(ease));
        return self();
    }
    Self& SetEase(const AnimationCurve& curve) {
        DoSetCustomEase(
            [c = std::make_shared<const AnimationCurve>(curve)](float t) { return c->EvaluateNormalized(t); });
        return self();
    }
    // [Units: s] [Limit: >= 0]
    Self& SetDelay(float delay) {
        DoSetDelay(delay);
        return self();
    }
    // [Limit: -1 (for ever) or >= 1]
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        DoSetLoops(loops, type);
        return self();
    }
    // The end value is an offset from the start value.
    Self& SetRelative(bool relative = true) {
        DoSetRelative(relative);
        return self();
    }
    // true: real time, also while the time scale is 0.
    Self& SetUpdate(bool ignoreTimeScale) {
        DoSetUpdate(ignoreTimeScale);
        return self();
    }
    // The duration is a speed in units (or degrees) per second.
    Self& SetSpeedBased(bool speedBased = true) {
        DoSetSpeedBased(speedBased);
        return self();
    }
    Self& SetAutoKill(bool autoKill) {
        DoSetAutoKill(autoKill);
        return self();
    }
    // The target used by DOKill / DOComplete; a sequence or delayed call with a target dies
    // with it. A property tween keeps guarding the object it writes to.
    Self& SetTarget(TweenTarget target) {
        DoSetTarget(std::move(target));
        return self();
    }
    // Swap: jump to the given end value now and tween back to the current value.
    Self& From(bool relative = false) {
        DoFrom(relative);
        return self();
    }
    // Start from this value (written at once) instead of the current one.
    Self& From(float v) { return FromValue(vec4(v, 0, 0, 0), 1); }
    Self& From(const vec2& v) { return FromValue(vec4(v, 0, 0), 2); }
    Self& From(const vec3& v) { return FromValue(vec4(v, 0), 3); }
    Self& From(const vec4& v) { return FromValue(v, 4); }
    Self& From(const color& c) { return FromValue(vec4(c.r, c.g, c.b, c.a), 4); }

    Self& OnStart(TweenCallback fn) { return Set(Hook::Start, std::move(fn)); }
    Self& OnUpdate(TweenCallback fn) { return Set(Hook::Update, std::move(fn)); }
    Self& OnStepComplete(TweenCallback fn) { return Set(Hook::StepComplete, std::move(fn)); }
    Self& OnComplete(TweenCallback fn) { return Set(Hook::Complete, std::move(fn)); }
    Self& OnKill(TweenCallback fn) { return Set(Hook::Kill, std::move(fn)); }

protected:
    TweenOptions() = default;
    explicit TweenOptions(const TweenHandle& other) : TweenHandle(other) {}

private:
    Self& self() { return static_cast<Self&>(*this); }
    Self& Set(Hook hook, TweenCallback fn) {
        DoSetCallback(hook, std::move(fn));
        return self();
    }
    Self& FromValue(const vec4& v, int components) {
        DoFromValue(v, components);
        return self();
    }
};

class Tween : public TweenOptions<Tween> {
public:
    Tween() = default;
    // Any handle, a sequence's too, seen as a plain tween.
    Tween(const TweenHandle& other) : TweenOptions<Tween>(other) {}
};

// A timeline of tweens and callbacks. Built before it first plays; changes after that (or once
// nested in another sequence) are refused with a warning. A tween that joins a sequence is
// driven by it from then on: its own delay shifts it inside the sequence, and infinite loops
// count as one. A sequence's default ease is Linear.
class Sequence : public TweenOptions<Sequence> {
public:
    Sequence() = default;

    Sequence& Append(const TweenHandle& tween);
    Sequence& Join(const TweenHandle& tween);  // at the start of the last one added
    Sequence& Prepend(const TweenHandle& tween);
    Sequence& Insert(float atPosition, const TweenHandle& tween);
    Sequence& AppendInterval(float seconds);
    Sequence& PrependInterval(float seconds);
    Sequence& AppendCallback(TweenCallback fn);
    Sequence& PrependCallback(TweenCallback fn);
    Sequence& InsertCallback(float atPosition, TweenCallback fn);

private:
    friend class TweenSystem;
};

// ---- Creating tweens -----------------------------------------------------------------------

// An empty sequence in `scene` (the active scene when null).
Sequence MakeSequence(Scene* scene = nullptr);
// Calls `fn` once after `delay` seconds, in real time if `ignoreTimeScale`. Kill the handle to
// cancel it.
Tween DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale, Scene* scene = nullptr);

namespace tween_detail {
enum class TweenValueKind : uint8_t { Float, Int, Vec2, Vec3, Vec4, Color };
inline vec4 Pack(float v) { return {v, 0, 0, 0}; }
inline vec4 Pack(int v) { return {static_cast<float>(v), 0, 0, 0}; }
inline vec4 Pack(const vec2& v) { return {v, 0, 0}; }
inline vec4 Pack(const vec3& v) { return {v, 0}; }
inline vec4 Pack(const vec4& v) { return v; }
inline vec4 Pack(const color& c) { return {c.r, c.g, c.b, c.a}; }
template <class T>
T Unpack(const vec4& v);
template <>
inline float Unpack<float>(const vec4& v) {
    return v.x;
}
template <>
inline int Unpack<int>(const vec4& v) {
    return static_cast<int>(std::lround(v.x));
}
template <>
inline vec2 Unpack<vec2>(const vec4& v) {
    return {v.x, v.y};
}
template <>
inline vec3 Unpack<vec3>(const vec4& v) {
    return {v.x, v.y, v.z};
}
template <>
inline vec4 Unpack<vec4>(const vec4& v) {
    return v;
}
template <>
inline color Unpack<color>(const vec4& v) {
    return {v.x, v.y, v.z, v.w};
}
template <class T>
constexpr TweenValueKind TweenKindOf();
template <>
constexpr TweenValueKind TweenKindOf<float>() {
    return TweenValueKind::Float;
}
template <>
constexpr TweenValueKind TweenKindOf<int>() {
    return TweenValueKind::Int;
}
template <>
constexpr TweenValueKind TweenKindOf<vec2>() {
    return TweenValueKind::Vec2;
}
template <>
constexpr TweenValueKind TweenKindOf<vec3>() {
    return TweenValueKind::Vec3;
}
template <>
constexpr TweenValueKind TweenKindOf<vec4>() {
    return TweenValueKind::Vec4;
}
template <>
constexpr TweenValueKind TweenKindOf<color>() {
    return TweenValueKind::Color;
}

Tween MakeGeneric(TweenTarget target, TweenValueKind type, std::function<vec4()> getter,
                  std::function<void(const vec4&)> setter, const vec4& end, float duration, uint8_t mask);
}  // namespace tween_detail

// Any property: `getter` reads it, `setter` writes it (never once `target` is torn down).
// T is float, int (rounded), vec2, vec3, vec4 or color.
template <class T, class Getter, class Setter>
Tween To(TweenTarget target, Getter getter, Setter setter, const T& endValue, float duration) {
    using namespace tween_detail;
    return MakeGeneric(
        std::move(target), TweenKindOf<T>(), [g = std::move(getter)]() -> vec4 { return Pack(static_cast<T>(g())); },
        [s = std::move(setter)](const vec4& v) { s(Unpack<T>(v)); }, Pack(endValue), duration, 0x0F);
}

// The alpha of a colour property; the other channels keep whatever they hold when it writes.
template <class Getter, class Setter>
Tween ToAlpha(TweenTarget target, Getter getter, Setter setter, float endAlpha, float duration) {
    using namespace tween_detail;
    return MakeGeneric(
        std::move(target), TweenValueKind::Color,
        [g = std::move(getter)]() -> vec4 { return Pack(static_cast<color>(g())); },
        [s = std::move(setter)](const vec4& v) { s(Unpack<color>(v)); }, vec4(0, 0, 0, endAlpha), duration,
        static_cast<uint8_t>(AxisConstraint::W));
}

// Counts whole numbers from `from` to `to`, calling `setter` with each value it shows.
Tween DOCounter(TweenTarget target, int from, int to, float duration, std::function<void(int)> setter);

// Transform shortcuts (world unless Local). Position, scale and rotation tweens write every
// step; the X/Y/Z forms leave the other axes free for others to move.
Tween DOMove(Transform& t, const vec3& end, float duration);
Tween DOMoveX(Transform& t, float end, float duration);
Tween DOMoveY(Transform& t, float end, float duration);
Tween DOMoveZ(Transform& t, float end, float duration);
Tween DOLocalMove(Transform& t, const vec3& end, float duration);
Tween DOLocalMoveX(Transform& t, float end, float duration);
Tween DOLocalMoveY(Transform& t, float end, float duration);
Tween DOLocalMoveZ(Transform& t, float end, float duration);
// Local scale.
Tween DOScale(Transform& t, const vec3& end, float duration);
Tween DOScale(Transform& t, float end, float duration);
Tween DOScaleX(Transform& t, float end, float duration);
Tween DOScaleY(Transform& t, float end, float duration);
Tween DOScaleZ(Transform& t, float end, float duration);
// Euler angles in degrees.
Tween DORotate(Transform& t, const vec3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
Tween DOLocalRotate(Transform& t, const vec3& endEuler, float duration, RotateMode mode = RotateMode::Fast);
// The shortest way to a rotation.
Tween DORotateQuaternion(Transform& t, const quat& end, float duration);
Tween DOLocalRotateQuaternion(Transform& t, const quat& end, float duration);
// Turns to face `towards` (a world point, taken when the tween starts). With AxisConstraint::Y
// only the heading about the vertical axis changes.
Tween DOLookAt(Transform& t, const vec3& towards, float duration, AxisConstraint constraint = AxisConstraint::None,
               const vec3& up = axis::up);
// Moves to `end` in `numJumps` hops [Limit: >= 1] of height `jumpPower` above the straight line.
Tween DOJump(Transform& t, const vec3& end, float jumpPower, int numJumps, float duration);
Tween DOLocalJump(Transform& t, const vec3& end, float jumpPower, int numJumps, float duration);
// Swings out by `punch` and back, `vibrato` swings per second [Limit: >= 0], each swing back
// past the rest by `elasticity` [Limit: 0..1] of the way. Local position, scale, rotation
// (degrees); they end where they started. The ease shapes each swing.
Tween DOPunchPosition(Transform& t, const vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween DOPunchScale(Transform& t, const vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
Tween DOPunchRotation(Transform& t, const vec3& punch, float duration, int vibrato = 10, float elasticity = 1.0f);
// Shakes by up to `strength` per axis, `vibrato` swings per second; each swing heads back the
// other way, turned by up to `randomness` degrees [Limit: 0..180]; `fadeOut` shrinks them
// towards the end. Local position, scale, rotation (degrees); they end where they started.
Tween DOShakePosition(Transform& t, float duration, const vec3& strength, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);
Tween DOShakePosition(Transform& t, float duration, float strength = 1.0f, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);
Tween DOShakeScale(Transform& t, float duration, const vec3& strength, int vibrato = 10, float randomness = 90.0f,
                   bool fadeOut = true);
Tween DOShakeScale(Transform& t, float duration, float strength = 1.0f, int vibrato = 10, float randomness = 90.0f,
                   bool fadeOut = true);
Tween DOShakeRotation(Transform& t, float duration, const vec3& strength, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);
Tween DOShakeRotation(Transform& t, float duration, float strength = 90.0f, int vibrato = 10, float randomness = 90.0f,
                      bool fadeOut = true);

// ---- By target -----------------------------------------------------------------------------
// These act on outermost tweens and sequences whose target is `target` (a tween inside a
// sequence is the sequence's business). They return how many they touched.

// Kills them, completing each first if `complete` (so their OnComplete runs).
int DOKill(const TweenTarget& target, bool complete = false);
// Completes them; sequence callbacks on the way run only `withCallbacks`.
int DOComplete(const TweenTarget& target, bool withCallbacks = false);
int DOPause(const TweenTarget& target);
int DOPlay(const TweenTarget& target);
bool IsTweening(const TweenTarget& target);

}  // namespace eng
