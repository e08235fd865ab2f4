/*
 * Runs coroutines in steps and frees their frames. A `co_await` stores its wait condition in the
 * promise and suspends; the scheduler's per-frame and fixed-step passes test that condition and
 * resume the routine through Step. Stopping only marks an entry. Compact later removes marked
 * entries and destroys their frames, and the scheduler's own methods call it only when no routine
 * is being resumed.
 */
#include "routine/routine.h"

#include "core/log.h"
#include "core/time.h"

namespace eng {

// Returning normally lets the coroutine go on to its final suspend, which sets `done`; Step then
// retires it like a finished one.
void Routine::promise_type::unhandled_exception() { Log::Error("A timed routine threw; it is stopped"); }

std::suspend_always Routine::promise_type::await_transform(WaitSeconds w) {
    wait = WaitKind::GameTime;
    // An absolute time, fixed at suspension: waiting 0.5 s from 10.0 wakes at 10.5.
    wakeAt = Time::time + w.seconds;
    suspendedFrame = Time::frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitRealSeconds w) {
    wait = WaitKind::RealTime;
    wakeAt = Time::unscaledTime + w.seconds;
    suspendedFrame = Time::frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(NextFrame) {
    wait = WaitKind::Frame;
    suspendedFrame = Time::frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(NextFixedStep) {
    wait = WaitKind::FixedStep;
    suspendedFrame = Time::frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitUntil w) {
    wait = WaitKind::Until;
    // Moved into the promise, because the scheduler tests it long after the awaited temporary is
    // gone.
    predicate = std::move(w.predicate);
    suspendedFrame = Time::frameCount;
    return {};
}
std::suspend_always Routine::promise_type::await_transform(WaitWhile w) {
    wait = WaitKind::While;
    predicate = std::move(w.predicate);
    suspendedFrame = Time::frameCount;
    return {};
}

RoutineScheduler::~RoutineScheduler() {
    StopAll();
    Compact();
}

// Takes over the frame, so the scheduler must destroy it. The returned id may belong to a routine
// that has already finished, if it never waited.
RoutineId RoutineScheduler::Start(Routine routine, uint64_t host) {
    Routine::Handle h = routine.Release();
    if (!h) return {};
    // Incremented before use, so ids begin at 1 and 0 stays "none".
    const uint64_t id = ++_nextId;
    _entries.push_back({h, id, host, false});
    Step(_entries.size() - 1);
    if (_depth == 0) Compact();
    return {id};
}

// A routine that stops itself still runs on to its next wait; its frame is destroyed after that.
// An unknown id changes nothing.
void RoutineScheduler::Stop(RoutineId id) {
    for (auto& e : _entries)
        if (e.id == id.value) {
            e.stopped = true;
            _dirty = true;
        }
    if (_depth == 0) Compact();
}

void RoutineScheduler::StopHost(uint64_t host) {
    for (auto& e : _entries)
        if (e.host == host && !e.stopped) {
            e.stopped = true;
            _dirty = true;
        }
    if (_depth == 0) Compact();
}

void RoutineScheduler::StopAll() {
    for (auto& e : _entries) e.stopped = true;
    _dirty = true;
    if (_depth == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    for (const auto& e : _entries)
        if (e.id == id.value) return !e.stopped && !e.handle.promise().done;
    return false;
}

size_t RoutineScheduler::Count() const {
    size_t n = 0;
    for (const auto& e : _entries) n += !e.stopped && !e.handle.promise().done;
    return n;
}

void RoutineScheduler::Step(size_t index) {
    // Index, not reference: the routine may start others, which grows the vector.
    ++_depth;
    // The handle is copied because it stays valid when `_entries` reallocates. The index stays
    // valid too, since entries are not removed while `_depth` is above zero.
    Routine::Handle h = _entries[index].handle;
    h.promise().wait = WaitKind::None;
    h.resume();
    --_depth;
    if (h.promise().done) {
        _entries[index].stopped = true;
        _dirty = true;
    }
}

bool RoutineScheduler::Ready(const Routine::promise_type& p, bool fixedPhase) const {
    // The frame number is not checked here, so a routine can advance on several fixed steps within
    // one frame.
    if (fixedPhase) return p.wait == WaitKind::FixedStep;
    // Every wait lasts at least until the next frame.
    if (p.suspendedFrame >= Time::frameCount) return false;
    switch (p.wait) {
        // The small tolerance keeps rounding in the time sum from delaying the wake-up by a frame.
        case WaitKind::GameTime: return Time::time >= p.wakeAt - 1e-9;
        case WaitKind::RealTime: return Time::unscaledTime >= p.wakeAt - 1e-9;
        case WaitKind::Frame: return true;
        // An empty predicate counts as a finished wait, for both kinds, so the routine cannot hang
        // on it.
        case WaitKind::Until: return !p.predicate || p.predicate();
        case WaitKind::While: return !p.predicate || !p.predicate();
        default: return false;
    }
}

void RoutineScheduler::ResumeFrame() {
    // The count is taken first: routines started during the pass have already run to their first
    // wait and are not visited again.
    const size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (_entries[i].stopped) continue;
        if (Ready(_entries[i].handle.promise(), false)) Step(i);
    }
    if (_depth == 0) Compact();
}

void RoutineScheduler::ResumeFixedStep() {
    const size_t n = _entries.size();
    for (size_t i = 0; i < n; ++i) {
        if (_entries[i].stopped) continue;
        if (Ready(_entries[i].handle.promise(), true)) Step(i);
    }
    if (_depth == 0) Compact();
}

void RoutineScheduler::Compact() {
    if (!_dirty) return;
    // Cleared before the frames are destroyed, so a stop made by one of their destructors can set
    // it again and trigger its own compaction.
    _dirty = false;
    // Move the dead out first: destroying a frame may run destructors that stop other routines.
    std::vector<Routine::Handle> dead;
    std::erase_if(_entries, [&](const Entry& e) {
        if (!e.stopped) return false;
        dead.push_back(e.handle);
        return true;
    });
    for (auto h : dead) h.destroy();
}

Routine DelayedInvoke(float delay, std::function<void()> action, bool unscaled) {
    if (unscaled)
        co_await WaitRealSeconds{delay};
    else
        co_await WaitSeconds{delay};
    if (action) action();
}

Routine RepeatingInvoke(float delay, float repeatRate, std::function<void()> action, bool unscaled) {
    if (unscaled)
        co_await WaitRealSeconds{delay};
    else
        co_await WaitSeconds{delay};
    // The next wait counts from the actual call, not the planned time: due at 1.0 but resumed at
    // 1.01, a rate of 0.5 gives 1.51. Even a rate of 0 yields at most one call per frame.
    for (;;) {
        if (action) action();
        if (unscaled)
            co_await WaitRealSeconds{repeatRate};
        else
            co_await WaitSeconds{repeatRate};
    }
}

}  // namespace eng
