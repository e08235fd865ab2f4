// Designer-facing settings of the navigation module: how a mesh is built, how a world is sized,
// and how one agent moves. Plain records; every field says its unit and its limits.
#pragma once
#include "core/math.h"

namespace eng {

// How the walkable surface is voxelised and cut into tiles. Part of the cache key: changing any
// field rebuilds the mesh.
struct NavMeshBuildSettings {
    float cellSize = 0.3f;     // Horizontal voxel size. [Limit: 0.01 .. 10] [Units: wu]
    float cellHeight = 0.2f;   // Vertical voxel size. [Limit: 0.01 .. 10] [Units: wu]
    float agentHeight = 2.0f;  // Clearance an agent needs overhead. [Limit: >= 3 * cellHeight] [Units: wu]
    float agentRadius =
        0.5f;  // Walls and obstacles are kept this far from the walkable edge. [Limit: >= 0] [Units: wu]
    float agentMaxClimb = 0.4f;   // Tallest step an agent walks up. [Limit: >= 0] [Units: wu]
    float agentMaxSlope = 45.0f;  // Steepest walkable slope. [Limit: 0 .. 89] [Units: degrees]
    float edgeMaxError =
        1.3f;  // How far a simplified border may stray from the voxel outline. [Limit: 0.1 .. 10] [Units: voxels]
    int tileSize = 48;       // Side of one tile; obstacles rebuild whole tiles. [Limit: 16 .. 240] [Units: voxels]
    int maxObstacles = 128;  // Run-time obstacles alive at once. [Limit: 1 .. 4096]
};

// How a world is sized. Fixed pools, allocated when a mesh is installed.
struct NavWorldSettings {
    int maxAgents = 256;  // Agents on the mesh at once; more stay off it, logged. [Limit: 1 .. 4096]
    float maxAgentRadius =
        2.0f;  // Largest agent radius the crowd expects; larger ones are clamped. [Limit: > 0] [Units: wu]
    vec3 placementExtents{
        1.0f, 2.0f, 1.0f};  // Half box searched for the mesh under a placed or moved agent. [Limit: > 0] [Units: wu]
    vec3 destinationExtents{
        2.0f, 4.0f, 2.0f};  // Half box searched for the mesh around a destination or path end. [Limit: > 0] [Units: wu]
    int maxQueryNodes = 2048;  // Search nodes of one path query. [Limit: 64 .. 65535]
    // An outside move of an agent up to this far (across the ground) slides it along the mesh,
    // keeping its path and velocity; a longer one places it afresh. [Limit: >= 0] [Units: wu]
    float followDistance = 2.0f;
};

// How hard an agent works to steer around the others.
enum class NavAvoidance { None = 0, Low = 1, Medium = 2, High = 3 };

// How one agent moves.
struct NavAgentParams {
    float speed = 3.5f;         // Top speed along the path. [Limit: >= 0] [Units: wu/s]
    float acceleration = 8.0f;  // Largest change of velocity. [Limit: > 0] [Units: wu/s^2]
    float radius =
        0.5f;  // Avoidance radius against other agents. [Limit: 0 .. NavWorldSettings::maxAgentRadius] [Units: wu]
    float height = 2.0f;            // Avoidance height. [Limit: > 0] [Units: wu]
    float stoppingDistance = 0.0f;  // The destination counts as reached this close to it. [Limit: >= 0] [Units: wu]
    bool autoBraking = true;        // Slow down so as to stop at the stopping distance rather than overshoot it.
    NavAvoidance avoidance = NavAvoidance::Medium;  // Quality of the avoidance of other agents.

    friend bool operator==(const NavAgentParams&, const NavAgentParams&) = default;
};

}  // namespace eng
