// Navigation on a zone-sized mesh: 200 m x 200 m of gently rolling ground with rocks, walls and
// a pond, as a real zone has.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <random>

#include "core/log.h"
#include "nav/nav_world.h"

using namespace eng;

namespace {

// The zone starts at the origin and runs to 200 on x and z, so its middle is at 100, 100.
constexpr float kZoneSize = 200.0f;

// The three waves have amplitudes 0.6, 0.3 and 0.1, so the height stays within 1 of zero. The
// vertices, the obstacles and the query points all use this function, which keeps them on the same
// ground.
float GroundHeight(float x, float z) {
    return 0.6f * std::sin(x * 0.05f) * std::cos(z * 0.07f) + 0.3f * std::sin(x * 0.13f + z * 0.11f) +
           0.1f * std::sin(x * 0.9f) * std::sin(z * 0.7f);
}

// The geometry is made on the first call and shared by reference afterwards, so all benchmarks in
// a run use the same zone.
const NavMeshGeometry& Zone() {
    static const NavMeshGeometry zone = [] {
        NavMeshGeometry g;
        constexpr int kCells = 200;  // one metre a ground cell
        constexpr float step = kZoneSize / kCells;
        std::vector<vec3> verts;
        std::vector<uint32_t> tris;
        // Both loops include the far edge: 200 cells need 201 vertices a side, 40401 in all.
        for (int z = 0; z <= kCells; ++z)
            for (int x = 0; x <= kCells; ++x) {
                const float wx = x * step, wz = z * step;
                verts.push_back({wx, GroundHeight(wx, wz), wz});
            }
        for (int z = 0; z < kCells; ++z)
            for (int x = 0; x < kCells; ++x) {
                // A row holds 201 vertices. For x = 3, z = 2 the corner is 2 * 201 + 3 = 405, with
                // right 406, up 606 and diag 607.
                const uint32_t i = static_cast<uint32_t>(z * (kCells + 1) + x);
                const uint32_t right = i + 1, up = i + kCells + 1, diag = up + 1;
                // Both triangles are wound so that their normals point up; the reverse order would
                // turn the ground face down.
                tris.insert(tris.end(), {i, up, right, right, up, diag});
            }
        g.AddTriangles(verts, tris);

        std::mt19937 rng(7);
        // The margin of 10 keeps obstacle centres away from the zone's edges.
        std::uniform_real_distribution<float> pos(10.0f, kZoneSize - 10.0f), unit(0.0f, 1.0f);
        for (int i = 0; i < 60; ++i) {  // rocks
            const float x = pos(rng), z = pos(rng), r = 0.5f + 1.5f * unit(rng);
            g.AddBox({x, GroundHeight(x, z) + 0.5f, z}, {r, 1.0f + unit(rng), r}, 360.0f * unit(rng));
        }
        for (int i = 0; i < 12; ++i) {  // walls and cliffs
            const float x = pos(rng), z = pos(rng), length = 8.0f + 20.0f * unit(rng);
            // The box takes half sizes, hence length * 0.5. With its centre 1 above the ground and
            // a half height of 2, a wall reaches 1 below the ground at its centre, which helps
            // close gaps on slopes.
            g.AddBox({x, GroundHeight(x, z) + 1.0f, z}, {length * 0.5f, 2.0f, 0.6f}, 360.0f * unit(rng));
        }
        g.blockedAreas.push_back(NavBlockedArea::Box({150, 0, 50}, {12, 3, 8}, 20.0f));  // a pond
        return g;
    }();
    return zone;
}

// One source of settings for all builds, so the cached mesh is asked for with the same values it
// was built with.
NavMeshBuildSettings ZoneSettings() { return {}; }

std::filesystem::path CachePath() { return std::filesystem::temp_directory_path() / "menagerie-bench-zone.navcache"; }

// A random point on the mesh within `reach` of `around` (x and z).
vec3 RandomSpot(const NavWorld& world, std::mt19937& rng, const vec3& around, float reach) {
    std::uniform_real_distribution<float> offset(-reach, reach);
    // Tries again until a point lands on the mesh, so the world must be built and have mesh within
    // reach. Clamping keeps candidates at least 1 inside the zone's border.
    for (;;) {
        const float x = std::clamp(around.x + offset(rng), 1.0f, kZoneSize - 1.0f);
        const float z = std::clamp(around.z + offset(rng), 1.0f, kZoneSize - 1.0f);
        const NavHit hit = world.SamplePosition({x, GroundHeight(x, z), z}, 1.0f);
        if (hit.found) return hit.position;
    }
}

}  // namespace

