// A particle effect, simulated headless so game code and tests can see play, stop and emit; the
// window draws each particle as a camera-facing quad of its size and colour.
#pragma once
#include <cstdint>
#include <vector>

#include "renderdata/renderer.h"

namespace eng {

enum class ParticleSimulationSpace : uint8_t { Local, World };
enum class ParticleStopBehavior : uint8_t { StopEmitting, StopEmittingAndClear };
// What happens to the object once the effect has stopped and its last particle died.
enum class ParticleStopAction : uint8_t { None, Disable, Destroy };
enum class ParticleShape : uint8_t { Sphere, Hemisphere, Cone, Box };

struct ParticleBurst {
    float time = 0.0f;  // [Units: s] into each cycle [Limit: 0..duration)
    int count = 10;     // [Limit: >= 0]
};

struct Particle {
    vec3 position{0.0f};  // in the simulation space
    vec3 velocity{0.0f};  // [Units: wu/s]
    float age = 0.0f;     // [Units: s]
    float lifetime = 1.0f;
    float size = 1.0f;  // [Units: wu] at birth; see sizeAt
    color tint;         // at birth
};

class ParticleSystem : public Renderer {
public:
    float duration = 5.0f;  // [Units: s] [Limit: >= 0.05] length of one cycle
    bool looping = true;
    bool playOnAwake = true;     // plays each time the object becomes active
    float startLifetime = 5.0f;  // [Units: s] [Limit: > 0]
    float startSpeed = 5.0f;     // [Units: wu/s]
    float startSize = 1.0f;      // [Units: wu]
    color startColor;
    float rateOverTime = 10.0f;  // [Units: 1/s] [Limit: >= 0]
    std::vector<ParticleBurst> bursts;
    bool emissionEnabled = true;   // rate and bursts; Emit works regardless
    int maxParticles = 1000;       // [Limit: >= 0]
    float gravityModifier = 0.0f;  // multiple of 9.81 wu/s² downwards
    ParticleShape shape = ParticleShape::Cone;
    float shapeRadius = 1.0f;  // [Units: wu] Sphere, Hemisphere, Cone base
    float shapeAngle = 25.0f;  // [Units: degrees] Cone half-angle [Limit: 0..90]
    vec3 shapeBoxSize{1.0f};   // [Units: wu] Box
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    bool useUnscaledTime = false;    // keeps playing while the game is frozen
    float endSizeMultiplier = 1.0f;  // size at death relative to birth, linear in between
    float endAlpha = 1.0f;           // alpha at death relative to birth [Limit: 0..1]
    ParticleStopAction stopAction = ParticleStopAction::None;
    uint32_t randomSeed = 0;  // 0: a seed of its own; never touches the game's generator

    RendererKind kind() const override { return RendererKind::Particles; }

    // Starts (or resumes when paused). Children's effects follow unless told otherwise.
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true, ParticleStopBehavior behavior = ParticleStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    void Clear(bool withChildren = true);
    // Emits `count` particles now, playing or not.
    void Emit(int count);
    // Advances the simulation by `seconds`; the component does this itself every frame.
    void Simulate(float seconds);

    // Playing: started and not stopped; stays true after a one-shot cycle until its last
    // particle died.
    bool isPlaying() const { return _state == State::Playing; }
    bool isPaused() const { return _state == State::Paused; }
    // Stopped and no particle left.
    bool isStopped() const { return _state == State::Stopped && _particles.empty(); }
    // New particles still come from the rate or the bursts.
    bool isEmitting() const;
    int particleCount() const { return static_cast<int>(_particles.size()); }
    float time() const { return _time; }  // [Units: s] into the current cycle
    const std::vector<Particle>& particles() const { return _particles; }
    // Size and colour of a particle at its current age.
    float SizeOf(const Particle& p) const;
    color ColorOf(const Particle& p) const;

    void OnEnable() override;
    void Update() override;

private:
    enum class State : uint8_t { Stopped, Playing, Paused };
    template <typename F>
    void ForEach(bool withChildren, F&& f);
    void EmitOne();
    float NextFloat();  // [0, 1)
    void Finish();

    std::vector<Particle> _particles;
    State _state = State::Stopped;
    float _time = 0.0f;
    float _emitAccumulator = 0.0f;
    bool _cycleDone = false;      // a one-shot cycle has run its course
    bool _finishPending = false;  // the stop action waits for the last particle
    uint32_t _random = 0;
};

}  // namespace eng
