/*
 * Runs a scene's tweens: it hands out pooled records, steps the outermost ones once per frame, and
 * kills, completes or rewinds them on request. Time flows from Update through Advance, which
 * spends the delay, into Goto, which works out loop and position and then either writes the
 * property or moves a sequence's children, each by a Goto of its own. Killing only marks records
 * and makes their handles stale; Compact returns them to the free list later, when no update pass
 * or callback is running. Code that has just run a callback can therefore still read its record,
 * and must check whether the tween died meanwhile. Handles find their system through a table of
 * slots shared by all scenes.
 */
#include "tween/tween_system.h"

#include <cmath>
#include <exception>
#include <limits>

#include "core/log.h"
#include "core/time.h"
#include "tween/tween_internal.h"

namespace eng {

using tween_internal::Block;
using tween_internal::kBlockSize;
using tween_internal::kOnComplete;
using tween_internal::kOnKill;
using tween_internal::kOnStart;
using tween_internal::kOnStepComplete;
using tween_internal::kOnUpdate;

namespace {

// Handles name a system by slot and generation, so one outliving its scene reads inactive.
struct SystemSlot {
    // Null while the slot is free. The generation goes on counting when a slot is reused.
    TweenSystem::Impl* impl = nullptr;
    uint32_t generation = 0;
};
// Entries are reused but not removed, so the slot number in an old handle still names an entry to
// compare generations with.
std::vector<SystemSlot>& Slots() {
    static std::vector<SystemSlot> slots;
    return slots;
}

// Wraps from 0xFFFFFFFF to 1 and skips 0, the value a default-constructed handle carries.
uint32_t NextGeneration(uint32_t g) { return g + 1 == 0 ? 1 : g + 1; }

// Beyond any finite end, so Goto takes its finishing branch without the full duration being known
// before the start.
constexpr double kToEnd = std::numeric_limits<double>::infinity();

}  // namespace

// ---- TweenSystem ---------------------------------------------------------------------------

TweenSystem::TweenSystem(Scene& scene) : SceneSystem(scene), _impl(std::make_unique<Impl>(*this, scene)) {}
TweenSystem::~TweenSystem() = default;

void TweenSystem::AfterRoutines() { _impl->Update(Time::deltaTime, Time::unscaledDeltaTime); }
void TweenSystem::Step(float dt, float udt) { _impl->Update(dt, udt); }

Sequence TweenSystem::CreateSequence() {
    Sequence s;
    // The pool makes plain Tween handles. Sequence has no conversion from one, so the four
    // identifying numbers are copied across.
    SetBits(s, BitsOf(_impl->HandleOf(_impl->CreateSequence())));
    return s;
}

Tween TweenSystem::DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale) {
    return _impl->HandleOf(_impl->CreateDelayedCall(delay, std::move(fn), ignoreTimeScale));
}

int TweenSystem::Kill(const void* id, bool complete) {
    // Records without a target hold a null id, so a null argument would otherwise match every one
    // of them.
    if (!id) return 0;
    return _impl->ForRoots([id](const Impl::Hot& h) { return h.targetId == id; },
                           [&](uint32_t i) {
                               // With auto-kill, completing already kills the record. The Kill
                               // after it then returns at once, but it is needed for tweens that
                               // outlive their end or cannot complete.
                               if (complete) _impl->Complete(i, false);
                               _impl->Kill(i, true);
                               return true;
                           });
}

// Counts only tweens that Impl::Complete accepted, so those already finished or looping for ever
// are left out.
int TweenSystem::Complete(const void* id, bool withCallbacks) {
    if (!id) return 0;
    return _impl->ForRoots([id](const Impl::Hot& h) { return h.targetId == id; },
                           [&](uint32_t i) { return _impl->Complete(i, withCallbacks); });
}

int TweenSystem::Pause(const void* id) {
    if (!id) return 0;
    // Tweens already paused or finished are filtered out here, so the returned count holds real
    // changes only.
    return _impl->ForRoots([id](const Impl::Hot& h) { return h.targetId == id && h.playing && !h.complete; },
                           [&](uint32_t i) {
                               _impl->hot(i).playing = false;
                               return true;
                           });
}

int TweenSystem::Play(const void* id) {
    if (!id) return 0;
    return _impl->ForRoots([id](const Impl::Hot& h) { return h.targetId == id && !h.playing && !h.complete; },
                           [&](uint32_t i) {
                               _impl->hot(i).playing = true;
                               return true;
                           });
}

// Paused tweens count too, and so do finished ones kept by SetAutoKill(false).
bool TweenSystem::IsTweening(const void* id) const {
    if (!id) return false;
    return _impl->ForRoots([id](const Impl::Hot& h) { return h.targetId == id; }, [](uint32_t) { return true; }) > 0;
}

