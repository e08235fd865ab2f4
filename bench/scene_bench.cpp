#include <benchmark/benchmark.h>

#include "app/app.h"
#include "core/time.h"
#include "scene/scene.h"

namespace {
struct Spinner : eng::Component {
    float angle = 0.0f;
    void Update() override { angle += eng::Time::deltaTime; }
};
}  // namespace

// One headless frame of a scene whose components all have an update hook.
static void BM_SceneFrame(benchmark::State& state) {
    eng::Time::Reset();
    eng::Scene scene("Bench");
    eng::App app(scene);
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) scene.CreateObject("S").AddComponent<Spinner>();
    app.Frame(1.0f / 60.0f);
    for (auto _ : state) app.Frame(1.0f / 60.0f);
}
BENCHMARK(BM_SceneFrame)->Arg(1000);

// Resuming many routines that each wait one frame, in one frame.
static void BM_RoutineResume(benchmark::State& state) {
    eng::Time::Reset();
    eng::Scene scene("Bench");
    eng::App app(scene);
    auto& host = scene.CreateObject("H").AddComponent<Spinner>();
    const int n = static_cast<int>(state.range(0));
    auto loop = []() -> eng::Routine {
        for (;;) co_await eng::NextFrame{};
    };
    for (int i = 0; i < n; ++i) host.StartRoutine(loop());
    eng::Time::frameCount += 1;
    for (auto _ : state) {
        scene.RunRoutines();
        eng::Time::frameCount += 1;
    }
}
BENCHMARK(BM_RoutineResume)->Arg(10000);
