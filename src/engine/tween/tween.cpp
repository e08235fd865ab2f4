// Handles, sequence building and the shortcut constructors.
#include "tween/tween.h"

#include <cmath>

#include "core/log.h"
#include "core/random.h"
#include "scene/game_object.h"
#include "scene/scene.h"
#include "tween/tween_internal.h"

namespace eng {

using Impl = TweenSystem::Impl;
using Kind = tween_internal::Kind;

// ---- TweenTarget ---------------------------------------------------------------------------

TweenTarget::TweenTarget(const Component& c) : _id(&c), _life(c.lifeToken()), _scene(&c.scene()) {}
// The id is the address of the object passed in, so by-target calls such as DOKill must be given
// the same object the tween was made with. The life token and the scene both come from the game
// object.
TweenTarget::TweenTarget(const GameObject& g) : _id(&g), _life(g.lifeToken()), _scene(&g.scene()) {}
// The id is the transform's own address, while the lifetime is borrowed from its game object.
// Every DO* shortcut on a Transform builds its target this way.
TweenTarget::TweenTarget(const Transform& t)
    : _id(&t), _life(t.gameObject().lifeToken()), _scene(&t.gameObject().scene()) {}
// A plain Object is not asked for a scene; the active one is taken when the target is constructed,
// and it may be null. If another scene becomes active later, a new target for the same object
// points there instead.
TweenTarget::TweenTarget(const Object& o) : _id(&o), _life(o.lifeToken()), _scene(Scene::Active()) {}
// Here the id and the lifetime are separate: the id can be any address, while the life token is
// that of `owner`.
TweenTarget::TweenTarget(const void* id, const Object& owner, Scene* scene)
    : _id(id), _life(owner.lifeToken()), _scene(scene) {}

// A target without a life token counts as alive. Otherwise the flag is read from the token and
// `_id` is not dereferenced, so the question can be asked after the object is gone.
bool TweenTarget::alive() const { return !_life || _life->alive; }

// ---- Handle --------------------------------------------------------------------------------

namespace {

// The record of a handle that may still be steered: alive and outermost.
Impl* Controllable(const TweenHandle& handle, uint32_t& i, const char* what) {
    // Callers pass `i` uninitialized, so it may be read only once the returned pointer has been
    // found non-null. A stale handle gives null without a warning.
    Impl* s = Impl::FromHandle(handle, i);
    // A nested tween is refused because its timing belongs to the sequence around it. Setters that
    // don't disturb that timing, such as DoSetEase, call FromHandle directly and so work on nested
    // tweens too.
    if (s && s->hot(i).parent != Impl::kNone) {
        Log::Warningf("{} ignored: the tween is inside a sequence; control the sequence", what);
        return nullptr;
    }
    return s;
}

}  // namespace

bool TweenHandle::IsActive() const {
    uint32_t i;
    return Impl::FromHandle(*this, i) != nullptr;
}

// For a nested tween the playing flag of the outermost sequence decides, since Pause and Play
// refuse anything nested. The tween's own complete flag still counts, so a finished child reports
// false while its sequence runs on.
bool TweenHandle::IsPlaying() const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    if (!s) return false;
    const Impl::Hot& root = s->hot(s->RootOf(i));
    return root.playing && !root.complete && !s->hot(i).complete;
}

// False covers both a tween still under way and a handle whose record is gone; IsActive tells the
// two apart.
bool TweenHandle::IsComplete() const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    return s && s->hot(i).complete;
}

bool TweenHandle::IsNested() const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    return s && s->hot(i).parent != Impl::kNone;
}

// With loops included the result can be infinite, which ElapsedPercentage has to test for before
// it divides.
float TweenHandle::Duration(bool includeLoops) const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    if (!s) return 0.0f;
    const Impl::Hot& h = s->hot(i);
    return includeLoops ? s->FullDuration(h) : h.duration;
}

