#include "camera/framing_transposer.h"

#include <algorithm>
#include <cmath>

#include "camera/virtual_camera.h"

namespace eng {

vec3 FramingTransposer::DesiredPosition(const vec3& targetWorld, const CameraState& lens, float aspect) const {
    const float distance = std::max(cameraDistance, 0.01f);
    const float halfHeight =
        lens.orthographic ? lens.orthographicSize : distance * std::tan(glm::radians(lens.fieldOfView) * 0.5f);
    const float halfWidth = halfHeight * aspect;
    // Where the target should sit in camera space (x right, y up, z forward).
    const vec3 local{(screenX - 0.5f) * 2.0f * halfWidth, (0.5f - screenY) * 2.0f * halfHeight, distance};
    return targetWorld + trackedObjectOffset - lens.rotation * local;
}

void FramingTransposer::MutateCameraState(CameraState& state, const vec3& targetWorld, float deltaTime, bool snap,
                                          float aspect) const {
    const vec3 desired = DesiredPosition(targetWorld, state, aspect);
    if (snap) {
        state.position = desired;
        return;
    }
    // Lag per camera axis, so a camera looking down at an angle can lag sideways but not in depth.
    const quat inv = glm::inverse(state.rotation);
    const vec3 delta = inv * (desired - state.position);
    const vec3 moved{Damp(delta.x, xDamping, deltaTime), Damp(delta.y, yDamping, deltaTime),
                     Damp(delta.z, zDamping, deltaTime)};
    state.position += state.rotation * moved;
}

}  // namespace eng