static void BM_NavmeshBuild(benchmark::State& state) {
    for (auto _ : state) {
        NavWorld world;
        const NavBuildResult r = world.Build(Zone(), ZoneSettings());
        if (!r.ok) state.SkipWithError("the zone did not build");
        benchmark::DoNotOptimize(r);
    }
    // The timed worlds are gone by now, so one more build outside the loop supplies the counters.
    NavWorld world;
    const NavBuildResult r = world.Build(Zone(), ZoneSettings());
    state.counters["tiles"] = r.tiles;
    state.counters["polygons"] = r.polygons;
}
// Wall time: tiles are rasterised on several threads.
BENCHMARK(BM_NavmeshBuild)->Unit(benchmark::kMillisecond)->UseRealTime();

static void BM_NavmeshCacheLoad(benchmark::State& state) {
    const std::filesystem::path cache = CachePath();
    // The path is the same on every run, so a file left by an earlier one is removed to make the
    // next build start afresh.
    std::filesystem::remove(cache);
    {
        NavWorld world;
        // This untimed build writes the cache file that the loop reads. Each round then checks
        // loadedFromCache, so a full build cannot pass for a load.
        if (!world.Build(Zone(), ZoneSettings(), cache).ok) state.SkipWithError("the zone did not build");
    }
    for (auto _ : state) {
        NavWorld world;
        const NavBuildResult r = world.Build(Zone(), ZoneSettings(), cache);
        if (!r.loadedFromCache) state.SkipWithError("the cache was not used");
        benchmark::DoNotOptimize(r);
    }
    std::error_code ec;
    // With an error code, a missing file does not throw here.
    state.counters["file_kib"] = static_cast<double>(std::filesystem::file_size(cache, ec)) / 1024.0;
    std::filesystem::remove(cache, ec);
}
BENCHMARK(BM_NavmeshCacheLoad)->Unit(benchmark::kMillisecond);

static void BM_CrowdUpdate(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    NavWorld world;
    if (!world.Build(Zone(), ZoneSettings()).ok) state.SkipWithError("the zone did not build");
    std::mt19937 rng(11);
    std::vector<NavAgentId> agents;
    for (int i = 0; i < count; ++i) {
        NavAgentParams params;
        // Speeds run from 2 to 4 and stopping distances from 0 to 1. Agent 7 gets 2 + 2 * 0.5 = 3
        // and 1 * 0.5 = 0.5.
        params.speed = 2.0f + static_cast<float>(i % 5) * 0.5f;
        params.stoppingDistance = static_cast<float>(i % 3) * 0.5f;
        const vec3 centre{kZoneSize / 2, 0, kZoneSize / 2};
        agents.push_back(world.AddAgent("Bench", RandomSpot(world, rng, centre, kZoneSize / 2), params));
    }
    // Steps of a few metres to a few tens, as roaming and chasing monsters take.
    auto retarget = [&] {
        // Agents still on their way keep their destination; only idle or arrived ones get a new
        // one, up to 25 away on each axis.
        for (const NavAgentId id : agents)
            if (!world.HasDestination(id) || world.ReachedDestination(id))
                world.SetDestination(id, RandomSpot(world, rng, world.Position(id), 25.0f));
    };
    constexpr float kDt = 1.0f / 60.0f;
    LogCapture quiet;                // destinations that miss the mesh are logged; not what is measured here
    for (int i = 0; i < 120; ++i) {  // paths planned, everyone walking
        retarget();
        world.Update(kDt);
    }
    int frame = 0;
    for (auto _ : state) {
        world.Update(kDt);
        // New destinations are handed out every 30 updates, half a simulated second, with the
        // clock stopped so that the search for points is not counted.
        if (++frame % 30 == 0) {
            state.PauseTiming();
            retarget();
            state.ResumeTiming();
        }
    }
    int walking = 0;
    // Counts agents that have a path or are waiting for one, to show that the crowd was still busy
    // at the end.
    for (const NavAgentId id : agents) walking += world.HasPath(id) || world.PathPending(id);
    state.counters["walking"] = walking;
}
BENCHMARK(BM_CrowdUpdate)->Arg(200)->Unit(benchmark::kMicrosecond);