float TweenHandle::Elapsed(bool includeLoops) const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    if (!s) return 0.0f;
    const Impl::Hot& h = s->hot(i);
    if (includeLoops) return static_cast<float>(s->FullPosition(h));
    // A completed tween reports its whole duration, whatever `position` holds at that moment.
    return h.complete ? h.duration : h.position;
}

float TweenHandle::ElapsedPercentage(bool includeLoops) const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    if (!s) return 0.0f;
    const Impl::Hot& h = s->hot(i);
    const float full = includeLoops ? s->FullDuration(h) : h.duration;
    // No share of an infinite length can be given, so the answer stays 0 however long the tween
    // has run. Returning here also keeps an infinity out of the division below.
    if (std::isinf(full)) return 0.0f;
    // A zero length would mean dividing by zero, so such a tween is either not done (0) or done
    // (1), with nothing in between.
    if (full <= 0.0f) return h.complete ? 1.0f : 0.0f;
    // With loops included, 3 seconds into a full length of 4 gives 0.75. The clamp keeps rounding
    // from pushing the result outside 0..1.
    return std::clamp(Elapsed(includeLoops) / full, 0.0f, 1.0f);
}

// A dead handle gives 0, the same as a live tween that has not finished a loop. Loops() also gives
// 0 when dead, a count that DoSetLoops does not store.
int TweenHandle::CompletedLoops() const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    return s ? s->hot(i).completedLoops : 0;
}

int TweenHandle::Loops() const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    return s ? s->hot(i).loops : 0;
}

float TweenHandle::Delay() const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    return s ? s->hot(i).delay : 0.0f;
}

bool TweenHandle::Complete(bool withCallbacks) const {
    uint32_t i;
    Impl* s = Controllable(*this, i, "Complete");
    return s && s->Complete(i, withCallbacks);
}

void TweenHandle::Kill(bool complete) const {
    uint32_t i;
    Impl* s = Controllable(*this, i, "Kill");
    if (!s) return;
    // Completing has to come before Kill, while the record is still there to be moved to its end.
    // It runs with callbacks off, and its result is not looked at, so the kill follows either way.
    if (complete) s->Complete(i, false);
    s->Kill(i, true);
}

// Only the flag changes; position, delay and loop count stay as they are, so Play carries on from
// the same point.
void TweenHandle::Pause() const {
    uint32_t i;
    if (Impl* s = Controllable(*this, i, "Pause")) s->hot(i).playing = false;
}

void TweenHandle::Play() const {
    uint32_t i;
    if (Impl* s = Controllable(*this, i, "Play")) s->hot(i).playing = true;
}

void TweenHandle::TogglePause() const {
    uint32_t i;
    if (Impl* s = Controllable(*this, i, "TogglePause")) s->hot(i).playing = !s->hot(i).playing;
}

void TweenHandle::Restart(bool includeDelay) const {
    uint32_t i;
    if (Impl* s = Controllable(*this, i, "Restart")) s->Restart(i, includeDelay, true);
}

// Shares its work with Restart; the last argument, false here and true there, is the only
// difference between them.
void TweenHandle::Rewind(bool includeDelay) const {
    uint32_t i;
    if (Impl* s = Controllable(*this, i, "Rewind")) s->Restart(i, includeDelay, false);
}

// The position is passed on unchecked; any range handling is up to GotoPosition.
void TweenHandle::Goto(float position, bool andPlay) const {
    uint32_t i;
    if (Impl* s = Controllable(*this, i, "Goto")) s->GotoPosition(i, position, andPlay);
}

// ---- Settings ------------------------------------------------------------------------------

void TweenHandle::DoSetEase(Ease ease, float a, float p) const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    if (!s) return;
    Impl::Hot& h = s->hot(i);
    h.ease = ease;
    h.easeA = a;
    h.easeB = p;
    // Clearing the flag makes the named ease count again. A function set earlier stays stored in
    // the cold record but is no longer selected.
    h.customEase = false;
}