// ForRoots takes the list length before it begins, so a tween created by an OnComplete or OnKill
// on the way is not killed.
int TweenSystem::KillAll(bool complete) {
    return _impl->ForRoots([](const Impl::Hot&) { return true; },
                           [&](uint32_t i) {
                               if (complete) _impl->Complete(i, false);
                               _impl->Kill(i, true);
                               return true;
                           });
}

int TweenSystem::CompleteAll(bool withCallbacks) {
    return _impl->ForRoots([](const Impl::Hot&) { return true; },
                           [&](uint32_t i) { return _impl->Complete(i, withCallbacks); });
}

int TweenSystem::ActiveCount() const { return _impl->ActiveCount(); }
int TweenSystem::PlayingCount() const { return _impl->PlayingCount(); }
size_t TweenSystem::Capacity() const { return _impl->Capacity(); }
void TweenSystem::Reserve(size_t records) { _impl->Reserve(records); }
const TweenSettings& TweenSystem::settings() const { return _impl->settings; }
// Existing records keep the ease and auto-kill they got in Alloc, and no records are reserved
// here: the constructor has already used its own initialCapacity.
void TweenSystem::SetSettings(const TweenSettings& s) { _impl->settings = s; }

TweenSystem::HandleBits TweenSystem::BitsOf(const TweenHandle& h) {
    return {h._system, h._systemGeneration, h._index, h._generation};
}
void TweenSystem::SetBits(TweenHandle& h, const HandleBits& b) {
    h._system = b.system;
    h._systemGeneration = b.systemGeneration;
    h._index = b.index;
    h._generation = b.generation;
}

// ---- Pools ---------------------------------------------------------------------------------

TweenSystem::Impl::Impl(TweenSystem& owner, Scene& scene) : _owner(owner), _scene(scene) {
    auto& slots = Slots();
    // Takes the first free slot. A new slot gives its first system generation 1; that system's
    // destructor makes it 2 and the next system there gets 3, so handles to the first one no
    // longer match.
    size_t s = 0;
    while (s < slots.size() && slots[s].impl) ++s;
    if (s == slots.size()) slots.push_back({});
    slots[s].impl = this;
    slots[s].generation = NextGeneration(slots[s].generation);
    // Stored one higher than the index, because 0 in a handle means no system.
    _slot = static_cast<uint32_t>(s + 1);
    _slotGeneration = slots[s].generation;
    Reserve(settings.initialCapacity);
}

TweenSystem::Impl::~Impl() {
    auto& slot = Slots()[_slot - 1];
    slot.impl = nullptr;
    // Raised here as well as in the constructor, so handles are stale from the moment the system
    // goes.
    slot.generation = NextGeneration(slot.generation);
}

// Checks from the outside in: the slot exists, it holds the same system as when the handle was
// made, then the record itself. `index` is meaningful only when the result is not null.
TweenSystem::Impl* TweenSystem::Impl::FromHandle(const TweenHandle& handle, uint32_t& index) {
    const HandleBits b = BitsOf(handle);
    if (b.system == 0) return nullptr;
    const auto& slots = Slots();
    if (b.system > slots.size()) return nullptr;
    const SystemSlot& s = slots[b.system - 1];
    if (!s.impl || s.generation != b.systemGeneration) return nullptr;
    index = s.impl->Resolve(handle);
    return index == kNone ? nullptr : s.impl;
}

TweenSystem::Impl* TweenSystem::Impl::ForScene(Scene* scene) {
    if (!scene) scene = Scene::Active();
    if (!scene) {
        Log::Error("Tween not created: there is no scene to run it in");
        return nullptr;
    }
    return &scene->GetSystem<TweenSystem>().impl();
}

uint32_t TweenSystem::Impl::Resolve(const TweenHandle& handle) const {
    const HandleBits b = BitsOf(handle);
    // hot() does no range check of its own, so this test must come first.
    if (b.index >= Capacity()) return kNone;
    const Hot& h = hot(b.index);
    // Kill raises the generation at once, so a killed record fails here even before it is freed.
    return (h.inUse && h.generation == b.generation) ? b.index : kNone;
}

Tween TweenSystem::Impl::HandleOf(uint32_t i) const {
    Tween t;
    if (i != kNone) SetBits(t, {_slot, _slotGeneration, i, hot(i).generation});
    return t;
}

void TweenSystem::Impl::Reserve(size_t records) {
    while (Capacity() < records) Grow();
}

