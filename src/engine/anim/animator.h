// Animator: plays an AnimatorController on its object. The AnimatorSystem steps every enabled
// animator once a frame, after the components' updates, on game time (time scale 0 freezes it).
//
// Each step advances the current state; while no cross-fade runs, the any-state transitions and
// then the current state's, in their order in the asset, are tried, and the first whose
// conditions hold (and whose exit time has come) starts. Triggers stay set until a transition
// that tests them starts, or until reset. During a cross-fade no other transition starts.
// An event fires once each time its state's clip passes its time (once per loop), calling
// OnAnimationEvent on every component of the object and of its active children; when none
// handles it, one line is logged.
// When a state of the controller has curves or motion, the animator poses its object every step:
// the pose of the current state, blended into the next one over a cross-fade, about the rest
// pose (see AnimatorController). A move of the object by anyone else (a tween, game code) moves
// the rest pose with it. Put the animator on the model, a child of what walks or flies, so that
// its offsets ride on that movement. Disabling the animator puts the object back at rest.
// The state is kept while the animator is disabled or its object inactive.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "anim/animator_controller.h"
#include "core/log.h"
#include "scene/component.h"
#include "scene/scene.h"

namespace eng {

class Animator final : public Component {
public:
    // The controller asset; setting another one restarts at its default state.
    std::shared_ptr<const AnimatorController> controller;
    float speed = 1.0f;  // [Limit: >= 0] multiplies every state's speed

    static int StringToHash(std::string_view name) { return AnimatorStringToHash(name); }

    void SetTrigger(std::string_view name);
    void SetTrigger(int id);
    void ResetTrigger(std::string_view name);
    void ResetTrigger(int id);
    void SetBool(std::string_view name, bool value);
    void SetBool(int id, bool value);
    void SetInteger(std::string_view name, int value);
    void SetInteger(int id, int value);
    void SetFloat(std::string_view name, float value);
    void SetFloat(int id, float value);
    // Moves the float towards `value`, reaching it in about `dampTime` seconds, without
    // overshoot; call it every frame or step with that frame's `deltaTime`.
    void SetFloat(std::string_view name, float value, float dampTime, float deltaTime);
    void SetFloat(int id, float value, float dampTime, float deltaTime);

    bool GetBool(std::string_view name);
    bool GetBool(int id);
    int GetInteger(std::string_view name);
    int GetInteger(int id);
    float GetFloat(std::string_view name);
    float GetFloat(int id);
    bool IsTriggerSet(std::string_view name);
    bool HasParameter(std::string_view name) const;

    // The state playing (the source while a cross-fade runs); empty without a controller.
    std::string_view currentStateName() const;
    // The state a running cross-fade goes to; empty when none runs.
    std::string_view nextStateName() const;
    bool IsName(std::string_view state) const { return currentStateName() == state; }
    bool IsInTransition() const;
    // Loops so far plus the fraction of the current one; goes past 1 on a clip that does not loop.
    float normalizedTime() const;

    // Switches to the state at once, dropping any cross-fade. Unknown names are logged.
    void Play(std::string_view state, float normalizedTime = 0.0f);
    // Back to the default state with every parameter at its default.
    void Rebind();

    // One step of `deltaTime` seconds; the AnimatorSystem calls it.
    void Step(float deltaTime);

    void OnEnable() override;
    void OnDisable() override;

private:
    struct Value {
        float f = 0.0f;
        int i = 0;
        bool b = false;
        float velocity = 0.0f;  // of a damped float
    };
    struct Fired {
        int state;
        int event;
    };

    bool Bind();
    // Getters see a controller assigned since the last call too.
    void BindForRead() const { const_cast<Animator*>(this)->Bind(); }
    int Parameter(std::string_view name, AnimatorParameterType type, const char* call);
    int Parameter(int id, AnimatorParameterType type, const char* call);
    int Check(int index, std::string_view name, AnimatorParameterType type, const char* call);
    // Logs once per key; the message is only made the first time, as game code may repeat a
    // wrong call every frame.
    template <typename MakeMessage>
    void Warn(std::string key, MakeMessage&& message) {
        if (_warned.insert(std::move(key)).second) Log::Warning(message());
    }
    bool ConditionsHold(const AnimatorTransitionDesc& t) const;
    bool ExitTimeReached(const AnimatorTransitionDesc& t, float before, float after) const;
    void BeginTransition(const AnimatorTransitionDesc& t);
    void Enter(int state, float time);
    // Advances a state's time, noting the events it passes.
    float Advance(int state, float time, float dt, bool fromStart, std::vector<Fired>& fired) const;
    void Dispatch(const std::vector<Fired>& fired, const AnimatorController& playing);
    float DampTowards(Value& v, float target, float dampTime, float dt) const;
    // Writes the pose of the playing states to the object.
    void Pose();
    void Unpose();
    void FollowOutsideMoves();

    const AnimatorController* _bound = nullptr;
    std::shared_ptr<const AnimatorController> _keepAlive;
    std::vector<Value> _values;
    int _state = -1;
    float _time = 0.0f;
    bool _fresh = true;  // the state was just entered: an event at its very start still fires
    int _next = -1;
    float _nextTime = 0.0f;
    bool _nextFresh = true;
    float _fade = 0.0f;  // seconds into the cross-fade
    float _fadeLength = 0.0f;
    std::unordered_set<std::string> _warned;
    bool _inStep = false;
    // The object's pose without the clip, and what the clip last wrote over it.
    bool _posed = false;
    vec3 _restPosition{0.0f}, _restScale{1.0f};
    quat _restRotation{1, 0, 0, 0};
    ClipPose _applied;
    vec3 _wrotePosition{0.0f}, _wroteScale{1.0f};
    quat _wroteRotation{1, 0, 0, 0};
};

class AnimatorSystem final : public SceneSystem {
public:
    explicit AnimatorSystem(Scene& scene) : SceneSystem(scene) {}
    static AnimatorSystem& Of(Scene& scene) { return scene.GetSystem<AnimatorSystem>(); }

    void Update() override;
    size_t animatorCount() const { return _animators.size(); }

private:
    friend class Animator;
    std::vector<Animator*> _animators;
};

}  // namespace eng
