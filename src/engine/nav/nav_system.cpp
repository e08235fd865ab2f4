#include "nav/nav_system.h"

#include <algorithm>

#include "core/time.h"
#include "nav/nav_mesh_agent.h"
#include "nav/nav_mesh_obstacle.h"

namespace eng {

NavSystem::NavSystem(Scene& scene) : SceneSystem(scene) {}
NavSystem::~NavSystem() = default;

void NavSystem::Register(NavMeshAgent& agent) { _agents.push_back(&agent); }
void NavSystem::Unregister(NavMeshAgent& agent) { std::erase(_agents, &agent); }
void NavSystem::Register(NavMeshObstacle& obstacle) { _obstacles.push_back(&obstacle); }
void NavSystem::Unregister(NavMeshObstacle& obstacle) { std::erase(_obstacles, &obstacle); }

void NavSystem::Update() {
    // Nothing below calls back into game code, so the lists hold still while we walk them.
    for (NavMeshObstacle* o : _obstacles) o->SyncIn(_world);
    for (NavMeshAgent* a : _agents) a->SyncIn(_world);
    _world.Update(Time::deltaTime);
    for (NavMeshAgent* a : _agents) a->SyncOut(_world, Time::deltaTime);
}

}  // namespace eng