void TweenHandle::DoSetCustomEase(std::function<float(float)> ease) const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    if (!s) return;
    // The function must be tested before it is moved from, as its state afterwards is unspecified.
    // An empty function leaves the flag false, so the last named ease remains selected.
    s->hot(i).customEase = static_cast<bool>(ease);
    s->cold(i).ease = std::move(ease);
}

void TweenHandle::DoSetDelay(float delay) const {
    uint32_t i;
    Impl* s = Controllable(*this, i, "SetDelay");
    if (!s) return;
    Impl::Hot& h = s->hot(i);
    // Time already spent waiting counts as started, because changing the delay halfway through
    // would not fit with the `elapsedDelay` collected so far.
    if (h.started || h.elapsedDelay > 0.0f) {
        Log::Warning("SetDelay ignored: the tween has already started");
        return;
    }
    // Written as a negated comparison so that NaN is caught along with negative numbers: `delay <
    // 0` would let NaN through. So -1, NaN and infinity all become 0.
    if (!(delay >= 0.0f) || std::isinf(delay)) {
        Log::Warningf("Tween delay {} is not a time to wait; 0 is used", delay);
        delay = 0.0f;
    }
    h.delay = delay;
    // Both fields must change together. A delay of 0 is marked as already waited out, while 0.5
    // clears the mark so that the wait takes place.
    h.delayComplete = delay <= 0.0f;
}

void TweenHandle::DoSetLoops(int loops, LoopType type) const {
    uint32_t i;
    Impl* s = Controllable(*this, i, "SetLoops");
    if (!s) return;
    // Accepted values are -1 and anything from 1 up; 0 and -2 both turn into 1.
    if (loops == 0 || loops < -1) {
        Log::Warningf("Tween loops {} is neither -1 (for ever) nor a count; 1 is used", loops);
        loops = 1;
    }
    Impl::Hot& h = s->hot(i);
    // A finished tween keeps its loop settings, and no warning is given. Raising the count now
    // would contradict a completion that has already been recorded.
    if (h.complete) return;
    h.loops = loops;
    h.loopType = type;
}

void TweenHandle::DoSetRelative(bool relative) const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    if (!s) return;
    Impl::Hot& h = s->hot(i);
    // Either flag is enough to refuse: once the values are worked out, changing `relative` would
    // no longer match them, even if the tween has not started.
    if (h.started || h.valuesReady) {
        Log::Warning("SetRelative ignored: the tween has already started");
        return;
    }
    h.relative = relative;
}

void TweenHandle::DoSetUpdate(bool ignoreTimeScale) const {
    uint32_t i;
    if (Impl* s = Controllable(*this, i, "SetUpdate")) s->hot(i).unscaled = ignoreTimeScale;
}

void TweenHandle::DoSetSpeedBased(bool speedBased) const {
    uint32_t i;
    Impl* s = Controllable(*this, i, "SetSpeedBased");
    if (!s) return;
    Impl::Hot& h = s->hot(i);
    // These two kinds run on time alone, with no start and end value to measure a speed against.
    if (h.kind == Kind::Sequence || h.kind == Kind::DelayedCall) {
        Log::Warning("SetSpeedBased ignored: only property tweens have a distance to cover");
        return;
    }
    if (h.started) {
        Log::Warning("SetSpeedBased ignored: the tween has already started");
        return;
    }
    h.speedBased = speedBased;
}

void TweenHandle::DoSetAutoKill(bool autoKill) const {
    uint32_t i;
    if (Impl* s = Impl::FromHandle(*this, i)) s->hot(i).autoKill = autoKill;
}

void TweenHandle::DoSetTarget(TweenTarget target) const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    if (!s) return;
    Impl::Hot& h = s->hot(i);
    // The id is replaced each time, but the life token is filled in only if there was none. A
    // tween made on a Transform therefore keeps that object's lifetime even when SetTarget gives
    // it another id.
    h.targetId = target.id();
    if (!h.life) h.life = target.life();
}

