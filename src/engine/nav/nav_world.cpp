/*
 * Keeps one navigation mesh, the agents that walk on it and the obstacles that cut it, on top of
 * Detour's tile cache, query and crowd. Build makes or reuses tile layers and Impl::Install swaps
 * them in whole, then puts the surviving obstacles and agents onto the new mesh. Agents and
 * obstacles live in Impl's own records, addressed by index and generation, so they outlast any one
 * mesh or crowd. Update carries out queued obstacle changes, steps the crowd and copies positions
 * back into the records. World positions are shifted by surfaceBias on the way into Detour and
 * back on the way out.
 */
#include "nav/nav_world.h"

#include <algorithm>
#include <cmath>

#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <glm/gtc/type_ptr.hpp>

#include "core/log.h"
#include "nav/nav_internal.h"

namespace eng {

using namespace navdetail;

namespace {

// Detour objects come from its own allocation functions and must go back through the matching free
// function, not delete; these deleters let unique_ptr do so.
struct NavMeshFree {
    void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
};
struct TileCacheFree {
    void operator()(dtTileCache* p) const { dtFreeTileCache(p); }
};
struct QueryFree {
    void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
};
struct CrowdFree {
    void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};

// Below this an agent counts as at the end of its path whatever its stopping distance: the
// crowd's own slow-down makes the last few centimetres take long.
constexpr float kArrivalTolerance = 0.1f;
// Detour paths are short-lived scratch buffers; long paths come back partial and replan.
constexpr int kMaxPathPolys = 256;
// Sizes the stack buffers of FindPath and RemainingDistance, at three floats a corner.
constexpr int kMaxCorners = 64;
// How far short of an outside move the surface walk may stop and still count as following it.
constexpr float kFollowTolerance = 0.05f;

std::string Point(const vec3& p) { return fmt::format("({:.2f}, {:.2f}, {:.2f})", p.x, p.y, p.z); }

vec3 ToVec(const float* p) { return {p[0], p[1], p[2]}; }

// Length of the line from `from` through `count` packed xyz corners; 0 without corners. From the
// origin over (3, 0, 0) to (3, 0, 4) it is 3 + 4 = 7.
float CornerPathLength(const vec3& from, const float* corners, int count) {
    float length = 0.0f;
    vec3 at = from;
    for (int i = 0; i < count; ++i) {
        const vec3 c = ToVec(corners + i * 3);
        length += glm::distance(at, c);
        at = c;
    }
    return length;
}

bool Finite(const vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

// Smallest power of two not below v: 5 gives 8, 8 stays 8, 0 gives 1.
unsigned int NextPow2(unsigned int v) {
    unsigned int p = 1;
    while (p < v) p <<= 1;
    return p;
}
// Smallest r with 2^r not below v. Install passes a power of two, for which it is exact: 8 gives
// 3.
int Log2(unsigned int v) {
    int r = 0;
    while ((1u << r) < v) ++r;
    return r;
}

}  // namespace

// All state of a NavWorld. The Detour objects are replaced with every installed mesh, while the
// agent and obstacle records carry over and are the source from which the new crowd and tile cache
// are filled.
struct NavWorld::Impl {
    // One agent as the world remembers it. It may be alive without a crowd slot: position and
    // destination are then kept, and a later placement resumes the walk from them.
    struct Agent {
        uint32_t generation = 0;
        bool used = false;
        std::string name;
        NavAgentParams params;
        vec3 position{0.0f};
        int crowdIndex = -1;  // -1: off the mesh
        bool hasDestination = false;
        vec3 destination{0.0f};
        bool stopped = false;
        // Set by AfterStep on arrival. hasDestination stays true then, so the pair tells an
        // arrived agent from one without a goal.
        bool reached = false;
        bool toldCrowdFull = false;  // said once, not on every retry
        bool Walking() const { return hasDestination && !reached; }
    };
    // One obstacle in world space, not yet grown by the agent radius. It is kept in this form so
    // that Install can add it again to a new tile cache, perhaps under other build settings.
    struct Obstacle {
        uint32_t generation = 0;
        bool used = false;
        bool box = true;
        vec3 center{0.0f};  // box centre, or cylinder bottom centre
        vec3 halfExtents{0.0f};
        float yawDegrees = 0.0f;
        float radius = 0.0f, height = 0.0f;
        dtObstacleRef ref = 0;  // 0: not in the tile cache
    };

    NavWorldSettings settings;
    NavMeshBuildSettings buildSettings;
    NavBuildResult lastBuild;
    TileGrid grid;

    // The tile cache keeps pointers to the allocator, compressor and mesh process. They are
    // declared before it, hence destroyed after it, and must not be moved below it.
    PassThroughCompressor compressor;
    WalkableMeshProcess meshProcess;
    dtTileCacheAlloc tileAlloc;
    dtQueryFilter filter;

    // Declared so that the crowd and query go before the mesh they point into.
    std::unique_ptr<dtNavMesh, NavMeshFree> navMesh;
    std::unique_ptr<dtTileCache, TileCacheFree> tileCache;
    std::unique_ptr<dtNavMeshQuery, QueryFree> query;
    std::unique_ptr<dtCrowd, CrowdFree> crowd;

    // Slots are addressed by the index of an id and reused through the free lists. Allocate may
    // grow a vector, so a reference to a record must not be held across it.
    std::vector<Agent> agents;
    std::vector<uint32_t> freeAgents;
    std::vector<Obstacle> obstacles;
    std::vector<uint32_t> freeObstacles;
    int liveAgents = 0, liveObstacles = 0;
    // Voxelising lifts the mesh surface to the top of the voxel that holds the ground: between 0
    // and one cell height above it. Positions go in and out shifted by half a cell, so the
    // error is centred on the real ground instead of always above it.
    float surfaceBias = 0.0f;
    // With a cell height of 0.2 the bias is 0.1: a point at y = 1.0 is looked up at 1.1, and a
    // mesh point at 1.1 is reported as 1.0. Every position that crosses into Detour or back needs
    // the matching call.
    vec3 ToDetour(const vec3& p) const { return {p.x, p.y + surfaceBias, p.z}; }
    vec3 FromDetour(const vec3& p) const { return {p.x, p.y - surfaceBias, p.z}; }

    explicit Impl(const NavWorldSettings& s) : settings(s) {
        filter.setIncludeFlags(kWalkFlag);
        filter.setExcludeFlags(0);
    }

    // --- Lookups --------------------------------------------------------------------------

    Agent* Find(NavAgentId id) {
        // The slot of a removed record may already belong to a new one; comparing generations
        // makes an old id resolve to null instead of to the newcomer.
        if (id.IsNull() || id.index >= agents.size()) return nullptr;
        Agent& a = agents[id.index];
        return a.used && a.generation == id.generation ? &a : nullptr;
    }
    const Agent* Find(NavAgentId id) const { return const_cast<Impl*>(this)->Find(id); }
    Obstacle* Find(NavObstacleId id) {
        if (id.IsNull() || id.index >= obstacles.size()) return nullptr;
        Obstacle& o = obstacles[id.index];
        return o.used && o.generation == id.generation ? &o : nullptr;
    }
    const Obstacle* Find(NavObstacleId id) const { return const_cast<Impl*>(this)->Find(id); }

