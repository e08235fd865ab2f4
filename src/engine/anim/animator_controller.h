// Animator controllers as designer data: parameters, states with their clips' timing and
// events, and the transitions between states. The Animator component plays them.
//
// The JSON form:
//
//   {
//     "parameters": [ {"name": "walk", "type": "bool"}, {"name": "attack", "type": "trigger"},
//                     {"name": "SpeedX", "type": "float", "default": 0} ],
//     "defaultState": "Idle",                       (the first state when absent)
//     "states": [ {"name": "Idle", "length": 1.0, "loop": true},
//                 {"name": "Walk", "length": 0.8, "motion": {"bob": 0.08, "squash": 0.06}},
//                 {"name": "Attack", "length": 0.6, "loop": false, "speed": 1.5,
//                  "curves": {"position": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 0, 0.4]},
//                                          {"time": 1, "value": [0, 0, 0]}]},
//                  "events": [ {"time": 0.5, "handler": "HitTarget"} ]} ],
//     "transitions": [
//       {"from": "Idle", "to": "Attack", "conditions": [{"parameter": "attack"}], "duration": 0.1},
//       {"from": "Attack", "to": "Idle", "exitTime": 0.9, "duration": 0.1},
//       {"from": "Any State", "to": "Idle", "conditions": [{"parameter": "walk", "mode": "ifNot"}]} ]
//   }
//
// Curves move the animator's object about its rest pose (its local pose when the animator
// started, following anything else that moves it since): "position" adds an offset, "rotation"
// turns it by Euler degrees, "scale" multiplies it. Keys are at normalised times in 0..1 and each
// eases in and out of the next; before the first and after the last key the end key holds.
// "motion" gives a state without such a curve a procedural one: "bob" hops the object that high
// twice a loop (a walk), "squash" stretches it by that fraction at the top of a hop and squashes
// it on landing, keeping its volume.
//
// Condition modes: "if" and "ifNot" (bool; "if" is the default and the only one for triggers),
// "greater" and "less" (float, int), "equals" and "notEqual" (int), each with a "threshold".
// A broken document (not JSON, no states, duplicate names, a field of the wrong type) is refused.
// A transition naming an unknown parameter or state, or with neither condition nor exit time, an
// event outside its clip, or an unknown field is left out and listed in problems(): each
// Animator that uses the controller logs them once, naming its object and the asset.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/math.h"

namespace eng {

// The id of a parameter or state name, the same on every run (32-bit FNV-1a).
int AnimatorStringToHash(std::string_view name);

enum class AnimatorParameterType : uint8_t { Float, Int, Bool, Trigger };
// "float", "int", "bool" or "trigger", as log lines and designer data name them.
const char* ParameterTypeName(AnimatorParameterType t);

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.0f;
    int defaultInt = 0;
    bool defaultBool = false;
    int hash = 0;  // AnimatorStringToHash(name)
};

enum class AnimatorConditionMode : uint8_t { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorCondition {
    int parameter = -1;  // index into the controller's parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.0f;
};

struct AnimationEventDesc {
    float time = 0.0f;  // normalised time in the clip [Limit: 0..1]
    std::string handler;
};

struct ClipKey {
    float time = 0.0f;  // normalised time in the clip [Limit: 0..1]
    vec3 value{0.0f};
};

// Keys sorted by time; empty when the clip does not drive the channel.
struct ClipCurve {
    std::vector<ClipKey> keys;
    bool empty() const { return keys.empty(); }
    vec3 Evaluate(float normalizedTime) const;
};

// How a clip moves its object at one moment, about the rest pose.
struct ClipPose {
    vec3 position{0.0f};        // added to the rest position
    quat rotation{1, 0, 0, 0};  // after the rest rotation
    vec3 scale{1.0f};           // times the rest scale
    static ClipPose Blend(const ClipPose& a, const ClipPose& b, float weight);
};

struct AnimatorStateDesc {
    std::string name;
    float length = 1.0f;  // seconds of the clip at speed 1 [Limit: > 0]
    float speed = 1.0f;   // [Limit: >= 0]
    bool loop = true;
    std::vector<AnimationEventDesc> events;  // sorted by time
    ClipCurve position, rotation, scale;     // rotation in Euler degrees
    float bob = 0.0f;                        // hop height of the procedural walk [Limit: >= 0] [Units: wu]
    float squash = 0.0f;                     // squash and stretch of the hop [Limit: 0..0.9]

    bool Moves() const { return !position.empty() || !rotation.empty() || !scale.empty() || bob > 0 || squash > 0; }
    // The pose at `normalizedTime` (loops so far plus the fraction, as the animator counts it).
    ClipPose Sample(float normalizedTime) const;
};

struct AnimatorTransitionDesc {
    static constexpr int kAnyState = -1;
    int from = kAnyState;  // state index, or any state
    int to = 0;
    std::vector<AnimatorCondition> conditions;  // all must hold
    bool hasExitTime = false;
    float exitTime = 1.0f;             // normalised time of the source state [Limit: >= 0]
    float duration = 0.0f;             // seconds of cross-fade [Limit: >= 0]
    float offset = 0.0f;               // normalised time the destination starts at [Limit: 0..1]
    bool canTransitionToSelf = false;  // any-state transitions only
};

class AnimatorController {
public:
    // Null when the document is refused; the error naming the asset and field is logged.
    static std::shared_ptr<const AnimatorController> FromJson(std::string_view text, std::string assetName);
    static std::shared_ptr<const AnimatorController> LoadFile(const std::string& path);

    const std::string& name() const { return _name; }
    const std::vector<AnimatorParameter>& parameters() const { return _parameters; }
    const std::vector<AnimatorStateDesc>& states() const { return _states; }
    const std::vector<AnimatorTransitionDesc>& transitions() const { return _transitions; }
    int defaultState() const { return _defaultState; }
    // Some state moves its object: the animator then owns the object's local pose.
    bool moves() const { return _moves; }
    // What was left out while loading, one line each.
    const std::vector<std::string>& problems() const { return _problems; }

    int FindState(std::string_view name) const;
    int FindParameter(std::string_view name) const;
    int FindParameter(int hash) const;

private:
    struct Reader;
    std::string _name;
    std::vector<AnimatorParameter> _parameters;
    std::vector<AnimatorStateDesc> _states;
    std::vector<AnimatorTransitionDesc> _transitions;
    std::unordered_map<int, int> _parameterByHash;
    int _defaultState = 0;
    bool _moves = false;
    std::vector<std::string> _problems;
};

}  // namespace eng
