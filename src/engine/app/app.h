// The application: runs the frame in its fixed order, routes pause, resume and quit.
#pragma once
#include <functional>
#include <vector>

#include "core/event.h"

namespace eng {

class Scene;

struct AppSettings {
    float fixedDeltaTime = 0.02f;      // [Units: s] game time per fixed step
    float maximumDeltaTime = 0.3333f;  // [Units: s] game time a slow frame may catch up at most
};

// Milliseconds each phase of the last frame took, for tools (the inspector); kept only while
// `App::phaseTimes` points at one, so a frame nobody watches pays a null test per phase.
struct FramePhaseTimes {
    enum Phase { Input, FixedUpdate, Physics, Update, RoutinesAndTweens, LateUpdate, EndOfFrame, Count };
    static constexpr const char* kNames[Count] = {
        "input", "fixed update", "physics", "update", "routines and tweens", "late update", "end of frame"};
    double ms[Count] = {};
};

class App {
public:
    explicit App(Scene& scene, AppSettings settings = {});

    // One frame of `unscaledDt` real seconds.
    void Frame(double unscaledDt);

    // The app goes to the background / comes back. Nothing runs while paused.
    void Pause();
    void Resume();
    bool paused() const { return _paused; }
    // Quit hooks run, then the end-of-quit hooks (the save commits), once.
    void Quit();
    bool quit() const { return _quit; }

    Scene& scene() const { return *_scene; }

    // Platform events and input sampling, first thing in a frame.
    Event<> onBeginFrame;
    // After the teardown of destroyed objects: the preference store commits here.
    Event<> onEndOfFrame;
    // After components heard of the pause (or resume): the save commits on pause too.
    Event<bool> onPause;
    // After components heard of the quit.
    Event<> onQuit;

    FramePhaseTimes* phaseTimes = nullptr;

private:
    Scene* _scene;
    AppSettings _settings;
    double _fixedAccumulator = 0.0;
    bool _paused = false;
    bool _quit = false;
};

}  // namespace eng