    // Null for an agent off the mesh or before a crowd exists, which is how callers test whether
    // an agent takes part in the simulation.
    dtCrowdAgent* CrowdAgent(const Agent& a) const {
        return crowd && a.crowdIndex >= 0 ? crowd->getEditableAgent(a.crowdIndex) : nullptr;
    }

    // `point` in world space; `nearest` in the mesh's own (see surfaceBias).
    bool FindNearest(const vec3& point, const vec3& extents, dtPolyRef& ref, vec3& nearest) const {
        // Also covers the time before the first mesh, so callers need no check of their own; a
        // true result implies that `query` exists.
        if (!query || !Finite(point)) return false;
        const vec3 p = ToDetour(point);
        const float center[3] = {p.x, p.y, p.z};
        const float ext[3] = {extents.x, extents.y, extents.z};
        float out[3];
        ref = 0;
        // Detour reports success with a zero reference when the box holds no polygon, so both have
        // to be tested.
        if (dtStatusFailed(query->findNearestPoly(center, ext, &filter, &ref, out)) || ref == 0) return false;
        nearest = ToVec(out);
        return true;
    }

    // --- Agents in the crowd ----------------------------------------------------------------

    dtCrowdAgentParams CrowdParams(const Agent& a, float maxSpeed) const {
        // Translates an agent's settings for Detour. The speed is passed apart from them because a
        // stopped or braking agent runs below its own top speed.
        dtCrowdAgentParams p{};
        p.radius = std::clamp(a.params.radius, 0.0f, settings.maxAgentRadius);
        p.height = std::max(a.params.height, 0.01f);
        p.maxAcceleration = a.params.acceleration;
        p.maxSpeed = maxSpeed;
        // Both search ranges scale with the radius, with a floor so that a zero radius still sees
        // something: radius 0.5 gives 6 and 15, radius 0 gives 1.2 and 3.
        const float reach = std::max(p.radius, 0.1f);
        p.collisionQueryRange = reach * 12.0f;
        p.pathOptimizationRange = reach * 30.0f;
        p.separationWeight = 0.0f;
        p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO;
        if (a.params.avoidance != NavAvoidance::None) {
            p.updateFlags |= DT_CROWD_OBSTACLE_AVOIDANCE;
            // The type is an index into the three presets set by ConfigureCrowd: Low (1) becomes
            // 0, High (3) becomes 2. None never gets here, as it would give -1.
            p.obstacleAvoidanceType = static_cast<unsigned char>(static_cast<int>(a.params.avoidance) - 1);
        }
        p.queryFilterType = 0;
        return p;
    }

    float TopSpeed(const Agent& a) const { return a.stopped ? 0.0f : a.params.speed; }

    // `at` must be on the mesh, in its own space.
    bool JoinCrowd(Agent& a, const vec3& at) {
        // The agent must hold no crowd slot when this is called, since its index is overwritten;
        // Place and Warp call LeaveCrowd first.
        if (!crowd) return false;
        const dtCrowdAgentParams p = CrowdParams(a, TopSpeed(a));
        const int index = crowd->addAgent(glm::value_ptr(at), &p);
        // Detour returns -1 when no slot is free. The record is left off the mesh, and the flag
        // keeps repeated attempts from filling the log until a join succeeds.
        if (index < 0) {
            if (!a.toldCrowdFull)
                Log::Warningf("NavMeshAgent : {} cannot join the navigation mesh: all {} agent slots are taken", a.name,
                              settings.maxAgents);
            a.toldCrowdFull = true;
            return false;
        }
        a.toldCrowdFull = false;
        a.crowdIndex = index;
        // Takes over the point on the mesh, which may differ from the position that was asked for.
        a.position = FromDetour(at);
        return true;
    }

    // Harmless for an agent that is already off the mesh. Destination and position stay as they
    // are; dropping the goal is left to the caller.
    void LeaveCrowd(Agent& a) {
        if (crowd && a.crowdIndex >= 0) crowd->removeAgent(a.crowdIndex);
        a.crowdIndex = -1;
    }

    // Asks the crowd for a path to the stored destination.
    bool RequestPath(Agent& a) {
        // Needs an agent already in the crowd, since the crowd pointer is used unchecked. The
        // request is just queued: the path itself is worked out during later crowd updates.
        dtPolyRef ref = 0;
        vec3 target;
        if (!FindNearest(a.destination, settings.destinationExtents, ref, target)) return false;
        if (!crowd->requestMoveTarget(a.crowdIndex, ref, glm::value_ptr(target))) return false;
        // The stored goal becomes the point on the mesh, so the distances reported later refer to
        // a place the agent can stand on.
        a.destination = FromDetour(target);
        a.reached = false;
        return true;
    }

    // CrowdFull is kept apart from OffMesh because JoinCrowd has already logged it; callers log
    // the OffMesh case alone.
    enum class Placement { Placed, OffMesh, CrowdFull };

    // Puts an agent on the mesh at `position` (or as near as the placement box allows) and
    // resumes its walk. Without mesh there, or without room in the crowd, it waits off the mesh.
    Placement Place(Agent& a, const vec3& position) {
        // Leaving first frees the slot for the join below and discards the old corridor and
        // velocity. The requested position is recorded before the search, so an agent that finds
        // no mesh still stands where it was put.
        LeaveCrowd(a);
        a.position = position;
        dtPolyRef ref = 0;
        vec3 at;
        if (!FindNearest(position, settings.placementExtents, ref, at)) return Placement::OffMesh;
        if (!JoinCrowd(a, at)) return Placement::CrowdFull;
        // An agent that has reached its goal is not walking and gets no new path, even if it is
        // placed somewhere else.
        if (a.Walking() && !RequestPath(a)) {
            Log::Warningf("NavMeshAgent : {} : its destination {} is no longer on the navigation mesh; it stops",
                          a.name, Point(a.destination));
            a.hasDestination = false;
        }
        return Placement::Placed;
    }

    void LogOffMesh(const Agent& a, const vec3& position) const {
        Log::Warningf("NavMeshAgent : {} is not on the navigation mesh at {}; it stays where it is", a.name,
                      Point(position));
    }

    // --- Obstacles ------------------------------------------------------------------------

    // Processes queued obstacle changes until the mesh reflects all of them.
    void FlushTileCache() {
        // Passes a time step of 0, as this is about finishing pending work and not about simulated
        // time. A failed update ends the loop early.
        if (!tileCache) return;
        bool upToDate = false;
        // Each call rebuilds one tile; the bound only guards against a tile cache that never settles.
        for (int i = 0; i < 65536 && !upToDate; ++i)
            if (dtStatusFailed(tileCache->update(0.0f, navMesh.get(), &upToDate))) break;
    }

