/*
 * Turns the JSON text of an animator controller into an immutable, shared AnimatorController, and
 * holds the maths that samples its curves and poses. LoadFile hands a file's text to FromJson,
 * which parses it and runs a Reader that fills the controller's private vectors. Parameters are
 * read first, then states, the default state and transitions, because later parts store indices
 * into earlier ones. Faults take two routes: a thrown Refused discards the whole controller, while
 * a line added to the problems list drops or repairs one item and loading goes on.
 */
#include "anim/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>
#include <sstream>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "core/log.h"

namespace eng {

// Bytes are taken as unsigned char so that a character above 127 is not sign-extended before the
// xor. The product wraps modulo 2^32 by design, and the final cast makes ids with the top bit set
// negative, so a negative id is a normal one.
int AnimatorStringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

namespace {

using Json = nlohmann::json;

// A refusal of the whole document, naming the field.
struct Refused {
    std::string message;
};

// Reserved name: ReadState refuses a state called this, and ReadTransition turns it into kAnyState
// when it stands in "from".
const char* kAnyStateName = "Any State";

// Only reports: an unknown key adds one line to problems and reading goes on, so a misspelt
// optional field shows up here while its default is used.
void CheckFields(const Json& object, std::initializer_list<const char*> known, const std::string& where,
                 std::vector<std::string>& problems) {
    for (auto it = object.begin(); it != object.end(); ++it)
        if (std::none_of(known.begin(), known.end(), [&](const char* k) { return it.key() == k; }))
            problems.push_back(fmt::format("{} has the unknown field \"{}\"; it is ignored", where, it.key()));
}

// The pointer borrows from the parsed document and is valid only while that lives. A key whose
// value is JSON null counts as present, so callers go on to their type check instead of using the
// fallback.
const Json* Member(const Json& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

// An empty result can only mean that an optional field is absent, since a field that is present
// but empty is refused.
std::string Text(const Json& object, const char* key, const std::string& where, bool required) {
    const Json* v = Member(object, key);
    if (!v) {
        if (required) throw Refused{fmt::format("{} has no \"{}\"", where, key)};
        return {};
    }
    if (!v->is_string() || v->get<std::string>().empty())
        throw Refused{fmt::format("{}.{} must be a non-empty text", where, key)};
    return v->get<std::string>();
}

// The fallback covers a missing field only; one of the wrong type refuses the document. Integers
// are accepted as well as fractions, so 1 and 1.0 read the same.
float Number(const Json& object, const char* key, const std::string& where, float fallback) {
    const Json* v = Member(object, key);
    if (!v) return fallback;
    if (!v->is_number() || !std::isfinite(v->get<double>()))
        throw Refused{fmt::format("{}.{} must be a number", where, key)};
    return v->get<float>();
}

// Takes only JSON true and false; 0, 1 or "true" refuse the document.
bool Flag(const Json& object, const char* key, const std::string& where, bool fallback) {
    const Json* v = Member(object, key);
    if (!v) return fallback;
    if (!v->is_boolean()) throw Refused{fmt::format("{}.{} must be true or false", where, key)};
    return v->get<bool>();
}

const Json& List(const Json& object, const char* key, const std::string& where) {
    static const Json empty = Json::array();
    const Json* v = Member(object, key);
    if (!v) return empty;
    if (!v->is_array()) throw Refused{fmt::format("{}.{} must be a list", where, key)};
    for (const Json& item : *v)
        if (!item.is_object()) throw Refused{fmt::format("{}.{} must hold objects", where, key)};
    return *v;
}

// One curve: a list of {"time", "value": [x, y, z]} keys.
ClipCurve ReadCurve(const Json& curves, const char* key, const std::string& where, std::vector<std::string>& problems) {
    ClipCurve curve;
    // A missing channel gives an empty list and so an empty curve, which Sample takes as "not
    // driven by this curve".
    const Json& keys = List(curves, key, where);
    for (size_t k = 0; k < keys.size(); ++k) {
        const std::string kw = fmt::format("{} {}[{}]", where, key, k);
        CheckFields(keys[k], {"time", "value"}, kw, problems);
        ClipKey ak;
        ak.time = Number(keys[k], "time", kw, 0.0f);
        const Json* v = Member(keys[k], "value");
        // The size is tested before the elements, so the three index reads below cannot run past
        // the array. A malformed value refuses the document even if the key's time would have
        // dropped it.
        if (!v || !v->is_array() || v->size() != 3 || !std::all_of(v->begin(), v->end(), [](const Json& n) {
                return n.is_number() && std::isfinite(n.get<double>());
            }))
            throw Refused{fmt::format("{}.value must be three numbers", kw)};
        ak.value = {(*v)[0].get<float>(), (*v)[1].get<float>(), (*v)[2].get<float>()};
        if (ak.time < 0.0f || ak.time > 1.0f) {
            problems.push_back(fmt::format("{} is at time {}, outside 0..1; the key is left out", kw, ak.time));
            continue;
        }
        curve.keys.push_back(ak);
    }
    // Evaluate needs ascending times, whatever order the document lists them in. The stable sort
    // keeps keys with equal times in document order, so two keys at 0.5 make a jump from the first
    // value to the second.
    std::stable_sort(curve.keys.begin(), curve.keys.end(),
                     [](const ClipKey& a, const ClipKey& b) { return a.time < b.time; });
    return curve;
}

// Decides which tests make sense for a parameter type: bools and triggers are tested without a
// threshold, and equality is offered for ints but not for floats. ReadCondition relies on this to
// leave out a transition with a mismatched test.
bool ModeFits(AnimatorConditionMode m, AnimatorParameterType t) {
    using M = AnimatorConditionMode;
    using T = AnimatorParameterType;
    switch (t) {
        case T::Trigger: return m == M::If;
        case T::Bool: return m == M::If || m == M::IfNot;
        case T::Float: return m == M::Greater || m == M::Less;
        case T::Int: return m == M::Greater || m == M::Less || m == M::Equals || m == M::NotEqual;
    }
    return false;
}

}  // namespace

// The end checks guarantee that t lies strictly between the first and last key, so the search
// starts at key 1 and stops inside the vector with a.time < t <= b.time. The fraction is then
// eased by smoothstep: between keys at 0 and 0.5 with values 0 and 0.4, t = 0.125 gives u = 0.25,
// eased to 0.15625, and so 0.0625.
vec3 ClipCurve::Evaluate(float t) const {
    if (keys.empty()) return vec3(0.0f);
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;
    size_t i = 1;
    while (keys[i].time < t) ++i;
    const ClipKey& a = keys[i - 1];
    const ClipKey& b = keys[i];
    const float span = b.time - a.time;
    const float u = span > 0.0f ? (t - a.time) / span : 1.0f;
    return glm::mix(a.value, b.value, u * u * (3.0f - 2.0f * u));
}

// Weight 0 gives a and weight 1 gives b; weights outside that range are clamped, so a fade that
// overshoots holds at b. Rotations use slerp, which takes the shorter way round and keeps unit
// length.
ClipPose ClipPose::Blend(const ClipPose& a, const ClipPose& b, float weight) {
    const float w = std::clamp(weight, 0.0f, 1.0f);
    return {glm::mix(a.position, b.position, w), glm::slerp(a.rotation, b.rotation, w), glm::mix(a.scale, b.scale, w)};
}

ClipPose AnimatorStateDesc::Sample(float normalizedTime) const {
    // A looping clip keeps the fraction only, so 2.25 samples at 0.25 and exactly 1.0 wraps to the
    // first key. A clip that does not loop holds its last pose, so 2.25 samples at 1.
    const float t = loop ? normalizedTime - std::floor(normalizedTime) : std::clamp(normalizedTime, 0.0f, 1.0f);
    ClipPose pose;
    // Two hops a loop: 0 on each footfall, 1 at the top between.
    const float hop = std::abs(std::sin(glm::two_pi<float>() * t));
    // Each channel picks its source separately: a curve wins over the procedural motion, and with
    // neither the pose keeps its neutral value. A state may thus have a position curve and still
    // squash.
    if (!position.empty())
        pose.position = position.Evaluate(t);
    else if (bob > 0.0f)
        pose.position.y = bob * hop;
    // The curve blends the Euler angles before they become a quaternion, so keys at 0 and 360
    // degrees make a full turn instead of standing still.
    if (!rotation.empty()) pose.rotation = EulerDegrees(rotation.Evaluate(t));
    if (!scale.empty()) {
        pose.scale = scale.Evaluate(t);
    } else if (squash > 0.0f) {
        // Maps hop 0..1 to a height factor of 1 - squash to 1 + squash. With squash 0.2 the
        // landing has stretch 0.8 and across about 1.118, and 0.8 * 1.118 * 1.118 is 1, which is
        // how the volume is kept. The loader's limit of 0.9 keeps stretch at 0.1 or more, so the
        // square root and the division stay valid.
        const float stretch = 1.0f + squash * (2.0f * hop - 1.0f);
        const float across = 1.0f / std::sqrt(stretch);
        pose.scale = {across, stretch, across};
    }
    return pose;
}

// Exact, case-sensitive linear search. The -1 for "not found" equals
// AnimatorTransitionDesc::kAnyState, so test the result before storing it as a transition's
// source.
int AnimatorController::FindState(std::string_view name) const {
    for (size_t i = 0; i < _states.size(); ++i)
        if (_states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
    for (size_t i = 0; i < _parameters.size(); ++i)
        if (_parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

// Looks up ids from AnimatorStringToHash without comparing names. One id means one parameter
// because ReadParameter refuses two names that share a hash.
int AnimatorController::FindParameter(int hash) const {
    auto it = _parameterByHash.find(hash);
    return it == _parameterByHash.end() ? -1 : it->second;
}

// Reads a controller document part by part into the controller; a refusal throws Refused.
struct AnimatorController::Reader {
    AnimatorController* c;
    std::vector<std::string>& problems;

    // The order of these calls matters: the default state and the transitions look names up in the
    // states, and conditions look them up in the parameters. Moving transitions earlier would make
    // every name in them unknown.
    void Read(const Json& doc) {
        CheckFields(doc, {"parameters", "defaultState", "states", "transitions"}, "the controller", problems);
        const Json& params = List(doc, "parameters", "the controller");
        for (size_t i = 0; i < params.size(); ++i) ReadParameter(params[i], i);
        const Json& states = List(doc, "states", "the controller");
        // With at least one state guaranteed, the initial default index 0 is valid when the
        // document names no default.
        if (states.empty()) throw Refused{"the controller has no states"};
        for (size_t i = 0; i < states.size(); ++i) ReadState(states[i], i);
        ReadDefaultState(doc);
        const Json& transitions = List(doc, "transitions", "the controller");
        for (size_t i = 0; i < transitions.size(); ++i) ReadTransition(transitions[i], i);
    }

    // --- Parameters

    void ReadParameter(const Json& p, size_t i) {
        const std::string where = fmt::format("parameters[{}]", i);
        CheckFields(p, {"name", "type", "default"}, where, problems);
        AnimatorParameter param;
        param.name = Text(p, "name", where, true);
        const std::string type = Text(p, "type", where, true);
        if (type == "float")
            param.type = AnimatorParameterType::Float;
        else if (type == "int")
            param.type = AnimatorParameterType::Int;
        else if (type == "bool")
            param.type = AnimatorParameterType::Bool;
        else if (type == "trigger")
            param.type = AnimatorParameterType::Trigger;
        else
            throw Refused{fmt::format("{}.type \"{}\" is not float, int, bool or trigger", where, type)};
        // Names are compared before hashes, so a plain duplicate gets its own message instead of
        // being reported as an id clash.
        if (c->FindParameter(param.name) >= 0)
            throw Refused{fmt::format("{}: the parameter \"{}\" is declared twice", where, param.name)};
        // Without a "default" the parameter starts at zero or false. For an int the conversion
        // drops any fraction, so 2.7 becomes 2.
        if (const Json* d = Member(p, "default")) {
            if (param.type == AnimatorParameterType::Bool)
                param.defaultBool = Flag(p, "default", where, false);
            else if (param.type == AnimatorParameterType::Trigger)
                problems.push_back(fmt::format("{}: a trigger has no default; it is ignored", where));
            else if (!d->is_number())
                throw Refused{fmt::format("{}.default must be a number", where)};
            else if (param.type == AnimatorParameterType::Int)
                param.defaultInt = d->get<int>();
            else
                param.defaultFloat = Number(p, "default", where, 0.0f);
        }
        param.hash = AnimatorStringToHash(param.name);
        if (c->FindParameter(param.hash) >= 0)
            throw Refused{fmt::format("{}: \"{}\" has the same id as \"{}\"; rename one", where, param.name,
                                      c->_parameters[c->FindParameter(param.hash)].name)};
        // The size before the push is the index the new parameter will get, so the map entry has
        // to be written first. The hash is also read before param is moved from.
        c->_parameterByHash[param.hash] = static_cast<int>(c->_parameters.size());
        c->_parameters.push_back(std::move(param));
    }

    // --- States

    void ReadState(const Json& s, size_t i) {
        AnimatorStateDesc state;
        const std::string where = fmt::format("states[{}]", i);
        // Messages identify the state by its position until its name is known, and by name from
        // then on.
        state.name = Text(s, "name", where, true);
        const std::string named = fmt::format("the state \"{}\"", state.name);
        CheckFields(s, {"name", "length", "speed", "loop", "events", "curves", "motion"}, named, problems);
        if (state.name == kAnyStateName || c->FindState(state.name) >= 0)
            throw Refused{fmt::format("{}: the name \"{}\" is taken", where, state.name)};
        state.length = Number(s, "length", named, 1.0f);
        // A number out of range is repaired and reported, unlike one of the wrong type, which
        // refuses the document. Speed 0 is accepted below, but length 0 is not.
        if (!(state.length > 0.0f)) {
            problems.push_back(fmt::format("{} has length {}; 1 s is used", named, state.length));
            state.length = 1.0f;
        }
        state.speed = Number(s, "speed", named, 1.0f);
        if (state.speed < 0.0f) {
            problems.push_back(fmt::format("{} has speed {}; 1 is used", named, state.speed));
            state.speed = 1.0f;
        }
        state.loop = Flag(s, "loop", named, true);
        ReadEvents(s, named, state);
        ReadMovement(s, named, state);
        // Has to follow ReadMovement, which fills what Moves() looks at, and come before the state
        // is moved into the vector. One moving state is enough to set the flag for the whole
        // controller.
        c->_moves = c->_moves || state.Moves();
        c->_states.push_back(std::move(state));
    }

    void ReadEvents(const Json& s, const std::string& named, AnimatorStateDesc& state) {
        const Json& events = List(s, "events", named);
        for (size_t k = 0; k < events.size(); ++k) {
            const std::string ew = fmt::format("{} events[{}]", named, k);
            CheckFields(events[k], {"time", "handler"}, ew, problems);
            AnimationEventDesc e;
            e.time = Number(events[k], "time", ew, 0.0f);
            e.handler = Text(events[k], "handler", ew, true);
            // Both ends are allowed, so events at exactly 0 and 1 are kept. The handler is read
            // before this test, so a missing one refuses the document even for an event that would
            // be left out.
            if (e.time < 0.0f || e.time > 1.0f) {
                problems.push_back(fmt::format("{} is at time {}, outside 0..1; the event is left out", ew, e.time));
                continue;
            }
            state.events.push_back(std::move(e));
        }
        // Events that share a time stay in document order, which a plain sort would not promise.
        std::stable_sort(state.events.begin(), state.events.end(),
                         [](const AnimationEventDesc& a, const AnimationEventDesc& b) { return a.time < b.time; });
    }

    // Curves, and the procedural motion of channels without one.
    void ReadMovement(const Json& s, const std::string& named, AnimatorStateDesc& state) {
        if (const Json* curves = Member(s, "curves")) {
            if (!curves->is_object()) throw Refused{fmt::format("{}.curves must be an object", named)};
            CheckFields(*curves, {"position", "rotation", "scale"}, named + " curves", problems);
            state.position = ReadCurve(*curves, "position", named, problems);
            state.rotation = ReadCurve(*curves, "rotation", named, problems);
            state.scale = ReadCurve(*curves, "scale", named, problems);
        }
        if (const Json* motion = Member(s, "motion")) {
            if (!motion->is_object()) throw Refused{fmt::format("{}.motion must be an object", named)};
            CheckFields(*motion, {"bob", "squash"}, named + " motion", problems);
            state.bob = Number(*motion, "bob", named + " motion", 0.0f);
            state.squash = Number(*motion, "squash", named + " motion", 0.0f);
            if (state.bob < 0.0f) {
                problems.push_back(fmt::format("{} has bob {}; 0 is used", named, state.bob));
                state.bob = 0.0f;
            }
            // The whole value falls back to 0 instead of being clamped, so squash 1.2 turns the
            // effect off. Sample depends on this upper limit to keep its stretch above zero.
            if (state.squash < 0.0f || state.squash > 0.9f) {
                problems.push_back(fmt::format("{} has squash {}, outside 0..0.9; 0 is used", named, state.squash));
                state.squash = 0.0f;
            }
        }
    }

    void ReadDefaultState(const Json& doc) {
        // Without the field the index stays 0, the first state. A name that is given but unknown
        // refuses the document, whereas in a transition it only costs that transition.
        if (!Member(doc, "defaultState")) return;
        const std::string name = Text(doc, "defaultState", "the controller", true);
        c->_defaultState = c->FindState(name);
        if (c->_defaultState < 0) throw Refused{fmt::format("defaultState names the unknown state \"{}\"", name)};
    }

    // --- Transitions

    void ReadTransition(const Json& t, size_t i) {
        const std::string where = fmt::format("transitions[{}]", i);
        const std::string fromName = Text(t, "from", where, true);
        const std::string toName = Text(t, "to", where, true);
        const std::string named = fmt::format("the transition {} ({} -> {})", i, fromName, toName);
        CheckFields(t, {"from", "to", "conditions", "exitTime", "duration", "offset", "canTransitionToSelf"}, named,
                    problems);
        AnimatorTransitionDesc tr;
        bool usable = true;
        // Sets a flag and does not return, so one load reports every fault of the transition
        // instead of just the first.
        auto leaveOut = [&](const std::string& why) {
            problems.push_back(fmt::format("{} {}; the transition is left out", named, why));
            usable = false;
        };
        // A failed lookup leaves from at -1, the same value as kAnyState. Only the cleared usable
        // flag keeps a misspelt source from turning into a transition out of every state.
        if (fromName == kAnyStateName)
            tr.from = AnimatorTransitionDesc::kAnyState;
        else if ((tr.from = c->FindState(fromName)) < 0)
            leaveOut(fmt::format("names the unknown state \"{}\"", fromName));
        if ((tr.to = c->FindState(toName)) < 0) leaveOut(fmt::format("names the unknown state \"{}\"", toName));
        // The presence of the field switches the exit time on, not its value, so "exitTime": 0 is
        // a real exit time and differs from leaving it out.
        tr.hasExitTime = Member(t, "exitTime") != nullptr;
        tr.exitTime = Number(t, "exitTime", named, 1.0f);
        tr.duration = Number(t, "duration", named, 0.0f);
        tr.offset = Number(t, "offset", named, 0.0f);
        tr.canTransitionToSelf = Flag(t, "canTransitionToSelf", named, false);
        // An exitTime above 1 is accepted, while the offset must stay within one pass of the clip.
        if (tr.exitTime < 0.0f) leaveOut(fmt::format("has exitTime {}", tr.exitTime));
        if (tr.duration < 0.0f) leaveOut(fmt::format("has duration {}", tr.duration));
        if (tr.offset < 0.0f || tr.offset > 1.0f) leaveOut(fmt::format("has offset {}, outside 0..1", tr.offset));
        if (tr.hasExitTime && tr.from == AnimatorTransitionDesc::kAnyState) {
            problems.push_back(fmt::format("{}: any-state transitions have no exit time; it is ignored", named));
            tr.hasExitTime = false;
        }
        const Json& conditions = List(t, "conditions", named);
        for (size_t k = 0; k < conditions.size(); ++k) {
            AnimatorCondition cond;
            // One unusable condition drops the whole transition. All conditions must hold, so
            // keeping the others would let the transition fire in cases the document excludes.
            if (std::string why = ReadCondition(conditions[k], fmt::format("{} conditions[{}]", named, k), cond);
                !why.empty())
                leaveOut(why);
            else
                tr.conditions.push_back(cond);
        }
        // Runs after the any-state check has cleared hasExitTime, so an any-state transition with
        // nothing but an exit time ends here. Testing usable first avoids a second, misleading
        // line when the list is empty because its conditions were rejected.
        if (usable && tr.conditions.empty() && !tr.hasExitTime) leaveOut("has neither a condition nor an exit time");
        if (usable) c->_transitions.push_back(std::move(tr));
    }

    // Empty when the condition is usable; otherwise why the transition is left out.
    std::string ReadCondition(const Json& cj, const std::string& cw, AnimatorCondition& cond) {
        // Two kinds of failure leave this method: a field of the wrong type throws and refuses the
        // document, while an unknown name or unfitting mode is returned as text for leaveOut.
        CheckFields(cj, {"parameter", "mode", "threshold"}, cw, problems);
        const std::string param = Text(cj, "parameter", cw, true);
        cond.parameter = c->FindParameter(param);
        cond.threshold = Number(cj, "threshold", cw, 0.0f);
        // Has to come before the type lookup below, which uses the index on the parameters vector.
        if (cond.parameter < 0) return fmt::format("names the unknown parameter \"{}\"", param);
        // The default applies to every parameter type, so a condition on a float or int without a
        // "mode" becomes "if", fails ModeFits and leaves its transition out.
        const std::string mode = Member(cj, "mode") ? Text(cj, "mode", cw, true) : "if";
        using M = AnimatorConditionMode;
        const std::pair<const char*, M> modes[] = {{"if", M::If},     {"ifNot", M::IfNot},   {"greater", M::Greater},
                                                   {"less", M::Less}, {"equals", M::Equals}, {"notEqual", M::NotEqual}};
        auto found = std::find_if(std::begin(modes), std::end(modes), [&](auto& m) { return mode == m.first; });
        if (found == std::end(modes)) return fmt::format("has the unknown condition mode \"{}\"", mode);
        cond.mode = found->second;
        const AnimatorParameterType type = c->_parameters[cond.parameter].type;
        if (!ModeFits(cond.mode, type))
            return fmt::format("tests the {} \"{}\" with \"{}\"", ParameterTypeName(type), param, mode);
        return {};
    }
};

std::shared_ptr<const AnimatorController> AnimatorController::FromJson(std::string_view text, std::string assetName) {
    // Built as a mutable object and returned as a pointer to const, so nothing changes it after
    // loading. On a refusal the half-filled controller is released with this pointer and the
    // caller gets null.
    auto c = std::make_shared<AnimatorController>();
    c->_name = std::move(assetName);
    try {
        // With exceptions turned off, a syntax error yields a discarded value, which is turned
        // into a Refused so that it is logged like the other refusals.
        const Json doc = Json::parse(text, nullptr, false);
        if (doc.is_discarded()) throw Refused{"not valid JSON"};
        if (!doc.is_object()) throw Refused{"the document must be an object"};
        // The reader writes straight into the controller's own problem list, so the lines stay
        // available from problems() after loading.
        Reader{c.get(), c->_problems}.Read(doc);
    } catch (const Refused& r) {
        Log::Errorf("AnimatorController : {}: {}; the controller is not loaded", c->_name, r.message);
        return nullptr;
    } catch (const std::exception& e) {
        // A value nlohmann cannot convert (an integer too large, say).
        Log::Errorf("AnimatorController : {}: {}; the controller is not loaded", c->_name, e.what());
        return nullptr;
    }
    return c;
}

// The path doubles as the asset name in log lines. An unreadable file gives null just as a refused
// document does, so callers have one failure to test for.
std::shared_ptr<const AnimatorController> AnimatorController::LoadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        Log::Errorf("AnimatorController : {}: cannot be read; the controller is not loaded", path);
        return nullptr;
    }
    std::ostringstream text;
    text << in.rdbuf();
    return FromJson(text.str(), path);
}

// Returns string literals, so the pointer stays valid and must not be freed. The four words match
// the ones ReadParameter accepts; a value outside the enum gives "?".
const char* ParameterTypeName(AnimatorParameterType t) {
    switch (t) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

}  // namespace eng
