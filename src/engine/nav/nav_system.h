// NavSystem: the navigation of one scene. Owns its NavWorld and, once a frame after every
// component's Update, carries outside moves of agents' objects into the crowd, steps the crowd,
// and writes the agents' new poses back to their objects.
#pragma once
#include <filesystem>
#include <vector>

#include "nav/nav_world.h"
#include "scene/scene.h"

namespace eng {

class NavMeshAgent;
class NavMeshObstacle;

class NavSystem final : public SceneSystem {
public:
    explicit NavSystem(Scene& scene);
    ~NavSystem() override;

    NavWorld& world() { return _world; }
    const NavWorld& world() const { return _world; }

    // See NavWorld::Build. Agents already enabled are placed on the new mesh.
    NavBuildResult BuildNavMesh(const NavMeshGeometry& geometry, const NavMeshBuildSettings& settings,
                                const std::filesystem::path& cacheFile = {}) {
        return _world.Build(geometry, settings, cacheFile);
    }
    NavHit SamplePosition(const vec3& point, float maxDistance) const {
        return _world.SamplePosition(point, maxDistance);
    }
    bool IsOnMesh(const vec3& point, float maxVerticalDistance = 0.5f) const {
        return _world.IsOnMesh(point, maxVerticalDistance);
    }
    NavPath FindPath(const vec3& from, const vec3& to) const { return _world.FindPath(from, to); }

    void Update() override;

private:
    friend class NavMeshAgent;
    friend class NavMeshObstacle;
    void Register(NavMeshAgent& agent);
    void Unregister(NavMeshAgent& agent);
    void Register(NavMeshObstacle& obstacle);
    void Unregister(NavMeshObstacle& obstacle);

    NavWorld _world;
    std::vector<NavMeshAgent*> _agents;  // enabled agents, in enable order
    std::vector<NavMeshObstacle*> _obstacles;
};

}  // namespace eng
