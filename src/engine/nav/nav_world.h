// NavWorld: one navigation mesh, its run-time obstacles and a crowd of agents walking on it.
//
// The world owns everything; callers hold small handles that read as dead once removed. Agents
// and obstacles outlive the mesh: building a new mesh places them again on it. Nothing here
// throws; a refused request logs one line and returns false or a "not found" result.
#pragma once
#include <cstdint>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/math.h"
#include "nav/nav_geometry.h"
#include "nav/nav_settings.h"

namespace eng {

struct NavAgentId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no agent
    bool IsNull() const { return generation == 0; }
    friend bool operator==(const NavAgentId&, const NavAgentId&) = default;
};

struct NavObstacleId {
    uint32_t index = 0;
    uint32_t generation = 0;  // 0: no obstacle
    bool IsNull() const { return generation == 0; }
    friend bool operator==(const NavObstacleId&, const NavObstacleId&) = default;
};

struct NavBuildResult {
    bool ok = false;               // a mesh is installed from this call
    bool loadedFromCache = false;  // it came from the cache file, not from the geometry
    int tiles = 0;                 // tile layers in the mesh
    int polygons = 0;
    int rebuiltTiles = 0;  // tiles rasterised by this call; the rest were unchanged in the cache
};

// The nearest point of the mesh to a query point.
struct NavHit {
    bool found = false;
    vec3 position{0.0f};    // on the mesh surface
    float distance = 0.0f;  // from the query point
};

enum class NavPathStatus {
    Complete,  // reaches the destination
    Partial,   // ends at the reachable point nearest to the destination
    Invalid,   // no path: an end is off the mesh, or there is no mesh
};

struct NavPath {
    NavPathStatus status = NavPathStatus::Invalid;
    std::vector<vec3> corners;  // from the start to the end, both snapped to the mesh
    float length = 0.0f;        // along the corners
};

class NavWorld {
public:
    explicit NavWorld(const NavWorldSettings& settings = {});
    ~NavWorld();
    NavWorld(const NavWorld&) = delete;
    NavWorld& operator=(const NavWorld&) = delete;

    const NavWorldSettings& settings() const;

    // --- The mesh -------------------------------------------------------------------------
    // Builds the mesh from `geometry`, or loads it from `cacheFile` when that file was written
    // from the same geometry and settings. Of a cache written from other geometry only the tiles
    // whose own inputs changed are built again, and the file is rewritten; an empty path builds
    // without a cache. On bad input the current mesh stays.
    NavBuildResult Build(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                         const std::filesystem::path& cacheFile = {});
    bool HasMesh() const;
    const NavBuildResult& lastBuild() const;
    const NavMeshBuildSettings& buildSettings() const;

    // --- Queries ----------------------------------------------------------------------------
    // The point of the mesh nearest to `point`, searched within `maxDistance`.
    NavHit SamplePosition(const vec3& point, float maxDistance) const;
    // True when the mesh lies straight below or above `point` within `maxVerticalDistance`.
    bool IsOnMesh(const vec3& point, float maxVerticalDistance = 0.5f) const;
    // A path over the mesh; both ends are first snapped within `destinationExtents`.
    NavPath FindPath(const vec3& from, const vec3& to) const;

    // --- Obstacles --------------------------------------------------------------------------
    // Cut a hole in the mesh until removed, grown by the build's agent radius so that agents
    // keep their distance from it as they do from walls. The mesh changes at the next Update.
    NavObstacleId AddBoxObstacle(const vec3& center, const vec3& halfExtents, float yawDegrees = 0.0f);
    NavObstacleId AddCylinderObstacle(const vec3& bottomCenter, float radius, float height);
    void RemoveObstacle(NavObstacleId id);
    bool IsAlive(NavObstacleId id) const;
    int ObstacleCount() const;

    // --- Agents -----------------------------------------------------------------------------
    // `name` appears in log lines. An agent placed off the mesh is kept, off the mesh, where it
    // is (logged); it joins the mesh when warped or moved onto it, or when a mesh is built.
    NavAgentId AddAgent(std::string_view name, const vec3& position, const NavAgentParams& params = {});
    void RemoveAgent(NavAgentId id);
    bool IsAlive(NavAgentId id) const;
    int AgentCount() const;

    const NavAgentParams& Params(NavAgentId id) const;
    void SetParams(NavAgentId id, const NavAgentParams& params);

    // Plans a path to the mesh point nearest to `destination`. Refused (logged, false, the old
    // path kept) when the agent or the destination is off the mesh.
    bool SetDestination(NavAgentId id, const vec3& destination);
    // Forgets the destination; the agent brakes to a halt.
    void ResetPath(NavAgentId id);
    // A stopped agent keeps its path but does not walk it.
    void SetStopped(NavAgentId id, bool stopped);
    bool IsStopped(NavAgentId id) const;
    // Moves the agent at once and forgets its destination. Refused (logged, false, the agent
    // stays) when `position` is off the mesh.
    bool Warp(NavAgentId id, const vec3& position);
    // Places the agent afresh where someone else moved it, keeping its destination; the path is
    // planned again and the agent starts from rest. Off the mesh it leaves the crowd (logged)
    // until moved back onto it.
    void Teleport(NavAgentId id, const vec3& position);
    // Follows a move made by someone else (a tween, a parent, game code) in place: a move across
    // the ground up to `followDistance` slides the agent along the mesh and keeps its velocity,
    // path and destination. A longer move, one the mesh does not allow (through a wall, off an
    // edge) or one of an agent off the mesh is a Teleport. True when followed in place.
    bool Follow(NavAgentId id, const vec3& position);

    vec3 Position(NavAgentId id) const;
    vec3 Velocity(NavAgentId id) const;
    bool IsOnMesh(NavAgentId id) const;
    bool HasDestination(NavAgentId id) const;
    vec3 Destination(NavAgentId id) const;  // snapped to the mesh; the position when none
    bool PathPending(NavAgentId id) const;  // a path is being computed
    bool HasPath(NavAgentId id) const;      // a computed path is being followed
    NavPathStatus PathStatus(NavAgentId id) const;
    // Along the path to its end; 0 without a destination, infinity while the path is pending.
    float RemainingDistance(NavAgentId id) const;
    // Came within its stopping distance of the end of a complete path (until the next request).
    bool ReachedDestination(NavAgentId id) const;

    // --- The frame --------------------------------------------------------------------------
    // Applies obstacle changes to the mesh, then moves every agent by `dt` seconds.
    void Update(float dt);

    static constexpr float kUnknownDistance = std::numeric_limits<float>::infinity();

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace eng
