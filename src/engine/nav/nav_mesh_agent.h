// NavMeshAgent: walks its object over the scene's navigation mesh. While enabled it is in the
// crowd: it starts where its object stands, the navigation system writes its object's position
// (and facing) every frame, and a move of the object by anything else (a tween, a parent, game
// code) carries the agent along:
// - a move across the ground of up to NavWorldSettings::followDistance slides the agent along
//   the mesh and keeps its velocity, path and destination (followers, dashes, drifting parents);
// - a vertical-only move (a hop, a bob) leaves the agent alone; the object keeps that height
//   above the agent until moved again;
// - a longer move, or one off the mesh or through a wall, places the agent afresh there,
//   keeping its destination, with a new path and from rest.
// Disabling it takes it off the mesh and forgets its path and its stop.
#pragma once
#include <string>

#include "core/math.h"
#include "nav/nav_world.h"
#include "scene/component.h"

namespace eng {

class NavSystem;

class NavMeshAgent : public Component {
public:
    // Designer fields; changes apply at the next navigation step.
    float speed = 3.5f;             // Top speed along the path. [Limit: >= 0] [Units: wu/s]
    float acceleration = 8.0f;      // Largest change of velocity. [Limit: > 0] [Units: wu/s^2]
    float angularSpeed = 120.0f;    // Turning rate toward the walking direction. [Limit: >= 0] [Units: deg/s]
    float radius = 0.5f;            // Avoidance radius against other agents. [Limit: >= 0] [Units: wu]
    float height = 2.0f;            // Avoidance height. [Limit: > 0] [Units: wu]
    float stoppingDistance = 0.0f;  // The destination counts as reached this close. [Limit: >= 0] [Units: wu]
    bool autoBraking = true;        // Slow down to stop at the stopping distance.
    bool updateRotation = true;     // Turn the object to face where it walks.
    NavAvoidance obstacleAvoidance = NavAvoidance::Medium;  // How hard it steers around other agents.

    // Plans a path to the mesh point nearest to `target`. Refused (one log line naming the
    // object, false, the old path kept) when disabled, off the mesh, or `target` is off it.
    bool SetDestination(const vec3& target);
    vec3 destination() const;  // snapped to the mesh; the position without a destination
    void ResetPath();
    // A stopped agent keeps its path but does not walk it.
    bool isStopped() const;
    void SetIsStopped(bool stopped);
    // Moves agent and object at once and forgets the path; refused (logged, false) off the mesh.
    bool Warp(const vec3& position);

    bool isOnNavMesh() const;
    vec3 velocity() const;
    bool hasPath() const;
    bool pathPending() const;
    NavPathStatus pathStatus() const;
    float remainingDistance() const;  // see NavWorld::RemainingDistance
    bool reachedDestination() const;

    NavAgentParams params() const;
    NavAgentId id() const { return _id; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    // Carries designer changes and outside moves of the object into the world.
    void SyncIn(NavWorld& world);
    // Writes the world's pose of the agent back to the object.
    void SyncOut(const NavWorld& world, float dt);
    const NavWorld* World() const;
    NavWorld* World();

    NavSystem* _system = nullptr;
    NavAgentId _id;
    NavAgentParams _pushed;  // the fields as last handed to the world
    vec3 _written{0.0f};     // the object's position after our last write
    float _lift = 0.0f;      // how far above the agent outside moves hold the object
};

}  // namespace eng