// Adds one block of 256 records. Blocks are held by pointer and do not move, so Hot references
// kept across a callback stay valid even if that callback creates tweens and the pool grows.
void TweenSystem::Impl::Grow() {
    const auto base = static_cast<uint32_t>(Capacity());
    _blocks.push_back(std::make_unique<Block>());
    // Pushed from high to low, because Alloc pops from the back and so hands out the lowest index
    // first.
    for (uint32_t k = kBlockSize; k-- > 0;) _free.push_back(base + k);
    const size_t cap = Capacity();
    // Room for one entry per record is made together with the block, to keep these lists from
    // reallocating during a frame.
    _active.reserve(cap);
    _pending.reserve(cap);
    _scratch.reserve(cap);
    if (base >= settings.initialCapacity) Log::Debug(fmt::format("Tween pools grown to {} records", cap));
}

uint32_t TweenSystem::Impl::Alloc(bool root) {
    // Killed records are reclaimed before the pool grows. During an update or a callback Compact
    // does nothing, so then a new block is added instead.
    if (_free.empty()) Compact();
    if (_free.empty()) Grow();
    const uint32_t i = _free.back();
    _free.pop_back();
    // Free has put all other fields back to their defaults, so only the settings are applied here.
    Hot& h = hot(i);
    h.inUse = true;
    h.ease = settings.defaultEase;
    h.easeA = DefaultEaseOvershootOrAmplitude(h.ease);
    h.easeB = DefaultEasePeriod(h.ease);
    h.autoKill = settings.defaultAutoKill;
    // Records that are not roots are driven by their sequence and must stay off the update list.
    if (root) _active.push_back(i);
    return i;
}

void TweenSystem::Impl::Compact() {
    // Goto, Kill and SeqMove hold references and child links while callbacks run; freeing records
    // under them would break their walks.
    if (_updating || _callbackDepth > 0) return;
    // Destroying a callback may run destructors that call back in; they only mark records.
    ++_callbackDepth;
    // Repeats because destroying captured objects in Free may kill more tweens, which adds to both
    // lists.
    while (_activeDirty || !_pending.empty()) {
        if (_activeDirty) {
            // Must happen before Free: a reset record reads as neither killed nor nested, so an
            // entry left here would pass for a live tween.
            std::erase_if(_active, [this](uint32_t i) {
                const Hot& h = hot(i);
                return h.killed || h.parent != kNone;
            });
            _activeDirty = false;
        }
        // Only the entries present now are freed and erased; any added meanwhile stay for the next
        // round.
        const size_t n = _pending.size();
        for (size_t k = 0; k < n; ++k) Free(_pending[k]);
        _pending.erase(_pending.begin(), _pending.begin() + static_cast<std::ptrdiff_t>(n));
    }
    _graveyard.clear();
    --_callbackDepth;
}

void TweenSystem::Impl::Free(uint32_t root) {
    _scratch.clear();
    _scratch.push_back(root);
    // Gathers the whole tree before anything is reset, since the reset wipes the child links. The
    // list grows while it is read, hence the index.
    for (size_t k = 0; k < _scratch.size(); ++k)
        for (uint32_t c = hot(_scratch[k]).firstChild; c != kNone; c = hot(c).next) _scratch.push_back(c);
    for (const uint32_t i : _scratch) {
        cold(i) = Cold{};
        Hot& h = hot(i);
        // The generation outlives the reset, so handles to the old tween do not match the next one
        // in this record.
        const uint32_t generation = h.generation;
        h = Hot{};
        h.generation = generation;
        _free.push_back(i);
    }
}

uint32_t TweenSystem::Impl::RootOf(uint32_t i) const {
    while (hot(i).parent != kNone) i = hot(i).parent;
    return i;
}

int TweenSystem::Impl::ActiveCount() const {
    int n = 0;
    for (const uint32_t i : _active) {
        // The list may still hold killed or nested records until Compact runs, so both are
        // filtered out here.
        const Hot& h = hot(i);
        n += !h.killed && h.parent == kNone;
    }
    return n;
}

int TweenSystem::Impl::PlayingCount() const {
    int n = 0;
    for (const uint32_t i : _active) {
        const Hot& h = hot(i);
        n += !h.killed && h.parent == kNone && h.playing && !h.complete;
    }
    return n;
}

// ---- Creation ------------------------------------------------------------------------------

uint32_t TweenSystem::Impl::CreateProperty(Kind kind, const TweenTarget& target, float duration) {
    const uint32_t i = Alloc(true);
    Hot& h = hot(i);
    h.kind = kind;
    h.targetId = target.id();
    h.life = target.life();
    if (duration < 0.0f) {
        Log::Warningf("Tween duration {} is negative; the tween completes at once", duration);
        duration = 0.0f;
    }
    // NaN is not below zero, so it passes the test above and is caught here along with positive
    // infinity.
    if (!std::isfinite(duration)) {
        Log::Warningf("Tween duration {} is not a number of seconds; the tween completes at once", duration);
        duration = 0.0f;
    }
    h.duration = duration;
    return i;
}

