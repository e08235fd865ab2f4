// Inside the tween module only: the record layout and the system's working parts.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "scene/object.h"
#include "tween/tween_system.h"

namespace eng {

namespace tween_internal {

inline constexpr uint32_t kNone = 0xFFFFFFFFu;
inline constexpr uint32_t kBlockBits = 8;
inline constexpr uint32_t kBlockSize = 1u << kBlockBits;

enum class Kind : uint8_t {
    Generic,          // getter / setter
    Position,         // world or local
    Scale,            // local
    EulerRotation,    // start and change in degrees
    AxisAddRotation,  // start quaternion, change in degrees added about world or local axes
    QuatRotation,     // start and end quaternions
    LookAt,           // becomes EulerRotation or QuatRotation when it starts
    Jump,
    PunchPosition,
    PunchScale,
    PunchRotation,
    ShakePosition,
    ShakeScale,
    ShakeRotation,
    Sequence,
    SequenceCallback,  // a point on a sequence's timeline
    DelayedCall,
};

// How far a jump in time reaches: which callbacks run on the way.
enum class Mode : uint8_t {
    Update,             // normal play: everything
    Goto,               // explicit jumps: no OnStart, no sequence callbacks
    GotoWithCallbacks,  // Complete(true): sequence callbacks too
    Silent,             // resets: nothing
};

// The part the per-frame step reads; kept apart from the callbacks for the cache.
struct Hot {
    uint32_t generation = 1;
    uint32_t parent = kNone, firstChild = kNone, lastChild = kNone, next = kNone, prev = kNone;

    Kind kind = Kind::Generic;
    LoopType loopType = LoopType::Restart;
    Ease ease = Ease::OutQuad;
    tween_detail::TweenValueKind valueType = tween_detail::TweenValueKind::Float;
    uint8_t mask = 0x0F;  // components written (AxisConstraint bits)
    uint8_t hooks = 0;    // bit per Hook that is set, so a step need not look at the callbacks

    bool inUse = false;
    bool killed = false;
    bool silenced = false;  // nested, target gone: the sequence plays on without it
    bool playing = true;
    bool started = false;     // start values read
    bool playedOnce = false;  // OnStart ran
    bool complete = false;
    bool delayComplete = true;
    bool autoKill = true;
    bool relative = false;
    bool valuesReady = false;  // From: start and end fixed before the start
    bool startGiven = false;   // From(value): start fixed, end still to compute
    bool speedBased = false;
    bool unscaled = false;
    bool customEase = false;
    bool local = false;    // local position / rotation
    bool flag = false;     // Beyond360, world axes (AxisAdd), Y only (LookAt), fade (shake)
    bool seqFresh = true;  // sequence: callbacks at the loop start still to run
    bool locked = false;   // sequence: nested, no more changes

    int32_t loops = 1;
    int32_t completedLoops = 0;
    int32_t intParam = 0;  // jumps, vibrato
    uint32_t seed = 0;     // shake
    float duration = 0.0f;
    float position = 0.0f;  // inside the current loop
    float delay = 0.0f;
    float elapsedDelay = 0.0f;
    float easeA = 0.0f, easeB = 0.0f;
    float param = 0.0f;                    // jump power, elasticity, randomness
    float seqStart = 0.0f, seqEnd = 0.0f;  // nested: where it sits in its sequence
    float lastInsert = 0.0f;               // sequence: where Join inserts

    vec4 start{0.0f}, end{0.0f}, change{0.0f};
    vec4 aux{0.0f};  // look-at up vector

    Transform* transform = nullptr;
    const void* targetId = nullptr;
    std::shared_ptr<LifeToken> life;
};

// A sequence callback and a delayed call keep their function in the OnComplete slot.
enum Hook : uint8_t { kOnStart, kOnUpdate, kOnStepComplete, kOnComplete, kOnKill, kHookCount };

struct Cold {
    std::function<vec4()> get;
    std::function<void(const vec4&)> set;
    std::function<float(float)> ease;
    std::array<TweenCallback, kHookCount> callbacks;
};

struct Block {
    std::array<Hot, kBlockSize> hot;
    std::array<Cold, kBlockSize> cold;
};

}  // namespace tween_internal

class TweenSystem::Impl {
public:
    using Hot = tween_internal::Hot;
    using Cold = tween_internal::Cold;
    using Kind = tween_internal::Kind;
    using Mode = tween_internal::Mode;
    static constexpr uint32_t kNone = tween_internal::kNone;

    Impl(TweenSystem& owner, Scene& scene);
    ~Impl();

