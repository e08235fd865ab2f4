// The per-scene owner of every tween: fixed pools of records, updated once per frame after the
// timed routines. Game code rarely needs it directly; the shortcuts in tween.h find it.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

#include "scene/scene.h"
#include "tween/tween.h"

namespace eng {

struct TweenSettings {
    Ease defaultEase = Ease::OutQuad;  // for tweens; sequences start Linear
    bool defaultAutoKill = true;       // finished tweens are killed and their handles go inactive
    size_t initialCapacity = 512;      // [Limit: >= 1] records (tweens, sequences, sequence callbacks)
                                       // made at creation; full pools grow by blocks of 256
};

class TweenSystem final : public SceneSystem {
public:
    explicit TweenSystem(Scene& scene);
    ~TweenSystem() override;

    void AfterRoutines() override;
    // One step of every running tween: `deltaTime` for scaled ones, `unscaledDeltaTime` for
    // those that ignore the time scale. Calls from inside a tween callback are ignored.
    void Step(float deltaTime, float unscaledDeltaTime);

    Sequence CreateSequence();
    Tween DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale);

    // See DOKill / DOComplete in tween.h; null `targetId` matches nothing.
    int Kill(const void* targetId, bool complete = false);
    int Complete(const void* targetId, bool withCallbacks = false);
    int Pause(const void* targetId);
    int Play(const void* targetId);
    bool IsTweening(const void* targetId) const;
    int KillAll(bool complete = false);
    int CompleteAll(bool withCallbacks = false);

    // Outermost tweens and sequences alive / running.
    int ActiveCount() const;
    int PlayingCount() const;
    // Records the pools hold now.
    size_t Capacity() const;
    // Grows the pools to at least `records` now, so a burst later allocates nothing.
    void Reserve(size_t records);

    const TweenSettings& settings() const;
    // Affects tweens created afterwards.
    void SetSettings(const TweenSettings& settings);

    class Impl;
    Impl& impl() { return *_impl; }

private:
    struct HandleBits {
        uint32_t system, systemGeneration, index, generation;
    };
    static HandleBits BitsOf(const TweenHandle& handle);
    static void SetBits(TweenHandle& handle, const HandleBits& bits);

    std::unique_ptr<Impl> _impl;
};

}  // namespace eng