uint32_t TweenSystem::Impl::CreateSequence() {
    const uint32_t i = Alloc(true);
    Hot& h = hot(i);
    h.kind = Kind::Sequence;
    // A sequence's ease bends its whole timeline, so the default meant for single properties is
    // replaced. Its duration starts at 0 and grows as children are inserted.
    h.ease = Ease::Linear;
    h.easeA = h.easeB = 0.0f;
    return i;
}

// The duration stays 0, so the delay is the call's whole life: the step that ends it also finishes
// the tween, and that fires the OnComplete slot holding `fn`.
uint32_t TweenSystem::Impl::CreateDelayedCall(float delay, TweenCallback fn, bool unscaled) {
    const uint32_t i = Alloc(true);
    Hot& h = hot(i);
    h.kind = Kind::DelayedCall;
    h.ease = Ease::Linear;
    h.unscaled = unscaled;
    // Written as a negated comparison so that NaN is caught too.
    if (!(delay >= 0.0f)) {
        Log::Warningf("Delayed call delay {} is negative; it runs at once", delay);
        delay = 0.0f;
    }
    h.delay = delay;
    h.delayComplete = delay <= 0.0f;
    SetCallback(i, kOnComplete, std::move(fn));
    return i;
}

void TweenSystem::Impl::SetCallback(uint32_t i, tween_internal::Hook hook, TweenCallback fn) {
    TweenCallback& slot = cold(i).callbacks[hook];
    if (_callbackDepth > 0 && slot) _graveyard.push_back(std::move(slot));
    slot = std::move(fn);
    // Keeps the bit in step with the slot, as Fire looks only at the bits. OnComplete is hook 3,
    // so its bit is 8; an empty function clears it.
    if (slot)
        hot(i).hooks |= static_cast<uint8_t>(1u << hook);
    else
        hot(i).hooks &= static_cast<uint8_t>(~(1u << hook));
}

// ---- Sequences -----------------------------------------------------------------------------

bool TweenSystem::Impl::CanBuild(uint32_t seq, const char* what) {
    const Hot& s = hot(seq);
    if (s.kind != Kind::Sequence) {
        Log::Warningf("{} ignored: the handle is not a sequence", what);
        return false;
    }
    if (s.locked) {
        Log::Warningf("{} ignored: the sequence is nested in another one", what);
        return false;
    }
    if (s.started) {
        Log::Warningf("{} ignored: the sequence has already started", what);
        return false;
    }
    return true;
}

bool TweenSystem::Impl::Accepts(uint32_t seq, uint32_t c) {
    const Hot& ch = hot(c);
    if (c == seq) {
        Log::Warning("Tween not added: a sequence cannot contain itself");
        return false;
    }
    // A record has a single pair of sibling links, so it can sit in one sequence only.
    if (ch.parent != kNone) {
        Log::Warning("Tween not added: it already belongs to a sequence");
        return false;
    }
    // Once its own clock has run, it can no longer be placed on a timeline from its beginning.
    if (ch.started || ch.elapsedDelay > 0.0f || ch.kind == Kind::DelayedCall) {
        Log::Warning("Tween not added: it has already started, or is a delayed call");
        return false;
    }
    return true;
}

void TweenSystem::Impl::Insert(uint32_t seq, float at, uint32_t c) {
    if (!Accepts(seq, c)) return;
    Hot& s = hot(seq);
    Hot& ch = hot(c);
    if (!(at >= 0.0f)) {
        Log::Warningf("Sequence insert position {} is negative; 0 is used", at);
        at = 0.0f;
    }
    // Endless loops would make seqEnd, and with it the sequence's duration, infinite.
    if (ch.loops < 0) {
        Log::Warning("A tween with infinite loops plays its loop once inside a sequence");
        ch.loops = 1;
    }
    // A speed becomes a duration only in Startup, too late for seqEnd and the sequence's length,
    // which are fixed here.
    if (ch.speedBased) {
        Log::Warning("A speed-based tween inside a sequence uses its speed as a duration");
        ch.speedBased = false;
    }
    // From here on Update and ForRoots pass it by, although it stays in the update list until
    // Compact.
    ch.parent = seq;
    ch.locked = true;
    // The child's delay moves into its place on the timeline. Inserted at 2 with delay 0.5,
    // duration 1 and 3 loops, it runs from 2.5 to 5.5. The delay is then cleared so it is not
    // waited for twice.
    ch.seqStart = at + ch.delay;
    ch.seqEnd = ch.seqStart + FullDuration(ch);
    ch.delay = ch.elapsedDelay = 0.0f;
    ch.delayComplete = true;
    ch.prev = s.lastChild;
    ch.next = kNone;
    if (s.lastChild != kNone)
        hot(s.lastChild).next = c;
    else
        s.firstChild = c;
    s.lastChild = c;
    s.duration = std::max(s.duration, ch.seqEnd);
    // Keeps the position asked for, without the child's delay, so a joined tween is shifted by its
    // own delay alone.
    s.lastInsert = at;
    _activeDirty = true;
}