void TweenHandle::DoFrom(bool relative) const {
    uint32_t i;
    if (Impl* s = Impl::FromHandle(*this, i)) s->From(i, relative);
}

void TweenHandle::DoFromValue(const vec4& value, int components) const {
    uint32_t i;
    if (Impl* s = Impl::FromHandle(*this, i)) s->FromValue(i, value, components);
}

void TweenHandle::DoSetCallback(Hook hook, TweenCallback fn) const {
    uint32_t i;
    Impl* s = Impl::FromHandle(*this, i);
    if (!s) return;
    // Hook and the internal slots share their order.
    static_assert(static_cast<int>(Hook::Kill) == tween_internal::kOnKill);
    // The cast goes by number, so a new hook has to be put at the same place in both enums.
    const auto which = static_cast<tween_internal::Hook>(hook);
    s->SetCallback(i, which, std::move(fn));
}

// ---- Sequence ------------------------------------------------------------------------------

namespace {

// The sequence and the tween to add, both alive and in the same scene; null with a warning.
Impl* ForAdding(const Sequence& seq, const TweenHandle& tween, uint32_t& si, uint32_t& ti, const char* what) {
    // Both indices are meaningful only when the result is non-null, so callers use them inside the
    // `if`. The sequence is checked before the tween, and the first problem found is the one
    // reported.
    Impl* s = Impl::FromHandle(seq, si);
    if (!s) {
        Log::Warningf("{} ignored: the sequence is no longer active", what);
        return nullptr;
    }
    if (!s->CanBuild(si, what)) return nullptr;
    Impl* t = Impl::FromHandle(tween, ti);
    if (!t) {
        Log::Warningf("{} ignored: the tween to add is no longer active", what);
        return nullptr;
    }
    // Indices refer to records of one Impl. A tween from another scene's system would have an
    // index that points at an unrelated record here.
    if (t != s) {
        Log::Warningf("{} ignored: the tween runs in another scene", what);
        return nullptr;
    }
    return s;
}

// The counterpart of ForAdding for steps that bring no tween along, meaning intervals and
// callbacks.
Impl* ForBuilding(const Sequence& seq, uint32_t& si, const char* what) {
    Impl* s = Impl::FromHandle(seq, si);
    if (!s) {
        Log::Warningf("{} ignored: the sequence is no longer active", what);
        return nullptr;
    }
    return s->CanBuild(si, what) ? s : nullptr;
}

}  // namespace

Sequence& Sequence::Append(const TweenHandle& tween) {
    uint32_t si, ti;
    // The current duration is the insertion time, so in a sequence 2 seconds long the new tween
    // starts at 2.
    if (Impl* s = ForAdding(*this, tween, si, ti, "Append")) s->Insert(si, s->hot(si).duration, ti);
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    uint32_t si, ti;
    // Starts at `lastInsert` rather than at the end, which lets the tween run alongside an earlier
    // one.
    if (Impl* s = ForAdding(*this, tween, si, ti, "Join")) s->Insert(si, s->hot(si).lastInsert, ti);
    return *this;
}

Sequence& Sequence::Prepend(const TweenHandle& tween) {
    uint32_t si, ti;
    if (Impl* s = ForAdding(*this, tween, si, ti, "Prepend")) s->Prepend(si, ti);
    return *this;
}

Sequence& Sequence::Insert(float atPosition, const TweenHandle& tween) {
    uint32_t si, ti;
    if (Impl* s = ForAdding(*this, tween, si, ti, "Insert")) s->Insert(si, atPosition, ti);
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    uint32_t si;
    Impl* s = ForBuilding(*this, si, "AppendInterval");
    if (!s) return *this;
    // NaN, negative and infinite lengths are dropped, not replaced by 0 as in DoSetDelay. An
    // infinite gap would put every later Append at infinity.
    if (!(seconds >= 0.0f) || std::isinf(seconds)) {
        Log::Warningf("AppendInterval ignored: {} is not a length of time", seconds);
        return *this;
    }
    // Only the end moves: a sequence of 2 seconds plus 0.5 becomes 2.5, and the next Append starts
    // there. `lastInsert` is untouched, so a Join after the interval still goes back to the
    // earlier time.
    s->hot(si).duration += seconds;
    return *this;
}

