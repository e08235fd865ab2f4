/*
 * Times one ranged draw from the engine's random generator after fixed seeding.
 */
#include <benchmark/benchmark.h>

#include "core/random.h"

static void BM_RandomRange(benchmark::State& state) {
    eng::Random::InitState(1);
    for (auto _ : state) benchmark::DoNotOptimize(eng::Random::Range(0, 100));
}
BENCHMARK(BM_RandomRange);