void TweenSystem::Impl::ShiftChildren(uint32_t seq, float by) {
    for (uint32_t c = hot(seq).firstChild; c != kNone; c = hot(c).next) {
        hot(c).seqStart += by;
        hot(c).seqEnd += by;
    }
    hot(seq).duration += by;
}

void TweenSystem::Impl::Prepend(uint32_t seq, uint32_t c) {
    // Checked before the shift, so a refused tween does not leave a gap at the front.
    if (!Accepts(seq, c)) return;
    const Hot& ch = hot(c);
    // Has to match the length Insert will give it, where infinite loops count as one: delay 0.2
    // and two loops of 1 s shift the others by 2.2.
    const float length = ch.delay + (ch.loops < 0 ? ch.duration : FullDuration(ch));
    ShiftChildren(seq, length);
    Insert(seq, 0.0f, c);
}

void TweenSystem::Impl::InsertCallback(uint32_t seq, float at, TweenCallback fn) {
    if (!(at >= 0.0f)) {
        Log::Warningf("Sequence callback position {} is negative; 0 is used", at);
        at = 0.0f;
    }
    // Off the update list, since it is only a point that SeqMove passes. lastInsert is left alone,
    // so a callback does not change where Join inserts.
    const uint32_t c = Alloc(false);
    Hot& ch = hot(c);
    Hot& s = hot(seq);
    ch.kind = Kind::SequenceCallback;
    ch.parent = seq;
    ch.seqStart = ch.seqEnd = at;
    ch.prev = s.lastChild;
    if (s.lastChild != kNone)
        hot(s.lastChild).next = c;
    else
        s.firstChild = c;
    s.lastChild = c;
    s.duration = std::max(s.duration, at);
    SetCallback(c, kOnComplete, std::move(fn));
}

// ---- Time ----------------------------------------------------------------------------------

double TweenSystem::Impl::FullPosition(const Hot& h) const {
    // A finished tween has all its loops counted and also stands at the end of one. For 3 loops of
    // 2 s the sum below would give 8 instead of 6.
    if (h.complete) return static_cast<double>(h.duration) * std::max(h.loops, 1);
    return static_cast<double>(h.completedLoops) * h.duration + h.position;
}

float TweenSystem::Impl::FullDuration(const Hot& h) const {
    if (h.loops < 0) return std::numeric_limits<float>::infinity();
    return h.duration * static_cast<float>(h.loops);
}

void TweenSystem::Impl::Update(float dt, float udt) {
    // A callback may step the system again; the inner call is ignored.
    if (_updating) return;
    _updating = true;
    // Tweens made during this pass wait for the next frame.
    const size_t n = _active.size();
    // Walks by index: callbacks may append to the list, and Compact cannot shorten it while
    // _updating is set.
    for (size_t k = 0; k < n; ++k) {
        const uint32_t i = _active[k];
        Hot& h = hot(i);
        if (h.killed || h.parent != kNone || !h.playing || h.complete) continue;
        // Tested before any time passes, so a tween still in its delay dies as well. Paused and
        // finished tweens are not looked at here.
        if (h.life && !h.life->alive) {
            Kill(i, false);
            continue;
        }
        // Getters, setters and custom eases are the caller's code too.
        try {
            Advance(i, h.unscaled ? udt : dt);
        } catch (const std::exception& e) {
            Log::Errorf("A tween failed ({}); it is killed", e.what());
            Kill(i, false);
        } catch (...) {
            Log::Error("A tween failed; it is killed");
            Kill(i, false);
        }
    }
    // Must be cleared first, or Compact would return without doing anything.
    _updating = false;
    Compact();
}

void TweenSystem::Impl::Advance(uint32_t i, float dt) {
    Hot& h = hot(i);
    if (!h.delayComplete) {
        h.elapsedDelay += dt;
        if (h.elapsedDelay < h.delay) return;
        // The part of the frame beyond the delay goes to the tween: with delay 0.5, 0.48 elapsed
        // and a step of 0.04, it starts 0.02 s in.
        dt = h.elapsedDelay - h.delay;
        h.elapsedDelay = h.delay;
        // A tween that has not started goes on even with a zero step, so its start values are read
        // and a zero duration finishes while time stands still.
        h.delayComplete = true;
    } else if (h.started && dt <= 0.0f) {
        return;  // frozen time
    }
    Goto(i, FullPosition(h) + dt, Mode::Update);
}