Sequence& Sequence::PrependInterval(float seconds) {
    uint32_t si;
    Impl* s = ForBuilding(*this, si, "PrependInterval");
    if (!s) return *this;
    if (!(seconds >= 0.0f) || std::isinf(seconds)) {
        Log::Warningf("PrependInterval ignored: {} is not a length of time", seconds);
        return *this;
    }
    // Room at the front is made by moving what is already in the sequence, so this goes through
    // ShiftChildren instead of just adding to the duration.
    s->ShiftChildren(si, seconds);
    return *this;
}

Sequence& Sequence::AppendCallback(TweenCallback fn) {
    uint32_t si;
    if (Impl* s = ForBuilding(*this, si, "AppendCallback")) s->InsertCallback(si, s->hot(si).duration, std::move(fn));
    return *this;
}

Sequence& Sequence::PrependCallback(TweenCallback fn) {
    uint32_t si;
    // The callback goes in at time 0 without a call to ShiftChildren, since it needs no room of
    // its own.
    if (Impl* s = ForBuilding(*this, si, "PrependCallback")) s->InsertCallback(si, 0.0f, std::move(fn));
    return *this;
}

Sequence& Sequence::InsertCallback(float atPosition, TweenCallback fn) {
    uint32_t si;
    if (Impl* s = ForBuilding(*this, si, "InsertCallback")) s->InsertCallback(si, atPosition, std::move(fn));
    return *this;
}

// ---- Creation ------------------------------------------------------------------------------

