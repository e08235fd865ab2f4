// The body of a virtual camera that follows its target without turning: it slides the camera so
// the target sits at a screen position at a set distance, lagging behind per camera axis.
#pragma once
#include "camera/camera_state.h"
#include "scene/component.h"

namespace eng {

class VirtualCamera;

class FramingTransposer : public Component {
public:
    float xDamping = 1.0f;           // [Units: s] [Limit: 0..20] lag along the camera's right
    float yDamping = 1.0f;           // [Units: s] [Limit: 0..20] lag along the camera's up
    float zDamping = 1.0f;           // [Units: s] [Limit: 0..20] lag along the camera's forward
    float screenX = 0.5f;            // [Limit: 0..1] target's place across the screen, 0 left
    float screenY = 0.5f;            // [Limit: 0..1] target's place down the screen, 0 top
    float cameraDistance = 10.0f;    // [Units: wu] [Limit: > 0] along the camera's forward
    vec3 trackedObjectOffset{0.0f};  // [Units: wu] added to the target's world position

    vec3 damping() const { return {xDamping, yDamping, zDamping}; }
    void SetDamping(const vec3& d) {
        xDamping = d.x;
        yDamping = d.y;
        zDamping = d.z;
    }

    // Where the camera would be with no lag, for the given camera rotation and lens.
    vec3 DesiredPosition(const vec3& targetWorld, const CameraState& lens, float aspect) const;
    // Moves `state` (and the virtual camera's transform) towards the desired position.
    void MutateCameraState(CameraState& state, const vec3& targetWorld, float deltaTime, bool snap, float aspect) const;
};

}  // namespace eng