bool TweenSystem::Impl::FireSet(uint32_t i, tween_internal::Hook hook) {
    ++_callbackDepth;
    bool threw = true;
    try {
        cold(i).callbacks[hook]();
        threw = false;
    } catch (const std::exception& e) {
        Log::Errorf("A tween callback threw ({}); the tween is killed", e.what());
    } catch (...) {
        Log::Error("A tween callback threw; the tween is killed");
    }
    // Lowered whether or not the callback threw; a count left too high would stop Compact for
    // good.
    --_callbackDepth;
    if (threw) {
        // A throw inside a nested tween takes down the whole sequence, not just that child.
        Kill(RootOf(i), false);
        return false;
    }
    // Read again after the call, because the callback may have killed its own tween.
    const Hot& h = hot(i);
    return !h.killed && !h.silenced;
}

void TweenSystem::Impl::TargetGone(uint32_t i) {
    if (hot(i).parent == kNone) {
        Kill(i, false);
        return;
    }
    // Nested: the sequence plays on around it. Its subtree goes quiet.
    _scratch.clear();
    _scratch.push_back(i);
    for (size_t k = 0; k < _scratch.size(); ++k) {
        // Silenced rather than killed: the links and times stay, so the sequence keeps its length
        // and its other children.
        hot(_scratch[k]).silenced = true;
        for (uint32_t c = hot(_scratch[k]).firstChild; c != kNone; c = hot(c).next) _scratch.push_back(c);
    }
}

void TweenSystem::Impl::Kill(uint32_t i, bool fireCallbacks) {
    Hot& h = hot(i);
    if (!h.inUse || h.killed) return;
    // Mark the whole tree first, so nothing in it runs again whatever OnKill does.
    auto visit = [this, i](auto&& fn) {
        // Visits parents before children by following the links alone. It needs no shared list, so
        // an OnKill may start another Kill in the middle of this one.
        uint32_t c = i;
        for (;;) {
            fn(c);
            if (hot(c).firstChild != kNone) {
                c = hot(c).firstChild;
                continue;
            }
            while (c != i && hot(c).next == kNone) c = hot(c).parent;
            if (c == i) break;
            c = hot(c).next;
        }
    };
    visit([this](uint32_t c) {
        Hot& x = hot(c);
        x.killed = true;
        // Handles to the tree are stale from here, so inside OnKill the tween's own handle already
        // reads inactive.
        x.generation = NextGeneration(x.generation);
    });
    if (h.parent == kNone) _activeDirty = true;
    _pending.push_back(i);
    if (!fireCallbacks) return;
    // The links are still whole in this second pass, as Compact refuses to free anything while a
    // callback runs.
    visit([this](uint32_t c) {
        const Hot& x = hot(c);
        if (x.kind == Kind::SequenceCallback || x.silenced) return;
        if (x.life && !x.life->alive) return;
        Fire(c, kOnKill);
    });
}

bool TweenSystem::Impl::Startup(uint32_t i, Mode mode) {
    Hot& h = hot(i);
    h.started = true;
    if (mode == Mode::Update && !h.playedOnce) {
        h.playedOnce = true;
        // Before the start values are read, so OnStart may set the property up.
        if (!Fire(i, kOnStart)) return false;
    }
    // Tested after OnStart, which may itself have torn the target down.
    if (h.life && !h.life->alive) {
        TargetGone(i);
        return false;
    }
    if (h.kind != Kind::Sequence && h.kind != Kind::SequenceCallback && h.kind != Kind::DelayedCall) {
        if (!h.valuesReady) Capture(i);
        // Needs the change that Capture computes: 10 units at a speed of 5 become 2 seconds. A
        // speed of zero or less finishes at once.
        if (h.speedBased) {
            const float speed = h.duration;
            h.duration = speed > 0.0f ? Magnitude(h) / speed : 0.0f;
        }
    }
    // Loops without length would never reach an end, so one is played. This comes after the speed
    // conversion, which can also give zero.
    if (h.duration <= 0.0f && h.loops < 0) h.loops = 1;
    return true;
}

