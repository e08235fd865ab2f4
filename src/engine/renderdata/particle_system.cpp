/*
 * Runs a particle effect on the CPU: Update passes the frame's time to Simulate, which ages and
 * moves the living particles, drops the dead ones, then emits new ones from the rate and the
 * bursts. Play, Stop and Pause only switch the state that Simulate reads, and they reach the
 * effects of child objects through ForEach. The stop action is held back by a pending flag until
 * the effect is stopped and empty, and it runs at the end of a Simulate step.
 */
#include "renderdata/particle_system.h"

#include <algorithm>
#include <cmath>

#include "core/time.h"
#include "scene/game_object.h"
#include "scene/scene.h"

namespace eng {

namespace {
constexpr float kGravity = 9.81f;
constexpr float kMinimumDuration = 0.05f;
}  // namespace

// Visits this effect first. The test against this keeps it from being visited again should the
// component search return it as well.
template <typename F>
void ParticleSystem::ForEach(bool withChildren, F&& f) {
    f(*this);
    if (!withChildren) return;
    for (ParticleSystem* child : gameObject().GetComponentsInChildren<ParticleSystem>())
        if (child != this) f(*child);
}

void ParticleSystem::Play(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        if (ps._state == State::Playing) return;
        // Only a start from Stopped rewinds the cycle; a paused effect goes on from where it was.
        // Particles left over from before the stop stay alive either way.
        if (ps._state == State::Stopped) {
            ps._time = 0.0f;
            ps._emitAccumulator = 0.0f;
            ps._cycleDone = false;
        }
        ps._state = State::Playing;
        // A restart before the last old particle has died cancels the stop action that was waiting
        // for it.
        ps._finishPending = false;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleStopBehavior behavior) {
    ForEach(withChildren, [behavior](ParticleSystem& ps) {
        // Stopping an effect that is already stopped must not arm the action a second time. Even
        // when the particles are cleared here, the action waits for the next Simulate step.
        if (ps._state != State::Stopped) ps._finishPending = true;
        ps._state = State::Stopped;
        if (behavior == ParticleStopBehavior::StopEmittingAndClear) ps._particles.clear();
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) {
        if (ps._state == State::Playing) ps._state = State::Paused;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForEach(withChildren, [](ParticleSystem& ps) { ps._particles.clear(); });
}

void ParticleSystem::Emit(int count) {
    for (int i = 0; i < count; ++i) EmitOne();
}

bool ParticleSystem::isEmitting() const {
    return _state == State::Playing && !_cycleDone && emissionEnabled && (rateOverTime > 0.0f || !bursts.empty());
}

float ParticleSystem::NextFloat() {
    if (_random == 0) {
        // The seed is read only while the state is zero, so changing randomSeed after the first
        // draw has no effect. The forced low bit matters because xorshift can never leave zero.
        const uint64_t base = randomSeed != 0 ? randomSeed : instanceId() * 2654435761ull;
        _random = static_cast<uint32_t>(base ^ (base >> 32)) | 1u;
    }
    // xorshift32: cheap, and private to this effect.
    _random ^= _random << 13;
    _random ^= _random >> 17;
    _random ^= _random << 5;
    // Keeps the top 24 bits, which a float holds exactly, so the largest result is
    // 16777215/16777216 and 1 is never reached.
    return static_cast<float>(_random >> 8) * (1.0f / 16777216.0f);
}

void ParticleSystem::EmitOne() {
    // At the limit a new particle is dropped, not queued for later.
    if (static_cast<int>(_particles.size()) >= maxParticles) return;
    vec3 pos{0.0f}, dir{0.0f, 0.0f, 1.0f};
    switch (shape) {
        case ParticleShape::Sphere:
        case ParticleShape::Hemisphere: {
            // An even z together with an even angle spreads the directions evenly over the sphere;
            // picking two even angles would crowd the poles.
            const float z = NextFloat() * 2.0f - 1.0f;
            const float a = NextFloat() * 6.2831853f;
            const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
            dir = {r * std::cos(a), r * std::sin(a), z};
            if (shape == ParticleShape::Hemisphere) dir.y = std::abs(dir.y);
            pos = dir * (shapeRadius * NextFloat());
            break;
        }
        case ParticleShape::Cone: {
            // Out of a disc in the XY plane, along +Z, leaning out with the distance from the centre.
            const float a = NextFloat() * 6.2831853f;
            // The square root spreads the points evenly over the disc's area; without it they
            // would gather at the centre.
            const float r = std::sqrt(NextFloat());
            const vec2 onDisc{std::cos(a) * r, std::sin(a) * r};
            pos = {onDisc.x * shapeRadius, onDisc.y * shapeRadius, 0.0f};
            // At the rim the lean is the full angle: 25 degrees gives a sideways part of about
            // 0.466 for each 1 along Z, while the centre goes straight ahead. The clamp stays
            // clear of 90 degrees, where the tangent has no finite value.
            const float lean = std::tan(glm::radians(std::clamp(shapeAngle, 0.0f, 89.0f)));
            dir = glm::normalize(vec3(onDisc.x * lean, onDisc.y * lean, 1.0f));
            break;
        }
        case ParticleShape::Box: pos = (vec3(NextFloat(), NextFloat(), NextFloat()) - 0.5f) * shapeBoxSize; break;
    }
    Particle p;
    p.position = pos;
    p.velocity = dir * startSpeed;
    // World particles are converted once, at birth, so later movement of the object does not drag
    // them along.
    if (simulationSpace == ParticleSimulationSpace::World) {
        p.position = transform().TransformPoint(pos);
        p.velocity = transform().TransformDirection(p.velocity);
    }
    // SizeOf and ColorOf divide by the lifetime, so it must stay above zero.
    p.lifetime = std::max(startLifetime, 1e-3f);
    p.size = startSize;
    p.tint = startColor;
    _particles.push_back(p);
}

void ParticleSystem::Simulate(float dt) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones. A
    // stopped effect passes, since its remaining particles must still age and die.
    if (_state == State::Paused || !(dt > 0.0f)) return;

    const vec3 gravity{0.0f, -kGravity * gravityModifier, 0.0f};
    for (Particle& p : _particles) {
        p.age += dt;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
    }
    // Removing the dead before emitting frees their places under maxParticles in the same step.
    std::erase_if(_particles, [](const Particle& p) { return p.age >= p.lifetime; });

    if (_state == State::Playing && !_cycleDone) {
        // The lower bound keeps a zero duration from making passes that use up no time. At 0.05 s
        // the 64 passes cover 3.2 s, and the rest of a longer step emits nothing.
        const float cycle = std::max(duration, kMinimumDuration);
        float remaining = dt;
        // A long frame may span several loops; a few are enough to stay honest.
        for (int guard = 0; guard < 64 && remaining > 0.0f; ++guard) {
            const float step = std::min(remaining, cycle - _time);
            if (emissionEnabled) {
                _emitAccumulator += rateOverTime * step;
                // Only whole particles are born and the fraction carries over: 10 per second at
                // steps of 0.016 s adds 0.16 each time, so the seventh step reaches 1.12, emits
                // one and keeps 0.12.
                const int n = static_cast<int>(_emitAccumulator);
                _emitAccumulator -= static_cast<float>(n);
                Emit(n);
                // The window includes its start but not its end, so a burst lying on the border
                // between two steps fires in the later one only.
                for (const ParticleBurst& b : bursts)
                    if (b.time >= _time && b.time < _time + step) Emit(b.count);
            }
            _time += step;
            remaining -= step;
            // Rounding can leave the time a hair short of the cycle's end; the tolerance still
            // counts the cycle as complete.
            if (_time < cycle - 1e-6f) break;
            if (!looping) {
                _time = cycle;
                _cycleDone = true;
                break;
            }
            _time = 0.0f;
        }
    }

    // A one-shot effect stops itself once its cycle is over and its last particle is gone, and the
    // check below then runs the stop action in the same step.
    if (_state == State::Playing && _cycleDone && _particles.empty()) {
        _state = State::Stopped;
        _finishPending = true;
    }
    if (_finishPending && _state == State::Stopped && _particles.empty()) Finish();
}

void ParticleSystem::Finish() {
    _finishPending = false;
    switch (stopAction) {
        case ParticleStopAction::None: break;
        case ParticleStopAction::Disable: gameObject().SetActive(false); break;
        case ParticleStopAction::Destroy: scene().Destroy(gameObject()); break;
    }
}

float ParticleSystem::SizeOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    // Linear from birth to death: size 2 with an end multiplier of 0.5 is 1.5 at half the
    // lifetime.
    return p.size * (1.0f + (endSizeMultiplier - 1.0f) * t);
}

color ParticleSystem::ColorOf(const Particle& p) const {
    const float t = std::clamp(p.age / p.lifetime, 0.0f, 1.0f);
    color c = p.tint;
    // Only alpha fades: 0.8 with endAlpha 0 is 0.6 after a quarter of the lifetime.
    c.a *= 1.0f + (std::clamp(endAlpha, 0.0f, 1.0f) - 1.0f) * t;
    return c;
}

void ParticleSystem::OnEnable() {
    Renderer::OnEnable();
    // Children are left out here, so each child effect follows its own playOnAwake.
    if (playOnAwake) Play(false);
}

void ParticleSystem::Update() { Simulate(useUnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime); }

}  // namespace eng