    // Queues the obstacle with the tile cache; the mesh is cut when the cache is next flushed.
    // Without a mesh it returns false and the record waits for Install.
    bool PlaceObstacle(Obstacle& o) {
        if (!tileCache) return false;
        // Grown by the agent radius: the build erodes walls by it, the tile cache does not.
        const float grow = buildSettings.agentRadius;
        // World bounds of the grown shape, filled by add() and used afterwards to count the tile
        // layers it touches.
        float bmin[3], bmax[3];
        auto add = [&]() -> dtStatus {
            if (o.box) {
                const float half[3] = {o.halfExtents.x + grow, o.halfExtents.y, o.halfExtents.z + grow};
                // Half the diagonal covers the box at any yaw: half sides of 2.5 and 3.5, grown by
                // 0.5 to 3 and 4, reach 5 in x and z.
                const float reach = std::hypot(half[0], half[2]);
                for (int k : {0, 2}) {
                    bmin[k] = o.center[k] - reach;
                    bmax[k] = o.center[k] + reach;
                }
                bmin[1] = o.center.y - half[1];
                bmax[1] = o.center.y + half[1];
                const vec3 center = ToDetour(o.center);
                return tileCache->addBoxObstacle(glm::value_ptr(center), half, glm::radians(o.yawDegrees), &o.ref);
            }
            const float r = o.radius + grow;
            bmin[0] = o.center.x - r, bmin[1] = o.center.y, bmin[2] = o.center.z - r;
            bmax[0] = o.center.x + r, bmax[1] = o.center.y + o.height, bmax[2] = o.center.z + r;
            // Detour takes a cylinder by the centre of its bottom, whereas the box above goes in
            // by its middle.
            const vec3 bottom = ToDetour(o.center);
            return tileCache->addObstacle(glm::value_ptr(bottom), r, o.height, &o.ref);
        };
        dtStatus status = add();
        // A full request queue is temporary: flushing works it off, after which the same request
        // is tried once more. Other failures are not retried.
        if (dtStatusFailed(status) && dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
            FlushTileCache();  // the request queue was full
            status = add();
        }
        if (dtStatusFailed(status)) {
            // A ref of 0 makes UnplaceObstacle skip this record. It stays alive under its id, so
            // the next Install tries to add it again.
            o.ref = 0;
            Log::Errorf("NavMesh : no room for another obstacle ({} at most); it is ignored",
                        buildSettings.maxObstacles);
            return false;
        }
        dtCompressedTileRef touched[64];
        int n = 0;
        // Counts up to 64 layers for the warning below. The obstacle has been accepted by now, so
        // the result is true however many it touches.
        tileCache->queryTiles(bmin, bmax, touched, &n, 64);
        if (n > DT_MAX_TOUCHED_TILES)
            Log::Warningf(
                "NavMesh : an obstacle at {} spans {} tile layers; only {} are cut. Split it or raise tileSize",
                Point(o.center), n, DT_MAX_TOUCHED_TILES);
        return true;
    }

    void UnplaceObstacle(Obstacle& o) {
        // Nothing to undo for an obstacle that did not get into the tile cache. Otherwise the
        // removal is queued like an addition, with one retry after a flush when the queue is full.
        if (!tileCache || o.ref == 0) return;
        dtStatus status = tileCache->removeObstacle(o.ref);
        if (dtStatusFailed(status) && dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
            FlushTileCache();
            tileCache->removeObstacle(o.ref);
        }
        o.ref = 0;
    }

    // --- Installing a mesh ----------------------------------------------------------------

    bool Install(const TileGrid& newGrid, const NavMeshBuildSettings& s, LayerList layers, std::string& error) {
        // Builds a complete new set of Detour objects from the layers and swaps it in after the
        // last step that can fail. Each early return therefore leaves the current mesh, crowd and
        // records untouched, with the reason in `error`.
        if (layers.empty()) {
            error = "nothing in the geometry is walkable (are the walkable faces turned up?)";
            return false;
        }
        // Tile and polygon numbers share 22 bits of a polygon reference, which in a 32-bit
        // reference leaves 10 for the salt that exposes stale ones. 5 layers round up to 8 tiles,
        // taking 3 bits and leaving 19, or 524288 polygons a tile.
        const unsigned int maxTiles = NextPow2(static_cast<unsigned int>(layers.size()));
        const int tileBits = Log2(maxTiles);
        // At the limit of 14 bits there are 16384 tiles, with 8 bits left for 256 polygons in
        // each.
        if (tileBits > 14) {
            error = fmt::format("{} tile layers are more than a mesh can address; raise tileSize", layers.size());
            return false;
        }
        const int polyBits = 22 - tileBits;

        dtTileCacheParams tcp{};
        dtVcopy(tcp.orig, newGrid.bmin);
        tcp.cs = s.cellSize;
        tcp.ch = s.cellHeight;
        // The tile cache measures a tile in voxels, the mesh parameters below in world units; both
        // start from the same origin, so their tiles line up.
        tcp.width = s.tileSize;
        tcp.height = s.tileSize;
        tcp.walkableHeight = s.agentHeight;
        tcp.walkableRadius = s.agentRadius;
        tcp.walkableClimb = s.agentMaxClimb;
        tcp.maxSimplificationError = s.edgeMaxError;
        tcp.maxTiles = static_cast<int>(maxTiles);
        tcp.maxObstacles = s.maxObstacles;
        std::unique_ptr<dtTileCache, TileCacheFree> newCache(dtAllocTileCache());
        if (!newCache || dtStatusFailed(newCache->init(&tcp, &tileAlloc, &compressor, &meshProcess))) {
            error = "out of memory for the tile cache";
            return false;
        }
        dtNavMeshParams nmp{};
        dtVcopy(nmp.orig, newGrid.bmin);
        nmp.tileWidth = newGrid.TileWorldSize();
        nmp.tileHeight = newGrid.TileWorldSize();
        nmp.maxTiles = static_cast<int>(maxTiles);
        nmp.maxPolys = 1 << polyBits;
        std::unique_ptr<dtNavMesh, NavMeshFree> newMesh(dtAllocNavMesh());
        if (!newMesh || dtStatusFailed(newMesh->init(&nmp))) {
            error = "out of memory for the mesh";
            return false;
        }
        for (LayerBlob& blob : layers) {
            // With this flag the cache frees the data itself once it has accepted the tile. The
            // blob gives up ownership only after success; a refused one is still freed by the
            // layer list.
            if (dtStatusFailed(newCache->addTile(blob.data.get(), blob.size, DT_COMPRESSEDTILE_FREE_DATA, nullptr))) {
                error = "a tile layer was refused (a duplicate or a bad header)";
                return false;
            }
            (void)blob.data.release();  // the tile cache owns it now
        }
        // Turns the cached layers into polygons for every grid cell; later, obstacles have just
        // the tiles they touch rebuilt.
        for (int z = 0; z < newGrid.tilesZ; ++z)
            for (int x = 0; x < newGrid.tilesX; ++x)
                if (dtStatusFailed(newCache->buildNavMeshTilesAt(x, z, newMesh.get()))) {
                    error = fmt::format("tile ({}, {}) could not be turned into polygons", x, z);
                    return false;
                }
        std::unique_ptr<dtNavMeshQuery, QueryFree> newQuery(dtAllocNavMeshQuery());
        if (!newQuery || dtStatusFailed(newQuery->init(newMesh.get(), settings.maxQueryNodes))) {
            error = "out of memory for the path search";
            return false;
        }
        std::unique_ptr<dtCrowd, CrowdFree> newCrowd(dtAllocCrowd());
        if (!newCrowd || !newCrowd->init(settings.maxAgents, settings.maxAgentRadius, newMesh.get())) {
            error = "out of memory for the crowd";
            return false;
        }
        ConfigureCrowd(*newCrowd);

        // From here on nothing fails. The crowd and the query point into the old mesh, so they go
        // before the assignment that frees it.
        crowd.reset();
        query.reset();
        tileCache.reset();
        navMesh = std::move(newMesh);
        tileCache = std::move(newCache);
        query = std::move(newQuery);
        crowd = std::move(newCrowd);
        grid = newGrid;
        // Settings and bias must be in place before the loops below: PlaceObstacle grows shapes by
        // the agent radius, and ToDetour uses the bias.
        buildSettings = s;
        surfaceBias = 0.5f * s.cellHeight;

        // The old refs belonged to the old cache; adding overwrites them. Obstacles are cut out
        // before agents are placed, so that no agent is put on ground about to vanish.
        for (Obstacle& o : obstacles)
            if (o.used) PlaceObstacle(o);
        FlushTileCache();
        for (Agent& a : agents) {
            if (!a.used) continue;
            // The index belongs to the crowd just freed. Left in place, it would make LeaveCrowd
            // inside Place remove a slot of the new crowd, perhaps one given to an agent earlier
            // in this loop.
            a.crowdIndex = -1;
            if (Place(a, a.position) == Placement::OffMesh) LogOffMesh(a, a.position);
        }
        return true;
    }