// Moves a tween to a time counted from its start, loops included. False means the caller must
// leave the tween alone, because it died or went quiet; a normal finish with auto-kill returns
// false too.
bool TweenSystem::Impl::Goto(uint32_t i, double toFull, Mode mode) {
    Hot& h = hot(i);
    if (h.killed || h.silenced) return false;
    if (!h.started && !Startup(i, mode)) return false;
    // Negative positions and NaN both become the start.
    if (!(toFull >= 0.0)) toFull = 0.0;

    // Taken before the fields are overwritten: the sequence needs to know where it came from, and
    // the callbacks which loops are new.
    const bool wasComplete = h.complete;
    const int prevLoops = h.completedLoops;
    const float prevPos = h.position;
    const float d = h.duration;
    if (d <= 0.0f) {
        h.completedLoops = std::max(h.loops, 1);
        h.position = 0.0f;
        h.complete = true;
    } else if (h.loops > 0 && toFull >= static_cast<double>(d) * h.loops) {
        h.completedLoops = h.loops;
        // Stands at the end of the last loop, not at 0 of a next one, so the final values are the
        // ones written.
        h.position = d;
        h.complete = true;
    } else {
        // Most steps stay inside the current loop; skip the division then.
        const double inLoop = toFull - static_cast<double>(prevLoops) * d;
        // Not usable after a finish, when completedLoops already points past the last loop.
        if (!wasComplete && inLoop >= 0.0 && inLoop < d) {
            h.position = static_cast<float>(inLoop);
        } else {
            // With a duration of 2, position 5 gives two finished loops and 1 s into the third.
            // The clamp holds the rounded float inside the loop.
            const double q = std::floor(toFull / d);
            h.completedLoops = static_cast<int>(q);
            h.position = std::clamp(static_cast<float>(toFull - q * d), 0.0f, d);
        }
        h.complete = false;
    }

    if (h.kind == Kind::Sequence) {
        if (!ApplySequence(i, prevLoops, prevPos, wasComplete, mode)) return false;
    } else if (h.kind != Kind::SequenceCallback && h.kind != Kind::DelayedCall) {
        if (!Apply(i)) return false;
    }

    if (mode != Mode::Silent) {
        if (!Fire(i, kOnUpdate)) return false;
        // One call per loop finished in this step, so a long frame that passes two loop ends fires
        // twice. A backward jump leaves no new loops and fires none.
        if (!wasComplete)
            for (int s = prevLoops; s < h.completedLoops; ++s)
                if (!Fire(i, kOnStepComplete)) return false;
        if (h.complete && !wasComplete && !Fire(i, kOnComplete)) return false;
    }
    // A callback may have restarted it.
    if (h.complete && !wasComplete && h.autoKill && h.parent == kNone) {
        Kill(i, mode != Mode::Silent);
        return false;
    }
    return true;
}

float TweenSystem::Impl::SeqLocal(uint32_t seq, int loop, float pos) {
    const Hot& h = hot(seq);
    const float d = h.duration;
    if (d <= 0.0f) return 0.0f;
    // Odd loops run from the end: in a Yoyo of length 4, second 1 of loop 1 is point 3 on the
    // timeline before easing.
    const bool backwards = h.loopType == LoopType::Yoyo && (loop & 1);
    const float t = backwards ? d - pos : pos;
    // An ease that overshoots gives a point outside 0..d; SeqMove limits what its children
    // receive.
    return EaseOf(seq, t / d) * d;
}

bool TweenSystem::Impl::ApplySequence(uint32_t i, int prevLoops, float prevPos, bool wasComplete, Mode mode) {
    Hot& h = hot(i);
    const int loops = std::max(h.loops, 1);
    // When finished, completedLoops equals the loop count, one past the last loop. After 3 loops
    // the place is therefore loop 2 at its end.
    const int fromLoop = wasComplete ? loops - 1 : prevLoops;
    const float fromPos = wasComplete ? h.duration : prevPos;
    const int toLoop = h.complete ? loops - 1 : h.completedLoops;
    const float toPos = h.complete ? h.duration : h.position;
    const bool fresh = h.seqFresh;
    h.seqFresh = false;

    // Going back is a single move to the new point; the loops between are not replayed.
    if (!fresh && (toLoop < fromLoop || (toLoop == fromLoop && toPos < fromPos)))
        return SeqMove(i, SeqLocal(i, fromLoop, fromPos), SeqLocal(i, toLoop, toPos), false, mode);

    bool includeFrom = fresh;
    float cur = SeqLocal(i, fromLoop, fromPos);
    // Plays each loop crossed in turn. With length 2, Restart and linear ease, going from 1.5 in
    // loop 0 to 0.5 in loop 1 moves 1.5 to 2, silently back to 0, then 0 to 0.5.
    for (int loop = fromLoop;; ++loop) {
        const bool last = loop >= toLoop;
        const float target = last ? SeqLocal(i, toLoop, toPos) : SeqLocal(i, loop, h.duration);
        if (!SeqMove(i, cur, target, includeFrom, mode)) return false;
        if (last) break;
        // Restart (and Incremental, which a timeline cannot carry on) puts the children back
        // at their start for the next loop; Yoyo turns round where it is.
        if (h.loopType != LoopType::Yoyo) {
            if (!SeqMove(i, target, SeqLocal(i, loop + 1, 0.0f), false, Mode::Silent)) return false;
            // The new loop begins exactly at the point just returned to, so callbacks placed there
            // must run again. In a Yoyo they ran as the last loop arrived there.
            includeFrom = true;
        } else {
            includeFrom = false;
        }
        cur = SeqLocal(i, loop + 1, 0.0f);
    }
    return true;
}