namespace {

// Null means the active scene. If there is none either, an error is logged and null returned,
// which callers must turn into an empty handle.
Scene* SceneOr(Scene* scene) {
    if (!scene) scene = Scene::Active();
    if (!scene) Log::Error("Tween not created: there is no scene to run it in");
    return scene;
}

Impl& SystemOf(Transform& t) { return t.gameObject().scene().GetSystem<TweenSystem>().impl(); }

// Fills in what all transform tweens share and returns the record so the caller can add the fields
// its kind needs. `i` is handed back for HandleOf. The default mask has the four low bits set, for
// tweens that drive the whole value.
Impl::Hot& NewTransformTween(Transform& t, Kind kind, const vec4& end, float duration, bool local, uint32_t& i,
                             uint8_t mask = 0x0F) {
    Impl& s = SystemOf(t);
    i = s.CreateProperty(kind, TweenTarget(t), duration);
    Impl::Hot& h = s.hot(i);
    // This is a raw pointer; what guards it is the life token inside the TweenTarget given to
    // CreateProperty.
    h.transform = &t;
    h.end = end;
    h.local = local;
    h.mask = mask;
    return h;
}

// Enough for kinds that need nothing beyond the shared fields. Rotate, Jump, Punch, Shake and
// DOLookAt fill in more before they make the handle.
Tween Make(Transform& t, Kind kind, const vec4& end, float duration, bool local, uint8_t mask = 0x0F) {
    uint32_t i;
    NewTransformTween(t, kind, end, duration, local, i, mask);
    return SystemOf(t).HandleOf(i);
}

constexpr uint8_t kX = static_cast<uint8_t>(AxisConstraint::X);
constexpr uint8_t kY = static_cast<uint8_t>(AxisConstraint::Y);
constexpr uint8_t kZ = static_cast<uint8_t>(AxisConstraint::Z);

// The order is x, y, z, w; code that unpacks a QuatRotation end value must use the same one.
vec4 PackQuat(const quat& q) { return {q.x, q.y, q.z, q.w}; }

Tween Rotate(Transform& t, const vec3& euler, float duration, RotateMode mode, bool local) {
    uint32_t i;
    const bool add = mode == RotateMode::WorldAxisAdd || mode == RotateMode::LocalAxisAdd;
    Impl::Hot& h =
        NewTransformTween(t, add ? Kind::AxisAddRotation : Kind::EulerRotation, vec4(euler, 0.0f), duration, local, i);
    // The meaning of `flag` depends on the kind. For AxisAddRotation it is true for world axes and
    // false for local ones; for EulerRotation it is true only for FastBeyond360. The `local`
    // argument is stored separately and does not change it.
    h.flag = add ? mode == RotateMode::WorldAxisAdd : mode == RotateMode::FastBeyond360;
    return SystemOf(t).HandleOf(i);
}

Tween Jump(Transform& t, const vec3& end, float power, int jumps, float duration, bool local) {
    // Zero or negative counts become 1 with a warning, so `intParam` is at least 1 for this kind.
    if (jumps < 1) {
        Log::Warningf("Jump with {} jumps makes one", jumps);
        jumps = 1;
    }
    uint32_t i;
    Impl::Hot& h = NewTransformTween(t, Kind::Jump, vec4(end, 0.0f), duration, local, i);
    h.param = power;
    h.intParam = jumps;
    return SystemOf(t).HandleOf(i);
}

Tween Punch(Transform& t, Kind kind, const vec3& punch, float duration, int vibrato, float elasticity) {
    uint32_t i;
    Impl::Hot& h = NewTransformTween(t, kind, vec4(punch, 0.0f), duration, true, i);
    // Out-of-range values are pulled in without a warning: a vibrato of -3 becomes 0 and an
    // elasticity of 1.4 becomes 1.
    h.intParam = std::max(vibrato, 0);
    h.param = std::clamp(elasticity, 0.0f, 1.0f);
    return SystemOf(t).HandleOf(i);
}

Tween Shake(Transform& t, Kind kind, const vec3& strength, float duration, int vibrato, float randomness,
            bool fadeOut) {
    uint32_t i;
    Impl::Hot& h = NewTransformTween(t, kind, vec4(strength, 0.0f), duration, true, i);
    h.intParam = std::max(vibrato, 0);
    // Limited to 0..180, so 200 is stored as 180.
    h.param = std::clamp(randomness, 0.0f, 180.0f);
    h.flag = fadeOut;
    // The seed is drawn once, at creation, and kept in the record. Two shakes with equal arguments
    // each draw their own, and making one advances the shared random generator.
    h.seed = Random::NextU32();
    return SystemOf(t).HandleOf(i);
}

}  // namespace

Sequence MakeSequence(Scene* scene) {
    scene = SceneOr(scene);
    return scene ? scene->GetSystem<TweenSystem>().CreateSequence() : Sequence();
}

// Without a scene the result is an empty handle, and `fn` is discarded without being called.
Tween DelayedCall(float delay, TweenCallback fn, bool ignoreTimeScale, Scene* scene) {
    scene = SceneOr(scene);
    return scene ? scene->GetSystem<TweenSystem>().DelayedCall(delay, std::move(fn), ignoreTimeScale) : Tween();
}

Tween tween_detail::MakeGeneric(TweenTarget target, TweenValueKind type, std::function<vec4()> getter,
                                std::function<void(const vec4&)> setter, const vec4& end, float duration,
                                uint8_t mask) {
    Scene* scene = SceneOr(target.scene());
    if (!scene) return {};
    Impl& s = scene->GetSystem<TweenSystem>().impl();
    // The record is created before the getter is stored, so the start value cannot be read at this
    // point; it has to be fetched later through `cold(i).get`.
    const uint32_t i = s.CreateProperty(Kind::Generic, target, duration);
    Impl::Hot& h = s.hot(i);
    h.valueType = type;
    h.end = end;
    h.mask = mask;
    s.cold(i).get = std::move(getter);
    s.cold(i).set = std::move(setter);
    return s.HandleOf(i);
}

