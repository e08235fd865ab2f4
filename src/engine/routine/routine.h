// Timed routines as C++20 coroutines. A routine runs at once up to its first wait, then the
// scheduler resumes it on a later frame when its wait is over.
//
//   Routine Blink(Image& img) {
//       for (;;) { img.SetAlpha(0); co_await WaitSeconds{0.2f}; img.SetAlpha(1); co_await NextFrame{}; }
//   }
#pragma once
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace eng {

struct WaitSeconds {
    float seconds;
};  // game time: stands still while the time scale is 0
struct WaitRealSeconds {
    float seconds;
};  // unscaled time
struct NextFrame {};
struct NextFixedStep {};
struct WaitUntil {
    std::function<bool()> predicate;
};
struct WaitWhile {
    std::function<bool()> predicate;
};

enum class WaitKind : uint8_t { None, GameTime, RealTime, Frame, FixedStep, Until, While };

class Routine {
public:
    struct promise_type {
        WaitKind wait = WaitKind::None;
        double wakeAt = 0.0;
        int64_t suspendedFrame = 0;
        std::function<bool()> predicate;
        bool done = false;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept {
            done = true;
            return {};
        }
        void return_void() {}
        void unhandled_exception();

        std::suspend_always await_transform(WaitSeconds w);
        std::suspend_always await_transform(WaitRealSeconds w);
        std::suspend_always await_transform(NextFrame);
        std::suspend_always await_transform(NextFixedStep);
        std::suspend_always await_transform(WaitUntil w);
        std::suspend_always await_transform(WaitWhile w);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : _handle(h) {}
    Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (_handle) _handle.destroy();
            _handle = std::exchange(o._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (_handle) _handle.destroy();
    }

    Handle Release() { return std::exchange(_handle, {}); }
    explicit operator bool() const { return static_cast<bool>(_handle); }

private:
    Handle _handle;
};

// Identifies a started routine; 0 is "none".
struct RoutineId {
    uint64_t value = 0;
    explicit operator bool() const { return value != 0; }
    friend bool operator==(RoutineId, RoutineId) = default;
};

class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine at once up to its first wait. Routines of one host stop together.
    RoutineId Start(Routine routine, uint64_t host);
    void Stop(RoutineId id);
    void StopHost(uint64_t host);
    void StopAll();
    bool IsRunning(RoutineId id) const;

    // Resumes every routine whose wait is over (run once per frame, after updates).
    void ResumeFrame();
    // Resumes the routines waiting for the next fixed step.
    void ResumeFixedStep();

    size_t Count() const;

private:
    struct Entry {
        Routine::Handle handle;
        uint64_t id;
        uint64_t host;
        bool stopped;
    };
    void Step(size_t index);
    void Compact();
    bool Ready(const Routine::promise_type& p, bool fixedPhase) const;

    std::vector<Entry> _entries;
    uint64_t _nextId = 0;
    int _depth = 0;  // >0 while resuming, when entries may not be destroyed in place
    bool _dirty = false;
};

// A routine that waits `delay` seconds (real time if `unscaled`) and then calls `action` once.
Routine DelayedInvoke(float delay, std::function<void()> action, bool unscaled);
// Calls `action` after `delay`, then every `repeatRate` seconds, until stopped.
Routine RepeatingInvoke(float delay, float repeatRate, std::function<void()> action, bool unscaled);

}  // namespace eng