bool TweenSystem::Impl::SeqMove(uint32_t seq, float from, float to, bool includeFrom, Mode mode) {
    const bool callbacks = mode == Mode::Update || mode == Mode::GotoWithCallbacks;
    const Hot& s = hot(seq);
    // Equal points count as forward, so a sequence of zero length still runs the callbacks at its
    // start.
    if (to >= from) {
        for (uint32_t c = s.firstChild; c != kNone; c = hot(c).next) {
            Hot& ch = hot(c);
            if (ch.kind == Kind::SequenceCallback) {
                const float at = ch.seqStart;
                // The start is left out and the end included, so a callback on the border of two
                // steps runs once: at 1, it fires in the move from 0 to 1 and not in the one from
                // 1 to 2.
                if (callbacks && (includeFrom ? at >= from : at > from) && at <= to) {
                    Fire(c, kOnComplete);
                    // `s` may have been killed by the callback just run, but its record is not
                    // freed yet and can still be read.
                    if (s.killed) return false;
                }
                continue;
            }
            if (ch.silenced || to < ch.seqStart) continue;
            // Only children that really finished are skipped; one whose end was passed without
            // completing still gets its last step.
            if (from >= ch.seqEnd && ch.started && ch.complete) continue;
            // The child's time starts at its own place and stops at its end, however far the
            // sequence has moved.
            Goto(c, static_cast<double>(std::min(to, ch.seqEnd) - ch.seqStart), mode);
            if (s.killed) return false;
        }
    } else {
        // Children are undone in reverse order, so where two write the same property the earlier
        // one writes last.
        for (uint32_t c = s.lastChild; c != kNone; c = hot(c).prev) {
            Hot& ch = hot(c);
            if (ch.kind == Kind::SequenceCallback) {
                const float at = ch.seqStart;
                // Mirror of the forward rule: moving from 2 to 1 runs a callback at 1 but not at
                // 2, which was passed on the way there.
                if (callbacks && at >= to && at < from) {
                    Fire(c, kOnComplete);
                    if (s.killed) return false;
                }
                continue;
            }
            // Nothing to undo for a child that has not started, or when both points lie before its
            // start or after its end.
            if (ch.silenced || !ch.started || from < ch.seqStart || to > ch.seqEnd) continue;
            Goto(c, static_cast<double>(std::max(to - ch.seqStart, 0.0f)), mode);
            if (s.killed) return false;
        }
    }
    return !s.killed;
}

// ---- Control -------------------------------------------------------------------------------

bool TweenSystem::Impl::Complete(uint32_t i, bool withCallbacks) {
    Hot& h = hot(i);
    if (h.killed || h.complete) return false;
    // Endless loops have no end to jump to, except with a fixed duration of zero, which Startup
    // cuts to one loop.
    if (h.loops < 0 && !(h.duration <= 0.0f && !h.speedBased)) return false;
    if (!h.delayComplete) {
        h.delayComplete = true;
        h.elapsedDelay = h.delay;
    }
    // The result is ignored because Goto also returns false after an ordinary finish with
    // auto-kill.
    Goto(i, kToEnd, withCallbacks ? Mode::GotoWithCallbacks : Mode::Goto);
    return true;
}

void TweenSystem::Impl::Restart(uint32_t i, bool includeDelay, bool play) {
    Hot& h = hot(i);
    if (h.killed) return;
    // Rewinds without callbacks. `started` stays set, so the start values read the first time are
    // used again.
    if (h.started && !Goto(i, 0.0, Mode::Silent)) return;
    // Set after the rewind, as ApplySequence clears it; the next step then runs the callbacks at
    // the very start again.
    h.seqFresh = true;
    h.elapsedDelay = includeDelay ? 0.0f : h.delay;
    h.delayComplete = !includeDelay || h.delay <= 0.0f;
    h.playing = play;
}

void TweenSystem::Impl::GotoPosition(uint32_t i, float position, bool andPlay) {
    Hot& h = hot(i);
    if (h.killed) return;
    if (!h.delayComplete) {
        h.delayComplete = true;
        h.elapsedDelay = h.delay;
    }
    double to = std::max(static_cast<double>(position), 0.0);
    // Before the start, a speed-based tween does not know its duration yet, so the limit is then
    // left to Goto.
    if (h.loops > 0 && h.started) to = std::min(to, static_cast<double>(FullDuration(h)));
    // Reaching the end may have killed the tween, and then its playing state is left as it is.
    if (!Goto(i, to, Mode::Goto)) return;
    h.playing = andPlay;
}

}  // namespace eng
