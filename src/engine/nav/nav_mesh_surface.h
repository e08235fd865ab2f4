// NavMeshSurface: builds the scene's navigation mesh from the colliders under its object, once
// the scene has loaded (its Awake), and again on Build().
//
// The rule a designer follows:
// - ground: every enabled, solid (not trigger) collider on one of `walkableLayers` ("Ground" by
//   default) is floor; the upward faces of its shape are walked on, its sides are walls;
// - props: every other enabled, solid collider is kept clear: nothing is walkable inside its
//   footprint, from its bottom (less a step) to its top;
// - left out: colliders that move (under a Rigidbody), and barriers: anything under a
//   NavMeshObstacle, which cuts the mesh itself at run time while it is active, so that it can
//   open.
// Objects count whether active or not: zones that are switched off stay on the mesh.
// With a `cacheFile`, a build reuses the tiles whose ground and props are unchanged, so a zone
// changed in its designer data rebuilds its own tiles only.
#pragma once
#include <string>
#include <vector>

#include "nav/nav_world.h"
#include "scene/component.h"

namespace eng {

class NavMeshSurface : public Component {
public:
    std::vector<std::string> walkableLayers{"Ground"};  // Physics layers whose colliders are floor.
    NavMeshBuildSettings buildSettings;
    std::string cacheFile;  // Path of the tile cache, relative to the working folder; "" for none.

    // Gathers the geometry and builds the mesh; the current mesh stays when that fails (logged).
    NavBuildResult Build();
    // What Build would build from: the walkable triangles and the props' blocked areas.
    NavMeshGeometry Gather() const;

    void Awake() override;
};

}  // namespace eng