// The getter returns the captured `from`, so the count starts there whatever the setter's
// destination currently holds.
Tween DOCounter(TweenTarget target, int from, int to, float duration, std::function<void(int)> setter) {
    return To<int>(
        std::move(target), [from] { return from; }, std::move(setter), to, duration);
}

Tween DOMove(Transform& t, const vec3& end, float d) { return Make(t, Kind::Position, vec4(end, 0), d, false); }
Tween DOMoveX(Transform& t, float x, float d) { return Make(t, Kind::Position, vec4(x, 0, 0, 0), d, false, kX); }
// The zeros for x and z are fillers, not goals. DOMoveY(t, 3, 1) stores (0, 3, 0, 0), and the mask
// kY marks y as the only axis to drive. The other single-axis shortcuts work the same way.
Tween DOMoveY(Transform& t, float y, float d) { return Make(t, Kind::Position, vec4(0, y, 0, 0), d, false, kY); }
Tween DOMoveZ(Transform& t, float z, float d) { return Make(t, Kind::Position, vec4(0, 0, z, 0), d, false, kZ); }
Tween DOLocalMove(Transform& t, const vec3& end, float d) { return Make(t, Kind::Position, vec4(end, 0), d, true); }
Tween DOLocalMoveX(Transform& t, float x, float d) { return Make(t, Kind::Position, vec4(x, 0, 0, 0), d, true, kX); }
Tween DOLocalMoveY(Transform& t, float y, float d) { return Make(t, Kind::Position, vec4(0, y, 0, 0), d, true, kY); }
Tween DOLocalMoveZ(Transform& t, float z, float d) { return Make(t, Kind::Position, vec4(0, 0, z, 0), d, true, kZ); }

Tween DOScale(Transform& t, const vec3& end, float d) { return Make(t, Kind::Scale, vec4(end, 0), d, true); }
// One number is spread over all three axes, so 2 becomes (2, 2, 2).
Tween DOScale(Transform& t, float end, float d) { return Make(t, Kind::Scale, vec4(vec3(end), 0), d, true); }
Tween DOScaleX(Transform& t, float x, float d) { return Make(t, Kind::Scale, vec4(x, 0, 0, 0), d, true, kX); }
Tween DOScaleY(Transform& t, float y, float d) { return Make(t, Kind::Scale, vec4(0, y, 0, 0), d, true, kY); }
Tween DOScaleZ(Transform& t, float z, float d) { return Make(t, Kind::Scale, vec4(0, 0, z, 0), d, true, kZ); }

Tween DORotate(Transform& t, const vec3& e, float d, RotateMode mode) { return Rotate(t, e, d, mode, false); }
Tween DOLocalRotate(Transform& t, const vec3& e, float d, RotateMode mode) { return Rotate(t, e, d, mode, true); }
// Takes no RotateMode, because the end is stored as a quaternion and not as Euler angles.
Tween DORotateQuaternion(Transform& t, const quat& q, float d) {
    return Make(t, Kind::QuatRotation, PackQuat(q), d, false);
}
Tween DOLocalRotateQuaternion(Transform& t, const quat& q, float d) {
    return Make(t, Kind::QuatRotation, PackQuat(q), d, true);
}

// The point to look at goes into `end` and the up vector into `aux`. Any constraint other than
// None or Y draws a warning and then behaves like None, as `flag` is set for Y alone.
Tween DOLookAt(Transform& t, const vec3& towards, float duration, AxisConstraint constraint, const vec3& up) {
    if (constraint != AxisConstraint::None && constraint != AxisConstraint::Y)
        Log::Warning("Look-at tweens can be held to the vertical axis only; the constraint is ignored");
    uint32_t i;
    Impl::Hot& h = NewTransformTween(t, Kind::LookAt, vec4(towards, 0.0f), duration, false, i);
    h.aux = vec4(up, 0.0f);
    h.flag = constraint == AxisConstraint::Y;
    return SystemOf(t).HandleOf(i);
}

