#include <benchmark/benchmark.h>

#include "app/app.h"
#include "core/time.h"
#include "renderdata/mesh_renderer.h"
#include "renderdata/render_registry.h"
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

// Destroying every one of many root objects and tearing them down at the end of the frame.
static void BM_SceneTeardown(benchmark::State& state) {
    eng::Scene scene("Bench");
    const int n = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < n; ++i) scene.CreateObject("Root");
        state.ResumeTiming();
        for (eng::Transform* r : std::vector<eng::Transform*>(scene.roots())) scene.Destroy(r->gameObject());
        scene.RunEndOfFrame();
    }
}
BENCHMARK(BM_SceneTeardown)->Arg(20000)->Unit(benchmark::kMillisecond);

// A subtree of renderers switched off and on again; the window then reads the registry.
static void BM_RendererSubtreeToggle(benchmark::State& state) {
    eng::Scene scene("Bench");
    eng::GameObject& zone = scene.CreateObject("Zone");
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < 500; ++i) scene.CreateObject("Elsewhere").AddComponent<eng::MeshRenderer>();
    for (int i = 0; i < n; ++i) scene.CreateObject("Prop", &zone.transform()).AddComponent<eng::MeshRenderer>();
    auto& registry = scene.GetSystem<eng::RenderRegistry>();
    for (auto _ : state) {
        zone.SetActive(false);
        benchmark::DoNotOptimize(registry.renderers().size());
        zone.SetActive(true);
        benchmark::DoNotOptimize(registry.renderers().size());
    }
}
BENCHMARK(BM_RendererSubtreeToggle)->Arg(2000)->Unit(benchmark::kMicrosecond);