    void ConfigureCrowd(dtCrowd& c) {
        // Low, medium and high avoidance: more velocity samples, better dodging, more time.
        struct Quality {
            unsigned char divs, rings, depth;
        };
        constexpr Quality kQualities[3] = {{5, 2, 1}, {5, 2, 2}, {7, 2, 3}};
        for (int i = 0; i < 3; ++i) {
            // Starts from a copy of Detour's own preset, so values not set here keep their
            // defaults.
            dtObstacleAvoidanceParams p = *c.getObstacleAvoidanceParams(i);
            p.velBias = 0.5f;
            p.adaptiveDivs = kQualities[i].divs;
            p.adaptiveRings = kQualities[i].rings;
            p.adaptiveDepth = kQualities[i].depth;
            c.setObstacleAvoidanceParams(i, &p);
        }
        // Filter 0 is the one CrowdParams selects. It gets the same flags as `filter`, so that
        // agents and direct queries agree on what is walkable.
        dtQueryFilter* f = c.getEditableFilter(0);
        f->setIncludeFlags(kWalkFlag);
        f->setExcludeFlags(0);
    }

    // Needs an installed mesh. Tile slots without a header are empty and are skipped; `tiles` is
    // an output that starts again from 0.
    int CountPolygons(int& tiles) const {
        int polys = 0;
        tiles = 0;
        const dtNavMesh* mesh = navMesh.get();
        for (int i = 0; i < mesh->getMaxTiles(); ++i) {
            const dtMeshTile* tile = mesh->getTile(i);
            if (!tile || !tile->header) continue;
            ++tiles;
            polys += tile->header->polyCount;
        }
        return polys;
    }

    // --- The frame ------------------------------------------------------------------------

    // The end of the path is among the crowd's steering corners: distance to it, else -1.
    static float DistanceToEnd(const dtCrowdAgent& ag) {
        // No corners counts as standing at the end, so both the braking and the arrival test see a
        // distance of 0.
        if (ag.ncorners == 0) return 0.0f;  // the crowd drops corners it is standing on
        // The crowd keeps just the next few corners. If the last of them is not the end of the
        // path, the goal is farther off than can be measured here.
        if (!(ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END)) return -1.0f;
        return CornerPathLength(ToVec(ag.npos), ag.cornerVerts, ag.ncorners);
    }

    // Sets each agent's speed limit for the coming step. The limit is worked out from the agent's
    // own settings every time, so a stop or a braking cap wears off by itself once its cause is
    // gone.
    void BeforeStep() {
        for (Agent& a : agents) {
            dtCrowdAgent* ag = a.used ? CrowdAgent(a) : nullptr;
            if (!ag) continue;
            float top = TopSpeed(a);
            // Brake so as to come to rest at the stopping distance; without one the crowd's own
            // slow-down at the end of the path does the braking.
            if (a.params.autoBraking && a.params.stoppingDistance > 0.0f && top > 0.0f &&
                ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial) {
                // The cap is the speed from which full deceleration ends at the stopping distance.
                // With acceleration 8 and stopping distance 1, 1.25 from the end allows sqrt(2 * 8
                // * 0.25) = 2, while 3 from the end allows 5.66 and the top speed of 3.5 holds.
                const float d = DistanceToEnd(*ag);
                if (d >= 0.0f)
                    top = std::min(
                        top, std::sqrt(2.0f * a.params.acceleration * std::max(0.0f, d - a.params.stoppingDistance)));
            }
            // Parameters are passed on just when the limit has changed.
            if (ag->params.maxSpeed != top) {
                dtCrowdAgentParams p = ag->params;
                p.maxSpeed = top;
                crowd->updateAgentParameters(a.crowdIndex, &p);
            }
        }
    }