Tween DOJump(Transform& t, const vec3& end, float power, int jumps, float d) {
    return Jump(t, end, power, jumps, d, false);
}
Tween DOLocalJump(Transform& t, const vec3& end, float power, int jumps, float d) {
    return Jump(t, end, power, jumps, d, true);
}

Tween DOPunchPosition(Transform& t, const vec3& punch, float d, int vibrato, float elasticity) {
    return Punch(t, Kind::PunchPosition, punch, d, vibrato, elasticity);
}
Tween DOPunchScale(Transform& t, const vec3& punch, float d, int vibrato, float elasticity) {
    return Punch(t, Kind::PunchScale, punch, d, vibrato, elasticity);
}
Tween DOPunchRotation(Transform& t, const vec3& punch, float d, int vibrato, float elasticity) {
    return Punch(t, Kind::PunchRotation, punch, d, vibrato, elasticity);
}

Tween DOShakePosition(Transform& t, float d, const vec3& strength, int vibrato, float randomness, bool fadeOut) {
    return Shake(t, Kind::ShakePosition, strength, d, vibrato, randomness, fadeOut);
}
// The same strength is used on each axis: 0.5 becomes (0.5, 0.5, 0.5). Duration comes before
// strength in the shake shortcuts, the reverse of the punch ones, so two swapped floats would
// still compile.
Tween DOShakePosition(Transform& t, float d, float strength, int vibrato, float randomness, bool fadeOut) {
    return Shake(t, Kind::ShakePosition, vec3(strength), d, vibrato, randomness, fadeOut);
}
Tween DOShakeScale(Transform& t, float d, const vec3& strength, int vibrato, float randomness, bool fadeOut) {
    return Shake(t, Kind::ShakeScale, strength, d, vibrato, randomness, fadeOut);
}
Tween DOShakeScale(Transform& t, float d, float strength, int vibrato, float randomness, bool fadeOut) {
    return Shake(t, Kind::ShakeScale, vec3(strength), d, vibrato, randomness, fadeOut);
}
Tween DOShakeRotation(Transform& t, float d, const vec3& strength, int vibrato, float randomness, bool fadeOut) {
    return Shake(t, Kind::ShakeRotation, strength, d, vibrato, randomness, fadeOut);
}
Tween DOShakeRotation(Transform& t, float d, float strength, int vibrato, float randomness, bool fadeOut) {
    return Shake(t, Kind::ShakeRotation, vec3(strength), d, vibrato, randomness, fadeOut);
}

// ---- By target -----------------------------------------------------------------------------

namespace {
// Picks the scene as SceneOr does, but a missing scene or system is no error here: null just means
// there are no tweens to act on.
TweenSystem* ExistingSystem(const TweenTarget& target) {
    Scene* scene = target.scene() ? target.scene() : Scene::Active();
    return scene ? scene->FindSystem<TweenSystem>() : nullptr;
}
}  // namespace

// Only the target's scene and id are used, and its life token is not checked. Without a system the
// result is 0, as it is for DOComplete, DOPause and DOPlay.
int DOKill(const TweenTarget& target, bool complete) {
    TweenSystem* s = ExistingSystem(target);
    return s ? s->Kill(target.id(), complete) : 0;
}
int DOComplete(const TweenTarget& target, bool withCallbacks) {
    TweenSystem* s = ExistingSystem(target);
    return s ? s->Complete(target.id(), withCallbacks) : 0;
}
int DOPause(const TweenTarget& target) {
    TweenSystem* s = ExistingSystem(target);
    return s ? s->Pause(target.id()) : 0;
}
int DOPlay(const TweenTarget& target) {
    TweenSystem* s = ExistingSystem(target);
    return s ? s->Play(target.id()) : 0;
}
bool IsTweening(const TweenTarget& target) {
    TweenSystem* s = ExistingSystem(target);
    return s && s->IsTweening(target.id());
}

}  // namespace eng
