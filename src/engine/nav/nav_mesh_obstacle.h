// NavMeshObstacle: cuts its shape out of the navigation mesh while enabled and active, so a
// barrier that is switched off lets agents through and one switched on blocks them. A moved
// obstacle is cut again once it has moved farther than `moveThreshold`.
#pragma once
#include "core/math.h"
#include "nav/nav_world.h"
#include "scene/component.h"

namespace eng {

class NavSystem;

enum class NavObstacleShape { Box = 0, Cylinder = 1 };

class NavMeshObstacle : public Component {
public:
    NavObstacleShape shape = NavObstacleShape::Box;
    vec3 center{0.0f};  // Centre of the shape in the object's local space. [Units: wu]
    vec3 size{
        1.0f};  // Box: full size; cylinder: x the diameter, y the height; times the object's scale. [Limit: > 0] [Units: wu]
    float moveThreshold =
        0.1f;  // Distance or turn (in wu at the shape's edge) that cuts it again. [Limit: >= 0] [Units: wu]

    bool isCut() const { return !_id.IsNull(); }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class NavSystem;
    // The shape in world space.
    struct WorldShape {
        NavObstacleShape shape = NavObstacleShape::Box;
        vec3 center{0.0f};       // box centre, or cylinder bottom centre
        vec3 halfExtents{0.0f};  // box; for a cylinder x is the radius, y the height
        float yawDegrees = 0.0f;
    };
    WorldShape Current() const;
    bool FarFrom(const WorldShape& a, const WorldShape& b) const;
    void Cut(NavWorld& world, const WorldShape& shape);
    void SyncIn(NavWorld& world);

    NavSystem* _system = nullptr;
    NavObstacleId _id;
    WorldShape _cut;
    uint64_t _checkedVersion = 0;  // transform version of the last check
    vec3 _checkedCenter{0.0f}, _checkedSize{0.0f};
    NavObstacleShape _checkedShape = NavObstacleShape::Box;
};

}  // namespace eng
