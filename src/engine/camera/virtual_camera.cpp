/*
 * Works out the pose and lens each virtual camera asks for, and keeps the per-scene list from
 * which the live one is picked. Enabling a camera lists it with a fresh sequence number; the brain
 * then updates the listed cameras and calls Best.
 */
#include "camera/virtual_camera.h"

#include <algorithm>
#include <cmath>

#include "camera/camera_noise.h"
#include "camera/framing_transposer.h"
#include "core/screen.h"
#include "scene/game_object.h"

namespace eng {

FramingTransposer* VirtualCamera::body() const {
    auto* b = GetComponent<FramingTransposer>();
    return b && b->enabled() ? b : nullptr;
}

CameraNoise* VirtualCamera::noise() const {
    auto* n = GetComponent<CameraNoise>();
    return n && n->enabled() ? n : nullptr;
}

void VirtualCamera::UpdateCameraState(float deltaTime) {
    CameraState s;
    s.position = transform().position();
    s.rotation = transform().rotation();
    s.fieldOfView = fieldOfView;
    s.orthographicSize = orthographicSize;
    s.orthographic = orthographic;

    const bool snap = !_previousStateValid;
    const float aspect = Screen::height > 0 ? float(Screen::width) / float(Screen::height) : 1.0f;
    // The lens is widened before the body runs, because the body places the camera from it. At
    // minAspect 0.5625 on a 0.45 screen, widen is 1.25: size 5 becomes 6.25 and the half width
    // stays 2.8125.
    if (minAspect > 0.0f && std::isfinite(minAspect) && aspect > 0.0f && aspect < minAspect) {
        const float widen = minAspect / aspect;
        if (orthographic) {
            s.orthographicSize *= widen;
        } else {
            // View width follows the tangent of the half angle, so that is scaled, not the angle:
            // 60 degrees widened by 1.25 gives about 71.6.
            const float halfTan = std::tan(glm::radians(std::clamp(fieldOfView, 1.0f, 179.0f)) * 0.5f);
            s.fieldOfView = std::min(glm::degrees(2.0f * std::atan(halfTan * widen)), 179.0f);
        }
    }
    if (FramingTransposer* b = body(); b && follow) {
        b->MutateCameraState(s, follow->transform().position(), deltaTime, snap, aspect);
        // The camera's own transform follows too, so a blend away from it starts where it is.
        transform().SetPosition(s.position);
    }
    if (lookAt) {
        const vec3 to = lookAt->transform().position() - s.position;
        // Within 0.0001 units of the target there is no usable direction, so the transform's
        // rotation stands.
        if (glm::dot(to, to) > 1e-8f) s.rotation = LookRotation(glm::normalize(to));
    }
    if (CameraNoise* n = noise()) n->MutateCameraState(s, snap ? 0.0f : deltaTime);
    _state = s;
    _previousStateValid = true;
}

void VirtualCamera::Prioritize() {
    if (auto* r = scene().FindSystem<VirtualCameraRegistry>()) _activationSequence = r->NextSequence();
}

void VirtualCamera::OnEnable() {
    auto& registry = scene().GetSystem<VirtualCameraRegistry>();
    _activationSequence = registry.NextSequence();
    // Makes the next update snap to the target instead of gliding from an old pose.
    _previousStateValid = false;
    registry.Add(*this);
}

void VirtualCamera::OnDisable() {
    if (auto* r = scene().FindSystem<VirtualCameraRegistry>()) r->Remove(*this);
}

void VirtualCameraRegistry::Add(VirtualCamera& vcam) {
    if (std::find(_cameras.begin(), _cameras.end(), &vcam) == _cameras.end()) _cameras.push_back(&vcam);
}

void VirtualCameraRegistry::Remove(VirtualCamera& vcam) { std::erase(_cameras, &vcam); }

VirtualCamera* VirtualCameraRegistry::Best() const {
    VirtualCamera* best = nullptr;
    for (VirtualCamera* v : _cameras) {
        // Destroyed this frame: gone already, though it leaves the list only at the teardown.
        if (v->IsDestroyed()) continue;
        // Sequence numbers only break ties: priority 10 with sequence 3 beats priority 8 with
        // sequence 9.
        if (!best || v->priority > best->priority ||
            (v->priority == best->priority && v->activationSequence() > best->activationSequence()))
            best = v;
    }
    return best;
}

}  // namespace eng