    void AfterStep() {
        for (Agent& a : agents) {
            dtCrowdAgent* ag = a.used ? CrowdAgent(a) : nullptr;
            if (!ag) continue;
            if (ag->state == DT_CROWDAGENT_STATE_INVALID) {
                // An obstacle came down on it with no mesh near enough to step onto.
                Log::Warningf("NavMeshAgent : {} lost the navigation mesh under it at {}; it stays where it is", a.name,
                              Point(a.position));
                // The destination survives, so the agent walks on once something places it on the
                // mesh again. Its position is still the one from before this step.
                LeaveCrowd(a);
                continue;
            }
            a.position = FromDetour(ToVec(ag->npos));
            if (ag->targetState == DT_CROWDAGENT_TARGET_VALID && !ag->partial) {
                const float d = DistanceToEnd(*ag);
                // The larger value decides: stopping distance 0 arrives within 0.1, stopping
                // distance 2 within 2. The end of a partial path does not count as arrival,
                // because the goal itself was not reached.
                if (d >= 0.0f && d <= std::max(a.params.stoppingDistance, kArrivalTolerance)) {
                    a.reached = true;
                    // Ends the steering, so the crowd's target state says nothing of this goal any
                    // more; queries about an arrived agent must look at `reached` first.
                    crowd->resetMoveTarget(a.crowdIndex);
                }
            }
        }
    }
};

// --- NavWorld ----------------------------------------------------------------------------------

NavWorld::NavWorld(const NavWorldSettings& settings) : _impl(std::make_unique<Impl>(settings)) {
    // Repairs the copy held by Impl, so the rest of the code can rely on these ranges; settings()
    // returns the repaired values. The negated comparisons also catch NaN, which a plain `<= 0`
    // would let through.
    NavWorldSettings& s = _impl->settings;
    s.maxAgents = std::clamp(s.maxAgents, 1, 4096);
    if (!(s.maxAgentRadius > 0.0f)) s.maxAgentRadius = 2.0f;
    s.maxQueryNodes = std::clamp(s.maxQueryNodes, 64, 65535);
    s.placementExtents = glm::max(s.placementExtents, vec3(0.01f));
    s.destinationExtents = glm::max(s.destinationExtents, vec3(0.01f));
    if (!(s.followDistance >= 0.0f)) s.followDistance = 0.0f;
}

// Defined here because the unique_ptr needs the complete Impl to destroy it.
NavWorld::~NavWorld() = default;

const NavWorldSettings& NavWorld::settings() const { return _impl->settings; }
bool NavWorld::HasMesh() const { return _impl->navMesh != nullptr; }
// Describes the last successful build; a failed one leaves it as it was.
const NavBuildResult& NavWorld::lastBuild() const { return _impl->lastBuild; }
// The settings of the installed mesh, or the defaults before the first one.
const NavMeshBuildSettings& NavWorld::buildSettings() const { return _impl->buildSettings; }

NavBuildResult NavWorld::Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                               const std::filesystem::path& cacheFile) {
    // Three ways lead to a mesh: the whole cache is loaded, tiles with matching keys are reused
    // and the others built, or everything is built. Cached data that will not install falls back
    // to a full build. Every failure returns before `ok` is set and leaves the current mesh in
    // use.
    Impl& m = *_impl;
    NavBuildResult result;
    if (std::string why = ValidateInput(geometry, settings); !why.empty()) {
        Log::Errorf("NavMesh : cannot build the navigation mesh: {}", why);
        return result;
    }
    const TileGrid grid = ComputeTileGrid(geometry, settings);
    // This key stands for the whole input and decides whether the cache can be loaded as it is;
    // each tile has a key of its own for partial reuse.
    const uint64_t key = HashInputs(geometry, settings);
    const std::vector<TileInput> tiles = SplitIntoTiles(geometry, settings, grid);
    const std::string fileName = cacheFile.string();
    std::string error;

    // Tiles whose inputs are unchanged come from the cache; the others are built again.
    CachedTiles cached;
    // Marks the tiles to build. It starts as all of them, which stays true when there is no usable
    // cache.
    std::vector<bool> build(tiles.size(), true);
    if (!cacheFile.empty()) {
        std::string reason;
        switch (ReadCache(cacheFile, key, grid, cached, reason)) {
            case CacheRead::Loaded: result.loadedFromCache = true; break;
            case CacheRead::Missing: break;
            case CacheRead::OtherInputs:
                Log::Infof("NavMesh : cache file '{}' was built from other geometry or settings; rebuilding", fileName);
                break;
            case CacheRead::Invalid:
                Log::Warningf("NavMesh : cache file '{}' is {}; rebuilding the navigation mesh", fileName, reason);
                break;
        }
        // Keys are compared by position, which makes sense just for the same number of tiles. If 2
        // of 100 keys differ, those 2 tiles are built and 98 reused.
        if (cached.keys.size() == tiles.size())
            for (size_t i = 0; i < tiles.size(); ++i) build[i] = cached.keys[i] != tiles[i].key;
    }
    // Flattens the lists per tile and moves the blobs out, so a list can be installed once.
    auto install = [&](std::vector<LayerList>& perTile) {
        LayerList layers;
        for (LayerList& list : perTile)
            for (LayerBlob& blob : list) layers.push_back(std::move(blob));
        return m.Install(grid, settings, std::move(layers), error);
    };
    if (result.loadedFromCache && !install(cached.layers)) {
        Log::Warningf("NavMesh : cache file '{}' is corrupt ({}); rebuilding the navigation mesh", fileName, error);
        result.loadedFromCache = false;
        std::fill(build.begin(), build.end(), true);
        // The failed install has emptied these layers, so they must not be offered again as
        // reusable.
        cached = {};
    }
    if (!result.loadedFromCache) {
        // May run twice. The layers are local to one run and the counter starts again, so nothing
        // of a failed first attempt remains.
        auto buildAndInstall = [&]() {
            std::vector<LayerList> layers;
            if (!BuildLayers(geometry, settings, grid, tiles, build, layers, error)) return false;
            result.rebuiltTiles = 0;
            for (size_t i = 0; i < tiles.size(); ++i) {
                if (build[i])
                    ++result.rebuiltTiles;
                else
                    layers[i] = std::move(cached.layers[i]);
            }
            return install(layers);
        };
        bool built = buildAndInstall();
        // A second try makes sense only if some tile was reused; after a full build it would
        // repeat the same work.
        if (!built && std::find(build.begin(), build.end(), false) != build.end()) {
            // A reused tile that would not install: the cache is not to be trusted after all.
            Log::Warningf("NavMesh : cache file '{}' is corrupt ({}); rebuilding the navigation mesh", fileName, error);
            std::fill(build.begin(), build.end(), true);
            built = buildAndInstall();
        }
        if (!built) {
            Log::Errorf("NavMesh : cannot build the navigation mesh: {}", error);
            return result;
        }
        std::vector<uint64_t> keys;
        for (const TileInput& t : tiles) keys.push_back(t.key);
        // The layers are read from the installed tile cache, because the blobs were moved into it.
        // A failed write costs the next start some time but does not fail this build.
        if (!cacheFile.empty() && !WriteCache(cacheFile, key, grid, keys, *m.tileCache, error))
            Log::Warningf("NavMesh : could not write cache file '{}': {}", fileName, error);
    }
    result.ok = true;
    // Counted after Install has cut the obstacles, so the figures describe the mesh as it stands.
    // The call also fills in the number of tiles.
    result.polygons = m.CountPolygons(result.tiles);
    m.lastBuild = result;
    return result;
}

// --- Queries ----------------------------------------------------------------------------------

NavHit NavWorld::SamplePosition(const vec3& point, float maxDistance) const {
    NavHit hit;
    // Rejects NaN as well as negative and infinite distances.
    if (!(maxDistance >= 0.0f) || !std::isfinite(maxDistance)) return hit;
    // A distance of 0 still needs a box with some size to search; the exact limit is tested below.
    const float reach = std::max(maxDistance, 0.001f);
    dtPolyRef ref = 0;
    vec3 nearest;
    if (!_impl->FindNearest(point, vec3(reach), ref, nearest)) return hit;
    nearest = _impl->FromDetour(nearest);
    const float d = glm::distance(point, nearest);
    // With a distance of 1, a mesh point 0.9 away in both x and z is inside the box but 1.27 off,
    // so it is refused.
    if (d > maxDistance + 1e-4f) return hit;  // inside the search box, outside the sphere
    hit.found = true;
    hit.position = nearest;
    hit.distance = d;
    return hit;
}

bool NavWorld::IsOnMesh(const vec3& point, float maxVerticalDistance) const {
    if (!(maxVerticalDistance >= 0.0f)) return false;
    dtPolyRef ref = 0;
    vec3 nearest;
    // The box is a thin column around the point, so that mesh beside it is hardly considered while
    // the height may differ by the allowed amount.
    if (!_impl->FindNearest(point, vec3(0.01f, std::max(maxVerticalDistance, 0.001f), 0.01f), ref, nearest))
        return false;
    nearest = _impl->FromDetour(nearest);
    // On the mesh means the nearest point lies straight above or below; the small tolerances
    // absorb rounding.
    const float horizontal = glm::length(vec2(nearest.x - point.x, nearest.z - point.z));
    return horizontal < 1e-3f && std::abs(nearest.y - point.y) <= maxVerticalDistance + 1e-4f;
}

NavPath NavWorld::FindPath(const vec3& from, const vec3& to) const {
    const Impl& m = *_impl;
    NavPath path;
    // Answers at once, without the crowd: it finds a corridor of polygons first and then pulls a
    // line tight through it. Each failure returns the path as it was default-made.
    dtPolyRef startRef = 0, endRef = 0;
    vec3 start, end;
    if (!m.FindNearest(from, m.settings.destinationExtents, startRef, start) ||
        !m.FindNearest(to, m.settings.destinationExtents, endRef, end))
        return path;
    dtPolyRef polys[kMaxPathPolys];
    int count = 0;
    const dtStatus status = m.query->findPath(startRef, endRef, glm::value_ptr(start), glm::value_ptr(end), &m.filter,
                                              polys, &count, kMaxPathPolys);
    if (dtStatusFailed(status) || count == 0) return path;
    // If the corridor does not end in the goal's polygon, because the goal is cut off or the
    // search ran out of nodes or buffer, the line is drawn to the closest point on the last
    // polygon reached.
    const bool partial = polys[count - 1] != endRef;
    if (partial) {
        float closest[3];
        if (dtStatusFailed(m.query->closestPointOnPoly(polys[count - 1], glm::value_ptr(end), closest, nullptr)))
            return path;
        end = ToVec(closest);
    }
    float corners[kMaxCorners * 3];
    int ncorners = 0;
    if (dtStatusFailed(m.query->findStraightPath(glm::value_ptr(start), glm::value_ptr(end), polys, count, corners,
                                                 nullptr, nullptr, &ncorners, kMaxCorners)))
        return path;
    for (int i = 0; i < ncorners; ++i) path.corners.push_back(m.FromDetour(ToVec(corners + i * 3)));
    // Sums the corners just converted; with fewer than two the length stays as it was.
    for (size_t i = 1; i < path.corners.size(); ++i) path.length += glm::distance(path.corners[i - 1], path.corners[i]);
    path.status = partial ? NavPathStatus::Partial : NavPathStatus::Complete;
    return path;
}

// --- Obstacles --------------------------------------------------------------------------------

namespace {
// Takes the slot freed last, or appends one, and returns it cleared and marked as used. The caller
// raises its own live count.
template <typename Record>
uint32_t Allocate(std::vector<Record>& pool, std::vector<uint32_t>& freeList) {
    uint32_t index;
    if (!freeList.empty()) {
        index = freeList.back();
        freeList.pop_back();
    } else {
        index = static_cast<uint32_t>(pool.size());
        pool.emplace_back();
    }
    // The generation is read before the record is cleared and goes up with each use, so earlier
    // ids of the slot stop matching. On overflow it skips 0: a new slot starts at 1, and
    // 0xFFFFFFFF is followed by 1.
    const uint32_t generation = pool[index].generation + 1 == 0 ? 1 : pool[index].generation + 1;
    pool[index] = Record{};
    pool[index].generation = generation;
    pool[index].used = true;
    return index;
}
}  // namespace

// A box may have zero width or depth, since PlaceObstacle grows both by the agent radius, but it
// needs some height.
NavObstacleId NavWorld::AddBoxObstacle(const vec3& center, const vec3& halfExtents, float yawDegrees) {
    if (!Finite(center) || !Finite(halfExtents) || !std::isfinite(yawDegrees) || halfExtents.x < 0 ||
        halfExtents.y <= 0 || halfExtents.z < 0) {
        Log::Errorf("NavMesh : box obstacle at {} with half extents {} is not a box; it is ignored", Point(center),
                    Point(halfExtents));
        return {};
    }
    Impl& m = *_impl;
    const uint32_t index = Allocate(m.obstacles, m.freeObstacles);
    Impl::Obstacle& o = m.obstacles[index];
    o.box = true;
    o.center = center;
    o.halfExtents = halfExtents;
    o.yawDegrees = yawDegrees;
    ++m.liveObstacles;
    // The outcome does not change the returned id: without a mesh, or without room, the obstacle
    // is alive and waits for the next Install.
    m.PlaceObstacle(o);
    return {index, o.generation};
}

NavObstacleId NavWorld::AddCylinderObstacle(const vec3& bottomCenter, float radius, float height) {
    // The negated comparisons refuse NaN too. A radius of 0 is allowed, as the agent radius is
    // added to it.
    if (!Finite(bottomCenter) || !(radius >= 0.0f) || !(height > 0.0f) || !std::isfinite(radius) ||
        !std::isfinite(height)) {
        Log::Errorf("NavMesh : cylinder obstacle at {} (radius {}, height {}) is not a cylinder; it is ignored",
                    Point(bottomCenter), radius, height);
        return {};
    }
    Impl& m = *_impl;
    const uint32_t index = Allocate(m.obstacles, m.freeObstacles);
    Impl::Obstacle& o = m.obstacles[index];
    o.box = false;
    // For a cylinder this field holds the centre of the bottom, not the middle.
    o.center = bottomCenter;
    o.radius = radius;
    o.height = height;
    ++m.liveObstacles;
    m.PlaceObstacle(o);
    return {index, o.generation};
}

void NavWorld::RemoveObstacle(NavObstacleId id) {
    Impl& m = *_impl;
    Impl::Obstacle* o = m.Find(id);
    if (!o) return;
    // Must come before the slot is released, while the record still holds its ref. The mesh opens
    // again with the next flush.
    m.UnplaceObstacle(*o);
    o->used = false;
    m.freeObstacles.push_back(id.index);
    --m.liveObstacles;
}

bool NavWorld::IsAlive(NavObstacleId id) const { return _impl->Find(id) != nullptr; }
int NavWorld::ObstacleCount() const { return _impl->liveObstacles; }

// --- Agents -----------------------------------------------------------------------------------

namespace {
// Returns a copy with unusable values replaced and logged, so the crowd is given finite numbers in
// range. `what` is the field's name in the warning.
NavAgentParams Checked(const NavAgentParams& in, const std::string& name, float maxRadius) {
    NavAgentParams p = in;
    auto check = [&](float& field, const char* what, float lo, float fallback) {
        // NaN and infinity fail the first test. A speed of -1 becomes 0; an acceleration of 0 lies
        // below its minimum and becomes the default of 8.
        if (std::isfinite(field) && field >= lo) return;
        Log::Warningf("NavMeshAgent : {} : {} {} is out of range; using {}", name, what, field, fallback);
        field = fallback;
    };
    check(p.speed, "speed", 0.0f, 0.0f);
    check(p.acceleration, "acceleration", 1e-3f, NavAgentParams{}.acceleration);
    check(p.radius, "radius", 0.0f, 0.0f);
    check(p.height, "height", 1e-3f, NavAgentParams{}.height);
    check(p.stoppingDistance, "stoppingDistance", 0.0f, 0.0f);
    // Tested after the checks above, so the radius is a finite number by now.
    if (p.radius > maxRadius) {
        Log::Warningf("NavMeshAgent : {} : radius {} is above the world's largest ({}); using {}", name, p.radius,
                      maxRadius, maxRadius);
        p.radius = maxRadius;
    }
    return p;
}
}  // namespace

// The id is valid even if the agent finds no mesh or no crowd slot; it is then alive but off the
// mesh, and IsOnMesh(id) tells the difference.
NavAgentId NavWorld::AddAgent(std::string_view name, const vec3& position, const NavAgentParams& params) {
    Impl& m = *_impl;
    const uint32_t index = Allocate(m.agents, m.freeAgents);
    Impl::Agent& a = m.agents[index];
    a.name = std::string(name);
    a.params = Checked(params, a.name, m.settings.maxAgentRadius);
    a.position = Finite(position) ? position : vec3(0.0f);
    ++m.liveAgents;
    // Without a mesh every agent waits off it; the build places them and logs those it cannot.
    if (m.navMesh && m.Place(a, a.position) == Impl::Placement::OffMesh) m.LogOffMesh(a, a.position);
    return {index, a.generation};
}

void NavWorld::RemoveAgent(NavAgentId id) {
    Impl& m = *_impl;
    Impl::Agent* a = m.Find(id);
    if (!a) return;
    // Gives the crowd slot back before the record goes on the free list; otherwise a figure
    // without an owner would stay in the crowd.
    m.LeaveCrowd(*a);
    a->used = false;
    a->name.clear();
    m.freeAgents.push_back(id.index);
    --m.liveAgents;
}

bool NavWorld::IsAlive(NavAgentId id) const { return _impl->Find(id) != nullptr; }
int NavWorld::AgentCount() const { return _impl->liveAgents; }

// The reference points into the agent's record and may dangle once AddAgent grows the pool, so
// copy it if it must last. An unknown id gets shared defaults.
const NavAgentParams& NavWorld::Params(NavAgentId id) const {
    static const NavAgentParams kNone{};
    const Impl::Agent* a = _impl->Find(id);
    return a ? a->params : kNone;
}

void NavWorld::SetParams(NavAgentId id, const NavAgentParams& params) {
    Impl& m = *_impl;
    Impl::Agent* a = m.Find(id);
    if (!a) return;
    a->params = Checked(params, a->name, m.settings.maxAgentRadius);
    // An agent in the crowd takes the values over at once; for one off the mesh they wait in the
    // record until JoinCrowd reads them.
    if (m.CrowdAgent(*a)) {
        const dtCrowdAgentParams p = m.CrowdParams(*a, m.TopSpeed(*a));
        m.crowd->updateAgentParameters(a->crowdIndex, &p);
    }
}

bool NavWorld::SetDestination(NavAgentId id, const vec3& destination) {
    Impl& m = *_impl;
    Impl::Agent* a = m.Find(id);
    if (!a) return false;
    // Refused rather than remembered: a goal is accepted just while the agent is in the crowd.
    if (!m.CrowdAgent(*a)) {
        Log::Warningf("NavMeshAgent : {} is not on the navigation mesh; its destination {} is refused", a->name,
                      Point(destination));
        return false;
    }
    dtPolyRef ref = 0;
    vec3 target;
    // The record is changed after the crowd has accepted the request, so a refused destination
    // leaves the previous walk running.
    if (!m.FindNearest(destination, m.settings.destinationExtents, ref, target) ||
        !m.crowd->requestMoveTarget(a->crowdIndex, ref, glm::value_ptr(target))) {
        Log::Warningf("NavMeshAgent : {} : destination {} is not on the navigation mesh; the request is refused",
                      a->name, Point(destination));
        return false;
    }
    a->hasDestination = true;
    a->destination = m.FromDetour(target);
    a->reached = false;
    return true;
}

// Drops the goal and the arrival state but leaves the stopped flag alone.
void NavWorld::ResetPath(NavAgentId id) {
    Impl& m = *_impl;
    Impl::Agent* a = m.Find(id);
    if (!a) return;
    a->hasDestination = false;
    a->reached = false;
    if (m.CrowdAgent(*a)) m.crowd->resetMoveTarget(a->crowdIndex);
}

// The goal and the path are kept, so clearing the flag lets the agent walk on.
void NavWorld::SetStopped(NavAgentId id, bool stopped) {
    if (Impl::Agent* a = _impl->Find(id)) a->stopped = stopped;  // applied by the next Update
}

bool NavWorld::IsStopped(NavAgentId id) const {
    const Impl::Agent* a = _impl->Find(id);
    return a && a->stopped;
}

// Moves the agent onto the mesh and drops its goal, in contrast to Teleport, which keeps the goal
// and accepts places without mesh.
bool NavWorld::Warp(NavAgentId id, const vec3& position) {
    Impl& m = *_impl;
    Impl::Agent* a = m.Find(id);
    if (!a) return false;
    dtPolyRef ref = 0;
    vec3 at;
    // Searched before anything is changed, so a refused warp leaves position and walk as they
    // were.
    if (!m.FindNearest(position, m.settings.placementExtents, ref, at)) {
        Log::Warningf("NavMeshAgent : {} cannot warp to {}: it is not on the navigation mesh; the agent stays at {}",
                      a->name, Point(position), Point(a->position));
        return false;
    }
    a->hasDestination = false;
    a->reached = false;
    m.LeaveCrowd(*a);
    // Can still fail for an agent that had no slot to give up while the crowd is full; its goal is
    // gone by then.
    return m.JoinCrowd(*a, at);
}

void NavWorld::Teleport(NavAgentId id, const vec3& position) {
    Impl& m = *_impl;
    Impl::Agent* a = m.Find(id);
    if (!a || !Finite(position)) return;
    // Read before Place, which clears the index. An agent that was off the mesh already is not
    // reported again.
    const bool wasOnMesh = a->crowdIndex >= 0;
    if (m.Place(*a, position) == Impl::Placement::OffMesh && wasOnMesh)
        Log::Warningf("NavMeshAgent : {} was moved off the navigation mesh to {}", a->name, Point(position));
}

// True means the agent slid along the mesh and kept path and velocity. False means it was placed
// afresh, or that the id or position was unusable.
bool NavWorld::Follow(NavAgentId id, const vec3& position) {
    Impl& m = *_impl;
    Impl::Agent* a = m.Find(id);
    if (!a || !Finite(position)) return false;
    dtCrowdAgent* ag = m.CrowdAgent(*a);
    // Height is left out, so a move on a slope or a correction in y does not count towards the
    // follow distance.
    const float across = glm::length(vec2(position.x - a->position.x, position.z - a->position.z));
    if (ag && across <= m.settings.followDistance) {
        const vec3 target = m.ToDetour(position);
        if (ag->corridor.movePosition(glm::value_ptr(target), m.query.get(), &m.filter)) {
            const vec3 reached = ToVec(ag->corridor.getPos());
            // The surface walk stops at walls and edges; short of the target the move was not
            // one an agent could make, so it is placed instead.
            if (glm::length(vec2(reached.x - target.x, reached.z - target.z)) <= kFollowTolerance) {
                // The crowd steers from npos while the path starts at the corridor's position, so
                // the two must be kept equal.
                dtVcopy(ag->npos, ag->corridor.getPos());
                a->position = m.FromDetour(reached);
                return true;
            }
        }
    }
    // A corridor moved only part of the way does no harm here, as placing the agent afresh
    // discards it.
    Teleport(id, position);
    return false;
}

vec3 NavWorld::Position(NavAgentId id) const {
    const Impl::Agent* a = _impl->Find(id);
    return a ? a->position : vec3(0.0f);
}

// The velocity the crowd moved it with; zero for an agent off the mesh.
vec3 NavWorld::Velocity(NavAgentId id) const {
    const Impl::Agent* a = _impl->Find(id);
    const dtCrowdAgent* ag = a ? _impl->CrowdAgent(*a) : nullptr;
    return ag ? ToVec(ag->vel) : vec3(0.0f);
}

bool NavWorld::IsOnMesh(NavAgentId id) const {
    const Impl::Agent* a = _impl->Find(id);
    return a && _impl->CrowdAgent(*a) != nullptr;
}

bool NavWorld::HasDestination(NavAgentId id) const {
    const Impl::Agent* a = _impl->Find(id);
    return a && a->hasDestination;
}

vec3 NavWorld::Destination(NavAgentId id) const {
    const Impl::Agent* a = _impl->Find(id);
    if (!a) return vec3(0.0f);
    // Without a goal this is where the agent stands, so a caller measuring the distance gets 0.
    return a->hasDestination ? a->destination : a->position;
}

namespace {
// The states between asking for a path and having one; the crowd passes through them over one or
// more updates.
bool Pending(unsigned char state) {
    return state == DT_CROWDAGENT_TARGET_REQUESTING || state == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
           state == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH;
}
}  // namespace

bool NavWorld::PathPending(NavAgentId id) const {
    const Impl::Agent* a = _impl->Find(id);
    // Walking() excludes an arrived agent, which still has a destination but no request under way.
    const dtCrowdAgent* ag = a && a->Walking() ? _impl->CrowdAgent(*a) : nullptr;
    return ag && Pending(ag->targetState);
}

bool NavWorld::HasPath(NavAgentId id) const {
    const Impl::Agent* a = _impl->Find(id);
    const dtCrowdAgent* ag = a && a->Walking() ? _impl->CrowdAgent(*a) : nullptr;
    // True for a partial path as well; PathStatus tells the two apart.
    return ag && ag->targetState == DT_CROWDAGENT_TARGET_VALID;
}

NavPathStatus NavWorld::PathStatus(NavAgentId id) const {
    const Impl::Agent* a = _impl->Find(id);
    if (!a || !a->hasDestination) return NavPathStatus::Invalid;
    // Has to come before the crowd is asked, because arrival has reset its target.
    if (a->reached) return NavPathStatus::Complete;
    const dtCrowdAgent* ag = _impl->CrowdAgent(*a);
    // A path that is still being worked out reads as Invalid; PathPending separates that from a
    // missing one.
    if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return NavPathStatus::Invalid;
    return ag->partial ? NavPathStatus::Partial : NavPathStatus::Complete;
}

float NavWorld::RemainingDistance(NavAgentId id) const {
    const Impl& m = *_impl;
    const Impl::Agent* a = m.Find(id);
    if (!a || !a->hasDestination) return 0.0f;
    // After arrival there is no path left to measure, so the straight distance is used.
    if (a->reached) return glm::distance(a->position, a->destination);
    dtCrowdAgent* ag = m.CrowdAgent(*a);
    // A goal exists but its path is not known, which must not be mistaken for a distance of 0.
    if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID) return kUnknownDistance;
    float corners[kMaxCorners * 3];
    unsigned char flags[kMaxCorners];
    dtPolyRef polys[kMaxCorners];
    // Asks the corridor again with a buffer of 64 corners, as the list the crowd keeps for
    // steering is too short for a whole path.
    const int n = ag->corridor.findCorners(corners, flags, polys, kMaxCorners, m.query.get(), &m.filter);
    float length = CornerPathLength(ToVec(ag->npos), corners, n);
    if (n > 0 && !(flags[n - 1] & DT_STRAIGHTPATH_END))  // more corners than the buffer: the rest as the crow flies
        length += glm::distance(ToVec(corners + (n - 1) * 3), ToVec(ag->corridor.getTarget()));
    return length;
}

bool NavWorld::ReachedDestination(NavAgentId id) const {
    const Impl::Agent* a = _impl->Find(id);
    return a && a->hasDestination && a->reached;
}

// --- The frame --------------------------------------------------------------------------------

void NavWorld::Update(float dt) {
    Impl& m = *_impl;
    // Runs first so that the crowd steps on a mesh with all queued obstacle changes in it.
    m.FlushTileCache();
    if (!m.crowd) return;
    m.BeforeStep();
    // A paused frame skips the step alone: limits are still set and positions still copied, so
    // moves made from outside show up.
    if (dt > 0.0f && std::isfinite(dt)) m.crowd->update(dt, nullptr);
    m.AfterStep();
}

}  // namespace eng
