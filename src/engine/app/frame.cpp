// The frame, top to bottom. This is the one place its order is written down.
#include <algorithm>
#include <chrono>

#include "app/app.h"
#include "core/time.h"
#include "scene/scene.h"

namespace eng {

namespace {

// Adds the time since the last mark to a phase; does nothing without somewhere to put it.
class PhaseClock {
public:
    explicit PhaseClock(FramePhaseTimes* times) : _times(times) {
        if (_times) {
            *_times = {};
            _last = std::chrono::steady_clock::now();
        }
    }
    void Mark(FramePhaseTimes::Phase phase) {
        if (!_times) return;
        const auto now = std::chrono::steady_clock::now();
        _times->ms[phase] += std::chrono::duration<double, std::milli>(now - _last).count();
        _last = now;
    }

private:
    FramePhaseTimes* _times;
    std::chrono::steady_clock::time_point _last;
};

}  // namespace

App::App(Scene& scene, AppSettings settings) : _scene(&scene), _settings(settings) {
    Time::fixedDeltaTime = settings.fixedDeltaTime;
}

void App::Frame(double unscaledDt) {
    if (_quit) return;
    Scene& scene = *_scene;

    // 0. Clocks.
    Time::frameCount += 1;
    Time::unscaledDeltaTime = static_cast<float>(unscaledDt);
    Time::unscaledTime += unscaledDt;
    Time::realtimeSinceStartup += unscaledDt;
    const double scaled = std::min(unscaledDt, static_cast<double>(_settings.maximumDeltaTime)) * Time::timeScale;
    Time::deltaTime = static_cast<float>(scaled);
    Time::time += scaled;

    PhaseClock clock(phaseTimes);
    // 1. Platform events and input.
    onBeginFrame.Invoke();
    clock.Mark(FramePhaseTimes::Input);
    if (_quit) return;

    // 2. Fixed steps on game time: component fixed updates, one physics step, its reports.
    _fixedAccumulator += scaled;
    const float fixedDt = Time::fixedDeltaTime;
    while (fixedDt > 0.0f && _fixedAccumulator + 1e-7 >= fixedDt) {
        _fixedAccumulator -= fixedDt;
        Time::fixedTime += fixedDt;
        Time::inFixedStep = true;
        scene.RunFixedUpdate();
        clock.Mark(FramePhaseTimes::FixedUpdate);
        scene.RunSystemsFixedStep(fixedDt);
        scene.RunSystemsAfterFixedStep();
        clock.Mark(FramePhaseTimes::Physics);
        Time::inFixedStep = false;
    }

    // 3. Updates: pending first-frame calls, every Update, then the systems (navigation, animation).
    scene.RunUpdate();
    scene.RunSystemsUpdate();
    clock.Mark(FramePhaseTimes::Update);

    // 4. Timed routines and delayed calls whose wait is over; then tweens.
    scene.RunRoutines();
    scene.RunSystemsAfterRoutines();
    clock.Mark(FramePhaseTimes::RoutinesAndTweens);

    // 5. Late updates; destroyed objects torn down; the save commits.
    scene.RunLateUpdate();
    clock.Mark(FramePhaseTimes::LateUpdate);
    scene.RunEndOfFrame();
    onEndOfFrame.Invoke();
    clock.Mark(FramePhaseTimes::EndOfFrame);
}

void App::Pause() {
    if (_paused || _quit) return;
    _paused = true;
    _scene->SendApplicationPause(true);
    onPause.Invoke(true);
}

void App::Resume() {
    if (!_paused || _quit) return;
    _paused = false;
    _scene->SendApplicationPause(false);
    onPause.Invoke(false);
}

void App::Quit() {
    if (_quit) return;
    _quit = true;
    _scene->SendApplicationQuit();
    onQuit.Invoke();
}

}  // namespace eng