    Hot& hot(uint32_t i) { return _blocks[i >> tween_internal::kBlockBits]->hot[i & (tween_internal::kBlockSize - 1)]; }
    const Hot& hot(uint32_t i) const {
        return _blocks[i >> tween_internal::kBlockBits]->hot[i & (tween_internal::kBlockSize - 1)];
    }
    Cold& cold(uint32_t i) {
        return _blocks[i >> tween_internal::kBlockBits]->cold[i & (tween_internal::kBlockSize - 1)];
    }

    // The record a handle names, or kNone when it is stale.
    uint32_t Resolve(const TweenHandle& handle) const;
    Tween HandleOf(uint32_t i) const;
    uint32_t slot() const { return _slot; }
    uint32_t slotGeneration() const { return _slotGeneration; }
    static Impl* FromHandle(const TweenHandle& handle, uint32_t& index);
    static Impl* ForScene(Scene* scene);

    // A fresh record; roots join the update list.
    uint32_t Alloc(bool root);
    uint32_t CreateProperty(Kind kind, const TweenTarget& target, float duration);
    uint32_t CreateSequence();
    uint32_t CreateDelayedCall(float delay, TweenCallback fn, bool unscaled);

    void Update(float dt, float udt);
    void Kill(uint32_t i, bool fireCallbacks);
    bool Complete(uint32_t i, bool withCallbacks);
    void Restart(uint32_t i, bool includeDelay, bool play);
    void GotoPosition(uint32_t i, float position, bool andPlay);

    // Sequence building; false (with a warning) when refused.
    bool CanBuild(uint32_t seq, const char* what);
    bool Accepts(uint32_t seq, uint32_t child);
    void Insert(uint32_t seq, float at, uint32_t child);
    void Prepend(uint32_t seq, uint32_t child);
    void ShiftChildren(uint32_t seq, float by);
    void InsertCallback(uint32_t seq, float at, TweenCallback fn);

    // Value work (tween_values.cpp).
    void Capture(uint32_t i);
    bool Apply(uint32_t i);  // false: the target is gone
    float EaseOf(uint32_t i, float t);
    void From(uint32_t i, bool relative);
    void FromValue(uint32_t i, const vec4& v, int components);
    float Magnitude(const Hot& h) const;

    double FullPosition(const Hot& h) const;
    float FullDuration(const Hot& h) const;
    uint32_t RootOf(uint32_t i) const;

    TweenSettings settings;
    int ActiveCount() const;
    int PlayingCount() const;
    size_t Capacity() const { return _blocks.size() * tween_internal::kBlockSize; }
    void Reserve(size_t records);
    // Replaces a callback; one replaced from inside a callback lives until nothing runs.
    void SetCallback(uint32_t i, tween_internal::Hook hook, TweenCallback fn);

    // Kill / complete / pause / play every outermost tween matching `pred`.
    template <class Pred, class Action>
    int ForRoots(Pred pred, Action action) {
        int n = 0;
        const size_t count = _active.size();
        for (size_t k = 0; k < count && k < _active.size(); ++k) {
            const uint32_t i = _active[k];
            const Hot& h = hot(i);
            if (h.killed || h.parent != kNone || !pred(h)) continue;
            n += action(i) ? 1 : 0;
        }
        return n;
    }

private:
    void Grow();
    void Compact();
    void Free(uint32_t i);
    void Advance(uint32_t i, float dt);
    bool Startup(uint32_t i, Mode mode);
    bool Goto(uint32_t i, double toFull, Mode mode);
    bool ApplySequence(uint32_t i, int prevLoops, float prevPos, bool wasComplete, Mode mode);
    bool SeqMove(uint32_t seq, float from, float to, bool includeFrom, Mode mode);
    float SeqLocal(uint32_t seq, int loop, float pos);
    // Runs a callback if it is set; false when the tween died or went quiet meanwhile.
    bool Fire(uint32_t i, tween_internal::Hook hook) {
        const Hot& h = hot(i);
        if (h.hooks & (1u << hook)) return FireSet(i, hook);
        return !h.killed && !h.silenced;
    }
    bool FireSet(uint32_t i, tween_internal::Hook hook);
    void TargetGone(uint32_t i);

    TweenSystem& _owner;
    Scene& _scene;
    uint32_t _slot = 0;
    uint32_t _slotGeneration = 0;
    std::vector<std::unique_ptr<tween_internal::Block>> _blocks;
    std::vector<uint32_t> _free;     // popped from the back
    std::vector<uint32_t> _pending;  // killed roots, freed when nothing runs
    std::vector<uint32_t> _active;   // outermost records in creation order
    std::vector<uint32_t> _scratch;
    std::vector<TweenCallback> _graveyard;  // callbacks replaced while one may be running
    bool _activeDirty = false;
    bool _updating = false;
    int _callbackDepth = 0;
};

}  // namespace eng
