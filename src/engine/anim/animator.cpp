/*
 * Plays a controller's states on a game object. AnimatorSystem::Update calls Step, which moves the
 * state times on, finishes a cross-fade or looks for a transition, writes the pose and last of all
 * calls the event handlers. Parameter setters leave their values in _values, where ConditionsHold
 * finds them at the next step. Parameter access, the state getters, Play and Step go through Bind
 * first, so a controller assigned to the public field takes effect at the next such call. State
 * times count clip lengths (1 is the end of the first pass), while fade times are in seconds.
 */
#include "anim/animator.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "core/log.h"
#include "core/time.h"
#include "scene/game_object.h"

namespace eng {

namespace {

// A clip far shorter than a frame would otherwise fire its events without bound.
constexpr int kMaxLoopsPerStep = 16;

}  // namespace

// ----- binding and parameters

bool Animator::Bind() {
    // Comparing addresses is enough because _keepAlive owns the bound controller: its memory
    // cannot be reused by a new one while _bound still points at it.
    if (controller.get() == _bound) {
        if (!_bound)
            Warn("",
                 [&] { return fmt::format("Animator : {} has no controller; nothing plays", gameObject().Path()); });
        return _bound != nullptr;
    }
    _keepAlive = controller;
    _bound = controller.get();
    // The warning keys belong to the old controller; clearing them lets the same mistake be
    // reported again for the new one.
    _warned.clear();
    // The object goes back to rest only if the new controller writes no poses. Otherwise it stays
    // posed, and the next Pose works from the same rest pose.
    if (!_bound || !_bound->moves()) Unpose();
    if (!_bound) {
        _values.clear();
        _state = _next = -1;
        Warn("", [&] { return fmt::format("Animator : {} has no controller; nothing plays", gameObject().Path()); });
        return false;
    }
    for (const std::string& problem : _bound->problems())
        Log::Warningf("Animator : {} uses \"{}\": {}", gameObject().Path(), _bound->name(), problem);
    Rebind();
    return true;
}

// Bind and Rebind call each other, but not endlessly: Bind sets _bound before it calls back, so
// the test here then finds the two equal and goes on to the reset.
void Animator::Rebind() {
    if (controller.get() != _bound) {
        Bind();
        return;
    }
    if (!_bound) return;
    const auto& params = _bound->parameters();
    _values.assign(params.size(), Value{});
    for (size_t i = 0; i < params.size(); ++i) {
        _values[i].f = params[i].defaultFloat;
        _values[i].i = params[i].defaultInt;
        _values[i].b = params[i].defaultBool;
    }
    // A default state below 0 is accepted here; Step then returns early, before anything indexes
    // the state list.
    Enter(_bound->defaultState(), 0.0f);
}

// Turns a lookup result into an index that is fit for _values, or -1 after a warning. The key
// holds the parameter's name but not `call`, so a wrong name used by both SetBool and GetBool is
// logged for the first of them alone.
int Animator::Check(int index, std::string_view name, AnimatorParameterType type, const char* call) {
    if (index < 0) {
        Warn(fmt::format("?{}", name), [&] {
            return fmt::format("Animator : {} uses \"{}\", which has no parameter \"{}\" ({} ignored)",
                               gameObject().Path(), _bound->name(), name, call);
        });
        return -1;
    }
    // Types must match exactly. Bools and triggers share the field `b`, yet SetBool on a trigger
    // is refused.
    const AnimatorParameterType actual = _bound->parameters()[index].type;
    if (actual != type) {
        Warn(fmt::format("!{}", name), [&] {
            return fmt::format("Animator : {} uses \"{}\", whose parameter \"{}\" is a {}, not a {} ({} ignored)",
                               gameObject().Path(), _bound->name(), name, ParameterTypeName(actual),
                               ParameterTypeName(type), call);
        });
        return -1;
    }
    return index;
}

int Animator::Parameter(std::string_view name, AnimatorParameterType type, const char* call) {
    if (!Bind()) return -1;
    int index = _bound->FindParameter(AnimatorStringToHash(name));
    // Two names can share a hash, so the name found is compared as well; a mismatch counts as an
    // unknown parameter instead of changing someone else's value.
    if (index >= 0 && _bound->parameters()[index].name != name) index = -1;
    return Check(index, name, type, call);
}

int Animator::Parameter(int id, AnimatorParameterType type, const char* call) {
    if (!Bind()) return -1;
    const int index = _bound->FindParameter(id);
    if (index >= 0) return Check(index, _bound->parameters()[index].name, type, call);
    // With an unknown id there is no name to show, so the message and its key use the number, as
    // in "#1234".
    return Check(index, fmt::format("#{}", id), type, call);
}

// Looks at the assigned controller without binding it and logs nothing, so it suits a test for an
// optional parameter.
bool Animator::HasParameter(std::string_view name) const {
    const AnimatorController* c = controller.get();
    return c && c->FindParameter(name) >= 0;
}

void Animator::SetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) _values[i].b = true;
}
void Animator::SetTrigger(int id) {
    if (int i = Parameter(id, AnimatorParameterType::Trigger, "SetTrigger"); i >= 0) _values[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
    if (int i = Parameter(name, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) _values[i].b = false;
}
void Animator::ResetTrigger(int id) {
    if (int i = Parameter(id, AnimatorParameterType::Trigger, "ResetTrigger"); i >= 0) _values[i].b = false;
}
void Animator::SetBool(std::string_view name, bool value) {
    if (int i = Parameter(name, AnimatorParameterType::Bool, "SetBool"); i >= 0) _values[i].b = value;
}
void Animator::SetBool(int id, bool value) {
    if (int i = Parameter(id, AnimatorParameterType::Bool, "SetBool"); i >= 0) _values[i].b = value;
}
void Animator::SetInteger(std::string_view name, int value) {
    if (int i = Parameter(name, AnimatorParameterType::Int, "SetInteger"); i >= 0) _values[i].i = value;
}
void Animator::SetInteger(int id, int value) {
    if (int i = Parameter(id, AnimatorParameterType::Int, "SetInteger"); i >= 0) _values[i].i = value;
}
void Animator::SetFloat(std::string_view name, float value) {
    // Replaces the whole Value, which also zeroes the damping velocity: a later damped SetFloat
    // starts from rest instead of carrying on an old motion.
    if (int i = Parameter(name, AnimatorParameterType::Float, "SetFloat"); i >= 0) _values[i] = {value, 0, false, 0.0f};
}
void Animator::SetFloat(int id, float value) {
    if (int i = Parameter(id, AnimatorParameterType::Float, "SetFloat"); i >= 0) _values[i] = {value, 0, false, 0.0f};
}
void Animator::SetFloat(std::string_view name, float value, float dampTime, float deltaTime) {
    if (int i = Parameter(name, AnimatorParameterType::Float, "SetFloat"); i >= 0)
        _values[i].f = DampTowards(_values[i], value, dampTime, deltaTime);
}
void Animator::SetFloat(int id, float value, float dampTime, float deltaTime) {
    if (int i = Parameter(id, AnimatorParameterType::Float, "SetFloat"); i >= 0)
        _values[i].f = DampTowards(_values[i], value, dampTime, deltaTime);
}

// The getters are not const because Parameter may bind a new controller and may log. A failed
// lookup reads as false, 0 or 0.0, which the caller cannot tell from a stored value of that kind.
bool Animator::GetBool(std::string_view name) {
    const int i = Parameter(name, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && _values[i].b;
}
bool Animator::GetBool(int id) {
    const int i = Parameter(id, AnimatorParameterType::Bool, "GetBool");
    return i >= 0 && _values[i].b;
}
int Animator::GetInteger(std::string_view name) {
    const int i = Parameter(name, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? _values[i].i : 0;
}
int Animator::GetInteger(int id) {
    const int i = Parameter(id, AnimatorParameterType::Int, "GetInteger");
    return i >= 0 ? _values[i].i : 0;
}
float Animator::GetFloat(std::string_view name) {
    const int i = Parameter(name, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? _values[i].f : 0.0f;
}
float Animator::GetFloat(int id) {
    const int i = Parameter(id, AnimatorParameterType::Float, "GetFloat");
    return i >= 0 ? _values[i].f : 0.0f;
}
bool Animator::IsTriggerSet(std::string_view name) {
    const int i = Parameter(name, AnimatorParameterType::Trigger, "IsTriggerSet");
    return i >= 0 && _values[i].b;
}

// A critically damped spring (as a smooth damp does it): no overshoot, about `dampTime` to settle.
float Animator::DampTowards(Value& v, float target, float dampTime, float dt) const {
    // Written as a negation so that a NaN step also leaves the value alone.
    if (!(dt > 0.0f)) return v.f;
    if (!(dampTime > 0.0f)) {
        v.velocity = 0.0f;
        return target;
    }
    // The new value is returned for the caller to store, while the velocity is updated in place.
    // From 0 towards 1 at rest, with dampTime 0.2 and dt 0.02: omega is 10, x is 0.2, decay about
    // 0.819, temp -0.2, so the result is 1 - 1.2 * 0.819, about 0.017, and the velocity becomes
    // about 1.64.
    const float omega = 2.0f / dampTime;
    const float x = omega * dt;
    const float decay = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float change = v.f - target;
    const float temp = (v.velocity + omega * change) * dt;
    v.velocity = (v.velocity - omega * temp) * decay;
    float out = target + (change + temp) * decay;
    // Both sides are equal when the step went past the target, from below or from above. The value
    // then lands on the target and stops, so leftover velocity cannot carry it beyond on the next
    // call.
    if ((target - v.f > 0.0f) == (out > target)) {
        out = target;
        v.velocity = 0.0f;
    }
    return out;
}

// ----- states

bool Animator::IsInTransition() const {
    BindForRead();
    return _next >= 0;
}

float Animator::normalizedTime() const {
    BindForRead();
    return _time;
}

std::string_view Animator::currentStateName() const {
    BindForRead();
    return _bound && _state >= 0 ? std::string_view(_bound->states()[_state].name) : std::string_view();
}

std::string_view Animator::nextStateName() const {
    BindForRead();
    return _bound && _next >= 0 ? std::string_view(_bound->states()[_next].name) : std::string_view();
}

void Animator::Play(std::string_view state, float normalizedTime) {
    if (!Bind()) return;
    const int index = _bound->FindState(state);
    if (index < 0) {
        Warn(fmt::format("state:{}", state), [&] {
            return fmt::format("Animator : {} uses \"{}\", which has no state \"{}\" (Play ignored)",
                               gameObject().Path(), _bound->name(), state);
        });
        return;
    }
    // A negative start time is raised to 0; a time above 1 is kept and counts as loops already
    // played.
    Enter(index, std::max(0.0f, normalizedTime));
}

// The one way to jump into a state. It drops a running cross-fade and sets _fresh, so that an
// event lying exactly at `time` fires in the next step.
void Animator::Enter(int state, float time) {
    _state = state;
    _time = time;
    _fresh = true;
    _next = -1;
    _fade = _fadeLength = 0.0f;
}

// All conditions must hold, and an empty list holds at once, which leaves such a transition to its
// exit time, if it has one.
bool Animator::ConditionsHold(const AnimatorTransitionDesc& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Value& v = _values[c.parameter];
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If: ok = v.b; break;
            case AnimatorConditionMode::IfNot: ok = !v.b; break;
            case AnimatorConditionMode::Greater:
                ok = _bound->parameters()[c.parameter].type == AnimatorParameterType::Int ? v.i > c.threshold
                                                                                          : v.f > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = _bound->parameters()[c.parameter].type == AnimatorParameterType::Int ? v.i < c.threshold
                                                                                          : v.f < c.threshold;
                break;
            // The threshold is a float, so it is rounded to the nearest integer before the
            // comparison: 2.6 matches 3.
            case AnimatorConditionMode::Equals: ok = v.i == static_cast<int>(std::lround(c.threshold)); break;
            case AnimatorConditionMode::NotEqual: ok = v.i != static_cast<int>(std::lround(c.threshold)); break;
        }
        if (!ok) return false;
    }
    return true;
}

// Below 1 on a looping clip the exit time comes once per loop: the step must pass it. Otherwise
// it holds from that time on.
bool Animator::ExitTimeReached(const AnimatorTransitionDesc& t, float before, float after) const {
    const AnimatorStateDesc& s = _bound->states()[t.from];
    const float e = t.exitTime;
    if (s.loop && e < 1.0f) {
        // Finds the first exit time after `before`. With e 0.25 and before 2.3 it is 0.25 +
        // floor(2.05) + 1 = 3.25, so a step to 3.2 does not pass and one to 3.3 does. Starting
        // exactly on an exit time means waiting a loop, as a step that ends there already counts
        // it.
        const float next = before < e ? e : e + std::floor(before - e) + 1.0f;
        return next <= after;
    }
    return after >= e;
}

void Animator::BeginTransition(const AnimatorTransitionDesc& t) {
    // Spends the triggers this transition tested, so that one SetTrigger does not start another
    // transition later. Triggers it did not test stay set.
    for (const AnimatorCondition& c : t.conditions)
        if (_bound->parameters()[c.parameter].type == AnimatorParameterType::Trigger) _values[c.parameter].b = false;
    // Without a duration there is nothing to blend, and this early return also keeps a zero
    // _fadeLength away from the fade code.
    if (t.duration <= 0.0f) {
        Enter(t.to, t.offset);
        return;
    }
    // The source stays in _state until the fade ends; Step advances both states meanwhile.
    _next = t.to;
    _nextTime = t.offset;
    _nextFresh = true;
    _fade = 0.0f;
    _fadeLength = t.duration;
}

// Returns the new time and appends the events passed on the way, without changing the animator.
// The span includes its end but not its start, unless `fromStart` is set, so two steps that meet
// at an event fire it once.
float Animator::Advance(int state, float time, float dt, bool fromStart, std::vector<Fired>& fired) const {
    const AnimatorStateDesc& s = _bound->states()[state];
    // Seconds become clip lengths here: 0.1 seconds at speed 1 on a 0.5 second clip adds 0.2.
    const float after = time + dt * s.speed / s.length;
    const size_t first = fired.size();
    std::vector<float> at;
    for (size_t ev = 0; ev < s.events.size(); ++ev) {
        const float e = s.events[ev].time;
        if (s.loop) {
            // k is the first loop in which the event is not before `time`. From 0.9 to 1.1 with an
            // event at 0.05, ceil(0.85) gives 1, and 1.05 lies within the step, so it fires once.
            float k = std::max(0.0f, std::ceil(time - e));
            if (!fromStart && e + k <= time) k += 1.0f;
            // Passes beyond the limit are dropped, not put off: the returned time covers them all
            // the same.
            for (int n = 0; e + k <= after && n < kMaxLoopsPerStep; ++n, k += 1.0f) {
                fired.push_back({state, static_cast<int>(ev)});
                at.push_back(e + k);
            }
        } else if ((fromStart ? e >= time : e > time) && e <= after) {
            fired.push_back({state, static_cast<int>(ev)});
            at.push_back(e);
        }
    }
    // Several loops in one step: in the order they happened.
    if (at.size() > 1) {
        // Sorts indices by event time, then rewrites just the part of `fired` added by this call,
        // from `first` on. The sort is stable, so events at the same time keep their order in the
        // state.
        std::vector<size_t> order(at.size());
        for (size_t i = 0; i < order.size(); ++i) order[i] = i;
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return at[a] < at[b]; });
        std::vector<Fired> sorted;
        for (size_t i : order) sorted.push_back(fired[first + i]);
        std::copy(sorted.begin(), sorted.end(), fired.begin() + static_cast<std::ptrdiff_t>(first));
    }
    return after;
}

void Animator::Step(float deltaTime) {
    if (_inStep || !Bind() || _state < 0) return;
    // A negative speed counts as 0. The fade below adds this same scaled dt, so at speed 2 a 0.5
    // second cross-fade takes 0.25 seconds.
    const float dt = deltaTime * std::max(0.0f, speed);
    if (!(dt > 0.0f)) return;
    _inStep = true;
    // Handlers may swap the controller; the events of this step still name the old one's.
    const std::shared_ptr<const AnimatorController> playing = _keepAlive;
    std::vector<Fired> fired;
    const float before = _time;
    _time = Advance(_state, _time, dt, _fresh, fired);
    _fresh = false;
    if (_next >= 0) {
        _nextTime = Advance(_next, _nextTime, dt, _nextFresh, fired);
        _nextFresh = false;
        _fade += dt;
        if (_fade >= _fadeLength) {
            // The target state takes over with the time it gathered during the fade, so its clip
            // runs on without a jump and its events are not repeated. Transitions out of it are
            // tried from the next step on.
            _state = _next;
            _time = _nextTime;
            _next = -1;
            _fade = _fadeLength = 0.0f;
        }
    } else {
        const auto& transitions = _bound->transitions();
        const AnimatorTransitionDesc* chosen = nullptr;
        for (int pass = 0; pass < 2 && !chosen; ++pass) {
            for (const AnimatorTransitionDesc& t : transitions) {
                if (pass == 0) {
                    if (t.from != AnimatorTransitionDesc::kAnyState) continue;
                    // Without this test an any-state transition whose conditions keep holding
                    // would restart its own target over and over.
                    if (t.to == _state && !t.canTransitionToSelf) continue;
                } else if (t.from != _state) {
                    continue;
                }
                if (t.hasExitTime && !ExitTimeReached(t, before, _time)) continue;
                if (!ConditionsHold(t)) continue;
                chosen = &t;
                break;
            }
        }
        if (chosen) BeginTransition(*chosen);
    }
    _inStep = false;
    // Pose comes before Dispatch, so handlers find the object already posed. Dispatch comes last
    // because a handler may call Play or swap the controller, which would change the state this
    // step is still using.
    if (_bound->moves()) Pose();
    if (!fired.empty()) Dispatch(fired, *playing);
}

void Animator::Pose() {
    const auto& states = _bound->states();
    ClipPose pose = states[_state].Sample(_time);
    // The weight is the share of the fade that has passed: 0.1 of 0.4 seconds gives 0.25 of the
    // next state's pose.
    if (_next >= 0 && _fadeLength > 0.0f)
        pose = ClipPose::Blend(pose, states[_next].Sample(_nextTime), _fade / _fadeLength);
    Transform& t = transform();
    // The first pose records where the object stands as its rest pose. Later ones must take in
    // outside moves before _applied is overwritten, since FollowOutsideMoves divides out the
    // previous pose.
    if (!_posed) {
        _restPosition = t.localPosition();
        _restRotation = t.localRotation();
        _restScale = t.localScale();
        _posed = true;
    } else {
        FollowOutsideMoves();
    }
    _applied = pose;
    // Offsets follow the object's own facing, so a lunge goes the way it looks.
    t.SetLocalPosition(_restPosition + _restRotation * pose.position);
    t.SetLocalRotation(_restRotation * pose.rotation);
    t.SetLocalScale(_restScale * pose.scale);
    // Read back instead of copied from the values passed in, so the exact comparisons in
    // FollowOutsideMoves test against what the transform really holds.
    _wrotePosition = t.localPosition();
    _wroteRotation = t.localRotation();
    _wroteScale = t.localScale();
}

// Someone else moved the object since our last write: the rest pose goes along.
void Animator::FollowOutsideMoves() {
    const Transform& t = transform();
    // Position shifts by the difference: if we wrote 5 and now find 7, a rest of 4 becomes 6.
    if (t.localPosition() != _wrotePosition) _restPosition += t.localPosition() - _wrotePosition;
    // Pose writes rest * applied, so the rest rotation is found by undoing the applied one on the
    // right; the order matters for quaternions.
    if (t.localRotation() != _wroteRotation) _restRotation = t.localRotation() * glm::inverse(_applied.rotation);
    if (t.localScale() != _wroteScale) {
        // Scale is undone by division: with a clip scale of 2, an outside scale of 6 gives a rest
        // of 3.
        vec3 by = _applied.scale;
        for (int k = 0; k < 3; ++k)
            if (std::abs(by[k]) < 1e-4f) by[k] = 1.0f;  // a clip that scaled to nothing: keep what was set
        _restScale = t.localScale() / by;
    }
}

void Animator::Unpose() {
    // An object that was never posed has no recorded rest pose, and writing the default one would
    // move it to the origin.
    if (!_posed) return;
    // Outside moves since the last step must be taken in first, or the writes below would throw
    // them away.
    FollowOutsideMoves();
    _posed = false;
    _applied = {};
    Transform& t = transform();
    t.SetLocalPosition(_restPosition);
    t.SetLocalRotation(_restRotation);
    t.SetLocalScale(_restScale);
}

// Takes the controller as a parameter because the indices in `fired` belong to the one that was
// playing, whatever a handler has bound since.
void Animator::Dispatch(const std::vector<Fired>& fired, const AnimatorController& playing) {
    GameObject& owner = gameObject();
    std::vector<Component*> targets;
    for (const Fired& f : fired) {
        // Checked before each event, since the previous one's handlers may have destroyed or
        // deactivated the object; the remaining events are then dropped.
        if (IsDestroyed() || owner.IsDestroyed() || !owner.activeInHierarchy()) return;
        const AnimatorStateDesc& state = playing.states()[f.state];
        const std::string& handler = state.events[f.event].handler;
        // Fetched again for each event, so components that a handler added or removed are taken
        // into account.
        targets = owner.GetComponentsInChildren<Component>();  // the object's own first
        bool handled = false;
        // Every component is offered the event, even after one has handled it. The destroyed test
        // matters because an earlier component in this loop may have destroyed a later one.
        for (Component* c : targets)
            if (!c->IsDestroyed() && c->OnAnimationEvent(handler)) handled = true;
        if (!handled)
            Warn("event:" + handler, [&] {
                return fmt::format(
                    "Animator : {} uses \"{}\": no component handles the event \"{}\" of the state \"{}\"",
                    owner.Path(), playing.name(), handler, state.name);
            });
    }
}

// ----- system

void Animator::OnEnable() {
    AnimatorSystem::Of(scene())._animators.push_back(this);
    // A controller set right after AddComponent is fine; a missing one is reported at the step.
    if (controller) Bind();
}

void Animator::OnDisable() {
    // Unpose relies on the last written pose, so it runs while those values are still valid; the
    // states and parameters are left as they are for the next enable.
    Unpose();
    if (AnimatorSystem* s = scene().FindSystem<AnimatorSystem>()) std::erase(s->_animators, this);
}

void AnimatorSystem::Update() {
    const float dt = Time::deltaTime;
    if (!(dt > 0.0f)) return;
    // Event handlers may enable, disable or add animators; those wait for the next frame.
    const std::vector<Animator*> animators = _animators;
    // The copy can hold animators that an earlier one's handlers have disabled or destroyed this
    // frame, so each is checked again just before its step.
    for (Animator* a : animators)
        if (a->isActiveAndEnabled() && !a->IsDestroyed()) a->Step(dt);
}

}  // namespace eng
