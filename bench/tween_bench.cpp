/*
 * Measures tweens from two sides: advancing ones that are already running, and starting and
 * killing them without a step between. Scene and targets are built before the timed loops, and
 * items processed turns the results into tweens per second.
 */
#include <benchmark/benchmark.h>

#include <vector>

#include "core/time.h"
#include "scene/scene.h"
#include "tween/tween.h"
#include "tween/tween_system.h"

// One frame of N running position tweens (they loop, so they keep running).
static void BM_TweenUpdate(benchmark::State& state) {
    eng::Time::Reset();
    eng::Scene scene("Bench");
    auto& tweens = scene.GetSystem<eng::TweenSystem>();
    const int n = static_cast<int>(state.range(0));
    for (int i = 0; i < n; ++i) {
        eng::Transform& t = scene.CreateObject("T").transform();
        eng::DOMove(t, {static_cast<float>(i), 1.0f, 2.0f}, 2.0f).SetLoops(-1, eng::LoopType::Yoyo);
    }
    // One untimed step first, so any work tied to a tween's first step stays out of the figures.
    tweens.Step(1.0f / 60.0f, 1.0f / 60.0f);
    for (auto _ : state) tweens.Step(1.0f / 60.0f, 1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenUpdate)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Creating N position tweens and killing them again, pools warm.
static void BM_TweenCreateKill(benchmark::State& state) {
    eng::Time::Reset();
    eng::Scene scene("Bench");
    const int n = static_cast<int>(state.range(0));
    std::vector<eng::Transform*> targets;
    for (int i = 0; i < n; ++i) targets.push_back(&scene.CreateObject("T").transform());
    std::vector<eng::Tween> handles(static_cast<size_t>(n));
    auto round = [&] {
        for (int i = 0; i < n; ++i)
            handles[static_cast<size_t>(i)] = eng::DOMove(*targets[static_cast<size_t>(i)], {1, 2, 3}, 1.0f);
        // Killing starts only once all n exist, so with Arg(1000) a round has 1000 tweens alive
        // together and leaves none for the next.
        for (const eng::Tween& h : handles) h.Kill();
    };
    round();
    round();
    for (auto _ : state) round();
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_TweenCreateKill)->Arg(1000)->Unit(benchmark::kMicrosecond);
