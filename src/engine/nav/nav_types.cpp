/*
 * Describes the navigation enums, components and build settings to a TypeRegistry, pairing a text
 * name with each C++ value or member pointer. The text names stand apart from the C++ ones, so
 * renaming a member in code leaves its registered name as it was.
 */
#include "nav/nav_types.h"

#include "assets/type_registry.h"
#include "nav/nav_mesh_agent.h"
#include "nav/nav_mesh_obstacle.h"
#include "nav/nav_mesh_surface.h"

namespace eng {

void RegisterNavTypes(TypeRegistry& reg) {
    reg.Enum<NavAvoidance>("NavAvoidance", {{"None", NavAvoidance::None},
                                            {"Low", NavAvoidance::Low},
                                            {"Medium", NavAvoidance::Medium},
                                            {"High", NavAvoidance::High}});
    reg.Enum<NavObstacleShape>("NavObstacleShape",
                               {{"Box", NavObstacleShape::Box}, {"Cylinder", NavObstacleShape::Cylinder}});

    // A new designer field needs its own Field line here; declaring it in the class does not
    // register it.
    reg.Component<NavMeshAgent>("NavMeshAgent")
        .Field("speed", &NavMeshAgent::speed)
        .Field("acceleration", &NavMeshAgent::acceleration)
        .Field("angularSpeed", &NavMeshAgent::angularSpeed)
        .Field("radius", &NavMeshAgent::radius)
        .Field("height", &NavMeshAgent::height)
        .Field("stoppingDistance", &NavMeshAgent::stoppingDistance)
        .Field("autoBraking", &NavMeshAgent::autoBraking)
        .Field("updateRotation", &NavMeshAgent::updateRotation)
        .Field("obstacleAvoidance", &NavMeshAgent::obstacleAvoidance);
    reg.Component<NavMeshObstacle>("NavMeshObstacle")
        .Field("shape", &NavMeshObstacle::shape)
        .Field("center", &NavMeshObstacle::center)
        .Field("size", &NavMeshObstacle::size)
        .Field("moveThreshold", &NavMeshObstacle::moveThreshold);
    // A plain record rather than a component: it belongs to a scene through the buildSettings
    // member of NavMeshSurface, registered below. The defaults stay with the struct, since just
    // names and member pointers are passed here.
    reg.Struct<NavMeshBuildSettings>("NavMeshBuildSettings")
        .Field("cellSize", &NavMeshBuildSettings::cellSize)
        .Field("cellHeight", &NavMeshBuildSettings::cellHeight)
        .Field("agentHeight", &NavMeshBuildSettings::agentHeight)
        .Field("agentRadius", &NavMeshBuildSettings::agentRadius)
        .Field("agentMaxClimb", &NavMeshBuildSettings::agentMaxClimb)
        .Field("agentMaxSlope", &NavMeshBuildSettings::agentMaxSlope)
        .Field("edgeMaxError", &NavMeshBuildSettings::edgeMaxError)
        .Field("tileSize", &NavMeshBuildSettings::tileSize)
        .Field("maxObstacles", &NavMeshBuildSettings::maxObstacles);
    reg.Component<NavMeshSurface>("NavMeshSurface")
        .Field("walkableLayers", &NavMeshSurface::walkableLayers)
        .Field("buildSettings", &NavMeshSurface::buildSettings)
        .Field("cacheFile", &NavMeshSurface::cacheFile);
}

}  // namespace eng
