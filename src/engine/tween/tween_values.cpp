// What each kind of tween reads when it starts and writes at every step.
#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "core/log.h"
#include "scene/transform.h"
#include "tween/tween_internal.h"

namespace eng {

namespace {

using Hot = TweenSystem::Impl::Hot;
using Kind = tween_internal::Kind;

// Hot keeps rotations in vec4 slots as x, y, z, w, while the quat constructor takes w first, so
// this pair must stay exact mirrors.
vec4 PackQuat(const quat& q) { return {q.x, q.y, q.z, q.w}; }
quat UnpackQuat(const vec4& v) { return quat(v.w, v.x, v.y, v.z); }
vec3 Xyz(const vec4& v) { return {v.x, v.y, v.z}; }

// The short way round, in (-180, 180].
float WrapDegrees(float d) {
    // fmod keeps the sign and leaves a value within (-360, 360), so one correction is enough: 350
    // becomes -10, and -180 becomes 180.
    d = std::fmod(d, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}
vec3 WrapDegrees(const vec3& d) { return {WrapDegrees(d.x), WrapDegrees(d.y), WrapDegrees(d.z)}; }

// start * delta^p, also for p beyond 1 (incremental loops).
quat TurnBy(const quat& q0, const quat& q1, float p) {
    // The delta is expressed in q0's own frame, which is why it is multiplied on the right below.
    // The turn stays at most 180 degrees because Capture flips q1 whenever the dot product is
    // negative.
    const quat delta = glm::inverse(q0) * q1;
    const float angle = glm::angle(delta);
    // A turn this small has no dependable axis.
    if (angle < 1e-6f) return q0;
    return glm::normalize(q0 * glm::angleAxis(angle * p, glm::axis(delta)));
}

// A reproducible value in [0, 1) per shake, per swing, per draw.
float Hash01(uint64_t& state) {
    state += 0x9E3779B97F4A7C15ull;
    uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // Keeps the top 24 bits, which a float holds exactly, so the largest result stays below 1
    // instead of rounding up to it.
    return static_cast<float>(z >> 40) * (1.0f / 16777216.0f);
}

bool IsPunch(Kind k) { return k == Kind::PunchPosition || k == Kind::PunchScale || k == Kind::PunchRotation; }
bool IsShake(Kind k) { return k == Kind::ShakePosition || k == Kind::ShakeScale || k == Kind::ShakeRotation; }

// Swings of a punch or shake: keyframe 0 and n are the rest pose.
int SwingCount(const Hot& h) { return std::max(2, static_cast<int>(static_cast<float>(h.intParam) * h.duration)); }

// Depends only on the tween's fields and the swing number, so Apply can recompute both ends of a
// swing at every step without storing keyframes. The order of the Hash01 draws is part of the
// result.
vec3 ShakeDirection(const Hot& h, int swing) {
    vec3 base = glm::abs(Xyz(h.end));
    const float len = glm::length(base);
    if (len < 1e-9f) return vec3(0.0f);
    base /= len;
    uint64_t state = (static_cast<uint64_t>(h.seed) << 32) ^ static_cast<uint64_t>(swing) * 0xD1B54A32D192ED03ull;
    // Height and angle are drawn separately, which spreads the points evenly over the unit sphere.
    const float z = Hash01(state) * 2.0f - 1.0f;
    const float phi = Hash01(state) * 6.2831853f;
    const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
    const vec3 random{r * std::cos(phi), r * std::sin(phi), z};
    vec3 turnAxis = glm::cross(base, random);
    // The cross product vanishes when the random vector is parallel to base, and normalizing it
    // would give NaN, so a fixed axis stands in.
    if (glm::length(turnAxis) < 1e-6f) turnAxis = glm::cross(base, std::abs(base.x) < 0.9f ? axis::right : axis::up);
    // param is the widest deviation in degrees. At 0 the shake stays on the line of base.
    const float angle = glm::radians(std::clamp(h.param, 0.0f, 180.0f) * Hash01(state));
    const vec3 dir = glm::angleAxis(angle, glm::normalize(turnAxis)) * base;
    // Odd swings go one way and even swings the other, so neighbouring keyframes fall on opposite
    // sides of rest.
    return (swing & 1) ? dir : -dir;
}

vec3 SwingOffset(const Hot& h, int swing, int n) {
    if (swing <= 0 || swing >= n) return vec3(0.0f);
    // The first swing has full strength and later ones shrink evenly: with n = 5, swings 1 to 4
    // get 1, 0.75, 0.5 and 0.25. SwingCount returns at least 2, so the divisor is never zero.
    const float fade = static_cast<float>(n - swing) / static_cast<float>(n - 1);
    if (IsPunch(h.kind)) {
        // param scales the swing back: 0 returns only to rest, 1 swings as far behind as ahead,
        // before the fade.
        const float side = (swing & 1) ? 1.0f : -std::clamp(h.param, 0.0f, 1.0f);
        return Xyz(h.end) * (fade * side);
    }
    // The product is per component, so an axis with zero strength stays still whatever the
    // direction.
    return Xyz(h.end) * ShakeDirection(h, swing) * (h.flag ? fade : 1.0f);
}

}  // namespace

float TweenSystem::Impl::EaseOf(uint32_t i, float t) {
    const Hot& h = hot(i);
    // A custom function sees t only within 0 to 1, though its result may overshoot. An empty one
    // falls back to linear.
    if (h.customEase) {
        const auto& fn = cold(i).ease;
        return fn ? fn(std::clamp(t, 0.0f, 1.0f)) : t;
    }
    return EvaluateEase(h.ease, t, h.easeA, h.easeB);
}

// Size of the whole change, in degrees for rotations. It reads what Capture fills in, so it means
// nothing earlier; punches and shakes give 0.
float TweenSystem::Impl::Magnitude(const Hot& h) const {
    vec4 c = h.change;
    switch (h.kind) {
        case Kind::Generic:
        case Kind::Position:
        case Kind::Scale:
        case Kind::Jump:
            for (int k = 0; k < 4; ++k)
                if (!(h.mask & (1 << k))) c[k] = 0.0f;
            if (h.kind != Kind::Generic) c.w = 0.0f;
            return glm::length(c);
        case Kind::EulerRotation:
        case Kind::AxisAddRotation: return glm::length(Xyz(c));
        // Capture leaves change unset for this kind, so the angle comes from the two ends.
        case Kind::QuatRotation: return glm::degrees(glm::angle(glm::inverse(UnpackQuat(h.start)) * UnpackQuat(h.end)));
        default: return 0.0f;
    }
}

// Fixes the values that Apply later interpolates. Running it twice on a relative tween would add
// the offset again, since end is overwritten with the absolute target.
void TweenSystem::Impl::Capture(uint32_t i) {
    Hot& h = hot(i);
    Transform* t = h.transform;
    // The start (unless From gave one), the end (an offset when relative) and the change.
    auto settle = [&h](const vec4& current) {
        if (!h.startGiven) h.start = current;
        // Until here a relative end is an offset, so start must be settled first: start 3 and end
        // 2 give end 5 and change 2.
        if (h.relative) h.end = h.start + h.end;
        h.change = h.end - h.start;
    };
    switch (h.kind) {
        case Kind::Generic: settle(cold(i).get ? cold(i).get() : vec4(0.0f)); break;
        case Kind::Position:
        case Kind::Jump: settle(vec4(h.local ? t->localPosition() : t->position(), 0.0f)); break;
        case Kind::Scale: settle(vec4(t->localScale(), 0.0f)); break;
        case Kind::EulerRotation: {
            const vec3 current = h.local ? t->localEulerAngles() : t->eulerAngles();
            const bool wrap = !h.flag && !h.relative;
            settle(vec4(current, 0.0f));
            // From 350 to 10 the raw change of -340 becomes 20. Only change is corrected, as Apply
            // works from start and change and never reads end for this kind. Relative or flagged
            // tweens keep their full turns.
            if (wrap) h.change = vec4(WrapDegrees(Xyz(h.change)), 0.0f);
            break;
        }
        case Kind::AxisAddRotation:
            h.start = PackQuat(h.local ? t->localRotation() : t->rotation());
            // The end is already an amount to turn by, in Euler degrees, so nothing is subtracted.
            h.change = h.end;
            break;
        case Kind::QuatRotation: {
            const quat q0 = h.startGiven ? UnpackQuat(h.start) : (h.local ? t->localRotation() : t->rotation());
            quat q1 = UnpackQuat(h.end);
            if (h.relative) q1 = q0 * q1;
            // q and -q are the same rotation, but a negative dot product would send TurnBy the
            // long way round.
            if (glm::dot(q0, q1) < 0.0f) q1 = -q1;
            h.start = PackQuat(q0);
            h.end = PackQuat(q1);
            break;
        }
        // Resolved once into an Euler or quaternion rotation, which is why Apply has no case for
        // this kind. The point is not followed if it moves afterwards.
        case Kind::LookAt: {
            const vec3 up = Xyz(h.aux);
            vec3 dir = Xyz(h.end) - t->position();
            // Direction and current rotation are both read in world space, so Apply must write in
            // world space too.
            h.local = false;
            h.relative = false;
            if (h.flag) {
                // Heading only: keep the tilt, turn about the vertical.
                dir.y = 0.0f;
                const vec3 current = t->eulerAngles();
                vec3 target = current;
                // A point straight above or below gives no heading, so the current one is kept.
                if (glm::length(dir) > 1e-6f) target.y = ToEulerDegrees(LookRotation(dir, up)).y;
                h.kind = Kind::EulerRotation;
                // On an Euler rotation this flag means unwrapped turns, so it must not carry over.
                h.flag = false;
                h.start = vec4(current, 0.0f);
                h.end = vec4(target, 0.0f);
                h.change = vec4(WrapDegrees(target - current), 0.0f);
            } else {
                const quat q0 = t->rotation();
                quat q1 = glm::length(dir) > 1e-6f ? LookRotation(dir, up) : q0;
                if (glm::dot(q0, q1) < 0.0f) q1 = -q1;
                h.kind = Kind::QuatRotation;
                h.start = PackQuat(q0);
                h.end = PackQuat(q1);
            }
            break;
        }
        case Kind::PunchPosition:
        // Punches and shakes capture only the rest pose, always local; end keeps holding the
        // strength.
        case Kind::ShakePosition: h.start = vec4(t->localPosition(), 0.0f); break;
        case Kind::PunchScale:
        case Kind::ShakeScale: h.start = vec4(t->localScale(), 0.0f); break;
        case Kind::PunchRotation:
        case Kind::ShakeRotation: h.start = PackQuat(t->localRotation()); break;
        default: break;
    }
    h.valuesReady = true;
}

// Writes the value for the current position and loop. Returns false when nothing was written
// because the tween is silenced or its target is gone; the life check comes before any use of the
// transform.
bool TweenSystem::Impl::Apply(uint32_t i) {
    Hot& h = hot(i);
    if (h.silenced) return false;
    if (h.life && !h.life->alive) {
        TargetGone(i);
        return false;
    }
    const int loops = std::max(h.loops, 1);
    // A completed tween is evaluated as its last loop: with 2 Yoyo loops that is loop 1, an odd
    // one, so it finishes back at the start.
    const int loop = h.complete ? loops - 1 : h.completedLoops;
    const bool backwards = h.loopType == LoopType::Yoyo && (loop & 1);
    // A zero duration counts as already at the end, which also avoids dividing by zero.
    float t = h.duration > 0.0f ? h.position / h.duration : 1.0f;
    if (backwards) t = 1.0f - t;
    Transform* tr = h.transform;

    if (IsPunch(h.kind) || IsShake(h.kind)) {
        // The ease shapes each swing rather than the whole.
        const int n = SwingCount(h);
        const float x = t * static_cast<float>(n);
        // At t = 1, x equals n, and the cap keeps the last swing with u = 1. With n = 5 and t =
        // 0.5, x is 2.5, halfway between keyframes 2 and 3.
        const int swing = std::min(static_cast<int>(x), n - 1);
        const float u = EaseOf(i, x - static_cast<float>(swing));
        const vec3 a = SwingOffset(h, swing, n), b = SwingOffset(h, swing + 1, n);
        const vec3 offset = a + (b - a) * u;
        switch (h.kind) {
            case Kind::PunchPosition:
            case Kind::ShakePosition: tr->SetLocalPosition(Xyz(h.start) + offset); break;
            case Kind::PunchScale:
            case Kind::ShakeScale: tr->SetLocalScale(Xyz(h.start) + offset); break;
            default: tr->SetLocalRotation(UnpackQuat(h.start) * EulerDegrees(offset)); break;
        }
        return true;
    }

    const float e = EaseOf(i, t);
    // Each incremental loop continues where the previous one ended: loop 2 at ease 0.25 gives p =
    // 2.25.
    const float p = (h.loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f) + e;
    switch (h.kind) {
        case Kind::Generic: {
            vec4 v = h.start + h.change * p;
            Cold& c = cold(i);
            if (h.mask != 0x0F && c.get) {
                // Reads the value afresh so that components outside the mask keep whatever else
                // has changed them since the last step.
                vec4 current = c.get();
                for (int k = 0; k < 4; ++k)
                    if (h.mask & (1 << k)) current[k] = v[k];
                v = current;
            }
            if (c.set) c.set(v);
            break;
        }
        case Kind::Position:
        case Kind::Scale:
        case Kind::Jump: {
            vec3 v = Xyz(h.start + h.change * p);
            if (h.kind == Kind::Jump) {
                const int n = std::max(h.intParam, 1);
                const float x = std::clamp(e, 0.0f, 1.0f) * static_cast<float>(n);
                // The cap makes the last hop land: with 2 hops, e = 0.75 gives u = 0.5, the peak,
                // and e = 1 gives u = 1, back on the ground.
                const float u = x - std::min(std::floor(x), static_cast<float>(n - 1));
                const float hop = 1.0f - std::abs(2.0f * u - 1.0f);
                // Equals 4u(1 - u), a parabola that reaches param at mid-hop.
                v.y += h.param * hop * (2.0f - hop);
            }
            const bool isScale = h.kind == Kind::Scale;
            if ((h.mask & 7) != 7) {
                const vec3 current = isScale ? tr->localScale() : (h.local ? tr->localPosition() : tr->position());
                for (int k = 0; k < 3; ++k)
                    if (!(h.mask & (1 << k))) v[k] = current[k];
            }
            if (isScale)
                tr->SetLocalScale(v);
            else if (h.local)
                tr->SetLocalPosition(v);
            else
                tr->SetPosition(v);
            break;
        }
        case Kind::EulerRotation: {
            const quat q = EulerDegrees(Xyz(h.start + h.change * p));
            if (h.local)
                tr->SetLocalRotation(q);
            else
                tr->SetRotation(q);
            break;
        }
        case Kind::AxisAddRotation: {
            const quat q0 = UnpackQuat(h.start);
            const quat d = EulerDegrees(Xyz(h.change) * p);
            // Multiplying on the left turns about the axes of the surrounding space, on the right
            // about the object's own axes.
            const quat q = h.flag ? d * q0 : q0 * d;
            if (h.local)
                tr->SetLocalRotation(q);
            else
                tr->SetRotation(q);
            break;
        }
        case Kind::QuatRotation: {
            const quat q = TurnBy(UnpackQuat(h.start), UnpackQuat(h.end), p);
            if (h.local)
                tr->SetLocalRotation(q);
            else
                tr->SetRotation(q);
            break;
        }
        default: break;
    }
    return true;
}

// Captures as if the given value were the target, then swaps the ends: at 10, From with 3 runs
// from 3 to 10, or from 13 to 10 when relative.
void TweenSystem::Impl::From(uint32_t i, bool relative) {
    Hot& h = hot(i);
    if (h.started || h.valuesReady) {
        Log::Warning("From ignored: the tween has already started");
        return;
    }
    switch (h.kind) {
        case Kind::Generic:
        case Kind::Position:
        case Kind::Scale:
        case Kind::EulerRotation:
        case Kind::QuatRotation: break;
        default: Log::Warning("From ignored: this kind of tween has no start value to swap"); return;
    }
    if (h.life && !h.life->alive) return;
    h.relative = relative;
    const bool beyond = h.flag;
    Capture(i);
    std::swap(h.start, h.end);
    if (h.kind == Kind::EulerRotation) {
        h.change = h.end - h.start;
        if (!beyond) h.change = vec4(WrapDegrees(Xyz(h.change)), 0.0f);
    } else if (h.kind != Kind::QuatRotation) {
        // Capture computed the change for the opposite direction. Quaternion rotations need no
        // such step, as TurnBy works from the two ends.
        h.change = h.end - h.start;
    }
    h.relative = false;  // already folded into the values
    // Shows the start value at once instead of leaving the old one visible until the tween starts.
    Apply(i);
}

void TweenSystem::Impl::FromValue(uint32_t i, const vec4& v, int components) {
    Hot& h = hot(i);
    if (h.started || h.valuesReady) {
        Log::Warning("From ignored: the tween has already started");
        return;
    }
    switch (h.kind) {
        case Kind::Generic:
        case Kind::Position:
        case Kind::Scale:
        case Kind::EulerRotation: break;
        default: Log::Warning("From ignored: this kind of tween cannot start from a given value"); return;
    }
    if (h.life && !h.life->alive) return;
    vec4 start = v;
    // One number for a one-axis tween (alpha, DOMoveY...) goes to that axis.
    const int bit = h.mask;
    // True when exactly one mask bit is set: for mask 2, a value of 5 becomes (0, 5, 0, 0).
    if (components == 1 && bit != 0 && (bit & (bit - 1)) == 0) {
        start = vec4(0.0f);
        for (int k = 0; k < 4; ++k)
            if (bit == (1 << k)) start[k] = v.x;
    }
    h.start = start;
    // Must be set before Capture, which would otherwise overwrite start with the current value. A
    // relative end is then measured from the given start.
    h.startGiven = true;
    Capture(i);
    Apply(i);
}

}  // namespace eng
